// SPDX-License-Identifier: GPL-3.0-or-later
// A sequential decoder of the K=32 rate-1/2 convolutional code: the Fano
// algorithm as the textbooks give it (Lin and Costello, "Error Control
// Coding", chapter 13).
#ifndef BEACONBENCH_CHECK_FANO_H_
#define BEACONBENCH_CHECK_FANO_H_

#include <array>
#include <cstdint>
#include <vector>

#include "beaconbench/beacon/modes.h"

namespace beaconbench {

// The Fano metric of a coded bit being 0 or 1: log2 of how much likelier
// the received value is if the bit was sent than on average, less the
// bias. llr is the received log-likelihood ratio (positive for 1). The
// textbook bias is the code rate, 1/2; a path's metric plus the bias times
// its coded bits is how much likelier the received bits are with that
// path sent than with a random one, in bits.
std::array<float, 2> FanoBitMetric(float llr, float bias);

struct FanoResult {
  // False when the decoder gave up after max_cycles moves.
  bool complete = false;
  // The message bits, the first sent first.
  std::vector<std::uint8_t> bits;
  // The path metric at the end of the code, in bits.
  double metric = 0;
  long cycles = 0;
};

// coded_bit_metrics[i] are the metrics of coded bit i (in the encoder's
// output order) being 0 and 1; the code carries message_bits bits followed
// by 31 zero flush bits. step is the threshold's increment, in bits.
FanoResult FanoDecode(
    const std::vector<std::array<float, 2>>& coded_bit_metrics,
    int message_bits, const Polynomials& polynomials, float step,
    long max_cycles);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_FANO_H_
