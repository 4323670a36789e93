// SPDX-License-Identifier: GPL-3.0-or-later
// Averaging: a beacon sends the same message every minute, so the soft
// symbols of several minutes' transmissions, each too weak to decode,
// add up to one that decodes (as WSJT-X averages JT4). The minutes come
// one at a time, from a file or a sound card.
#ifndef BEACONBENCH_CHECK_AVERAGE_H_
#define BEACONBENCH_CHECK_AVERAGE_H_

#include <vector>

#include "beaconbench/check/search.h"
#include "beaconbench/check/transmission.h"

namespace beaconbench {

// Sums the minutes of a beacon that starts its transmission at the same
// second of every minute on the same frequency (or drifts slowly from
// minute to minute). Too weak for one minute's sync to show where it
// lies, it is searched for in the minutes' spectrograms averaged,
// aligned to the sync of all minutes' tones together, and each minute's
// soft bits at that one place are summed (SummedPhaseSoftBits).
class SymbolAverage {
 public:
  // The transmissions starting within the minute (from kMaxSecondsOutside
  // before it) with tone 0 between the frequencies are summed, over the
  // last max_minutes minutes (every minute for 0).
  SymbolAverage(const ModeShape& shape, double min_tone0_hz,
                double max_tone0_hz, int max_minutes = 0);

  // One minute: the samples of `recording` from minute_start_s on (in
  // seconds from its first sample) and the transmissions that start in
  // the minute hold.
  void Add(const Recording& recording, double minute_start_s);
  int minutes() const { return static_cast<int>(minutes_.size()); }

  // Each place of two or more minutes whose sum decodes, each message
  // once: its tone powers are the minutes' mean (so its SNR is one
  // minute's), its start the start in the minute, `minutes` set.
  struct Averaged {
    Transmission transmission;
    int minutes = 0;
  };
  std::vector<Averaged> Decode() const;

 private:
  ModeShape shape_;
  SearchRange band_;
  int max_minutes_;
  // Each minute's samples from kLeadSeconds before its start, in units of
  // their root mean square.
  std::vector<Recording> minutes_;
};

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_AVERAGE_H_
