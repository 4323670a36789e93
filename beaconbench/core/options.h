// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BEACONBENCH_CORE_OPTIONS_H_
#define BEACONBENCH_CORE_OPTIONS_H_

#include <optional>
#include <string_view>

namespace beaconbench {

// The pieces of reading an option's value that `beaconbench sound` and
// `beaconbench check` share, so that both read a number or a name alike.

// A decimal number and nothing else ("-15", "+0.5", "1e-2"); nullopt for
// anything else, an infinity or a NaN.
std::optional<double> ReadDecimal(std::string_view text);

// Whether `a` and `b` hold the same letters, taking a capital for its
// small letter; anything but A to Z must match exactly.
bool SameLetters(std::string_view a, std::string_view b);

}  // namespace beaconbench

#endif  // BEACONBENCH_CORE_OPTIONS_H_
