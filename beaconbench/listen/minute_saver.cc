// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/listen/minute_saver.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "beaconbench/check/waterfall.h"
#include "beaconbench/core/options.h"
#include "beaconbench/sound/wav_file.h"
#include "shared/safe_file/safe_file.h"

namespace beaconbench {
namespace {

namespace fs = std::filesystem;

// A minute's file: "20270102T1003Z" and ".wav" or ".png".
bool IsMinuteFile(const fs::path& path) {
  const std::string name = path.stem().string();
  const std::string extension = path.extension().string();
  // The length is tested first, so the fixed positions exist: in "20270102T1003Z" the T is at 8
  // and the Z at 13. What fails here is neither counted nor removed by KeepUnderLimit, so a user's
  // other files stay.
  return name.size() == 14 && name[8] == 'T' && name[13] == 'Z' &&
         (extension == ".wav" || extension == ".png") &&
         std::all_of(name.begin(), name.begin() + 8, ::isdigit);
}

}  // namespace

// The limit is in decimal megabytes: 9 becomes 9000000 bytes.
MinuteSaver::MinuteSaver(std::string folder, double limit_mb)
    : folder_(std::move(folder)),
      limit_bytes_(static_cast<std::uintmax_t>(limit_mb * 1e6)) {}

// Fixed widths from the year down make the order of names the order of times. KeepUnderLimit
// relies on that, and IsMinuteFile on the shape, so all three must change together.
std::string MinuteSaver::MinuteName(std::time_t utc) {
  return UtcText(utc, "%Y%m%dT%H%MZ");
}

std::string MinuteSaver::Prepare() {
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error || !fs::is_directory(folder_)) {
    return "cannot save in " + folder_ + ": " +
           (error ? error.message() : std::string("not a folder"));
  }
  // A folder that exists may still refuse new files; making one needs both write and search
  // permission.
  if (::access(folder_.c_str(), W_OK | X_OK) != 0) {
    return "cannot save in " + folder_ + ": " + std::strerror(errno);
  }
  return {};
}

void MinuteSaver::Hear(std::span<const float> samples) {
  // Once saving has stopped, Save returns before LetGo, so samples added here would pile up for
  // the rest of the run.
  if (!stopped_) heard_.insert(heard_.end(), samples.begin(), samples.end());
}

std::span<const float> MinuteSaver::Heard(std::int64_t begin,
                                          std::int64_t end) const {
  // The arguments count from the stream's start, heard_ from heard_first_. With heard_first_
  // 720000 and 800000 samples held, [720000, 1440000) becomes 0 to 720000 of heard_. The second
  // clamp starts at `from`, so the length cannot be negative. The span points into heard_ and is
  // good only until Hear or LetGo changes it.
  const auto held = static_cast<std::int64_t>(heard_.size());
  const std::int64_t from =
      std::clamp<std::int64_t>(begin - heard_first_, 0, held);
  const std::int64_t to =
      std::clamp<std::int64_t>(end - heard_first_, from, held);
  return std::span<const float>(heard_).subspan(from, to - from);
}

void MinuteSaver::LetGo(std::int64_t end) {
  const auto held = static_cast<std::int64_t>(heard_.size());
  // Only samples really held are counted as done, which keeps heard_[k] the stream's sample
  // heard_first_ + k.
  const std::int64_t done =
      std::clamp<std::int64_t>(end - heard_first_, 0, held);
  heard_.erase(heard_.begin(), heard_.begin() + done);
  heard_first_ += done;
}

std::string MinuteSaver::Save(std::time_t utc, const MinuteWindow& window,
                              const CheckReport& report,
                              const WindowFindings& findings,
                              const std::string& title) {
  if (stopped_) return {};
  // The window's end as a stream index. At 12000 Hz, an origin of 59 s and 732000 samples give
  // 708000 + 732000 = 1440000; with the minute starting at 60 s, 720000 samples are saved.
  const std::int64_t end =
      std::llround(window.origin_seconds * SampleRate) +
      static_cast<std::int64_t>(window.recording.samples.size());
  const std::string error =
      Write(utc, Heard(std::llround(window.minute_seconds * SampleRate), end),
            window, report, findings, title);
  // Only after Write, whose span points into the samples erased here.
  LetGo(end);
  if (!error.empty()) {
    stopped_ = true;
    heard_ = {};
    return error + "; saving stops, the log goes on";
  }
  KeepUnderLimit();
  return {};
}

std::string MinuteSaver::Write(std::time_t utc, std::span<const float> minute,
                               const MinuteWindow& window,
                               const CheckReport& report,
                               const WindowFindings& findings,
                               const std::string& title) {
  const std::string base = (fs::path(folder_) / MinuteName(utc)).string();
  if (std::string error =
          safe_file::SaveFile(base + ".wav", RenderFloatWav(minute));
      !error.empty()) {
    return "cannot save " + base + ".wav: " + error;
  }
  // The picture is drawn from the window's samples, not from the sound just saved, so its full
  // scale comes from the window's recording too.
  WaterfallMarks marks = MarksOf(report, title, findings.expected,
                                 findings.diagnosis, findings.cw);
  marks.full_scale = window.recording.full_scale;
  const RgbImage image =
      DrawWaterfall(window.recording.samples, SampleRate, marks);
  const std::string png = EncodePng(image);
  // An empty string means opposite things here: no picture from EncodePng, but success from
  // SaveFile.
  const std::string error =
      png.empty() ? "libpng failed" : safe_file::SaveFile(base + ".png", png);
  if (!error.empty()) return "cannot save " + base + ".png: " + error;
  return {};
}

void MinuteSaver::KeepUnderLimit() {
  std::vector<std::pair<std::string, std::uintmax_t>> files;
  std::uintmax_t total = 0;
  std::error_code error;
  // Errors go into `error` instead of being thrown: a folder that cannot be read gives no entries,
  // and a file whose size cannot be had is left out of the total.
  for (const fs::directory_entry& entry :
       fs::directory_iterator(folder_, error)) {
    if (!entry.is_regular_file(error) || !IsMinuteFile(entry.path())) continue;
    const std::uintmax_t size = entry.file_size(error);
    if (error) continue;
    files.emplace_back(entry.path().string(), size);
    total += size;
  }
  // The names sort as their times.
  std::sort(files.begin(), files.end());
  // Files go one by one, not in pairs, and a minute's .png sorts before its .wav. With a limit of
  // 9 MB and three minutes of 2.88 + 1 MB, the total falls from 11.64 to 10.64 to 7.76, and the
  // first minute is gone.
  for (const auto& [path, size] : files) {
    if (total <= limit_bytes_) break;
    // A file that could not be removed still counts, so the next oldest goes in its place.
    if (fs::remove(path, error)) total -= size;
  }
}

}  // namespace beaconbench
