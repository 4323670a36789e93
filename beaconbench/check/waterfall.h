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

// The band the zoomed panel beside the map shows: the beacon's tones and
// a margin.
struct ZoomBand {
  double low_hz = 0;
  double high_hz = 0;
};

struct WaterfallMarks {
  std::string title;
  std::vector<ToneMark> tones;
  std::vector<FoundMark> found;
  std::optional<ZoomBand> zoom;
  // Marked left of the zoomed panel, beside the rows they were received
  // in (or of the map, without the panel).
  std::vector<WrongSymbol> wrong;
};

// The zoomed panel: its first column in the picture, its columns, and
// the frequency of each. Its map is a zero-padded FFT of the same frames,
// so that a narrow band gets about 256 columns (at most 16 to a bin of
// the map); a wide one keeps the map's bins.
struct WaterfallZoom {
  int left = 0;
  int columns = 0;
  int fft_size = 0;
  double bin_hz = 0;
  int first_bin = 0;
  int Column(double hz) const;
};
WaterfallZoom ZoomOf(const ZoomBand& band, double sample_rate);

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

RgbImage DrawWaterfall(std::span<const float> samples, double sample_rate,
                       const WaterfallMarks& marks);

// The picture as the bytes of an 8-bit RGB PNG, by libpng; empty if
// libpng failed. The file is written by the safe writer.
std::string EncodePng(const RgbImage& image);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_WATERFALL_H_
