// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a field's text as a number and showing a number by a picture.
// Both are locale-independent: the decimal point is always a full stop,
// whatever the user's locale, so a listing pasted into firmware reads the
// same everywhere.
#ifndef CORVANE_CORE_NUMBERS_H_
#define CORVANE_CORE_NUMBERS_H_

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Reads the leading number of a field's text: blanks and tabs before it
// are skipped, then an optional sign, digits with at most one full stop,
// and an optional exponent ("1e3"). Whatever follows is ignored ("400Hz"
// reads 400); a blank inside the number ends it. Text that does not begin
// with a number reads 0. Too small a number reads 0; std::nullopt means
// the number is too large for a double, which the run treats as an
// overflow rather than carrying an infinity along.
std::optional<double> ReadNumber(std::string_view text);

// Whether ReadNumber takes the whole of `text`: a number with nothing but
// blanks and tabs around it. Empty text, blanks alone, "2320,1", "0x10"
// and "400Hz" are not whole numbers, though ReadNumber reads each of them.
bool IsWholeNumber(std::string_view text);

// Renders `value` by a picture such as "##0.0##MHz": literal text, a run
// of "#" and "0" placeholders, an optional full stop and a run of "0" and
// "#" placeholders, literal text. The value is rounded to as many decimals
// as there are placeholders after the point; the integer part shows all
// its digits, padded with zeros to the "0" placeholders before the point;
// trailing zeros of the decimals are dropped down to the "0" placeholders
// directly after the point.
//
// An exact tie at the last shown decimal (only possible when the double
// itself ends in that 5, such as 0.0625 with three decimals) rounds away
// from zero, as people round by hand; every other value rounds to the
// nearest shown decimal of its exact binary value. A negative value that
// rounds to zero shows no minus sign ("0.0", never "-0.0"), since a signed
// zero in a listing only raises questions. Infinities and NaNs, which a run
// never produces, show as "inf", "-inf" and "nan".
std::string FormatNumber(double value, std::string_view picture);

// The shortest text that reads back as the same double, for output read
// by programs rather than people ("2320", "0.8381903171539307").
std::string ShortestText(double value);

}  // namespace corvane

#endif  // CORVANE_CORE_NUMBERS_H_
