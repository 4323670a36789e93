// SPDX-License-Identifier: GPL-3.0-or-later
// ReadNumber on arbitrary text, held against the C library's strtod
// wherever the text starts with a decimal number both read the same way.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "corvane/core/numbers.h"
#include "shared/testing/fuzz_check.h"

namespace corvane {
namespace {

using test_support::Check;

bool Same(std::optional<double> a, std::optional<double> b) {
  if (!a || !b) return !a && !b;
  return *a == *b && std::signbit(*a) == std::signbit(*b);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// strtod reads the same decimal grammar but also skips other white
// space, and reads hexadecimal, "inf" and "nan"; the comparison is made
// only where none of that can start.
bool StartsWithDecimal(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i < text.size() && text[i] == '0' && i + 1 < text.size() &&
      (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    return false;
  }
  if (i < text.size() && IsDigit(text[i])) return true;
  return i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1]);
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<double> number = ReadNumber(text);
  Check(!number || std::isfinite(*number), "a number read is finite");

  // Blanks before the number and text after it do not change it.
  Check(Same(ReadNumber(" \t" + text), number), "leading blanks are skipped");
  Check(Same(ReadNumber(text + "Hz"), number), "trailing text is ignored");

  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) {
    Check(Same(number, 0.0), "blank text reads 0");
    return 0;
  }
  const std::string rest = text.substr(start);
  if (!StartsWithDecimal(rest)) {
    // Text that does not begin with a number reads 0.
    if (!(rest[0] == '+' || rest[0] == '-' || rest[0] == '.' ||
          IsDigit(rest[0]))) {
      Check(Same(number, 0.0), "text that is no number reads 0");
    }
    return 0;
  }
  errno = 0;
  const double expected = std::strtod(rest.c_str(), nullptr);
  if (errno == ERANGE && std::fabs(expected) == HUGE_VAL) {
    Check(!number, "a number beyond a double is an overflow");
  } else if (errno == ERANGE || std::fabs(expected) < DBL_MIN) {
    Check(number && (*number == 0 || *number == expected),
          "a number too small for a double reads 0");
  } else {
    Check(Same(number, expected), "the number is read exactly");
  }
  return 0;
}
