// SPDX-License-Identifier: GPL-3.0-or-later
// The rest of a beacon's minute: the CW identification, read from its
// key-down and key-up tones, and the carrier's frequency.
#ifndef BEACONBENCH_CHECK_CW_READ_H_
#define BEACONBENCH_CHECK_CW_READ_H_

#include <optional>
#include <span>
#include <string>

namespace beaconbench {

struct CwReading {
  // The identification's text, as Morse reads it ('*' for a code Morse
  // has not); empty when no FSK CW was found.
  std::optional<std::string> text;
  double key_down_hz = 0;
  double key_up_hz = 0;
  double start_s = 0;  // of the first key-down
  double end_s = 0;    // of the last
  double unit_s = 0;   // one dot, as keyed
  // The posterior probability of the text's keying, set with text.
  double posterior = 0;
  // The carrier: a steady tone of five seconds or more.
  std::optional<double> carrier_hz;
  double carrier_start_s = 0;
  double carrier_end_s = 0;
  // How far it moved from its first quarter to its last, scaled to its
  // whole length; set with carrier_hz.
  std::optional<double> carrier_drift_hz;
};

// Where the beacon's plan puts the CW's tones and the carrier (moved as
// far as its data were found off the plan): only there are they looked
// for, so that an interferer nearby is neither read nor measured; where
// nothing stands at any of them, anywhere.
struct CwPlan {
  double key_down_hz = 0;
  double key_up_hz = 0;
  double carrier_hz = 0;
  double reach_hz = 50;  // how far off each may be
};

// Reads the CW and the carrier from the samples outside
// [skip_from_s, skip_to_s) (the data transmission, when it was found);
// without a plan, from the strongest lines between 200 and 3000 Hz.
CwReading ReadCw(std::span<const float> samples, double sample_rate,
                 double skip_from_s = 0, double skip_to_s = 0,
                 const std::optional<CwPlan>& plan = std::nullopt);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_CW_READ_H_
