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
  // The carrier: a steady tone of five seconds or more.
  std::optional<double> carrier_hz;
  double carrier_start_s = 0;
  double carrier_end_s = 0;
};

// Reads the CW and the carrier from the samples outside
// [skip_from_s, skip_to_s) (the data transmission, when it was found).
CwReading ReadCw(std::span<const float> samples, double sample_rate,
                 double skip_from_s = 0, double skip_to_s = 0);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_CW_READ_H_
