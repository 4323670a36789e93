// SPDX-License-Identifier: GPL-3.0-or-later
// --save: each minute's sound as a WAV file and its waterfall as a PNG,
// named by the minute's UTC, the folder kept below its limit by removing
// the oldest minutes.
#ifndef BEACONBENCH_LISTEN_MINUTE_SAVER_H_
#define BEACONBENCH_LISTEN_MINUTE_SAVER_H_

#include <cstdint>
#include <ctime>
#include <string>

#include "beaconbench/check/check_window.h"

namespace beaconbench {

class MinuteSaver {
 public:
  MinuteSaver(std::string folder, double limit_mb);

  // Makes the folder if it is missing; returns why it cannot be used, or
  // empty.
  std::string Prepare();
  // Saves the minute that starts at `utc` (window's samples from
  // minute_offset_s on) as FOLDER/20270102T1003Z.wav and .png. The first
  // failure (a full disk) stops the saving: it is said once, and later
  // calls do nothing.
  std::string Save(std::time_t utc, const MinuteWindow& window,
                   const CheckReport& report, const WindowFindings& findings,
                   const std::string& title);

  // The name of a minute's files without the extension: 20270102T1003Z.
  static std::string MinuteName(std::time_t utc);

 private:
  std::string Write(std::time_t utc, const MinuteWindow& window,
                    const CheckReport& report, const WindowFindings& findings,
                    const std::string& title);
  // Removes the oldest minutes' files until the folder holds no more
  // than the limit of them.
  void KeepUnderLimit();

  std::string folder_;
  std::uintmax_t limit_bytes_;
  bool stopped_ = false;
};

}  // namespace beaconbench

#endif  // BEACONBENCH_LISTEN_MINUTE_SAVER_H_
