// SPDX-License-Identifier: GPL-3.0-or-later
// The Calculate run: reads the form, builds the tone plan, computes the
// eight DDS tuning words and writes the listing, the warning and the SSB
// tuning point back to the form.
#ifndef CORVANE_CORE_CALCULATE_H_
#define CORVANE_CORE_CALCULATE_H_

#include <cstdint>
#include <optional>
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
  // Where the word puts the tone on the air (WordFrequency times the RF
  // multiplication), and how far that is from the target, in Hz; only for
  // a word above 0, which the DDS can make.
  std::optional<double> on_air_mhz;
  double error_hz = 0;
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
  kToneError,   // the data tones' errors cost the receiver
  kResolution,  // the resolution is too coarse for the submode
  kRef800NotG,  // the 800 Hz reference with a submode other than G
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
  std::int32_t submode_data = 0;  // the chosen JTMode entry's item data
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

// The error in Hz beyond which the data tones of a mode cost the
// receiver more than 0.5 dB of sensitivity: each tone that far from where
// the others put it, as beaconbench check measures it
// (beaconbench/check/bench/tone_error_bench.sh).
double ToneErrorLimit(std::int32_t submode_data);

// How far the data tones on the air stray from their spacing: half the
// spread of the errors of tones 0 to 3, since an error all four share
// only tunes the beacon off. 0 unless all four have an on-air frequency.
double DataToneError(const std::vector<ToneResult>& tones);

// Whether a completed run's listing needs a person's look before it is
// used: a number box read as less than its text, a word that a range
// check set to 0, a tone at no positive frequency, data tones whose error
// costs the receiver.
bool NeedsCheck(const RunOutcome& outcome);

// Whether a completed run set any tuning word to 0: a word no DDS makes a
// tone with, so its listing must not leave the program as a firmware's
// words.
bool HasZeroWord(const RunOutcome& outcome);

// Why a completed run's words must not be copied or saved: the tones
// whose word is 0 and the warning that says what to change; "" when they
// may be.
std::string CopyRefusal(const RunOutcome& outcome);

// Every warning of the run, the most serious first, as the window's
// warning line shows them: after a failed run its FailedRunWarning, then
// each number box read as less than its text, then the run's own
// warnings.
std::vector<std::string> AllWarnings(const RunOutcome& outcome);

// The on-air column beside the listing: a heading, then a line for each
// tone with its frequency on the air and its error, such as
// "0  2320.0999416  +0.21 Hz"; a tone whose word is 0 is "not sent".
std::string OnAirColumn(const RunOutcome& outcome);

RunOutcome Calculate(Form form);

// The form as a window shows it after the run: the outcome's form with
// every warning on the warning line, the most serious first: after a
// failed run its FailedRunWarning, then each number box read as less than
// its text (marked too), then the run's own warnings.
Form FormAfterRun(const RunOutcome& outcome);

}  // namespace corvane

#endif  // CORVANE_CORE_CALCULATE_H_
