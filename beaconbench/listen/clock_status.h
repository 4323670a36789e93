// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the system clock keeps UTC: the kernel's time status, as
// timedatectl reports it ("System clock synchronized").
#ifndef BEACONBENCH_LISTEN_CLOCK_STATUS_H_
#define BEACONBENCH_LISTEN_CLOCK_STATUS_H_

#include <string>

namespace beaconbench {

struct ClockStatus {
  bool synchronised = false;
  double estimated_error_ms = 0;  // the kernel's estimate, when synchronised
};

// Asks the kernel (adjtimex, which changes nothing when asked only).
ClockStatus ReadClockStatus();

// One line without its end: "the system clock is synchronised (...)", or
// a warning that DT means nothing until it is.
std::string DescribeClock(const ClockStatus& status, double offset_s);

}  // namespace beaconbench

#endif  // BEACONBENCH_LISTEN_CLOCK_STATUS_H_
