// talvor's computing stages, from the raw message to the text of the
// include file and its console rows, without the terminal or the file.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "core/encoder.h"
#include "core/interleaver.h"
#include "core/message.h"
#include "core/symbol_include.h"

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
    PackedValue value = PackMessage(NormaliseMessage(raw));
    DecodedMessage decoded = UnpackMessage(value);
    SymbolIncludeText text = FormatSymbolInclude(
        decoded,
        PackSymbolBytes(MergeSync(Interleave(ConvolutionalEncode(value)))));
    benchmark::DoNotOptimize(text);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pipeline);

void BM_NormaliseMessage(benchmark::State& state) {
  size_t k = 0;
  for (auto _ : state) {
    MessageText text = NormaliseMessage(kMessages[k++ % kMessages.size()]);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_NormaliseMessage);

void BM_PackMessage(benchmark::State& state) {
  std::array<MessageText, kMessages.size()> texts;
  for (size_t k = 0; k < texts.size(); ++k) {
    texts[k] = NormaliseMessage(kMessages[k]);
  }
  size_t k = 0;
  for (auto _ : state) {
    PackedValue value = PackMessage(texts[k++ % texts.size()]);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_PackMessage);

// Values spread over the whole range of eight characters.
PackedValue SpreadValue(size_t k) {
  return static_cast<PackedValue>((k * 2654435761u) % 4347792138496u);
}

void BM_UnpackMessage(benchmark::State& state) {
  size_t k = 0;
  for (auto _ : state) {
    DecodedMessage text = UnpackMessage(SpreadValue(k++));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_UnpackMessage);

void BM_ConvolutionalEncode(benchmark::State& state) {
  size_t k = 0;
  for (auto _ : state) {
    CodedBits bits = ConvolutionalEncode(SpreadValue(k++));
    benchmark::DoNotOptimize(bits);
  }
}
BENCHMARK(BM_ConvolutionalEncode);

void BM_Interleave(benchmark::State& state) {
  CodedBits coded = ConvolutionalEncode(SpreadValue(1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(coded);
    InterleavedBits bits = Interleave(coded);
    benchmark::DoNotOptimize(bits);
  }
}
BENCHMARK(BM_Interleave);

void BM_MergeSync(benchmark::State& state) {
  InterleavedBits data = Interleave(ConvolutionalEncode(SpreadValue(1)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(data);
    ChannelSymbols symbols = MergeSync(data);
    benchmark::DoNotOptimize(symbols);
  }
}
BENCHMARK(BM_MergeSync);

void BM_PackSymbolBytes(benchmark::State& state) {
  ChannelSymbols symbols =
      MergeSync(Interleave(ConvolutionalEncode(SpreadValue(1))));
  for (auto _ : state) {
    benchmark::DoNotOptimize(symbols);
    SymbolBytes bytes = PackSymbolBytes(symbols);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_PackSymbolBytes);

void BM_FormatSymbolInclude(benchmark::State& state) {
  PackedValue value = PackMessage(NormaliseMessage("PI4 TEST"));
  DecodedMessage decoded = UnpackMessage(value);
  SymbolBytes bytes =
      PackSymbolBytes(MergeSync(Interleave(ConvolutionalEncode(value))));
  for (auto _ : state) {
    benchmark::DoNotOptimize(bytes);
    SymbolIncludeText text = FormatSymbolInclude(decoded, bytes);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_FormatSymbolInclude);

}  // namespace
}  // namespace talvor
