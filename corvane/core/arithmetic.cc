// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/core/arithmetic.h"

#include <cmath>

namespace corvane {
namespace {

// With finite operands a sum, difference or product cannot be NaN, so a result that is not finite
// can only have overflowed.
Checked Finite(double value) {
  return std::isfinite(value) ? Checked(value) : Checked(0, Fault::kOverflow);
}

}  // namespace

const char* FaultText(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      return "";
    case Fault::kDivisionByZero:
      return "Division by zero";
    case Fault::kInvalidOperation:
      return "Invalid operation (zero divided by zero)";
    case Fault::kOverflow:
      return "Overflow";
  }
  return "Unknown failure";
}

// A failed operand returns before its value is used: the 0 stored beside a fault would otherwise
// pass for a real number.
Checked operator+(Checked a, Checked b) {
  if (a.failed()) return a;
  if (b.failed()) return b;
  return Finite(a.value + b.value);
}

Checked operator-(Checked a, Checked b) {
  if (a.failed()) return a;
  if (b.failed()) return b;
  return Finite(a.value - b.value);
}

Checked operator*(Checked a, Checked b) {
  if (a.failed()) return a;
  if (b.failed()) return b;
  return Finite(a.value * b.value);
}

Checked operator/(Checked a, Checked b) {
  if (a.failed()) return a;
  if (b.failed()) return b;
  // Tested before dividing, as Finite would report the infinity or NaN as an overflow; -0.0
  // matches too.
  if (b.value == 0) {
    return {0,
            a.value == 0 ? Fault::kInvalidOperation : Fault::kDivisionByZero};
  }
  return Finite(a.value / b.value);
}

// Halves go up, also below zero: 2.5 gives 3, -2.5 gives -2.
CheckedWord RoundToWord(Checked x) {
  const Checked sum = x + 0.5;
  if (sum.failed()) return {0, sum.fault};
  const double rounded = std::floor(sum.value);
  // Converting a double outside the int range is undefined, so the range
  // is tested on the double first.
  if (rounded < -2147483648.0 || rounded > 2147483647.0) {
    // 2147483647.5 rounds to 2147483648 and ends here; 2147483647.4 still fits.
    return {0, Fault::kOverflow};
  }
  return {static_cast<std::int32_t>(rounded), Fault::kNone};
}

}  // namespace corvane
