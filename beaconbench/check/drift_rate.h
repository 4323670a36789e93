// SPDX-License-Identifier: GPL-3.0-or-later
// A drifting transmission's rate found from its power alone: its four
// tones followed as straight lines through the recording's spectra, so
// that a mode whose grid of rates would be too fine to decode at every
// one is decoded at a few.
#ifndef BEACONBENCH_CHECK_DRIFT_RATE_H_
#define BEACONBENCH_CHECK_DRIFT_RATE_H_

#include <span>
#include <vector>

#include "beaconbench/check/transmission.h"

namespace beaconbench {

struct DriftEstimate {
  double hz_per_s = 0;  // the rate, as drift.h has it
  double tone0_hz = 0;  // tone 0 at the centre time
  // How far the tones' lines stand out over the other lines at the same
  // rate, in robust standard deviations.
  double score = 0;
};

// The rates up to kMaxDriftHzPerMinute either way at which a
// transmission's four tones, with tone 0 between min_hz and max_hz at
// centre_s (from the first sample, at SampleRate), hold the most power
// along their lines: the best first, each scoring min_score or more and
// apart from the better ones, at most max_count of them.
std::vector<DriftEstimate> EstimateDrift(std::span<const float> samples,
                                         const ModeShape& shape, double min_hz,
                                         double max_hz, double centre_s,
                                         double min_score, int max_count);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_DRIFT_RATE_H_
