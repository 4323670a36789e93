// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BEACONBENCH_SOUND_SOUND_RUN_H_
#define BEACONBENCH_SOUND_SOUND_RUN_H_

#include <span>
#include <string_view>

namespace beaconbench {

// `beaconbench sound`: the words after "sound"; returns the exit status,
// 0 when the file was written, 1 when it could not be, 2 for bad input.
int RunSound(std::span<const std::string_view> words);

}  // namespace beaconbench

#endif  // BEACONBENCH_SOUND_SOUND_RUN_H_
