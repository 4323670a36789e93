// SPDX-License-Identifier: GPL-3.0-or-later
// One Calculate run with its listing, as the Calculate button and
// `corvane --print` make it: every tone within range, eight words computed
// and listed.
#include <benchmark/benchmark.h>

#include "corvane/core/calculate.h"
#include "corvane/core/form.h"

namespace corvane {
namespace {

void BM_Calculate(benchmark::State& state) {
  Form form = InitialForm();
  form.Fref = "300";
  for (auto _ : state) {
    RunOutcome outcome = Calculate(form);
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_Calculate);

}  // namespace
}  // namespace corvane
