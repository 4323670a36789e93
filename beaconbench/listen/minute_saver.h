// SPDX-License-Identifier: GPL-3.0-or-later
// --save: each minute's sound as a WAV file and its waterfall as a PNG,
// named by the minute's UTC, the folder kept below its limit by removing
// the oldest minutes. The sound is kept as it came in, at the working
// rate: float samples at their own level, where the decoder's windows
// are scaled to a peak of 1.
#ifndef BEACONBENCH_LISTEN_MINUTE_SAVER_H_
#define BEACONBENCH_LISTEN_MINUTE_SAVER_H_

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "beaconbench/check/check_window.h"

namespace beaconbench {

class MinuteSaver {
 public:
  MinuteSaver(std::string folder, double limit_mb);

  // Makes the folder if it is missing; returns why it cannot be used, or
  // empty.
  std::string Prepare();
  // The working-rate samples as they come, the stream's first at index
  // 0: what Save writes of each minute.
  void Hear(std::span<const float> samples);
  // Saves the minute that starts at `utc` (the samples heard from the
  // window's minute_seconds to its end) as FOLDER/20270102T1003Z.wav and
  // its waterfall as .png; the samples before the window's end are then
  // let go. The first
  // failure (a full disk) stops the saving: it is said once, and later
  // calls do nothing.
  std::string Save(std::time_t utc, const MinuteWindow& window,
                   const CheckReport& report, const WindowFindings& findings,
                   const std::string& title);

  // The name of a minute's files without the extension: 20270102T1003Z.
  static std::string MinuteName(std::time_t utc);

 private:
  std::string Write(std::time_t utc, std::span<const float> minute,
                    const MinuteWindow& window, const CheckReport& report,
                    const WindowFindings& findings, const std::string& title);
  // Removes the oldest minutes' files until the folder holds no more
  // than the limit of them.
  void KeepUnderLimit();

  // The heard samples of [begin, end), as many of them as are held.
  std::span<const float> Heard(std::int64_t begin, std::int64_t end) const;
  // Lets the heard samples before `end` go: the next minute starts there.
  void LetGo(std::int64_t end);

  std::string folder_;
  std::uintmax_t limit_bytes_;
  bool stopped_ = false;
  std::vector<float> heard_;  // from index heard_first_ on
  std::int64_t heard_first_ = 0;
};

}  // namespace beaconbench

#endif  // BEACONBENCH_LISTEN_MINUTE_SAVER_H_
