// SPDX-License-Identifier: GPL-3.0-or-later
// What every fuzz target needs: a failed property aborts, so that
// libFuzzer keeps the input that broke it.
#ifndef SHARED_TESTING_FUZZ_CHECK_H_
#define SHARED_TESTING_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

namespace test_support {

inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

}  // namespace test_support

#endif  // SHARED_TESTING_FUZZ_CHECK_H_
