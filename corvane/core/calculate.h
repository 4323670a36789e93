// The Calculate run: reads the form, builds the tone plan, computes the
// eight DDS tuning words and writes the listing, the warning and the SSB
// tuning point back to the form.
#ifndef CORVANE_CORE_CALCULATE_H_
#define CORVANE_CORE_CALCULATE_H_

#include <string>
#include <string_view>

#include "core/form.h"

namespace corvane {

// The steps of a run, numbered as the run takes them; a failed run names
// the step it ended at.
enum class RunStep {
  kNone = 0,  // no step failed: the run completed
  kHideWarning = 1,
  kReadMult = 2,
  kFoutPerMult = 3,
  kReadFref = 4,
  kTonePlan = 5,
  kBeginListing = 6,
  kTuningWords = 7,
  kResolution = 8,
  kAddResolution = 9,
  kCheckResolution = 10,
  kSsbCarrier = 11,
};

// The step's number, 1 to 11 (0 for kNone), and its short name for
// scripts and bug reports, such as "fout-per-mult".
int StepNumber(RunStep step);
std::string_view StepName(RunStep step);

// Each way a run can fail, told apart by what the user has to change.
enum class RunFailure {
  kNone,
  kMultTooLarge,
  kMultZero,
  kMultTooSmall,
  kFoutTooLarge,
  kFrefTooLarge,
  kNoSubmode,
  kToneTooLarge,
  kFrefZero,
  kWordOutOfRange,
  kNoConfig,
  kReverseNotPossible,
  kResolutionOutOfRange,
};

// The failure in the user's words, naming the field to change, such as
// "RF Multiplication is 0; enter the multiplication factor"; "" for kNone.
std::string_view FailureMessage(RunFailure failure);

struct RunOutcome {
  // The form as the run left it. A run that ended early keeps what its
  // earlier steps wrote (partial listing, RefTone, warning state).
  Form form;
  // kNone when the run completed, otherwise the step at which it ended.
  RunStep failed_step = RunStep::kNone;
  // Why it ended, as the user is told it.
  RunFailure cause = RunFailure::kNone;
  // What failed in the arithmetic, for example "Division by zero",
  // "Overflow", "No submode selected"; empty when the run completed.
  std::string failure;
  // Whether the run reached the SSB carrier step and showed the point.
  bool ssb_step_reached = false;
};

// The step and the arithmetic's reason of a failed run, for the curious
// and for bug reports: "step 3, fout-per-mult: Division by zero".
std::string FailureDetail(const RunOutcome& outcome);

RunOutcome Calculate(Form form);

}  // namespace corvane

#endif  // CORVANE_CORE_CALCULATE_H_
