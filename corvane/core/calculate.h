// The Calculate run: reads the form, builds the tone plan, computes the
// eight DDS tuning words and writes the listing, the warning and the SSB
// tuning point back to the form.
#ifndef CORVANE_CORE_CALCULATE_H_
#define CORVANE_CORE_CALCULATE_H_

#include <string>
#include <string_view>
#include <vector>

#include "form.h"
#include "freq_listing.h"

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

  // The numbers behind the listing, each set once the run got that far.
  double fref_hz = 0;
  std::vector<ToneResult> tones;  // tones 0 to 7 in order
  double resolution = 0;
  double ssb_carrier_mhz = 0;
};

RunOutcome Calculate(Form form);

}  // namespace corvane

#endif  // CORVANE_CORE_CALCULATE_H_
