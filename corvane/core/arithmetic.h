// SPDX-License-Identifier: GPL-3.0-or-later
// Double arithmetic that reports its failures. IEEE doubles go on quietly
// with infinities and NaNs, but a Calculate run must stop at the step where
// a division by zero, an invalid operation or an overflow first happens, so
// every operation of the run goes through these and is checked at once.
#ifndef CORVANE_CORE_ARITHMETIC_H_
#define CORVANE_CORE_ARITHMETIC_H_

#include <cstdint>

namespace corvane {

enum class Fault {
  kNone,
  kDivisionByZero,
  kInvalidOperation,
  kOverflow,
  kNoSubmode,
};

// The message for a fault, for example "Division by zero"; "" for kNone.
const char* FaultText(Fault fault);

// Each stores the result in `result` only when it returns Fault::kNone.
// The operands are taken to be finite, as every value of a run is.
Fault Add(double a, double b, double& result);
Fault Subtract(double a, double b, double& result);
Fault Multiply(double a, double b, double& result);
// x / 0 is a division by zero, 0 / 0 an invalid operation.
Fault Divide(double a, double b, double& result);

// floor(x + 0.5) as a signed 32-bit word; a result outside the word's range
// is an overflow.
Fault RoundToWord(double x, std::int32_t& word);

}  // namespace corvane

#endif  // CORVANE_CORE_ARITHMETIC_H_
