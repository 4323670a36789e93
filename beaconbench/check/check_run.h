// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BEACONBENCH_CHECK_CHECK_RUN_H_
#define BEACONBENCH_CHECK_CHECK_RUN_H_

#include <span>
#include <string>
#include <string_view>

namespace beaconbench {

// What a check prints and its exit status: 0 when the recording was
// checked (whether or not anything decoded), 1 when it could not be
// read, 2 for bad input.
struct CheckOutput {
  int status = 0;
  std::string out;
  std::string err;
};

// The check of the words after "check", without touching the streams.
CheckOutput Check(std::span<const std::string_view> words);

// `beaconbench check`: Check, printed; returns its exit status.
int RunCheck(std::span<const std::string_view> words);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_CHECK_RUN_H_
