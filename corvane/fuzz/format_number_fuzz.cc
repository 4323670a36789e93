// SPDX-License-Identifier: GPL-3.0-or-later
// FormatNumber on any double, NaN, infinities, subnormals and -0
// included, for each picture the listing uses; the text is held against
// the C library's correctly rounded printf.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "corvane/core/numbers.h"
#include "shared/testing/fuzz_check.h"

namespace corvane {
namespace {

using test_support::Check;

struct Picture {
  std::string_view text;
  std::string_view prefix;
  size_t min_int_digits;
  int decimals;
  size_t min_decimals;
  std::string_view suffix;
};

constexpr Picture kPictures[] = {
    {"##0.0##MHz", "", 1, 3, 1, "MHz"},
    {"####00.0000000MHz", "", 2, 7, 7, "MHz"},
    {"##0.0##Hz", "", 1, 3, 1, "Hz"},
    {"#####0.0#####", "", 1, 6, 1, ""},
    {" 0  ", " ", 1, 0, 0, "  "},
};

std::string Printed(double magnitude, int decimals) {
  int length = std::snprintf(nullptr, 0, "%.*f", decimals, magnitude);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, magnitude);
  text.pop_back();
  return text;
}

// printf rounds an exact tie to even; the listing rounds it away from
// zero. A double's exact decimal expansion has at most 1074 decimals.
std::string RoundedAway(double magnitude, int decimals) {
  std::string exact = Printed(magnitude, 1100);
  size_t point = exact.find('.');
  size_t cut = point + 1 + static_cast<size_t>(decimals);
  bool tie = exact[cut] == '5' &&
             exact.find_first_not_of('0', cut + 1) == std::string::npos;
  if (!tie) return Printed(magnitude, decimals);
  std::string digits = exact.substr(0, decimals == 0 ? point : cut);
  size_t k = digits.size();
  while (k-- > 0) {
    if (digits[k] == '.') continue;
    if (digits[k] != '9') {
      ++digits[k];
      return digits;
    }
    digits[k] = '0';
  }
  return "1" + digits;
}

std::string Expected(double value, const Picture& picture) {
  std::string text(picture.prefix);
  if (std::isnan(value)) return text + "nan" + std::string(picture.suffix);
  if (std::isinf(value)) {
    return text + (value < 0 ? "-inf" : "inf") + std::string(picture.suffix);
  }
  const double magnitude = std::fabs(value);
  std::string digits = Printed(magnitude, picture.decimals);
  // A tie needs a 5 right after the last shown decimal and a fraction,
  // which doubles from 2^53 up lack; only then is the long expansion
  // worth making.
  if (magnitude < 0x1p53 &&
      Printed(magnitude, picture.decimals + 1).back() == '5') {
    digits = RoundedAway(magnitude, picture.decimals);
  }
  size_t point = digits.find('.');
  std::string int_part = digits.substr(0, point);
  std::string frac_part =
      point == std::string::npos ? "" : digits.substr(point + 1);
  int_part.erase(0, int_part.find_first_not_of('0'));
  if (int_part.find_first_not_of('0') == std::string::npos) int_part.clear();
  while (frac_part.size() > picture.min_decimals && frac_part.back() == '0') {
    frac_part.pop_back();
  }
  bool zero =
      int_part.empty() && frac_part.find_first_not_of('0') == std::string::npos;
  if (value < 0 && !zero) text += '-';
  if (int_part.size() < picture.min_int_digits) {
    int_part.insert(0, picture.min_int_digits - int_part.size(), '0');
  }
  text += int_part;
  if (!frac_part.empty()) text += "." + frac_part;
  return text + std::string(picture.suffix);
}

}  // namespace
}  // namespace corvane

// Eight bytes are the double's bits. With a ninth byte whose low bit is
// set, the value is instead a 32-bit integer scaled by a power of two,
// which reaches the exact ties that raw bits almost never hit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  uint8_t bytes[9] = {};
  std::memcpy(bytes, data, size < 9 ? size : 9);
  double value;
  if (bytes[8] & 1) {
    int32_t integer;
    std::memcpy(&integer, bytes, sizeof integer);
    value = std::ldexp(static_cast<double>(integer), -(bytes[4] % 64));
  } else {
    std::memcpy(&value, bytes, sizeof value);
  }
  for (const Picture& picture : kPictures) {
    Check(FormatNumber(value, picture.text) == Expected(value, picture),
          "the number is shown by its picture, correctly rounded");
  }
  return 0;
}
