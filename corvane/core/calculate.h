// The Calculate run: reads the form, builds the tone plan, computes the
// eight DDS tuning words and writes the listing, the warning and the SSB
// tuning point back to the form.
#ifndef CORVANE_CORE_CALCULATE_H_
#define CORVANE_CORE_CALCULATE_H_

#include <string>

#include "core/form.h"

namespace corvane {

struct RunOutcome {
  // The form as the run left it. A run that ended early keeps what its
  // earlier steps wrote (partial listing, RefTone, warning state).
  Form form;
  // 0 when the run completed, otherwise the step (1 to 11) at which it
  // ended.
  int failed_step = 0;
  // What failed, for example "Division by zero", "Overflow",
  // "No submode selected"; empty when the run completed.
  std::string failure;
  // Whether the run reached the SSB carrier step and showed the point.
  bool ssb_step_reached = false;
};

RunOutcome Calculate(Form form);

}  // namespace corvane

#endif  // CORVANE_CORE_CALCULATE_H_
