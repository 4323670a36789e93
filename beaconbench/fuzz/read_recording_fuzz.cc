// SPDX-License-Identifier: GPL-3.0-or-later
// `beaconbench check`'s reading of a recording, whatever bytes the file
// holds: either one line saying what the file is, or one channel at the
// working rate, every sample finite: scaled to a peak of 1, with at most
// the resampler's ringing over it.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "beaconbench/check/recording.h"
#include "shared/testing/fuzz_check.h"

namespace {

// The file the input is written to, one per process, removed at its end
// (never destroyed, so that the removal at exit may still read it).
const std::string& ScratchPath() {
  static const std::string* const path = [] {
    const auto* name = new std::string((std::filesystem::temp_directory_path() /
                                        ("beaconbench_read_recording_fuzz_" +
                                         std::to_string(::getpid()) + ".wav"))
                                           .string());
    std::atexit([] { std::remove(ScratchPath().c_str()); });
    return name;
  }();
  return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using test_support::Check;
  const std::string& path = ScratchPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  Check(file != nullptr, "the scratch file opens");
  Check(std::fwrite(data, 1, size, file) == size, "the input is written");
  std::fclose(file);
  for (const int channel : {1, 2}) {
    const beaconbench::ReadRecordingResult read =
        beaconbench::ReadRecording(path, channel);
    if (!read.error.empty()) {
      Check(read.error.find('\n') == std::string::npos,
            "a refusal is one line");
      Check(read.recording.samples.empty(), "a refused file gives no samples");
      continue;
    }
    for (const float sample : read.recording.samples) {
      Check(std::isfinite(sample) && std::fabs(sample) <= 2,
            "a sample is finite and near the peak of 1");
    }
  }
  return 0;
}
