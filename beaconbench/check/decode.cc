// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/decode.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "beaconbench/beacon/modes.h"
#include "beaconbench/check/demodulate.h"
#include "beaconbench/check/drift.h"
#include "beaconbench/check/drift_rate.h"
#include "beaconbench/check/fano.h"
#include "beaconbench/check/phase_soft_bits.h"
#include "beaconbench/dsp/ramp.h"

namespace beaconbench {
namespace {

// The starts one search covers.
constexpr double kSearchSeconds = 60;
// The candidates tried in each; a transmission's sync stands out far above
// noise even below the decoding threshold, so the first few hold it.
constexpr int kMaxCandidates = 8;
// The Fano decoder's passes over a transmission's soft bits (DecodeBits
// says which decode stands where both complete). The first has the
// textbook bias, the code's rate: near the decoding threshold the channel
// carries less than half a bit a coded bit, the correct path's metric
// sinks and the decoder gives up. The second's bias is the rate of the whole block, message bits
// over coded bits, for the 31 flush bits carry no message: the correct
// path's metric then climbs wherever the block can be decoded at all, and
// the decoder reaches it. It then also completes wrong paths: a random
// wrong message reaches a fit of f bits (below) with a chance of at most
// 2^-f, and there are 2^message_bits of them, so the second pass's decode
// must fit by more bits than the message has.
struct FanoPass {
  bool block_rate_bias;  // else the code's rate, 1/2
  float step;            // the threshold's step, in bits
  long cycles_per_bit;   // moves a code bit before it gives up
  // The least fit of a decode, in bits: how much likelier the received
  // bits are with its path sent than with a random one. It must reach
  // both of these.
  double min_fit_per_coded_bit;
  double min_fit_above_message_bits;
};
// How much better, in bits, a decode must fit than the one other
// message that a second search of the code tree found.
constexpr double kMarginBits = 2;
// How much better the second pass's decode must fit than the message
// has bits: a wrong decode keeps a chance of at most 2^-12 a search.
// The bound is one search's, and the check searches many candidates and
// windows a minute: with a margin of a few bits wrong messages came
// through near the threshold.
constexpr double kDeepMarginBits = 12;
constexpr FanoPass kTextbookPass = {
    false, 4.0f, 50000, 0.25, -std::numeric_limits<double>::infinity()};
constexpr FanoPass kDeepPass = {true, 2.0f, 100000, 0, kDeepMarginBits};

// The parity checks that tell soft bits sure of themselves from a code
// word (NoCodeWord): those that fail with a chance of a hundredth at most
// if the bits are one, and enough of them that a quarter failing is no
// chance.
constexpr double kMostDoubt = 0.01;
constexpr int kMinReliableChecks = 20;

// Candidates whose sync is weaker are not tried: noise reaches about 5
// standard deviations somewhere in a minute, a transmission strong enough
// to decode 7 or more.
constexpr double kMinSyncScore = 5;

// The sync again, from the tones at their exact frequencies, as the ratio of
// its correlation to the root of the summed squares of the tones' differences:
// on noise about normal, for a transmission near the decoding threshold 6
// or more (5 before the alignment), and for a steady tone filling one of the
// four over part of the transmission (a carrier, the CW, a clean signal's
// sidelobes) below 2.5, however strong.
constexpr double kMinSyncTStatistic = 4;

// The same t-statistic from the drift search's spectra
// (Candidate::sync_t), before a candidate's ramp is removed and its
// tones are summed: it runs below the exact one (the spectra's bins miss
// the tones by up to half a bin), but where the exact one reached 4 it
// was 2.5 or more.
constexpr double kMinSearchTStatistic = 2;

}  // namespace

double SyncTStatistic(const ModeShape& shape,
                      const std::vector<TonePowers>& powers) {
  double sum = 0, squares = 0;
  for (int k = 0; k < shape.symbol_count; ++k) {
    const TonePowers& p = powers[k];
    const double difference = p[1] + p[3] - p[0] - p[2];
    sum += shape.sync[k] ? difference : -difference;
    squares += difference * difference;
  }
  return squares > 0 ? sum / std::sqrt(squares) : 0;
}

namespace {

// The tones' powers, strongest tones and soft bits at the transmission's
// start and frequency, in units of the noise.
void Demodulate(const Recording& recording, double noise, Transmission& found) {
  const std::vector<ToneSums> sums = MeasureToneSums(
      recording, found.shape, found.start_seconds, found.tone0_hz, noise);
  found.tone_powers = PowersOfSums(sums);
  found.hard_symbols = HardSymbols(found.tone_powers);
  found.soft_bits = PhaseSoftBits(found.shape, sums);
}

// Whether the recording holds symbol k of a transmission: received, and
// its middle inside (one cut by the recording's start holds too little
// of itself to be read).
bool Held(const Transmission& found, int k) {
  return found.start_seconds + (k + 0.5) * found.shape.symbol_seconds >= 0 &&
         HeldSymbol(found.tone_powers[k]);
}

// The symbols the recording holds whose strongest tone is not the one
// sent; a symbol it does not hold is neither received nor wrong.
int SymbolErrors(const Transmission& found,
                 const std::vector<std::uint8_t>& sent) {
  int errors = 0;
  for (int k = 0; k < found.shape.symbol_count; ++k) {
    errors += Held(found, k) && found.hard_symbols[k] != sent[k];
  }
  return errors;
}

// How the received symbols bear out a decode, over those the recording
// holds (a transmission begun before it lacks its first), at least half
// of them: at most half of their strongest tones differ from the
// re-encoded message's (on noise about three quarters do, at the decoding
// threshold about two fifths), and their sync bits agree with the sync
// vector clearly more than chance, disagreeing in three standard
// deviations fewer than half (at PI4's threshold about a quarter
// disagree): a strong transmission's leakage into tones beside it fits
// some of a message's tones, but not the sync throughout.
// The message of all zero bits sends the sync alone, on the lower two
// tones, so a strong transmission whose upper tones fall on them (a
// faulty beacon's, which does not decode as itself) fits it wherever it
// sends those, sync and all: that message stands only where nearly every
// symbol bears it out.
bool BorneOut(const Transmission& found,
              const std::vector<std::uint8_t>& sent) {
  const ModeShape& shape = found.shape;
  int held = 0, sync_errors = 0;
  for (int k = 0; k < shape.symbol_count; ++k) {
    if (!Held(found, k)) continue;
    ++held;
    sync_errors += (found.hard_symbols[k] & 1) != shape.sync[k];
  }
  const bool sync_alone = std::all_of(sent.begin(), sent.end(),
                                      [](std::uint8_t s) { return s < 2; });
  const int errors = SymbolErrors(found, sent);
  return 2 * held >= shape.symbol_count &&
         (sync_alone ? 8 * errors <= held : 2 * errors <= held) &&
         sync_errors <= held / 2.0 - 1.5 * std::sqrt(held);
}

// Whether the weaker of two decodes lies in the stronger one's band while
// it is on the air: its tones, or the bins beside them where the stronger
// one's noise is measured, which only noise and its own leakage may fill.
// There one of a strong transmission's tones, with the leakage around it,
// decodes on the other sync as the message of all zero bits.
bool InBandOf(const Transmission& weaker, const Transmission& stronger) {
  const ModeShape& shape = stronger.shape;
  const double span = shape.symbol_count * shape.symbol_seconds;
  const double band = 3 * shape.tone_spacing_hz;
  const double guard = kLastNoiseBin / shape.symbol_seconds;
  return std::abs(weaker.start_seconds - stronger.start_seconds) < span &&
         weaker.tone0_hz + band > stronger.tone0_hz - guard &&
         weaker.tone0_hz < stronger.tone0_hz + band + guard;
}

struct Decoded {
  std::vector<std::uint8_t> bits;
  std::vector<std::uint8_t> symbols;
  std::optional<std::string> message;
  double fit = 0;  // bits, as FanoPass's
};

// One pass of the Fano decoder over a transmission's soft bits: the path
// it completes, re-encoded, and its message if the bits are one.
std::optional<Decoded> FollowPath(const Transmission& found,
                                  const FanoPass& pass) {
  const ModeShape& shape = found.shape;
  const float bias =
      pass.block_rate_bias
          ? static_cast<float>(shape.message_bits) / shape.symbol_count
          : 0.5f;
  // The soft bits in the encoder's output order.
  std::vector<std::array<float, 2>> metrics(shape.symbol_count);
  for (int i = 0; i < shape.symbol_count; ++i) {
    metrics[i] =
        FanoBitMetric(found.soft_bits[shape.position_of_coded_bit[i]], bias);
  }
  const int depth = shape.symbol_count / 2;
  const FanoResult fano =
      FanoDecode(metrics, shape.message_bits, CodePolynomials(), pass.step,
                 pass.cycles_per_bit * depth);
  if (!fano.complete) return std::nullopt;
  Decoded decoded;
  decoded.bits = fano.bits;
  decoded.symbols = EncodeMessageBits(shape, fano.bits);
  decoded.message = MessageOfBits(shape, fano.bits);
  decoded.fit = fano.metric + double{bias} * shape.symbol_count;
  return decoded;
}

// Whether a pass's path stands on its own: re-encoded, the received
// symbols bear it out; it fits the received bits as well as the pass
// asks; the bits unpack to a message.
bool Stands(const Transmission& found, const Decoded& decoded,
            const FanoPass& pass) {
  const ModeShape& shape = found.shape;
  return BorneOut(found, decoded.symbols) &&
         decoded.fit >= pass.min_fit_per_coded_bit * shape.symbol_count &&
         decoded.fit >= shape.message_bits + pass.min_fit_above_message_bits &&
         decoded.message.has_value();
}

// Whether the soft bits are sure of themselves where they are no code
// word: a strong transmission of a faulty beacon, at each drift rate and
// placement of it that passes the sync, on which each Fano pass would
// run to its limit of moves in vain. Its hard decisions fail a quarter or
// more of the parity checks that its soft bits make sure of, a code word's
// a hundredth at most.
bool NoCodeWord(const Transmission& found) {
  const ModeShape& shape = found.shape;
  std::vector<float> llrs(shape.symbol_count);
  for (int i = 0; i < shape.symbol_count; ++i) {
    llrs[i] = found.soft_bits[shape.position_of_coded_bit[i]];
  }
  const ParityChecks checks =
      CheckParity(llrs, shape.message_bits, CodePolynomials(), kMostDoubt);
  return checks.reliable >= kMinReliableChecks &&
         4 * checks.failed >= checks.reliable;
}

// The textbook pass's decode, or where it finds none, the deep one's.
// Where both complete, they are two searches of the code tree, and near
// the threshold they can end on different messages that differ only in a
// stretch of bits: both fit, and the one the first pass finds may be the
// wrong one. Of two, a decode stands only where it fits by the margin
// better than the other.
std::optional<Decoded> DecodeBits(const Transmission& found,
                                  DecodeDepth depth) {
  if (NoCodeWord(found)) return std::nullopt;
  std::optional<Decoded> first = FollowPath(found, kTextbookPass);
  const bool stands = first && Stands(found, *first, kTextbookPass);
  if (depth == DecodeDepth::kTextbook) {
    return stands ? first : std::nullopt;
  }
  std::optional<Decoded> deep = FollowPath(found, kDeepPass);
  const bool deep_stands = deep && Stands(found, *deep, kDeepPass);
  if (!stands) return deep_stands ? deep : std::nullopt;
  if (!deep || deep->bits == first->bits ||
      first->fit >= deep->fit + kMarginBits) {
    return first;
  }
  if (deep_stands && deep->fit >= first->fit + kMarginBits) return deep;
  return std::nullopt;
}

}  // namespace

bool DecodeSoftBits(Transmission& found) {
  if (SyncTStatistic(found.shape, found.tone_powers) < kMinSyncTStatistic) {
    return false;
  }
  const std::optional<Decoded> decoded = DecodeBits(found, DecodeDepth::kDeep);
  if (!decoded) return false;
  found.decoded_symbols = decoded->symbols;
  found.symbol_errors = SymbolErrors(found, decoded->symbols);
  found.message = *decoded->message;
  found.snr_db = SnrOfSymbols(found.shape, found.tone_powers, decoded->symbols);
  return true;
}

ModeShape CandidateShape(const ModeShape& shape, const Candidate& candidate) {
  ModeShape its = shape;
  if (candidate.inverted_sync) {
    for (std::uint8_t& bit : its.sync) bit ^= 1;
  }
  return its;
}

Transmission ReadTransmission(const Recording& recording,
                              const ModeShape& mode_shape,
                              const Candidate& candidate, DecodeDepth depth) {
  Transmission found;
  found.shape = CandidateShape(mode_shape, candidate);
  const ModeShape& shape = found.shape;
  found.start_seconds = candidate.start_seconds;
  found.tone0_hz = candidate.tone0_hz;
  found.sync_score = candidate.sync_score;
  const double noise =
      MeasureNoisePerBin(recording, shape, found.start_seconds, found.tone0_hz);
  Demodulate(recording, noise, found);
  if (depth == DecodeDepth::kNone ||
      SyncTStatistic(shape, found.tone_powers) < kMinSyncTStatistic) {
    return found;
  }
  const SymbolGrid aligned_to_sync =
      AlignToSync(recording, shape, GridOf(found));
  found.start_seconds = aligned_to_sync.start_s;
  found.tone0_hz = aligned_to_sync.tones_hz[0];
  Demodulate(recording, noise, found);

  const std::optional<Decoded> decoded = DecodeBits(found, depth);
  if (!decoded) return found;
  const std::vector<std::uint8_t>& symbols = decoded->symbols;
  const std::optional<std::string>& message = decoded->message;

  const SymbolGrid aligned =
      AlignToSymbols(recording, shape, GridOf(found), symbols);
  found.start_seconds = aligned.start_s;
  found.tone0_hz = aligned.tones_hz[0];
  // Where the phase holds, its turns place the tones finer than their
  // power does (near the threshold by a tenth of a bin or more).
  const PhaseOffsets off = MeasurePhaseOffsets(
      shape,
      MeasureToneSums(recording, shape, found.start_seconds, found.tone0_hz,
                      1),
      symbols);
  found.start_seconds += off.seconds;
  found.tone0_hz += off.hz;
  // The noise measured again: only where the window holds whole symbols
  // on whole bins does a strong signal leave the bins beside it alone (at
  // 0 dB the noise at the candidate's place put the SNR out by more than
  // 1 dB, a clean signal's by 15); for the decoding it was near enough.
  Demodulate(
      recording,
      MeasureNoisePerBin(recording, shape, found.start_seconds, found.tone0_hz),
      found);
  found.decoded_symbols = symbols;
  found.symbol_errors = SymbolErrors(found, symbols);
  found.message = *message;
  found.snr_db = SnrOfSymbols(shape, found.tone_powers, symbols);
  return found;
}

namespace {

// Adds a decode unless the same message starting within a second of it
// is there already.
void AddDecode(Transmission found, std::vector<Transmission>& decodes) {
  const bool again = std::any_of(
      decodes.begin(), decodes.end(), [&](const Transmission& earlier) {
        return earlier.message == found.message &&
               std::abs(earlier.start_seconds - found.start_seconds) < 1;
      });
  if (!again) decodes.push_back(std::move(found));
}

// The candidates that decode, the strongest sync first.
std::vector<Transmission> DecodeCandidates(
    const Recording& recording, const ModeShape& shape,
    const std::vector<Candidate>& candidates, DecodeDepth depth) {
  std::vector<Transmission> decodes;
  for (const Candidate& candidate : candidates) {
    if (candidate.sync_score < kMinSyncScore) break;
    Transmission found = ReadTransmission(recording, shape, candidate, depth);
    if (!found.decoded_symbols.empty()) AddDecode(std::move(found), decodes);
  }
  return decodes;
}

// The transmissions starting in one window of the range that decode, as
// deep as the decoder goes.
std::vector<Transmission> DecodeWindow(const Recording& recording,
                                       const ModeShape& shape,
                                       const SearchRange& part) {
  return DecodeCandidates(
      recording, shape, FindCandidates(recording, shape, part, kMaxCandidates),
      DecodeDepth::kDeep);
}

// The drift rates searched are a step apart that moves the tones by one
// bin over a transmission, so that the nearest leaves them at most a
// quarter of a bin off at either end. A mode whose grid would need more
// rates than this (JT4's long symbols: 72) is searched only at the few
// rates its power shows (drift_rate.h), and half a step either side of
// each, as the power finds the rate only to about half a step.
constexpr int kMaxDriftSteps = 16;
// The estimated rates searched, and how far their lines must stand out:
// on noise the best line of a rate stands out by about 4 to 6 deviations.
constexpr int kMaxDriftEstimates = 3;
constexpr double kMinDriftScore = 6.5;
// The grid's step, Hz a second, and its steps each way.
double DriftStep(const ModeShape& shape) {
  return 1 / (shape.symbol_seconds * shape.symbol_seconds * shape.symbol_count);
}

int DriftSteps(const ModeShape& shape) {
  return static_cast<int>(
      std::ceil(kMaxDriftHzPerMinute / 60 / DriftStep(shape)));
}

// How long before the recording's start a drifting transmission is
// searched at every rate of the grid: each start searched before the
// recording brings, at each rate, candidates whose Fano runs fail on the
// noise of a minute where nothing decodes. Earlier starts, as far as a
// steady transmission's (kMaxSecondsBeforeRecording), are searched only
// at the rates the power shows, which noise does not.
constexpr double kMaxGridSecondsBeforeRecording = 2;

// The rates a window's samples are searched at for a drift (none at 0,
// which the steady search covers): the grid's, where `grid`, else the
// estimated ones of a tone 0 between min_hz and max_hz at `middle`, in
// seconds from the first of the samples.
std::vector<double> DriftRates(std::span<const float> samples,
                               const ModeShape& shape, double min_hz,
                               double max_hz, double middle, bool grid) {
  const double step = DriftStep(shape);
  std::vector<double> rates;
  if (grid) {
    const int steps = DriftSteps(shape);
    for (int i = -steps; i <= steps; ++i) {
      if (i != 0) rates.push_back(i * step);
    }
    return rates;
  }
  for (const DriftEstimate& e :
       EstimateDrift(samples, shape, min_hz, max_hz, middle, kMinDriftScore,
                     kMaxDriftEstimates)) {
    for (const double off : {0.0, -0.5, 0.5}) {
      const double rate = e.hz_per_s + off * step;
      const bool again = std::any_of(
          rates.begin(), rates.end(),
          [&](double other) { return std::abs(other - rate) < step / 4; });
      if (std::abs(rate) >= step / 2 && !again) rates.push_back(rate);
    }
  }
  return rates;
}

// The samples of a transmission from a candidate's start, with a margin
// for the alignment either side, in the window's analytic signal z (whose
// first sample is the recording's `first`).
struct Stretch {
  long from = 0, to = 0;  // in z
};

Stretch StretchOf(const ModeShape& shape, const Candidate& candidate,
                  long first, long size) {
  const double span = shape.symbol_count * shape.symbol_seconds;
  Stretch s;
  s.from = std::clamp<long>(
      std::lround((candidate.start_seconds - 2) * SampleRate) - first, 0, size);
  s.to = std::clamp<long>(
      std::lround((candidate.start_seconds + span + 2) * SampleRate) - first,
      s.from, size);
  return s;
}

// The starts `within` the window searched again for transmissions
// drifting, rate by rate (FindDriftingCandidates, one spectrogram for
// all); where a rate's candidates reach the sync a decode needs, the ramp
// about the window's middle is removed from the samples they cover, and
// they are decoded as they are, their start frequency and rate in the
// recording's terms.
std::vector<Transmission> DecodeDriftingStarts(const Recording& recording,
                                               const ModeShape& shape,
                                               const SearchRange& within,
                                               bool grid) {
  const double span = shape.symbol_count * shape.symbol_seconds;
  const long size = static_cast<long>(recording.samples.size());
  const long first = std::clamp<long>(
      std::lround((within.earliest_seconds - 2) * SampleRate), 0, size);
  const long last = std::clamp<long>(
      std::lround((within.latest_seconds + span + 2) * SampleRate), first,
      size);
  const double offset = static_cast<double>(first) / SampleRate;
  const double middle = (std::max(within.earliest_seconds - offset, 0.0) +
                         within.latest_seconds - offset) /
                        2;
  // Tone 0 at the middle, from a start as far from it as the starts go.
  const double reach_hz = kMaxDriftHzPerMinute / 60 *
                          std::max(offset + middle - within.earliest_seconds,
                                   within.latest_seconds - offset - middle);
  const std::vector<double> rates = DriftRates(
      std::span<const float>(recording.samples)
          .subspan(static_cast<std::size_t>(first),
                   static_cast<std::size_t>(last - first)),
      shape, within.min_hz - reach_hz, within.max_hz + reach_hz, middle, grid);
  if (rates.empty()) return {};
  const std::vector<std::vector<Candidate>> by_rate = FindDriftingCandidates(
      recording, shape, within, rates, offset + middle, kMaxCandidates);
  std::vector<std::complex<float>> analytic;
  std::vector<Transmission> decodes;
  for (std::size_t i = 0; i < rates.size(); ++i) {
    const double rate = rates[i];
    for (const Candidate& candidate : by_rate[i]) {
      if (candidate.sync_score < kMinSyncScore) break;
      if (candidate.sync_t < kMinSearchTStatistic) continue;
      if (analytic.empty()) {
        analytic = AnalyticSignal(std::span<const float>(
            recording.samples.data() + first,
            static_cast<std::size_t>(last - first)));
      }
      // Only the samples the candidate covers lose their ramp.
      const Stretch s = StretchOf(shape, candidate, first,
                                  static_cast<long>(analytic.size()));
      const double from_s = offset + static_cast<double>(s.from) / SampleRate;
      const Recording steady{RemoveRamp(
          std::span<const std::complex<float>>(analytic).subspan(
              static_cast<std::size_t>(s.from),
              static_cast<std::size_t>(s.to - s.from)),
          SampleRate, rate, offset + middle - from_s)};
      Candidate moved = candidate;
      moved.start_seconds -= from_s;
      // The candidate's tone 0 lies where it is at the middle; the ramp
      // removed holds it there.
      for (Transmission& found : DecodeCandidates(steady, shape, {moved},
                                                  DecodeDepth::kTextbook)) {
        found.start_seconds += from_s;
        found.tone0_hz +=
            DriftOffsetHz(rate, found.start_seconds - offset - middle);
        found.drift_hz_per_s = rate;
        if (found.tone0_hz < within.min_hz || found.tone0_hz > within.max_hz)
          continue;
        decodes.push_back(std::move(found));
      }
    }
  }
  return decodes;
}

// The window searched again for transmissions drifting: at the grid's
// rates from kMaxGridSecondsBeforeRecording, and where none decodes there,
// at the estimated ones before that; for a mode whose grid would be too
// fine, at the estimated ones throughout. Each decode is kept at the rate
// where it is strongest.
std::vector<Transmission> DecodeDriftingWindow(const Recording& recording,
                                               const ModeShape& shape,
                                               const SearchRange& part) {
  const double span = shape.symbol_count * shape.symbol_seconds;
  const bool grid = DriftSteps(shape) <= kMaxDriftSteps;
  SearchRange within = part;
  if (grid) {
    within.earliest_seconds =
        std::max(part.earliest_seconds, -kMaxGridSecondsBeforeRecording);
  }
  // No transmission fits in a window past the recording's end.
  within.latest_seconds =
      std::min(part.latest_seconds,
               DurationSeconds(recording) - span + kMaxSecondsOutside);
  if (within.latest_seconds < within.earliest_seconds) return {};
  std::vector<Transmission> decodes =
      DecodeDriftingStarts(recording, shape, within, grid);
  if (decodes.empty() && part.earliest_seconds < within.earliest_seconds) {
    SearchRange early = part;
    early.latest_seconds = within.earliest_seconds;
    for (Transmission& found :
         DecodeDriftingStarts(recording, shape, early, false)) {
      decodes.push_back(std::move(found));
    }
  }
  std::sort(decodes.begin(), decodes.end(),
            [](const Transmission& a, const Transmission& b) {
              return a.snr_db > b.snr_db;
            });
  std::vector<Transmission> strongest;
  for (Transmission& found : decodes) AddDecode(std::move(found), strongest);
  return strongest;
}

}  // namespace

std::vector<Transmission> DecodeRecording(const Recording& recording,
                                          const ModeShape& shape,
                                          const SearchRange& range) {
  // A minute of starts at a time, so that a long recording neither needs
  // the memory of its whole spectrogram nor dilutes a transmission in its
  // mean power. Drift is searched only in a window where nothing decoded
  // without it, which keeps a steady beacon's decode as fast as before.
  std::vector<Transmission> decodes;
  const double last_start =
      std::min(range.latest_seconds, DurationSeconds(recording));
  for (double from = range.earliest_seconds; from <= last_start;
       from += kSearchSeconds) {
    SearchRange part = range;
    part.earliest_seconds = from;
    part.latest_seconds = std::min(last_start, from + kSearchSeconds);
    std::vector<Transmission> found = DecodeWindow(recording, shape, part);
    if (found.empty()) found = DecodeDriftingWindow(recording, shape, part);
    for (Transmission& one : found) AddDecode(std::move(one), decodes);
  }
  // The strongest first, each keeping out of its band the decodes its
  // leakage makes.
  std::sort(decodes.begin(), decodes.end(),
            [](const Transmission& a, const Transmission& b) {
              return a.snr_db > b.snr_db;
            });
  std::vector<Transmission> kept;
  for (Transmission& found : decodes) {
    const bool leakage = std::any_of(
        kept.begin(), kept.end(),
        [&](const Transmission& other) { return InBandOf(found, other); });
    if (!leakage) kept.push_back(std::move(found));
  }
  std::sort(kept.begin(), kept.end(),
            [](const Transmission& a, const Transmission& b) {
              return a.start_seconds < b.start_seconds;
            });
  return kept;
}

}  // namespace beaconbench
