// SPDX-License-Identifier: GPL-3.0-or-later
// What every fuzz target needs: a failed property aborts, so that
// libFuzzer keeps the input that broke it.
#ifndef SHARED_TESTING_FUZZ_CHECK_H_
#define SHARED_TESTING_FUZZ_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace test_support {

inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

// The words of a command line in a fuzzer's input: its NUL bytes
// separate them, so that any word, even an empty one, can arrive.
inline std::vector<std::string_view> WordsOf(const std::uint8_t* data,
                                             std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (std::size_t k = 0; k <= input.size(); ++k) {
    if (k == input.size() || input[k] == '\0') {
      words.push_back(input.substr(start, k - start));
      start = k + 1;
    }
  }
  return words;
}

}  // namespace test_support

#endif  // SHARED_TESTING_FUZZ_CHECK_H_
