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

// The code's parity checks over the hard decisions of received soft bits
// (log-likelihood ratios in the encoder's output order, positive for 1).
// A code word's two halves are c0 = u * g0 and c1 = u * g1 (polynomial
// products over GF(2), u the message and flush bits), so
//   s = c0 * g1 + c1 * g0 = u * g0 * g1 + u * g1 * g0 = 0
// in every one of its message_bits + 62 terms. A check fails where an odd
// number of its bits are in error; a hard decision whose ratio is l is in
// error with a chance p = 1 / (1 + e^|l|), so a check fails with a chance
// q = (1 - prod (1 - 2 p)) / 2 over its bits, and on bits that are no code
// word's with a chance of a half. Counted are the reliable checks, those
// of q at most `most_doubt`.
struct ParityChecks {
  int reliable = 0;
  int failed = 0;
};
ParityChecks CheckParity(const std::vector<float>& llrs, int message_bits,
                         const Polynomials& polynomials, double most_doubt);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_FANO_H_
