// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/sound/dds_trace_sound.h"

#include <algorithm>

#include "corvane/core/calculate.h"
#include "corvane/core/form.h"
#include "corvane/core/numbers.h"

namespace beaconbench {

// Turns the text of a DDS trace into a track of audio tones. ReadDdsTrace parses the loads,
// PlanDds runs corvane's calculation for the reference, multiplication and SSB carrier, and
// TrackDdsTrace joins the two, asking LoadAudioFrequency for the tone of each load it sounds. The
// first two report failure in their result's error text, which has to be checked before the rest
// is used. ReadDdsTrace refuses times that run backwards, and TrackDdsTrace relies on that order
// when it ends one load where the next begins.
DdsTrace ReadDdsTrace(std::string_view text) {
  DdsTrace trace;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string line(text.substr(0, end));
    // A last line without a newline gives npos; npos + 1 would wrap to 0, remove nothing and
    // repeat that line for ever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    dds_load load{};
    const int read = dds_trace_read_line(line.c_str(), &load);
    const std::string where = "line " + std::to_string(number) + ": ";
    // A NUL inside the line would end the C reader's string early.
    if (read < 0 || line.find('\0') != std::string::npos) {
      trace.error =
          where + "not SECONDS WORD CONTROL (8 and 2 hexadecimal digits)";
      return trace;
    }
    if (read == 0) continue;
    // Equal times pass: TrackDdsTrace gives the earlier of two such loads no length and leaves it
    // out of the track.
    if (!trace.loads.empty() && load.seconds < trace.loads.back().seconds) {
      trace.error = where + "a load earlier than the one before";
      return trace;
    }
    trace.loads.push_back(load);
  }
  return trace;
}

DdsPlan PlanDds(const DdsChoice& choice) {
  DdsPlan plan;
  corvane::Form form = corvane::InitialForm();
  // A braced list is evaluated from left to right and in full before the loop starts, so all four
  // fields are filled and the first error in this order is the one reported.
  for (std::string error :
       {FillToneFields(choice.tones, form),
        FillField("--fout", choice.fout_mhz, form.Fout),
        FillField("--mult", choice.mult, form.Mult),
        FillField("--fref", choice.fref_mhz, form.Fref)}) {
    if (!error.empty()) {
      plan.error = error;
      return plan;
    }
  }
  // The list's index and its text are set together so that the form's two views of the choice
  // agree.
  form.Config.list_index =
      choice.config == corvane::DdsConfig::kDirect ? 0 : 1;
  form.Config.text = form.Config.entries[form.Config.list_index].text;
  const corvane::RunOutcome outcome = corvane::Calculate(form);
  if (outcome.failed_step != corvane::RunStep::kNone) {
    plan.error = "corvane's plan failed: " + corvane::FailureReport(outcome);
    return plan;
  }
  plan.fref_hz = outcome.fref_hz;
  plan.mult = *corvane::ReadNumber(form.Mult);
  plan.config = choice.config;
  plan.ref_multiplier = choice.ref_multiplier;
  plan.ssb_carrier_hz = outcome.ssb_carrier_mhz * 1e6;
  return plan;
}

double AudioFrequency(const DdsPlan& plan, std::uint32_t word) {
  return corvane::WordFrequency(word, plan.config, plan.fref_hz) * plan.mult -
         plan.ssb_carrier_hz;
}

// Only the reference changes with the bit. A plan at 180 MHz through the multiplier is computed at
// 30 MHz when the bit is clear; a direct plan at 30 MHz is computed at 180 MHz when it is set.
double LoadAudioFrequency(const DdsPlan& plan, const dds_load& load) {
  constexpr double kReferenceMultiplier = 6;
  const bool multiplied = (load.control & DDS_REF_MULTIPLIER) != 0;
  double fref_hz = plan.fref_hz;
  if (multiplied && !plan.ref_multiplier) fref_hz *= kReferenceMultiplier;
  if (!multiplied && plan.ref_multiplier) fref_hz /= kReferenceMultiplier;
  return corvane::WordFrequency(load.word, plan.config, fref_hz) * plan.mult -
         plan.ssb_carrier_hz;
}

TraceTrack TrackDdsTrace(std::span<const dds_load> loads, const DdsPlan& plan,
                         double dt_s, double seconds) {
  TraceTrack traced;
  for (std::size_t k = 0; k < loads.size(); ++k) {
    const double start = loads[k].seconds + dt_s;
    const double end =
        k + 1 < loads.size() ? loads[k + 1].seconds + dt_s : seconds;
    // Tested first, so a powered-down load counts neither as a wrong multiplier nor as outside the
    // band. It still ends the load before it, whose end is taken from the next entry whatever that
    // holds.
    if ((loads[k].control & DDS_POWER_DOWN) != 0) continue;
    if (((loads[k].control & DDS_REF_MULTIPLIER) != 0) != plan.ref_multiplier) {
      ++traced.multiplier_wrong;
    }
    const double hz = LoadAudioFrequency(plan, loads[k]);
    // Both limits are excluded. A load with the wrong multiplier bit that also lands out here is
    // counted in both totals.
    if (hz <= 0 || hz >= SampleRate / 2.0) {
      ++traced.outside_band;
      continue;
    }
    // What lies outside the sound is cut off; a step across its start
    // sounds from the start on.
    const double begin = std::max(start, 0.0);
    // With dt_s at -2, a load at 0 s followed by one at 5 s spans -2 to 3 and is kept as 3 s of
    // tone from 0.
    const double finish = std::min(end, seconds);
    if (finish > begin) traced.track.push_back({begin, finish - begin, hz});
  }
  return traced;
}

}  // namespace beaconbench
