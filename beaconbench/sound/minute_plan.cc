// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/sound/minute_plan.h"

#include <algorithm>
#include <cmath>

#include "beaconbench/beacon/morse.h"
#include "beaconbench/beacon/symbols.h"

namespace beaconbench {
namespace {

// Cuts the track at `end_s`: later steps go, a step across it is shortened.
void CutTrack(ToneTrack& track, double end_s) {
  std::erase_if(
      track, [end_s](const ToneStep& step) { return step.start_s >= end_s; });
  if (!track.empty()) {
    ToneStep& last = track.back();
    last.seconds = std::min(last.seconds, end_s - last.start_s);
  }
}

}  // namespace

MinutePlan PlanMinute(const MinuteRequest& request) {
  MinutePlan plan;
  const double start = TransmissionStart(request.mode);
  const double symbol_seconds = SymbolSeconds(request.mode);
  const std::span<const double> data_tones(request.tones_hz.data(), 4);
  plan.track = TrackSymbols(request.symbols, data_tones, symbol_seconds, start);
  const double data_end =
      start + static_cast<double>(request.symbols.size()) * symbol_seconds;

  if (!request.sequence) {
    plan.seconds = std::max(0.0, data_end + request.dt_s);
  } else {
    // The pause lasts to the next whole second: PI4's 24 1/3 s of data
    // and 2/3 s of pause make the CW start at second 25.
    const double cw_start = std::ceil(data_end - 1e-9);
    const double unit = UnitSeconds(request.cw_wpm);
    const Keying keying = KeyText(request.cw);
    const ToneTrack cw =
        TrackKeying(keying, request.tones_hz[KeyUpTone],
                    request.tones_hz[KeyDownTone], unit, cw_start);
    plan.track.insert(plan.track.end(), cw.begin(), cw.end());
    const double carrier_start =
        cw_start + KeyingUnits(keying) * unit + PauseAfterCwSeconds;
    if (carrier_start - PauseAfterCwSeconds > CarrierEndSeconds) {
      plan.cw_cut = true;
    } else if (carrier_start < CarrierEndSeconds) {
      plan.track.push_back({carrier_start, CarrierEndSeconds - carrier_start,
                            request.tones_hz[ReferenceTone]});
    }
    CutTrack(plan.track, CarrierEndSeconds);
    plan.seconds = MinuteSeconds;
  }

  for (ToneStep& step : plan.track) step.start_s += request.dt_s;
  CutTrack(plan.track, plan.seconds);
  // Steps wholly before the sound's start are gone; one across it sounds
  // from the start on.
  std::erase_if(plan.track, [](const ToneStep& step) {
    return step.start_s + step.seconds <= 0;
  });
  return plan;
}

}  // namespace beaconbench
