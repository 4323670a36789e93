// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/waterfall.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "beaconbench/check/bitmap_font.h"
#include "beaconbench/dsp/power_map.h"

namespace beaconbench {
namespace {

// 4096 samples: bins of 2.9 Hz at 12000 samples per second, fine enough
// to tell JT4A's tones 4.4 Hz apart.
constexpr int kFrameSamples = 4096;
constexpr int kScale = 2;  // each font pixel is 2 by 2
constexpr int kCharWidth = (kGlyphWidth + 1) * kScale;
constexpr int kRight = 12;
// The zoomed panel's strips: each kZoomGap columns right of the map or
// the strip before, about kZoomColumns wide.
constexpr int kZoomGap = 24;
constexpr int kZoomColumns = 256;
// The colour scale right of the map: its bar, kScaleBarHeight rows high
// from the map's top, and the labels beside it.
constexpr int kScaleArea = 160;
constexpr int kScaleBarWidth = 14;
constexpr int kScaleBarHeight = 180;
constexpr int kBottom = 34;
// The grey of the picture around the map and its panels.
constexpr std::uint8_t kBackground = 0x20;
// The noise's level: two lines of text, kScaleNoiseGap rows under the bar.
constexpr int kScaleNoiseGap = 20;
constexpr int kScaleFoot = kWaterfallTop + kScaleBarHeight + kScaleNoiseGap +
                           2 * (kGlyphHeight * kScale + 6);

struct Canvas {
  RgbImage& image;

  void Set(int x, int y, std::uint32_t colour) {
    // All drawing ends here, so callers may pass coordinates beyond the picture; without this test
    // a mark outside the plotted band could write outside the pixel vector.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    std::uint8_t* p =
        &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
    p[0] = static_cast<std::uint8_t>(colour >> 16);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour);
  }
  // The ranges are half-open: x1 and y1 are not painted, and a range that is empty or reversed
  // paints nothing.
  void Fill(int x0, int y0, int x1, int y1, std::uint32_t colour) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) Set(x, y, colour);
    }
  }
  // The gap after the last character is not counted, which keeps centred and right-aligned labels
  // exact. Empty text gives -kScale.
  static int TextWidth(const std::string& text) {
    return static_cast<int>(text.size()) * kCharWidth - kScale;
  }
  // Text with its top left corner at (x, y), on a dark backing so that it
  // reads over the waterfall too.
  void Text(int x, int y, const std::string& text, std::uint32_t colour) {
    Fill(x - kScale, y - kScale, x + TextWidth(text) + kScale,
         y + kGlyphHeight * kScale + kScale, 0x000000);
    for (const char c : text) {
      const Glyph& g = GlyphOf(c);
      for (int r = 0; r < kGlyphHeight; ++r) {
        for (int col = 0; col < kGlyphWidth; ++col) {
          // The top bit of a glyph row is its leftmost column; the shift binds tighter than the
          // mask.
          if (g[r] >> (kGlyphWidth - 1 - col) & 1) {
            Fill(x + col * kScale, y + r * kScale, x + (col + 1) * kScale,
                 y + (r + 1) * kScale, colour);
          }
        }
      }
      x += kCharWidth;
    }
  }
};

// Dark blue through cyan and yellow to white.
std::uint32_t Palette(double level) {
  constexpr std::array<std::array<double, 3>, 5> stops = {
      {{0, 0, 24}, {0, 0, 150}, {0, 170, 220}, {255, 220, 0}, {255, 255, 255}}};
  // Spreads 0 to 1 over the four intervals between stops. Level 0.3 becomes 1.2, so i is 1 and f
  // is 0.2, which gives (0, 34, 164), or 0x0022A4.
  level = std::clamp(level, 0.0, 1.0) * (stops.size() - 1);
  // Capped so that level 1 uses the last interval with f = 1 instead of reading a stop past the
  // end.
  const auto i = std::min(static_cast<std::size_t>(level), stops.size() - 2);
  const double f = level - i;
  std::uint32_t colour = 0;
  for (int c = 0; c < 3; ++c) {
    const double v = stops[i][c] + f * (stops[i + 1][c] - stops[i][c]);
    colour = colour << 8 | static_cast<std::uint32_t>(std::lround(v));
  }
  return colour;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

}  // namespace

