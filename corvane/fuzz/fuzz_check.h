// What every corvane fuzz target needs: a failed property aborts, so that
// libFuzzer keeps the input that broke it.
#ifndef CORVANE_FUZZ_FUZZ_CHECK_H_
#define CORVANE_FUZZ_FUZZ_CHECK_H_

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace corvane {

inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

}  // namespace corvane

#endif  // CORVANE_FUZZ_FUZZ_CHECK_H_
