// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/sound/wav_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "beaconbench/sound/synthesis.h"

namespace beaconbench {
namespace {

// A file in memory for libsndfile's virtual I/O: it writes the header,
// the samples, then seeks back to fill in the header's sizes.
struct MemoryFile {
  std::string bytes;
  sf_count_t position = 0;
};

MemoryFile& FileOf(void* user) { return *static_cast<MemoryFile*>(user); }

sf_count_t Length(void* user) {
  return static_cast<sf_count_t>(FileOf(user).bytes.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  MemoryFile& file = FileOf(user);
  const sf_count_t base = whence == SEEK_SET   ? 0
                          : whence == SEEK_CUR ? file.position
                                               : Length(user);
  file.position = std::max<sf_count_t>(0, base + offset);
  return file.position;
}

sf_count_t Read(void* data, sf_count_t count, void* user) {
  MemoryFile& file = FileOf(user);
  const sf_count_t available =
      std::max<sf_count_t>(0, Length(user) - file.position);
  const sf_count_t n = std::min(count, available);
  std::memcpy(data, file.bytes.data() + file.position,
              static_cast<std::size_t>(n));
  file.position += n;
  return n;
}

sf_count_t Write(const void* data, sf_count_t count, void* user) {
  MemoryFile& file = FileOf(user);
  const auto end = static_cast<std::size_t>(file.position + count);
  if (end > file.bytes.size()) file.bytes.resize(end);
  std::memcpy(file.bytes.data() + file.position, data,
              static_cast<std::size_t>(count));
  file.position += count;
  return count;
}

sf_count_t Tell(void* user) { return FileOf(user).position; }

// The WAV file of the samples in libsndfile's `subtype`, mono at
// SampleRate, each written by `write` (sf_write_short, sf_write_float).
template <typename Sample>
std::string Render(std::span<const Sample> samples, int subtype,
                   sf_count_t (*write)(SNDFILE*, const Sample*, sf_count_t)) {
  SF_VIRTUAL_IO io = {Length, Seek, Read, Write, Tell};
  SF_INFO info = {};
  info.samplerate = SampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | subtype;
  MemoryFile file;
  SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  // Memory does not fail to be written; libsndfile refusing a format it
  // lists as its own is a fault of the program.
  if (sound == nullptr) throw std::logic_error(sf_strerror(nullptr));
  // No PEAK chunk in a float file: the header is then the same whatever
  // the samples.
  sf_command(sound, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  const auto count = static_cast<sf_count_t>(samples.size());
  const sf_count_t written = write(sound, samples.data(), count);
  sf_close(sound);
  if (written != count) throw std::logic_error("libsndfile wrote too little");
  return std::move(file.bytes);
}

}  // namespace

std::string RenderWav(std::span<const std::int16_t> samples) {
  return Render(samples, SF_FORMAT_PCM_16, sf_write_short);
}

std::string RenderFloatWav(std::span<const float> samples) {
  return Render(samples, SF_FORMAT_FLOAT, sf_write_float);
}

}  // namespace beaconbench
