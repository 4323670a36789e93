// SPDX-License-Identifier: GPL-3.0-or-later
// The channel symbols of a message, from the firmware library: the one
// encoder of each mode, the same a beacon runs.
#ifndef BEACONBENCH_BEACON_SYMBOLS_H_
#define BEACONBENCH_BEACON_SYMBOLS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "beaconbench/beacon/tones.h"

namespace beaconbench {

// Seconds of one channel symbol.
inline constexpr double Pi4SymbolSeconds = 1.0 / 6;
inline constexpr double Jt4SymbolSeconds = 2520.0 / 11025;

double SymbolSeconds(Mode mode);

struct BeaconSymbols {
  // Each 0 to 3, an index into the tone plan's data tones.
  std::vector<std::uint8_t> symbols;
  // The message as the beacon sends it, such as "DL0ABC  " for "dl0abc".
  std::string sent_as;
  // Why the message cannot be sent, one line; empty when it can.
  std::string error;
};

BeaconSymbols EncodeBeacon(Mode mode, std::string_view message);

}  // namespace beaconbench

#endif  // BEACONBENCH_BEACON_SYMBOLS_H_
