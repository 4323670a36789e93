// SPDX-License-Identifier: GPL-3.0-or-later
// The Fano decoder on its own, as libcorrect tests its decoders: random
// messages through the firmware library's encoder, noise of known
// strength on every coded bit, decoded.
#include "beaconbench/check/fano.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "beaconbench/beacon/modes.h"

namespace beaconbench {
namespace {

// The coded bits of a message in the encoder's output order: the data bit
// of the channel symbol that carries each.
std::vector<std::uint8_t> CodedBits(const ModeShape& shape,
                                    const std::vector<std::uint8_t>& bits) {
  const std::vector<std::uint8_t> symbols = EncodeMessageBits(shape, bits);
  std::vector<std::uint8_t> coded(shape.position_of_coded_bit.size());
  for (std::size_t i = 0; i < coded.size(); ++i) {
    coded[i] = symbols[shape.position_of_coded_bit[i]] >> 1 & 1;
  }
  return coded;
}

// Each coded bit sent as -1 or +1 and received with Gaussian noise of
// sigma: the metrics of its log-likelihood ratio 2 y / sigma^2.
std::vector<std::array<float, 2>> Received(
    const std::vector<std::uint8_t>& coded, double sigma,
    std::mt19937_64& random) {
  std::normal_distribution<double> noise(0, sigma);
  std::vector<std::array<float, 2>> metrics;
  for (const std::uint8_t bit : coded) {
    const double y = (bit ? 1.0 : -1.0) + noise(random);
    metrics.push_back(
        FanoBitMetric(static_cast<float>(2 * y / (sigma * sigma)), 0.5f));
  }
  return metrics;
}

std::vector<std::uint8_t> RandomBits(int count, std::mt19937_64& random) {
  std::vector<std::uint8_t> bits(count);
  for (std::uint8_t& bit : bits) bit = random() & 1;
  return bits;
}

constexpr float kStep = 4;
constexpr long kMovesPerBit = 50000;

class FanoTest : public testing::TestWithParam<Mode> {};

TEST_P(FanoTest, DecodesRandomMessagesThroughNoise) {
  const ModeShape shape = ShapeOf(GetParam(), 'A');
  std::mt19937_64 random(28);
  // Eb/N0 of 4 dB (Es/N0 1 dB at rate 1/2): a sequential decoder of a
  // K=32 code decodes nearly every frame; clean, every one.
  const double sigma_4db = std::sqrt(1 / (2 * 0.5 * std::pow(10, 0.4)));
  const int depth = static_cast<int>(shape.position_of_coded_bit.size()) / 2;
  int decoded = 0;
  constexpr int kFrames = 40;
  for (int frame = 0; frame < kFrames; ++frame) {
    const std::vector<std::uint8_t> bits =
        RandomBits(shape.message_bits, random);
    const std::vector<std::uint8_t> coded = CodedBits(shape, bits);
    const FanoResult clean =
        FanoDecode(Received(coded, 0.05, random), shape.message_bits,
                   CodePolynomials(), kStep, kMovesPerBit * depth);
    ASSERT_TRUE(clean.complete);
    EXPECT_EQ(clean.bits, bits);
    // Clean, each branch earns its full metric: 1/2 bit a coded bit.
    EXPECT_NEAR(clean.metric, coded.size() * 0.5, 1e-3 * coded.size());
    EXPECT_EQ(clean.cycles, depth - 1);

    const FanoResult noisy =
        FanoDecode(Received(coded, sigma_4db, random), shape.message_bits,
                   CodePolynomials(), kStep, kMovesPerBit * depth);
    if (noisy.complete) {
      // A complete decode of this code at 4 dB is right.
      EXPECT_EQ(noisy.bits, bits) << frame;
      decoded += noisy.bits == bits;
    }
  }
  EXPECT_GE(decoded, kFrames * 9 / 10);
}

TEST_P(FanoTest, GivesUpAtTheMoveLimit) {
  const ModeShape shape = ShapeOf(GetParam(), 'A');
  std::mt19937_64 random(29);
  const int depth = static_cast<int>(shape.position_of_coded_bit.size()) / 2;
  // Noise alone (Es/N0 of -10 dB): no path keeps its metric.
  const std::vector<std::uint8_t> coded =
      CodedBits(shape, RandomBits(shape.message_bits, random));
  const FanoResult result =
      FanoDecode(Received(coded, std::sqrt(5.0), random), shape.message_bits,
                 CodePolynomials(), kStep, 1000L * depth);
  EXPECT_FALSE(result.complete);
  EXPECT_TRUE(result.bits.empty());
  EXPECT_EQ(result.cycles, 1000L * depth);
  // Too few moves to walk the tree once fail even on a clean frame.
  const FanoResult short_of_moves =
      FanoDecode(Received(coded, 0.05, random), shape.message_bits,
                 CodePolynomials(), kStep, depth - 1);
  EXPECT_FALSE(short_of_moves.complete);
}

// Sure soft bits: +20 for a 1, -20 for a 0, or weak ones.
std::vector<float> Sure(const std::vector<std::uint8_t>& coded, float llr) {
  std::vector<float> llrs;
  for (const std::uint8_t bit : coded) llrs.push_back(bit ? llr : -llr);
  return llrs;
}

TEST_P(FanoTest, ParityChecksFailWhereBitsAreNoCodeWord) {
  const ModeShape shape = ShapeOf(GetParam(), 'A');
  std::mt19937_64 random(30);
  const Polynomials code = CodePolynomials();
  const int checks = shape.message_bits + 2 * 31;
  std::vector<std::uint8_t> coded =
      CodedBits(shape, RandomBits(shape.message_bits, random));
  const ParityChecks word =
      CheckParity(Sure(coded, 20), shape.message_bits, code, 0.01);
  EXPECT_EQ(word.reliable, checks);
  EXPECT_EQ(word.failed, 0);
  // A bit of the first half enters the checks of the second polynomial's
  // taps.
  coded[2 * 10] ^= 1;
  const ParityChecks one_error =
      CheckParity(Sure(coded, 20), shape.message_bits, code, 0.01);
  EXPECT_EQ(one_error.failed, std::popcount(code[1]));
  const ParityChecks noise =
      CheckParity(Sure(RandomBits(static_cast<int>(coded.size()), random), 20),
                  shape.message_bits, code, 0.01);
  EXPECT_GT(noise.failed, checks / 4);
  EXPECT_LT(noise.failed, 3 * checks / 4);
  // Bits unsure of themselves make no check reliable.
  EXPECT_EQ(
      CheckParity(Sure(coded, 1), shape.message_bits, code, 0.01).reliable, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, FanoTest,
                         testing::Values(Mode::kPi4, Mode::kJt4),
                         [](const testing::TestParamInfo<Mode>& info) {
                           return info.param == Mode::kPi4 ? "Pi4" : "Jt4";
                         });

}  // namespace
}  // namespace beaconbench
