// SPDX-License-Identifier: GPL-3.0-or-later
// Double arithmetic that reports its failures. IEEE doubles go on quietly
// with infinities and NaNs, but a Calculate run must stop at the step where
// a division by zero, an invalid operation or an overflow first happens.
// A Checked value carries the first fault of the arithmetic that made it,
// so a step is written as its formula and checked once at its end.
#ifndef CORVANE_CORE_ARITHMETIC_H_
#define CORVANE_CORE_ARITHMETIC_H_

#include <cstdint>

namespace corvane {

enum class Fault {
  kNone,
  kDivisionByZero,
  kInvalidOperation,
  kOverflow,
};

// The message for a fault, for example "Division by zero"; "" for kNone.
const char* FaultText(Fault fault);

// A double, or the fault that its arithmetic met first. An operation on a
// faulty operand gives that operand's fault, the left one's first, which
// is the fault of the operation that was done first.
struct Checked {
  Checked(double v) : value(v) {}  // NOLINT: a double is a checked value
  Checked(double v, Fault f) : value(v), fault(f) {}

  bool failed() const { return fault != Fault::kNone; }

  double value = 0;  // meaningful only when the value has not failed
  Fault fault = Fault::kNone;
};

// The operands are taken to be finite, as every value of a run is; a
// result that is not finite is an overflow.
Checked operator+(Checked a, Checked b);
Checked operator-(Checked a, Checked b);
Checked operator*(Checked a, Checked b);
// x / 0 is a division by zero, 0 / 0 an invalid operation.
Checked operator/(Checked a, Checked b);

struct CheckedWord {
  std::int32_t word = 0;
  Fault fault = Fault::kNone;
};

// floor(x + 0.5) as a signed 32-bit word; a result outside the word's
// range is an overflow.
CheckedWord RoundToWord(Checked x);

}  // namespace corvane

#endif  // CORVANE_CORE_ARITHMETIC_H_