// Unlike Canvas::Set this does not check its arguments: x and y must lie inside the picture.
std::uint32_t RgbImage::At(int x, int y) const {
  const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  return static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

// Rounds to the nearest bin and counts from the first bin at or above kWaterfallLowHz. At 12000
// samples per second that bin is 69, so 1000 Hz, bin 341, falls in column 56 + 341 - 69 = 328. The
// result is not clamped: 200 Hz itself rounds to bin 68, one column left of the map.
int WaterfallColumn(double hz, double sample_rate) {
  const double bin_hz = sample_rate / kFrameSamples;
  const int first = static_cast<int>(std::ceil(kWaterfallLowHz / bin_hz));
  return kWaterfallLeft + static_cast<int>(std::lround(hz / bin_hz)) - first;
}

int WaterfallZoom::Column(double hz) const {
  return left + static_cast<int>(std::lround(hz / bin_hz)) - first_bin;
}

namespace {

// A strip from low_hz to high_hz, its left column still to be placed.
WaterfallZoom StripOf(double low_hz, double high_hz, double sample_rate) {
  WaterfallZoom zoom;
  zoom.low_hz = low_hz;
  zoom.high_hz = high_hz;
  zoom.fft_size = kFrameSamples;
  const auto bins = [&] {
    return std::floor(high_hz / (sample_rate / zoom.fft_size)) -
           std::ceil(low_hz / (sample_rate / zoom.fft_size)) + 1;
  };
  while (bins() * 2 <= kZoomColumns && zoom.fft_size < 16 * kFrameSamples) {
    zoom.fft_size *= 2;
  }
  zoom.bin_hz = sample_rate / zoom.fft_size;
  zoom.first_bin = static_cast<int>(std::ceil(low_hz / zoom.bin_hz));
  zoom.columns = static_cast<int>(bins());
  return zoom;
}

// The names of a strip's bands, the data's first, each once.
std::vector<std::string> BandNames(const WaterfallZoom& zoom) {
  std::vector<std::string> names;
  for (const bool data : {true, false}) {
    for (const ZoomBand& band : zoom.bands) {
      if (band.data != data ||
          std::find(names.begin(), names.end(), band.label) != names.end()) {
        continue;
      }
      names.push_back(band.label);
    }
  }
  return names;
}

}  // namespace

std::vector<WaterfallZoom> ZoomsOf(std::span<const ZoomBand> bands,
                                   double sample_rate) {
  std::vector<ZoomBand> sorted(bands.begin(), bands.end());
  std::sort(
      sorted.begin(), sorted.end(),
      [](const ZoomBand& a, const ZoomBand& b) { return a.low_hz < b.low_hz; });
  std::vector<WaterfallZoom> strips;
  for (const ZoomBand& band : sorted) {
    if (!strips.empty() && band.low_hz <= strips.back().high_hz) {
      WaterfallZoom& last = strips.back();
      std::vector<ZoomBand> shown = std::move(last.bands);
      last = StripOf(last.low_hz, std::max(last.high_hz, band.high_hz),
                     sample_rate);
      last.bands = std::move(shown);
    } else {
      strips.push_back(StripOf(band.low_hz, band.high_hz, sample_rate));
    }
    strips.back().bands.push_back(band);
  }
  std::erase_if(strips, [](const WaterfallZoom& z) { return z.columns < 1; });
  int left = WaterfallColumn(kWaterfallHighHz, sample_rate) + 1;
  for (WaterfallZoom& strip : strips) {
    strip.left = left + kZoomGap;
    left = strip.left + strip.columns;
    for (const std::string& name : BandNames(strip)) {
      strip.label += (strip.label.empty() ? "" : ", ") + name;
    }
    strip.data = std::any_of(strip.bands.begin(), strip.bands.end(),
                             [](const ZoomBand& band) { return band.data; });
  }
  return strips;
}

double NoiseDbfsPerHz(const PowerMap& map, double full_scale) {
  return 10 * std::log10(map.NoiseDensity() * full_scale * full_scale / 0.5);
}

int WaterfallScaleX(const RgbImage& image) {
  return image.width - kScaleArea + 8;
}

int WaterfallScaleRow(double db) {
  const double level =
      (db - kWaterfallDarkDb) / (kWaterfallBrightDb - kWaterfallDarkDb);
  return kWaterfallTop +
         static_cast<int>(std::lround((1 - level) * (kScaleBarHeight - 1)));
}

int WaterfallRow(double t_s) {
  // Row r shows the frame starting at r rows' time; a frame is centred
  // half a frame later, which the eye does not notice at 0.34 s.
  return kWaterfallTop + static_cast<int>(std::lround(t_s / kWaterfallRow_s));
}

namespace {

// The recording's power: each cell of the map as a colour, from
// kWaterfallDarkDb to kWaterfallBrightDb over the noise, its column 0 at
// the picture's column left.
void DrawSpectra(Canvas& canvas, const PowerMap& map, int left) {
  for (int f = 0; f < map.frames; ++f) {
    for (int b = 0; b < map.bins; ++b) {
      const double db = 10 * std::log10(std::max(map.At(f, b), 1e-6f));
      canvas.Set(left + b, kWaterfallTop + f,
                 Palette((db - kWaterfallDarkDb) /
                         (kWaterfallBrightDb - kWaterfallDarkDb)));
    }
  }
}

// The axes under and left of the spectra, down to the row `bottom`.
void DrawAxes(Canvas& canvas, double sample_rate, int bottom) {
  const int text_height = kGlyphHeight * kScale;
  // Frequency ticks every 100 Hz, labelled every 500 Hz.
  for (int hz = 200; hz <= 3000; hz += 100) {
    const int x = WaterfallColumn(hz, sample_rate);
    const int length = hz % 500 == 0 ? 8 : 4;
    canvas.Fill(x, bottom, x + 1, bottom + length, 0xC0C0C0);
    if (hz % 500 == 0 && hz < 3000) {
      const std::string label = Number(hz);
      canvas.Text(x - Canvas::TextWidth(label) / 2, bottom + 12, label,
                  0xE0E0E0);
    }
  }
  canvas.Text(WaterfallColumn(kWaterfallHighHz, sample_rate) + 1 -
                  Canvas::TextWidth("Hz"),
              bottom + 12, "Hz", 0xE0E0E0);
  // Time ticks every 10 s.
  for (double t = 0; WaterfallRow(t) < bottom; t += 10) {
    const int y = WaterfallRow(t);
    canvas.Fill(kWaterfallLeft - 6, y, kWaterfallLeft, y + 1, 0xC0C0C0);
    const std::string label = Number(t) + " s";
    canvas.Text(kWaterfallLeft - 10 - Canvas::TextWidth(label),
                std::max(y - text_height / 2, kWaterfallTop), label, 0xE0E0E0);
  }
}

// The noise floor's level in dBFS per Hz, 0 dBFS being a full-scale
// sine (a power of 1/2), as one or two lines of text: the density of a
// file without noise is only an upper bound.
std::vector<std::string> NoiseLines(const PowerMap& map, double full_scale) {
  if (map.bins == 0 || map.frames == 0) return {};
  if (map.floor <= 0) return {"Noise none"};
  const double dbfs = NoiseDbfsPerHz(map, full_scale);
  return {map.floor_limited ? "Noise under" : "Noise",
          Number(dbfs) + " dBFS/Hz"};
}

// The colour scale: the palette from kWaterfallDarkDb at the bottom to
// kWaterfallBrightDb at the top, ticked every 10 dB and at both ends, the
// noise floor (0 dB) named, and its level in dBFS under the bar.
void DrawScale(Canvas& canvas, const RgbImage& image, const PowerMap& map,
               double full_scale) {
  const int x = WaterfallScaleX(image);
  const int top = WaterfallScaleRow(kWaterfallBrightDb);
  const int bottom = WaterfallScaleRow(kWaterfallDarkDb);
  for (int y = top; y <= bottom; ++y) {
    const double level = 1 - static_cast<double>(y - top) / (bottom - top);
    canvas.Fill(x, y, x + kScaleBarWidth, y + 1, Palette(level));
  }
  canvas.Text(x, top - 26, "dB", 0xE0E0E0);
  const int text_height = kGlyphHeight * kScale;
  for (const double db :
       {kWaterfallDarkDb, 0.0, 10.0, 20.0, kWaterfallBrightDb}) {
    const int y = WaterfallScaleRow(db);
    canvas.Fill(x + kScaleBarWidth, y, x + kScaleBarWidth + 5, y + 1, 0xE0E0E0);
    const std::string label = db == 0 ? "0 Noise" : Number(db);
    canvas.Text(x + kScaleBarWidth + 14, y - text_height / 2, label, 0xE0E0E0);
  }
  int y = bottom + kScaleNoiseGap;
  for (const std::string& line : NoiseLines(map, full_scale)) {
    canvas.Text(x, y, line, 0xE0E0E0);
    y += text_height + 6;
  }
}

// The expected tones: ticks above and below the map, none over it, so
// that a weak trace on its tone shows whole.
void DrawToneMarks(Canvas& canvas, const std::vector<ToneMark>& tones,
                   double sample_rate, int bottom) {
  const int text_height = kGlyphHeight * kScale;
  for (const ToneMark& tone : tones) {
    const int x = WaterfallColumn(tone.hz, sample_rate);
    canvas.Fill(x, kWaterfallTop - 6, x + 1, kWaterfallTop, kToneMarkColour);
    canvas.Fill(x, bottom, x + 1, bottom + 6, kToneMarkColour);
    if (tone.label.empty()) continue;
    const int label_y = tone.data ? 26 : 44;
    canvas.Fill(x, label_y + text_height + 2, x + 1, kWaterfallTop,
                kToneMarkColour);
    canvas.Text(x - Canvas::TextWidth(tone.label) / 2, label_y, tone.label,
                kToneMarkColour);
  }
}

// Where a found mark's label goes: beside its box at the box's top, to
// the right where there is room, else to the left, else above or below
// it, so that it never lies over the traces the box holds.
int LabelX(int x0, int x1, int width, int columns) {
  constexpr int kGap = 6;
  if (x1 + kGap + width <= kWaterfallLeft + columns) return x1 + kGap;
  if (x0 - kGap - width >= kWaterfallLeft) return x0 - kGap - width;
  return -1;
}

// The map's frames: a row every kWaterfallRow_s, Hann-windowed, one noise
// floor for the whole band.
PowerMapLayout MapLayout(double sample_rate) {
  PowerMapLayout layout;
  layout.frame_samples = kFrameSamples;
  layout.hop_samples =
      static_cast<int>(std::lround(kWaterfallRow_s * sample_rate));
  layout.low_hz = kWaterfallLowHz;
  layout.high_hz = kWaterfallHighHz;
  layout.floor = PowerMapFloor::kWholeMap;
  layout.hann = true;
  return layout;
}

// What was found: its box drawn clear of the traces it holds. The sides
// stand in the margin beside the band, thickened outwards; top and bottom
// are only corners' brackets, so that no line crosses a trace where it
// starts or ends. The label is beside the box, not over it.
void DrawFoundMarks(Canvas& canvas, const std::vector<FoundMark>& marks,
                    double sample_rate, int columns, int bottom) {
  const int text_height = kGlyphHeight * kScale;
  for (const FoundMark& found : marks) {
    const int x0 = WaterfallColumn(found.low_hz, sample_rate);
    const int x1 = WaterfallColumn(found.high_hz, sample_rate);
    const int y0 = std::max(WaterfallRow(found.start_s), kWaterfallTop);
    const int y1 = std::min(WaterfallRow(found.end_s), bottom - 1);
    const int leg = std::clamp((x1 - x0) / 4, 1, 8);
    const std::uint32_t colour =
        found.expected ? kExpectedMarkColour : kFoundMarkColour;
    // An expected window's sides are dashed: 6 rows on, 4 off.
    for (int y = y0 - 1; y < y1 + 2; y += found.expected ? 10 : y1 + 3 - y0) {
      const int end = found.expected ? std::min(y + 6, y1 + 2) : y1 + 2;
      canvas.Fill(x0 - 1, y, x0 + 1, end, colour);
      canvas.Fill(x1, y, x1 + 2, end, colour);
    }
    for (const int y : {y0 - 1, y1}) {
      canvas.Fill(x0 - 1, y, x0 + leg, y + 2, colour);
      canvas.Fill(x1 - leg + 1, y, x1 + 2, y + 2, colour);
    }
    const int width = Canvas::TextWidth(found.label);
    int x = LabelX(x0 - 1, x1 + 1, width, columns);
    int y = found.expected ? std::max(y1 - text_height, y0) : y0;
    if (x < 0) {
      // No room beside it: above the box, or below it at the top.
      x = std::clamp(x0, kWaterfallLeft, kWaterfallLeft + columns - width);
      y = y0 - text_height - 6 >= kWaterfallTop ? y0 - text_height - 6 : y1 + 6;
    }
    canvas.Text(x, y, found.label, colour);
  }
}

// A strip's band under it (its ends, or a narrow one's middle) and its
// name above it.
void DrawZoomLabels(Canvas& canvas, const WaterfallZoom& zoom, int bottom) {
  const int right = zoom.left + zoom.columns;
  const std::string low = Number(zoom.low_hz);
  const std::string high = Number(zoom.high_hz) + " Hz";
  if (Canvas::TextWidth(low + high) + kCharWidth <= zoom.columns) {
    canvas.Text(zoom.left, bottom + 12, low, 0xE0E0E0);
    canvas.Text(right - Canvas::TextWidth(high), bottom + 12, high, 0xE0E0E0);
  } else {
    const std::string centre = Number((zoom.low_hz + zoom.high_hz) / 2) + " Hz";
    canvas.Text(zoom.left + (zoom.columns - Canvas::TextWidth(centre)) / 2,
                bottom + 12, centre, 0xE0E0E0);
  }
  // A label wider than its strip: its bands' names a line each, the last
  // in the row of the others' labels.
  std::vector<std::string> lines = {zoom.label};
  if (Canvas::TextWidth(zoom.label) > zoom.columns + kZoomGap - kCharWidth) {
    lines = BandNames(zoom);
  }
  const int first_y = 44 - 18 * (static_cast<int>(lines.size()) - 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    canvas.Text(zoom.left, first_y + 18 * static_cast<int>(i), lines[i],
                0xE0E0E0);
  }
}

// A strip of the zoomed panel: the same frames over its band alone,
// finer, on the map's scale (the same window, so the same noise in each
// bin however far it is padded); the tones' ticks above and below it, its
// band's ends under it, and each band's slot of the minute beside it.
void DrawZoom(Canvas& canvas, std::span<const float> samples,
              double sample_rate, const WaterfallMarks& marks,
              const WaterfallZoom& zoom, double floor, int bottom) {
  PowerMapLayout layout = MapLayout(sample_rate);
  layout.fft_size = zoom.fft_size;
  layout.low_hz = zoom.first_bin * zoom.bin_hz;
  layout.high_hz = (zoom.first_bin + zoom.columns - 1) * zoom.bin_hz;
  layout.floor = PowerMapFloor::kNone;
  PowerMap map = ComputePowerMap(samples, sample_rate, layout);
  if (floor > 0) {
    for (float& p : map.power) p = static_cast<float>(p / floor);
  }
  const int right = zoom.left + zoom.columns;
  canvas.Fill(zoom.left, kWaterfallTop, right, bottom, Palette(0));
  DrawSpectra(canvas, map, zoom.left);
  for (const ToneMark& tone : marks.tones) {
    const int x = zoom.Column(tone.hz);
    if (x < zoom.left || x >= right) continue;
    canvas.Fill(x, kWaterfallTop - 6, x + 1, kWaterfallTop, kToneMarkColour);
    canvas.Fill(x, bottom, x + 1, bottom + 6, kToneMarkColour);
  }
  for (const ZoomBand& band : zoom.bands) {
    const int y0 = std::max(WaterfallRow(band.from_s), kWaterfallTop);
    const int y1 = std::min(WaterfallRow(band.to_s), bottom);
    canvas.Fill(right + 3, y0, right + 5, y1, kToneMarkColour);
  }
  DrawZoomLabels(canvas, zoom, bottom);
}

// The wrong symbols: red ticks in the strip of columns left of the
// zoomed panel's data (or of the map), each over its symbol's rows, both
// ends' included so that no symbol is lost in the rounding.
void DrawWrongSymbols(Canvas& canvas, const std::vector<WrongSymbol>& wrong,
                      int right, int bottom) {
  for (const WrongSymbol& symbol : wrong) {
    const int y0 = std::max(WaterfallRow(symbol.start_s), kWaterfallTop);
    const int y1 = std::min(WaterfallRow(symbol.end_s) + 1, bottom);
    canvas.Fill(right - 10, y0, right - 2, y1, kWrongSymbolColour);
  }
}

}  // namespace

RgbImage DrawWaterfall(std::span<const float> samples, double sample_rate,
                       const WaterfallMarks& marks) {
  const PowerMap map =
      ComputePowerMap(samples, sample_rate, MapLayout(sample_rate));
  // A file shorter than a frame still gets the picture's frame.
  const int columns =
      map.bins > 0
          ? map.bins
          : WaterfallColumn(kWaterfallHighHz, sample_rate) - kWaterfallLeft;
  const int rows = std::max(map.frames, 1);

  RgbImage image;
  const std::vector<WaterfallZoom> zooms = ZoomsOf(marks.zoom, sample_rate);
  image.width = kWaterfallLeft + columns + kRight + kScaleArea;
  if (!zooms.empty()) {
    image.width +=
        zooms.back().left + zooms.back().columns - (kWaterfallLeft + columns);
  }
  image.height = std::max(kWaterfallTop + rows, kScaleFoot) + kBottom;
  image.rgb.assign(static_cast<std::size_t>(image.width) * image.height * 3,
                   kBackground);
  Canvas canvas{image};
  canvas.Fill(kWaterfallLeft, kWaterfallTop, kWaterfallLeft + columns,
              kWaterfallTop + rows, Palette(0));
  DrawSpectra(canvas, map, kWaterfallLeft);
  const int bottom = kWaterfallTop + rows;
  DrawAxes(canvas, sample_rate, bottom);
  DrawScale(canvas, image, map, marks.full_scale);
  int wrong_right = kWaterfallLeft;
  for (const WaterfallZoom& zoom : zooms) {
    DrawZoom(canvas, samples, sample_rate, marks, zoom, map.floor, bottom);
    if (zoom.data) wrong_right = zoom.left;
  }
  DrawWrongSymbols(canvas, marks.wrong, wrong_right, bottom);
  DrawToneMarks(canvas, marks.tones, sample_rate, bottom);
  DrawFoundMarks(canvas, marks.found, sample_rate, columns, bottom);
  canvas.Text(kWaterfallLeft, 6, marks.title, 0xFFFFFF);
  return image;
}

RgbImage StackImages(std::span<const RgbImage> images) {
  RgbImage stacked;
  for (const RgbImage& image : images) {
    stacked.width = std::max(stacked.width, image.width);
    stacked.height += image.height;
  }
  stacked.rgb.assign(
      static_cast<std::size_t>(stacked.width) * stacked.height * 3,
      kBackground);
  auto to = stacked.rgb.begin();
  for (const RgbImage& image : images) {
    const std::size_t row = static_cast<std::size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y) {
      std::copy_n(image.rgb.begin() + y * row, row, to);
      to += stacked.width * 3;
    }
  }
  return stacked;
}

namespace {

void AppendToString(png_structp png, png_bytep bytes, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(bytes), size);
}

void NoFlush(png_structp) {}

}  // namespace

std::string EncodePng(const RgbImage& image) {
  std::string encoded;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "";
  }
  png_set_write_fn(png, &encoded, AppendToString, NoFlush);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png,
                  &image.rgb[static_cast<std::size_t>(y) * image.width * 3]);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return encoded;
}

}  // namespace beaconbench
