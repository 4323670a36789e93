// SPDX-License-Identifier: GPL-3.0-or-later
// The sound of a DDS trace: what a simulated beacon told its DDS, as a
// receiver in USB hears it. The trace's format and its reader are the
// firmware harnesses' (firmware/sim/dds_trace.h).
#ifndef BEACONBENCH_SOUND_DDS_TRACE_SOUND_H_
#define BEACONBENCH_SOUND_DDS_TRACE_SOUND_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "beaconbench/beacon/tones.h"
#include "beaconbench/sound/synthesis.h"
#include "corvane/core/tone_plan.h"
#include "firmware/sim/dds_trace.h"

namespace beaconbench {

struct DdsTrace {
  std::vector<dds_load> loads;
  // The first line that is neither a load nor a comment, or a load
  // earlier than the one before, as "line 12: ..."; empty when the text
  // was read.
  std::string error;
};

// The loads of a trace file's text, in the file's order.
DdsTrace ReadDdsTrace(std::string_view text);

// corvane's fields that turn a word into a frequency on the air, as its
// --print options take them; an empty text keeps corvane's initial one.
struct DdsChoice {
  ToneChoice tones{};
  std::string fout_mhz{};
  std::string mult{};
  std::string fref_mhz{};
  corvane::DdsConfig config = corvane::DdsConfig::kDirect;
  // The reference (--fref) is an AD9851's crystal through its 6x
  // reference multiplier, which each load must switch on with
  // DDS_REF_MULTIPLIER; else the reference drives the DDS directly and
  // the bit must stay clear.
  bool ref_multiplier = false;
};

struct DdsPlan {
  double fref_hz = 0;
  double mult = 0;
  corvane::DdsConfig config = corvane::DdsConfig::kDirect;
  bool ref_multiplier = false;
  // The SSB carrier tuning point the receiver is tuned to.
  double ssb_carrier_hz = 0;
  // Why corvane's run could not make the plan, one line; empty when it
  // did.
  std::string error;
};

// corvane's Calculate run on its initial form with the choice filled in.
DdsPlan PlanDds(const DdsChoice& choice);

// Hz of audio a word makes: WordFrequency times the multiplication, less
// the SSB carrier tuning point.
double AudioFrequency(const DdsPlan& plan, std::uint32_t word);

// Hz of audio a load makes on the DDS the plan is for. Its control byte's
// DDS_REF_MULTIPLIER as the plan needs it: AudioFrequency. Clear where
// the plan needs it, the DDS runs on the crystal, a sixth of the plan's
// reference; set where the plan has none, an AD9851 runs on six times
// the reference.
double LoadAudioFrequency(const DdsPlan& plan, const dds_load& load);

struct TraceTrack {
  ToneTrack track;
  // Loads whose tone is beyond the sound's 0 to SampleRate / 2 Hz (a
  // receiver's passband would not let them through): silent, counted.
  int outside_band = 0;
  // Loads of a powered DDS whose reference multiplier bit is not the
  // plan's: heard where LoadAudioFrequency puts them, counted.
  int multiplier_wrong = 0;
};

// Each load sounds from its time (shifted by dt_s) to the next load or
// the end of a sound `seconds` long, on its LoadAudioFrequency; a load
// with DDS_POWER_DOWN set is silent to the next. Nothing sounds
// before the first load.
TraceTrack TrackDdsTrace(std::span<const dds_load> loads, const DdsPlan& plan,
                         double dt_s, double seconds);

}  // namespace beaconbench

#endif  // BEACONBENCH_SOUND_DDS_TRACE_SOUND_H_
