// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace corvane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Saturates far beyond any double's exponent so that a long run of
// exponent digits cannot overflow an int.
int ReadExponent(std::string_view digits) {
  int exponent = 0;
  for (char c : digits) {
    if (exponent < 1000000) exponent = exponent * 10 + (c - '0');
  }
  return exponent;
}

// The decimal exponent of the first significant digit of a mantissa such
// as "0012.5" (1) or "0.004" (-3); digits holds everything but the point,
// int_digits how many of them stand before it.
int LeadingExponent(std::string_view digits, std::size_t int_digits) {
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (digits[k] != '0') {
      return static_cast<int>(int_digits) - static_cast<int>(k) - 1;
    }
  }
  return 0;
}

struct Picture {
  std::string_view prefix;
  int min_int_digits = 0;
  int decimals = 0;
  int min_decimals = 0;
  std::string_view suffix;
};

Picture ParsePicture(std::string_view picture) {
  Picture parsed;
  std::size_t i = 0;
  const std::size_t n = picture.size();
  while (i < n && picture[i] != '#' && picture[i] != '0' && picture[i] != '.') {
    ++i;
  }
  parsed.prefix = picture.substr(0, i);
  for (; i < n && (picture[i] == '#' || picture[i] == '0'); ++i) {
    if (picture[i] == '0') ++parsed.min_int_digits;
  }
  if (i < n && picture[i] == '.') {
    ++i;
    bool leading_zeros = true;
    for (; i < n && (picture[i] == '#' || picture[i] == '0'); ++i) {
      ++parsed.decimals;
      if (picture[i] != '0') leading_zeros = false;
      if (leading_zeros) ++parsed.min_decimals;
    }
  }
  parsed.suffix = picture.substr(i);
  return parsed;
}

// Whether `magnitude` lies exactly halfway between two neighbours with
// `decimals` decimals. A double m * 2^-k with m odd has exactly k
// decimals, the last being 5, so the test is on its binary exponent.
bool IsExactTie(double magnitude, int decimals) {
  if (magnitude == 0) return false;
  int exponent;
  const double fraction = std::frexp(magnitude, &exponent);
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++exponent;
  }
  return exponent == -(decimals + 1);
}

std::string FixedDigits(double magnitude, int decimals) {
  // The integer part of a double has at most 309 digits.
  std::string digits(static_cast<std::size_t>(decimals) + 320, '\0');
  const auto result =
      std::to_chars(digits.data(), digits.data() + digits.size(), magnitude,
                    std::chars_format::fixed, decimals);
  digits.resize(static_cast<std::size_t>(result.ptr - digits.data()));
  return digits;
}

// Adds one unit of the last digit to a string of digits and at most one
// point, carrying leftwards.
void IncrementLastDigit(std::string& digits) {
  for (std::size_t k = digits.size(); k-- > 0;) {
    if (digits[k] == '.') continue;
    if (digits[k] != '9') {
      ++digits[k];
      return;
    }
    digits[k] = '0';
  }
  digits.insert(digits.begin(), '1');
}

std::string RoundedDigits(double magnitude, int decimals) {
  if (!IsExactTie(magnitude, decimals)) return FixedDigits(magnitude, decimals);
  // The tie is exact with one decimal more; drop that 5 and round up.
  std::string digits = FixedDigits(magnitude, decimals + 1);
  digits.pop_back();
  if (decimals == 0) digits.pop_back();
  IncrementLastDigit(digits);
  return digits;
}

// Where the leading number of a field's text lies, as ReadNumber reads
// it.
struct NumberSpan {
  bool negative = false;
  std::size_t start = 0;  // the first digit or the point, after the sign
  std::size_t int_digits = 0;
  std::size_t frac_digits = 0;
  int exponent = 0;
  std::size_t end = 0;  // just after the number; 0 when there is none
};

NumberSpan ScanNumber(std::string_view text) {
  NumberSpan span;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && IsBlank(text[i])) ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    span.negative = text[i] == '-';
    ++i;
  }
  span.start = i;
  while (i < n && IsDigit(text[i])) ++i;
  span.int_digits = i - span.start;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) {
      ++i;
      ++span.frac_digits;
    }
  }
  if (span.int_digits + span.frac_digits == 0) return span;
  span.end = i;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool exponent_negative = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) {
      exponent_negative = text[j] == '-';
      ++j;
    }
    const std::size_t exponent_start = j;
    while (j < n && IsDigit(text[j])) ++j;
    if (j > exponent_start) {
      span.exponent =
          ReadExponent(text.substr(exponent_start, j - exponent_start));
      if (exponent_negative) span.exponent = -span.exponent;
      span.end = j;
    }
  }
  return span;
}

}  // namespace

std::optional<double> ReadNumber(std::string_view text) {
  const NumberSpan span = ScanNumber(text);
  if (span.end == 0) return 0.0;
  double value = 0;
  const auto result =
      std::from_chars(text.data() + span.start, text.data() + span.end, value);
  if (result.ec == std::errc::result_out_of_range) {
    std::string digits(text.substr(span.start, span.int_digits));
    if (span.frac_digits > 0) {
      digits.append(
          text.substr(span.start + span.int_digits + 1, span.frac_digits));
    }
    if (LeadingExponent(digits, span.int_digits) + span.exponent > 0) {
      return std::nullopt;
    }
    value = 0;
  } else if (result.ec != std::errc() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return span.negative ? -value : value;
}

bool IsWholeNumber(std::string_view text) {
  const NumberSpan span = ScanNumber(text);
  if (span.end == 0) return false;
  for (std::size_t k = span.end; k < text.size(); ++k) {
    if (!IsBlank(text[k])) return false;
  }
  return true;
}

std::string FormatNumber(double value, std::string_view picture) {
  const Picture parsed = ParsePicture(picture);
  std::string text(parsed.prefix);
  if (!std::isfinite(value)) {
    text += std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    text += parsed.suffix;
    return text;
  }

  const std::string digits = RoundedDigits(std::fabs(value), parsed.decimals);
  const std::size_t point = digits.find('.');
  std::string_view int_part(digits);
  std::string_view frac_part;
  if (point != std::string::npos) {
    int_part = std::string_view(digits).substr(0, point);
    frac_part = std::string_view(digits).substr(point + 1);
  }
  while (frac_part.size() > static_cast<std::size_t>(parsed.min_decimals) &&
         frac_part.back() == '0') {
    frac_part.remove_suffix(1);
  }
  while (!int_part.empty() && int_part.front() == '0')
    int_part.remove_prefix(1);

  const bool shows_zero =
      int_part.empty() &&
      frac_part.find_first_not_of('0') == std::string_view::npos;
  if (value < 0 && !shows_zero) text += '-';
  for (std::size_t k = int_part.size();
       k < static_cast<std::size_t>(parsed.min_int_digits); ++k) {
    text += '0';
  }
  text += int_part;
  if (!frac_part.empty()) {
    text += '.';
    text += frac_part;
  }
  text += parsed.suffix;
  return text;
}

std::string ShortestText(double value) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

}  // namespace corvane
