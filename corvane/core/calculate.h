// SPDX-License-Identifier: GPL-3.0-or-later
// The Calculate run: reads the form, builds the tone plan, computes the
// eight DDS tuning words and writes the listing, the warning and the SSB
// tuning point back to the form.
#ifndef CORVANE_CORE_CALCULATE_H_
#define CORVANE_CORE_CALCULATE_H_

#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/form.h"
#include "corvane/core/freq_listing.h"

namespace corvane {

// What the run worked out for one tone, for the front ends that check the
// words or render them other than as the listing.
struct ToneResult {
  TuningWord word = 0;
  double fdds = 0;    // Hz, before the RF multiplication
  double rf_mhz = 0;  // the tone's target RF frequency, as the listing shows
  // The range warning that set the word to 0, empty when the word is
  // computed.
  std::string_view range_warning;
};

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

// What a run warns about, the most serious first: no warning hides a more
// serious one.
enum class WarningKind {
  kWordZero,    // a range check set tuning words to 0
  kResolution,  // the resolution is too coarse for the submode
  kTone0Note,   // the 800 Hz reference with a submode other than G
};

// A warning in the user's words: the words the listing's users know,
// then what to change, such as "Ref too low, check values: Master
// Reference must be above 276.2 MHz for these tones (...)".
struct RunWarning {
  WarningKind kind;
  std::string text;
};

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
  // Whether the run wrote the listing's header (step 6) and its
  // resolution line (step 9).
  bool listing_begun = false;
  bool resolution_listed = false;
  // Whether the run reached the SSB carrier step and showed the point.
  bool ssb_step_reached = false;

  // The run's warnings, each once, the most serious first; the form's
  // warning line shows them.
  std::vector<RunWarning> warnings;

  // The numbers behind the listing, each set once the run got that far.
  double fref_hz = 0;
  std::vector<ToneResult> tones;  // tones 0 to 7 in order
  double resolution = 0;
  double ssb_carrier_mhz = 0;
};

// The failure in the user's words, naming the field to change, such as
// "RF Multiplication is 0; enter the multiplication factor"; "" when the
// run completed.
std::string FailureMessage(const RunOutcome& outcome);

// The step and the arithmetic's reason of a failed run, for scripts and
// bug reports (--print's standard error, never the window): "step 3,
// fout-per-mult: Division by zero".
std::string FailureDetail(const RunOutcome& outcome);

// The failure as one line of text, the user's words and then the detail:
// "RF Multiplication is 0; enter the multiplication factor (step 3,
// fout-per-mult: Division by zero)".
std::string FailureReport(const RunOutcome& outcome);

// What a window's warning line shows after a failed run, until the next
// run completes, so that the listing is not taken for the inputs as they
// stand: "Calculate failed: " and the failure in the user's words.
std::string FailedRunWarning(const RunOutcome& outcome);

// What a number box read as less than its text says on the window:
// "Output Frequency \"2320,1\" was read as 2320".
std::string MisreadWarning(const Form& form, const MisreadField& misread);

// The warning line's caption for warnings in order: the first, and how
// many more there are ("...  (+2 more)").
std::string WarningLine(const std::vector<std::string>& warnings);

// Whether a completed run's listing needs a person's look before it is
// used: a number box read as less than its text, a word that a range
// check set to 0, a tone at no positive frequency.
bool NeedsCheck(const RunOutcome& outcome);

RunOutcome Calculate(Form form);

// The form as a window shows it after the run: the outcome's form with
// every warning on the warning line, the most serious first: after a
// failed run its FailedRunWarning, then each number box read as less than
// its text (marked too), then the run's own warnings.
Form FormAfterRun(const RunOutcome& outcome);

}  // namespace corvane

#endif  // CORVANE_CORE_CALCULATE_H_
