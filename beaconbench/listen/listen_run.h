// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BEACONBENCH_LISTEN_LISTEN_RUN_H_
#define BEACONBENCH_LISTEN_LISTEN_RUN_H_

#include <span>
#include <string_view>

namespace beaconbench {

// `beaconbench listen`: reads until the stream ends or a signal (SIGINT,
// SIGTERM) ends the run, the minute in hand told first; returns the exit
// status: 0 then, 1 when the input or the log cannot be opened, 2 for bad
// input.
int RunListen(std::span<const std::string_view> words);

}  // namespace beaconbench

#endif  // BEACONBENCH_LISTEN_LISTEN_RUN_H_
