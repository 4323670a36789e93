// SPDX-License-Identifier: GPL-3.0-or-later
// RenderWav for the page, where libsndfile is not to be had: the same
// file as libsndfile writes for 16-bit mono PCM, its 44-byte RIFF header
// (the "fmt " chunk of WAVE_FORMAT_PCM, then "data") and the samples in
// little-endian order. The page's tests compare it byte for byte with
// `beaconbench sound --output -`.
#include <cstdint>
#include <string>

#include "beaconbench/sound/synthesis.h"
#include "beaconbench/sound/wav_file.h"

namespace beaconbench {
namespace {

void Put(std::string& bytes, std::uint32_t value, int size) {
  for (int k = 0; k < size; ++k) {
    bytes.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
  }
}

}  // namespace

std::string RenderWav(std::span<const std::int16_t> samples) {
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string bytes = "RIFF";
  Put(bytes, 36 + data_bytes, 4);
  bytes += "WAVEfmt ";
  Put(bytes, 16, 4);              // the fmt chunk's size
  Put(bytes, 1, 2);               // PCM
  Put(bytes, 1, 2);               // one channel
  Put(bytes, SampleRate, 4);      // samples per second
  Put(bytes, SampleRate * 2, 4);  // bytes per second
  Put(bytes, 2, 2);               // bytes per sample
  Put(bytes, 16, 2);              // bits per sample
  bytes += "data";
  Put(bytes, data_bytes, 4);
  for (const std::int16_t sample : samples) {
    Put(bytes, static_cast<std::uint16_t>(sample), 2);
  }
  return bytes;
}

}  // namespace beaconbench
