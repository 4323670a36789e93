// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/arithmetic.h"

#include <cmath>

namespace corvane {
namespace {

Fault Finite(double value, double& result) {
  if (!std::isfinite(value)) return Fault::kOverflow;
  result = value;
  return Fault::kNone;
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
    case Fault::kNoSubmode:
      return "No submode selected";
  }
  return "Unknown failure";
}

Fault Add(double a, double b, double& result) { return Finite(a + b, result); }

Fault Subtract(double a, double b, double& result) {
  return Finite(a - b, result);
}

Fault Multiply(double a, double b, double& result) {
  return Finite(a * b, result);
}

Fault Divide(double a, double b, double& result) {
  if (b == 0) {
    return a == 0 ? Fault::kInvalidOperation : Fault::kDivisionByZero;
  }
  return Finite(a / b, result);
}

Fault RoundToWord(double x, std::int32_t& word) {
  double sum;
  if (Fault fault = Add(x, 0.5, sum); fault != Fault::kNone) return fault;
  const double rounded = std::floor(sum);
  // Converting a double outside the int range is undefined, so the range
  // is tested on the double first.
  if (rounded < -2147483648.0 || rounded > 2147483647.0) {
    return Fault::kOverflow;
  }
  word = static_cast<std::int32_t>(rounded);
  return Fault::kNone;
}

}  // namespace corvane
