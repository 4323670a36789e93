// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an Intel HEX file, as an assembler or objcopy writes it, into its
// data bytes by address, for the tests that check what a tool made of an
// output. Strict: a record that is malformed or fails its checksum, or a
// file without its end record, reads as nothing.
#ifndef SHARED_TESTING_INTEL_HEX_H_
#define SHARED_TESTING_INTEL_HEX_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

inline std::optional<std::map<std::uint32_t, std::uint8_t>> ReadIntelHex(
    std::string_view text) {
  const auto hex_digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::map<std::uint32_t, std::uint8_t> bytes;
  std::uint32_t base = 0;  // from the extended address records
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    if (line[0] != ':' || line.size() % 2 == 0 || line.size() < 11) {
      return std::nullopt;
    }
    std::vector<std::uint8_t> record;
    for (std::size_t k = 1; k < line.size(); k += 2) {
      const int high = hex_digit(line[k]), low = hex_digit(line[k + 1]);
      if (high < 0 || low < 0) return std::nullopt;
      record.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    const std::size_t count = record[0];
    if (record.size() != count + 5) return std::nullopt;
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : record)
      sum = static_cast<std::uint8_t>(sum + byte);
    if (sum != 0) return std::nullopt;
    const std::uint32_t address = (record[1] << 8) | record[2];
    const std::uint8_t* data = record.data() + 4;
    switch (record[3]) {
      case 0:
        for (std::size_t k = 0; k < count; ++k)
          bytes[base + address + k] = data[k];
        break;
      case 1:
        return bytes;
      case 2:
        if (count != 2) return std::nullopt;
        base = ((data[0] << 8) | data[1]) << 4;
        break;
      case 4:
        if (count != 2) return std::nullopt;
        base = static_cast<std::uint32_t>((data[0] << 8) | data[1]) << 16;
        break;
      default:  // start addresses say nothing about the bytes
        break;
    }
  }
  return std::nullopt;
}

}  // namespace test_support

#endif  // SHARED_TESTING_INTEL_HEX_H_
