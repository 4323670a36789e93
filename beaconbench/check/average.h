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

// A place in the minute where a beacon's transmission may start every
// minute: the start in seconds from the minute's start and tone 0.
struct MinutePlace {
  double start_seconds = 0;
  double tone0_hz = 0;
  bool inverted_sync = false;
};

// One minute demodulated, not decoded, at the places where its sync stands
// highest and at the places given (those of the sums so far, which a weak
// beacon's sync may not reach among the minute's best): their start in
// seconds from the minute's start, their tone 0, their tones' powers and
// soft bits.
std::vector<Transmission> MinuteCandidates(
    const Recording& recording, const ModeShape& shape,
    const SearchRange& range, double minute_start_s,
    const std::vector<MinutePlace>& also);

// Sums the minutes' soft symbols. Each Add takes one minute's candidates
// (MinuteCandidates); those at the same tone 0 (within a step of the
// search) and the same start in their minute (within half a symbol) are
// one beacon's, and add up.
class SymbolAverage {
 public:
  explicit SymbolAverage(const ModeShape& shape) : shape_(shape) {}

  void Add(const std::vector<Transmission>& minute);
  // The places of the sums whose summed sync stands highest, for the next
  // minute to be demodulated at too.
  std::vector<MinutePlace> Places() const;
  // Each sum over two or more minutes that decodes: its tone powers are
  // the minutes' mean (so its SNR is one minute's), its start the
  // start in the minute, `minutes` set.
  struct Averaged {
    Transmission transmission;
    int minutes = 0;
  };
  std::vector<Averaged> Decode() const;

 private:
  struct Sum {
    Transmission sum;
    int minutes = 0;
    int last_minute = -1;
  };
  ModeShape shape_;
  std::vector<Sum> sums_;
  int minutes_added_ = 0;
};

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_AVERAGE_H_
