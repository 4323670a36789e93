// One Calculate run with its listing, as the Calculate button and
// `corvane --print` make it, and one number shown by each picture the
// listing uses.
#include <benchmark/benchmark.h>

#include <string>

#include "core/calculate.h"
#include "core/form.h"
#include "core/numbers.h"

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

// The pictures and values of a direct run: reference, tone index, tone
// frequency, resolution and carrier point.
void BM_FormatNumber(benchmark::State& state, const char* picture,
                     double value) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    std::string text = FormatNumber(value, picture);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK_CAPTURE(BM_FormatNumber, Reference, "##0.0##MHz", 300.0);
BENCHMARK_CAPTURE(BM_FormatNumber, ToneIndex, " 0  ", 3.0);
BENCHMARK_CAPTURE(BM_FormatNumber, Tone, "####00.0000000MHz", 96.670833333);
BENCHMARK_CAPTURE(BM_FormatNumber, Resolution, "##0.0##Hz", 0.0698491931);
BENCHMARK_CAPTURE(BM_FormatNumber, Carrier, "#####0.0#####", 2320.098730);
// An exact tie at the last decimal takes the longer rounding path.
BENCHMARK_CAPTURE(BM_FormatNumber, Tie, "##0.0##", 0.0625);

}  // namespace
}  // namespace corvane
