// One Calculate run with its listing, as the Calculate button and
// `corvane --print` make it.
#include <benchmark/benchmark.h>

#include "core/calculate.h"
#include "core/form.h"

namespace corvane {
namespace {

void RunCalculate(benchmark::State& state, const char* fref, int config) {
  Form form = InitialForm();
  form.Fref = fref;
  form.Config.list_index = config;
  form.Config.text = form.Config.entries[config].text;
  for (auto _ : state) {
    RunOutcome outcome = Calculate(form);
    benchmark::DoNotOptimize(outcome);
  }
}

// Every tone within range: eight words computed and listed.
void BM_CalculateDirect(benchmark::State& state) {
  RunCalculate(state, "300", 0);
}
BENCHMARK(BM_CalculateDirect);

void BM_CalculateReverse(benchmark::State& state) {
  RunCalculate(state, "10", 1);
}
BENCHMARK(BM_CalculateReverse);

}  // namespace
}  // namespace corvane
