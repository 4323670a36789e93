// SPDX-License-Identifier: GPL-3.0-or-later
// talvor's computing stages, from the raw message to the text of the
// include file and its console rows, without the terminal or the file.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

#include "talvor/core/encoding.h"
#include "talvor/core/symbol_formats.h"

namespace talvor {
namespace {

// Different messages each round, so that no stage sees one input only;
// they cover lower case, a long message, a short one and foreign bytes.
constexpr std::array<std::string_view, 8> kMessages = {
    "PI4 TEST", "ORSEL", "g4jnt/p", "ABCDEFGHIJ",
    "0000000/", "ab#d",  " A",      "\xE9{z 9XYZ"};

void BM_Pipeline(benchmark::State& state) {
  size_t k = 0;
  for (auto _ : state) {
    std::string_view raw = kMessages[k++ % kMessages.size()];
    Pi4Encoding encoding = EncodePi4(raw);
    std::string file = FormatPi4Include(encoding);
    std::string rows = FormatByteRows(encoding.bytes);
    benchmark::DoNotOptimize(file);
    benchmark::DoNotOptimize(rows);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pipeline);

}  // namespace
}  // namespace talvor
