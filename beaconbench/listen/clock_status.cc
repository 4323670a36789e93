// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/listen/clock_status.h"

#include <sys/timex.h>

#include <cstdio>

namespace beaconbench {

// Reads the kernel's clock state and words it for the user. ReadClockStatus fills a ClockStatus,
// and DescribeClock turns that and the user's offset into one line, where a nonzero offset takes
// precedence over the kernel's verdict.
ClockStatus ReadClockStatus() {
  struct timex tx {};
  // modes 0: a read; the kernel says TIME_ERROR, or STA_UNSYNC in the
  // status, while no time service disciplines the clock.
  const int state = ::adjtimex(&tx);
  ClockStatus status;
  // A failed call returns -1 and so counts as not synchronised.
  status.synchronised =
      state >= 0 && state != TIME_ERROR && !(tx.status & STA_UNSYNC);
  // The kernel gives esterror in microseconds: 2500 becomes 2.5 ms.
  status.estimated_error_ms = tx.esterror / 1000.0;
  return status;
}

std::string DescribeClock(const ClockStatus& status, double offset_s) {
  char text[200];
  // The offset is what must be added to the clock, so the sign is turned: an offset of 2 prints as
  // -2.000 s from UTC.
  if (offset_s != 0) {
    std::snprintf(text, sizeof text,
                  "the system clock is taken as %+.3f s from UTC "
                  "(--clock-offset); the kernel says it is %s",
                  -offset_s,
                  status.synchronised ? "synchronised" : "not synchronised");
    return text;
  }
  if (status.synchronised) {
    std::snprintf(text, sizeof text,
                  "the system clock is synchronised (estimated error "
                  "%.1f ms)",
                  status.estimated_error_ms);
    return text;
  }
  return "warning: the system clock is not synchronised: DT means nothing "
         "until it is (start a time service, or give --clock-offset)";
}

}  // namespace beaconbench
