// SPDX-License-Identifier: GPL-3.0-or-later
// --expect: with the symbols the beacon should send known, find them in a
// recording far below the blind decoder's threshold, count the symbols
// received wrong and name the fault whose pattern fits.
#ifndef BEACONBENCH_CHECK_DIAGNOSE_H_
#define BEACONBENCH_CHECK_DIAGNOSE_H_

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "beaconbench/check/measure.h"

namespace beaconbench {

enum class Fault {
  kNone,
  kPackingReversed,  // the four symbols of each byte sent last first
  kOrderReversed,    // the whole transmission sent last symbol first
  kDataSyncSwapped,  // 2 * sync + data instead of 2 * data + sync
  kTonesExchanged,   // two tones' tuning words exchanged
  kToneStuck,        // one tone for the whole transmission
  kToneMissing,      // one tone never sent: silence or another tone instead
  kSpacingWrong,     // the tone spacing off by more than 1 %
  kRateWrong,        // the symbol rate off by more than 1 %
  kEarly,            // the transmission starts over half a second early
  kLate,             // or late
};

// The name in reports and JSON: "packing_reversed" and so on, "none".
std::string_view FaultName(Fault fault);
std::optional<Fault> FaultNamed(std::string_view name);

// A fault of the symbols a beacon sends. For kTonesExchanged `tone` and
// `other` trade places; kToneStuck sends `tone` throughout; kToneMissing
// sends `other` (kNoTone for silence) wherever `tone` is due. Exchanging
// tones 1 and 2 is what swapping data and sync bits does, so that pair is
// kDataSyncSwapped.
struct SymbolFault {
  Fault fault = Fault::kNone;
  int tone = 0;
  int other = 0;
};

// The symbols sent by a beacon with `fault` that should send `symbols`.
// The packing fault reads the bytes of 4 symbols each (the first in bits
// 7-6) from bits 1-0 up, so the last byte's two empty pairs come first.
std::vector<int> ApplySymbolFault(std::span<const int> symbols,
                                  const SymbolFault& fault);

struct Expectation {
  std::vector<int> symbols;  // 0 to 3, as the beacon should send them
  SymbolGrid grid;           // where and how it should send them
  // Whether the recording's time is the beacon's, so that a start away
  // from grid.start_s is a fault (early, late); otherwise it is only
  // where the search looks first.
  bool judge_start = true;
  // Where the search looks first when that is not grid.start_s: where
  // the message decoded.
  std::optional<double> look_start_s;
  // Whether to search the symbols drifting as well: not where messages
  // decoded and none of them drifting, as their tones then drift little.
  bool search_drift = true;
  // How far tone 0 may lie from grid.tones_hz[0] (receiver tuning), and
  // the band it must lie in whatever the tolerance.
  double tolerance_hz = 20;
  double min_tone0_hz = 0;
  double max_tone0_hz = 1e9;
  // The symbols of other messages of the mode: a fault is named only
  // where its version of the expected symbols fits clearly better than
  // its version of any of these.
  std::vector<std::vector<int>> others;
};

struct Diagnosis {
  bool present = false;
  // How far the expected pattern stands out of the noise of the search,
  // in standard deviations of its score.
  double sigma = 0;
  // How well the data bits agree where it was found, in standard
  // deviations of a transmission of another message.
  double data_agreement = 0;
  std::optional<Fault> fault;  // set only when present: the first found
  std::vector<Fault> faults;   // each found, the symbols' fault first
  SymbolFault symbol_fault;    // the pattern that fits, if it is one
  // For kToneStuck found as a steady tone over the transmission's time:
  // its frequency.
  double stuck_hz = 0;
  int symbol_errors = 0;       // received symbols unlike the expected
  int symbols_held = 0;        // of those the recording holds
  Measurement measurement;     // of the transmission where it was found
};

// Searches the recording for the expected transmission under each fault,
// keeps the fault whose pattern stands clearly above no fault, then
// measures tones, spacing, rate and start against the expectation.
Diagnosis CheckExpected(std::span<const float> samples, double sample_rate,
                        const Expectation& expected);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_DIAGNOSE_H_
