// SPDX-License-Identifier: GPL-3.0-or-later
// Where in a recording a transmission may be: the search in time and
// frequency by the sync vector.
#ifndef BEACONBENCH_CHECK_SEARCH_H_
#define BEACONBENCH_CHECK_SEARCH_H_

#include <span>
#include <vector>

#include "beaconbench/check/transmission.h"

namespace beaconbench {

// How much of a transmission may lie outside the recording, in seconds:
// a beacon whose clock runs two seconds off still starts or ends in it.
inline constexpr double kMaxSecondsOutside = 2;
// How long before the recording's start a transmission may have begun: a
// recording started late holds the rest of it, which decodes where it
// suffices (PI4 keeps three fifths of its symbols, JT4 four fifths).
inline constexpr double kMaxSecondsBeforeRecording = 10;

struct SearchRange {
  // Tone 0 lies within these.
  double min_hz = 200;
  double max_hz = 3000;
  // The first symbol starts within these, in seconds from the first
  // sample; starts before it are allowed, the missing symbols heard as
  // silence.
  double earliest_seconds = -2;
  double latest_seconds = 1e9;
};

struct Candidate {
  double start_seconds = 0;
  double tone0_hz = 0;
  // In standard deviations of the sync's correlation on noise; of the
  // inverted sync's when inverted_sync.
  double sync_score = 0;
  bool inverted_sync = false;
  // The sync's t-statistic (SyncTStatistic) from the search's spectra at
  // the start's row: the ratio of the correlation to the root of the
  // tones' summed squared differences.
  double sync_t = 0;
};

// The search's step in frequency: the bin of its spectra, one symbol
// long zero-padded to twice the length or more.
double SearchStepHz(const ModeShape& shape);

// The places where the sync vector correlates best with the tones, the
// best first, at most max_count of them, none closer than a symbol in time
// and two and a half tone spacings in frequency to a better one. A
// frequency has more than one place in a recording long enough for more
// transmissions, a transmission's length apart.
std::vector<Candidate> FindCandidates(const Recording& recording,
                                      const ModeShape& shape,
                                      const SearchRange& range, int max_count);
// The same over recordings of one length whose spectrograms, each in
// units of its own noise, are averaged: a transmission at the same place
// in each (a beacon's in each of its minutes) stands out of the mean as
// the square root of their number times more than of one.
std::vector<Candidate> FindCandidates(std::span<const Recording> recordings,
                                      const ModeShape& shape,
                                      const SearchRange& range, int max_count);

// The same search for transmissions drifting linearly, at each of
// `rates` in Hz a second: one spectrogram, each rate's rows read shifted
// by the bins its drift has moved the tones since t0_seconds, so that a
// drifting transmission's tones stand in one column each. Each
// candidate's tone0_hz is tone 0's frequency at t0_seconds; the range's
// band is tone 0's at the transmission's start. The candidates of
// rates[i] are the i-th list.
std::vector<std::vector<Candidate>> FindDriftingCandidates(
    const Recording& recording, const ModeShape& shape,
    const SearchRange& range, std::span<const double> rates,
    double t0_seconds, int max_count);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_SEARCH_H_
