// SPDX-License-Identifier: GPL-3.0-or-later
// --plot: a waterfall of the whole recording, time down and 200-3000 Hz
// across, with the tones the beacon should send and what was found in it
// marked and labelled.
#ifndef BEACONBENCH_CHECK_WATERFALL_H_
#define BEACONBENCH_CHECK_WATERFALL_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "beaconbench/dsp/power_map.h"

namespace beaconbench {

inline constexpr double kWaterfallLowHz = 200;
inline constexpr double kWaterfallHighHz = 3000;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows top down, 3 bytes a pixel

  // The pixel at (x, y) as 0xRRGGBB.
  std::uint32_t At(int x, int y) const;
};

// A tone the beacon should send: a dashed line from top to bottom.
struct ToneMark {
  double hz = 0;
  // Data tones' labels go in the first row of labels, the others' in the
  // second; a tone without one has its line only.
  std::string label;
  bool data = true;
};

// Something found in the recording: a box over its time and band.
struct FoundMark {
  double start_s = 0;
  double end_s = 0;
  double low_hz = 0;
  double high_hz = 0;
  std::string label;
  // Where the expected transmission should be rather than what was
  // found: dashed, in kExpectedMarkColour, its label at its foot.
  bool expected = false;
};

// A received symbol unlike the expected one: its time.
struct WrongSymbol {
  double start_s = 0;
  double end_s = 0;
};

// A band the zoomed panel beside the map shows finer: the data tones, a
// CW tone or the carrier, with a margin. Its tones should be on from
// from_s to to_s (their slot of the minute), which is marked beside it.
struct ZoomBand {
  double low_hz = 0;
  double high_hz = 0;
  std::string label;  // "Data", "CW up" and so on
  double from_s = 0;
  double to_s = 0;
  bool data = false;  // the wrong symbols are marked beside this one
};

struct WaterfallMarks {
  std::string title;
  std::vector<ToneMark> tones;
  std::vector<FoundMark> found;
  // The zoomed panel's bands; bands that overlap share a strip.
  std::vector<ZoomBand> zoom;
  // Marked left of the zoomed panel's data, beside the rows they were
  // received in (or of the map, without the panel).
  std::vector<WrongSymbol> wrong;
  // What a sample of 1 is in full scale: the peak the recording was
  // divided by, for the noise's level in dBFS.
  double full_scale = 1;
};

// A strip of the zoomed panel: its first column in the picture, its
// columns, and the frequency of each. Its map is a zero-padded FFT of the
// same frames, so that a narrow band gets about 256 columns (at most 16
// to a bin of the map); a wide one keeps the map's bins.
struct WaterfallZoom {
  int left = 0;
  int columns = 0;
  int fft_size = 0;
  double bin_hz = 0;
  int first_bin = 0;
  double low_hz = 0;
  double high_hz = 0;
  std::string label;
  std::vector<ZoomBand> bands;  // the bands it shows, for their slots
  bool data = false;
  int Column(double hz) const;
};
// The strips of the bands, lowest first, left to right beside the map;
// a band with no column in it has none.
std::vector<WaterfallZoom> ZoomsOf(std::span<const ZoomBand> bands,
                                   double sample_rate);

// The picture's layout, for the marks and the tests.
inline constexpr int kWaterfallLeft = 56;  // the first column of the map
inline constexpr int kWaterfallTop = 64;   // its first row
inline constexpr double kWaterfallRow_s = 0.1;
inline constexpr std::uint32_t kToneMarkColour = 0x40FF40;
inline constexpr std::uint32_t kFoundMarkColour = 0xFF40FF;
inline constexpr std::uint32_t kExpectedMarkColour = 0xFFA030;
inline constexpr std::uint32_t kWrongSymbolColour = 0xFF3030;
// dB over the noise floor of a column at the palette's two ends.
inline constexpr double kWaterfallDarkDb = -3;
inline constexpr double kWaterfallBrightDb = 27;

// The column of hz and the row of t seconds in the picture.
int WaterfallColumn(double hz, double sample_rate);
int WaterfallRow(double t_s);
// The colour scale right of the map: its bar's first column, and the row
// of db over the noise on it.
int WaterfallScaleX(const RgbImage& image);
int WaterfallScaleRow(double db);

// The noise floor of a map of the samples in dBFS per Hz, where a sample
// of 1 is full_scale and 0 dBFS is a full-scale sine (a power of 1/2).
double NoiseDbfsPerHz(const PowerMap& map, double full_scale);

RgbImage DrawWaterfall(std::span<const float> samples, double sample_rate,
                       const WaterfallMarks& marks);

// Pictures one under the other, in order, the narrower filled out on the
// right with the waterfall's background.
RgbImage StackImages(std::span<const RgbImage> images);

// The picture as the bytes of an 8-bit RGB PNG, by libpng; empty if
// libpng failed. The file is written by the safe writer.
std::string EncodePng(const RgbImage& image);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_WATERFALL_H_
