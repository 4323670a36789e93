// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BEACONBENCH_CHECK_RUN_H_
#define BEACONBENCH_CHECK_RUN_H_

#include <span>
#include <string_view>

namespace beaconbench {

// `beaconbench check`: the words after "check"; returns the exit status,
// 0 when the recording was checked (whether or not anything decoded), 1
// when it could not be read, 2 for bad input.
int RunCheck(std::span<const std::string_view> words);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_RUN_H_
