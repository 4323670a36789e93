// SPDX-License-Identifier: GPL-3.0-or-later
// The power of a tone at an exact frequency over a stretch of samples.
#ifndef BEACONBENCH_DSP_TONE_POWER_H_
#define BEACONBENCH_DSP_TONE_POWER_H_

#include <span>

namespace beaconbench {

// The power of the samples from start_s for length_s at hz, as the square
// of a DFT's magnitude at that exact frequency:
//   P = | sum_n x(n) e^(-2 pi i hz n / rate) |^2
// over the samples n in [round(start_s * rate), that + round(length_s *
// rate)), cut where they reach outside the samples (0 for none). A tone
// of amplitude A there for L samples gives (A L / 2)^2.
double TonePower(std::span<const float> samples, double sample_rate,
                 double start_s, double length_s, double hz);

}  // namespace beaconbench

#endif  // BEACONBENCH_DSP_TONE_POWER_H_
