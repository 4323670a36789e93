// SPDX-License-Identifier: GPL-3.0-or-later
// From a recording to its decoded transmissions: the search, the
// demodulation, the sequential decoder and the check by re-encoding.
#ifndef BEACONBENCH_CHECK_DECODE_H_
#define BEACONBENCH_CHECK_DECODE_H_

#include <vector>

#include "beaconbench/check/search.h"
#include "beaconbench/check/transmission.h"

namespace beaconbench {

// How far the decoder searches a transmission's soft bits: not at all (the
// candidate only demodulated where the search put it), the textbook Fano
// decoder alone, or also a second pass that decodes weaker signals where
// the first finds nothing and searches again where it decodes (decode.cc). The second pass's rare wrong
// decodes add up where one place is tried many times over, as the drift
// search's rates try it.
enum class DecodeDepth { kNone, kTextbook, kDeep };

// The candidate's shape: its sync vector inverted where it was found so.
ModeShape CandidateShape(const ModeShape& shape, const Candidate& candidate);

// The transmission at a candidate, demodulated and, when the decoder
// finds a message whose symbols match the received ones closely enough,
// decoded (its message is then not empty).
Transmission ReadTransmission(const Recording& recording,
                              const ModeShape& shape,
                              const Candidate& candidate, DecodeDepth depth);

// The sync's correlation with the tones' powers over the root of its
// terms' summed squares: about normal on noise, 4 or more where a
// transmission holds them, below 2.5 for a steady tone in one of the four.
double SyncTStatistic(const ModeShape& shape,
                      const std::vector<TonePowers>& powers);

// Decodes the soft bits a transmission holds (its tone powers, strongest
// tones and soft bits filled in, as ReadTransmission leaves them), as deep
// as the decoder goes: fills in its message, re-encoded symbols, symbol
// errors and SNR when it finds a message that passes the checks; false
// otherwise, and where the sync does not stand out of its tones' powers.
bool DecodeSoftBits(Transmission& found);

// Every transmission of the mode in the range that decodes, each once, in
// the order they start; none within the band of a stronger one on the air
// at the same time (its tones and the bins where its noise is measured),
// which holds only that one's leakage.
std::vector<Transmission> DecodeRecording(const Recording& recording,
                                          const ModeShape& shape,
                                          const SearchRange& range);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_DECODE_H_
