// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/instrument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string_view>

#include "beaconbench/beacon/minute.h"
#include "beaconbench/beacon/modes.h"
#include "beaconbench/beacon/symbols.h"
#include "beaconbench/check/drift.h"
#include "beaconbench/check/measure.h"
#include "beaconbench/dsp/ramp.h"

namespace beaconbench {
namespace {

// Fills a printf format with up to four doubles. Since each argument arrives as a double, counts
// and tone numbers need a floating conversion too, such as %.0f; %d would be undefined behaviour.
// Values the format doesn't use are ignored.
std::string Printed(const char* format, double a, double b = 0, double c = 0,
                    double d = 0) {
  // snprintf cuts the result at 159 characters plus the terminator. Messages and other text of
  // open length are therefore joined on as std::string by the callers, not passed through here.
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

// How far a waterfall's box reaches beyond the outermost tones of what it
// marks: well past a tone's main lobe in the waterfall (6 Hz each side of
// it in the 4096-sample Hann frames), so that the box frames the trace
// instead of cutting it.
constexpr double kBoxMarginHz = 15;

// The value as printed with `decimals`, without the sign of a zero
// ("-0.00" would read as a drift where there is none).
double Unsigned0(double value, int decimals) {
  const double scale = std::pow(10, decimals);
  return std::round(value * scale) == 0 ? 0.0 : value;
}

// Strips spaces from the end only; leading and inner ones stay. Text that is empty or all spaces
// gives an empty string.
std::string Trimmed(const std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// What the fault means for this beacon, after its name.
std::string Explain(Fault fault, const Diagnosis& d, const Expectation& e) {
  const Measurement& m = d.measurement;
  const SymbolFault& s = d.symbol_fault;
  switch (fault) {
    case Fault::kPackingReversed:
      return "the four symbols of each byte sent last first";
    case Fault::kOrderReversed:
      return "the symbols sent last first";
    case Fault::kDataSyncSwapped:
      return "2 * sync + data sent instead of 2 * data + sync";
    case Fault::kTonesExchanged:
      return Printed("tones %.0f and %.0f exchanged", s.tone, s.other);
    case Fault::kToneStuck:
      return d.stuck_hz > 0
                 ? Printed("tone %.0f throughout, %.2f Hz", s.tone, d.stuck_hz)
                 : Printed("tone %.0f throughout", s.tone);
    case Fault::kToneMissing:
      return s.other == kNoTone
                 ? Printed("tone %.0f never sent", s.tone)
                 : Printed("tone %.0f sent as tone %.0f", s.tone, s.other);
    case Fault::kSpacingWrong:
      return Printed("tone spacing %.2f Hz, not %.2f Hz", m.spacing_hz,
                     (e.grid.tones_hz[3] - e.grid.tones_hz[0]) / 3);
    case Fault::kRateWrong:
      return Printed("%.4f baud, not %.4f baud", m.symbol_rate_baud,
                     1 / e.grid.symbol_s);
    case Fault::kEarly:
      return Printed("starts %.2f s early", e.grid.start_s - m.grid.start_s);
    case Fault::kLate:
      return Printed("starts %.2f s late", m.grid.start_s - e.grid.start_s);
    default:
      return "";
  }
}


// A decode of another message where the expected one was found, or, when
// it was not, anywhere in the band searched for it: what is on the air
// instead. Null when the expected message decoded or nothing else did.
const DecodeReport* DecodedInstead(const CheckReport& report,
                                   const BuiltExpectation& built,
                                   const Diagnosis& d) {
  const Expectation& e = built.expectation;
  const std::string sent = Trimmed(built.sent_as);
  const double span_hz = e.grid.tones_hz[3] - e.grid.tones_hz[0];
  const double span_s = e.grid.symbol_s * e.symbols.size();
  const SymbolGrid& found = d.measurement.grid;
  const DecodeReport* other = nullptr;
  for (const DecodeReport& decode : report.decodes) {
    const Transmission& t = decode.transmission;
    if (Trimmed(t.message) == sent) return nullptr;
    const double t_end = t.start_seconds + t.shape.symbol_count *
                                               t.shape.symbol_seconds;
    const double t_top = t.tone0_hz + 3 * t.shape.tone_spacing_hz;
    bool overlaps;
    if (d.present) {
      overlaps = t.start_seconds < found.start_s + span_s &&
                 found.start_s < t_end && t.tone0_hz < found.tones_hz[3] &&
                 found.tones_hz[0] < t_top;
    } else {
      const double low = std::max(e.min_tone0_hz,
                                  e.grid.tones_hz[0] - e.tolerance_hz);
      const double high = std::min(e.max_tone0_hz,
                                   e.grid.tones_hz[0] + e.tolerance_hz);
      overlaps = t.tone0_hz < high + span_hz && low < t_top;
    }
    if (overlaps && other == nullptr) other = &decode;
  }
  return other;
}

// What the decoder reaches, to say why a transmission found does not
// decode. Both modes decode half their transmissions at about -24 dB;
// from kDecodesFromDb on nearly all. A drift of kNamedDriftHz is about
// half a bin of JT4A's over the transmission, which a steady search
// begins to lose. A rate kDecoderGridTolerance off puts the last of
// PI4's 146 symbols nearly half a symbol off, a spacing as far off its
// tone 3 a third of a bin.
constexpr double kDecodesFromDb = -20;
constexpr double kNamedDriftHz = 2;
constexpr double kDecoderGridTolerance = 0.003;

// Why a transmission found without a fault does not decode: too weak, or
// what of it the decoder does not search (drift, spacing, rate), or that
// nothing measured says why. A start cut off decodes as far back as
// --expect looks.
std::string WhyNotDecoded(const Diagnosis& d, const Expectation& e) {
  if (d.measurement.snr_db < kDecodesFromDb) {
    return "; too weak to decode without --expect";
  }
  const Measurement& m = d.measurement;
  std::string why;
  if (std::abs(m.drift_hz) > kNamedDriftHz) {
    why += Printed(", its tones drift %+.1f Hz", m.drift_hz);
  }
  const double spacing = (e.grid.tones_hz[3] - e.grid.tones_hz[0]) / 3;
  if (m.spacing_hz != 0 &&
      std::abs(m.spacing_hz / spacing - 1) > kDecoderGridTolerance) {
    why += Printed(", its spacing %.2f Hz", m.spacing_hz);
  }
  if (m.symbol_rate_baud != 0 &&
      std::abs(m.symbol_rate_baud * e.grid.symbol_s - 1) >
          kDecoderGridTolerance) {
    why += Printed(", %.4f baud", m.symbol_rate_baud);
  }
  if (why.empty()) return "; strong enough to decode, yet nothing measured "
                          "says why it does not";
  return "; strong enough to decode, yet it does not:" + why.substr(1);
}

}  // namespace

SignalMeasurement MeasureDecode(const Recording& recording,
                                const Transmission& decoded) {
  SymbolGrid grid = GridOf(decoded);
  const std::vector<int> symbols(decoded.decoded_symbols.begin(),
                                 decoded.decoded_symbols.end());
  const double rate = decoded.drift_hz_per_s;
  const double span = decoded.shape.symbol_count * grid.symbol_s;
  std::vector<float> steady;
  std::span<const float> samples = recording.samples;
  if (rate != 0) {
    // A drift the decoder found is taken out of the samples the
    // transmission covers, so that its tones are measured steady at their
    // start frequency; its drift is then the decoder's and what is left.
    const long size = static_cast<long>(samples.size());
    const long first =
        std::clamp<long>(std::lround((grid.start_s - 1) * SampleRate), 0, size);
    const long last = std::clamp<long>(
        std::lround((grid.start_s + span + 1) * SampleRate), first, size);
    grid.start_s -= static_cast<double>(first) / SampleRate;
    steady = RemoveRamp(AnalyticSignal(samples.subspan(first, last - first)),
                        SampleRate, rate, grid.start_s);
    samples = steady;
  }
  const Measurement m = MeasureTransmission(samples, SampleRate, grid, symbols);
  SignalMeasurement measured;
  // Tones and drift as --expect states them: the tones at the middle.
  for (double hz : m.tones_hz) {
    measured.tones_hz.push_back(hz == 0 ? 0
                                        : hz + DriftOffsetHz(rate, span / 2));
  }
  if (m.symbol_rate_baud > 0) measured.symbol_rate_baud = m.symbol_rate_baud;
  measured.drift_hz = m.drift_hz + DriftOffsetHz(rate, span);
  return measured;
}

std::vector<std::vector<int>> OtherMessages(Mode mode) {
  // Whole messages of the mode (PI4 sends 8 characters, JT4 13), drawn
  // from a fixed seed, so that every check compares with the same ones:
  // a fault's fit to the expected message must beat its fit to each
  // (FitOver).
  constexpr std::size_t kCount = 16;
  constexpr std::uint32_t kSeed = 35;
  const std::string_view alphabet =
      mode == Mode::kPi4 ? "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ /"
                         : "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-./?";
  const int length = mode == Mode::kPi4 ? 8 : 13;
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::vector<std::vector<int>> others;
  while (others.size() < kCount) {
    std::string text;
    for (int i = 0; i < length; ++i) text += alphabet[pick(random)];
    const BeaconSymbols encoded = EncodeBeacon(mode, text);
    if (!encoded.error.empty()) continue;
    others.emplace_back(encoded.symbols.begin(), encoded.symbols.end());
  }
  return others;
}

BuiltExpectation BuildExpectation(const ExpectRequest& request) {
  BuiltExpectation built;
  ToneChoice choice = request.tones;
  choice.mode = request.mode;
  choice.submode = request.submode;
  const BeaconTones tones = PlanBeaconTones(choice);
  built.tones = tones.hz;
  // The receiver's tuning moves every tone of the plan alike.
  if (request.tone0_hz) {
    const double shift = *request.tone0_hz - built.tones[0];
    for (double& hz : built.tones) hz += shift;
  }
  Expectation& e = built.expectation;
  e.grid.symbol_s = SymbolSeconds(request.mode);
  for (int j = 0; j < 4; ++j) e.grid.tones_hz[j] = built.tones[j];
  // Without --minute the recording's start is still the likeliest start
  // of the minute (WSJT-X and the generator write their files so), but
  // no start is a fault.
  e.grid.start_s = TransmissionStart(request.mode);
  const BeaconSymbols encoded = EncodeBeacon(request.mode, request.message);
  built.error = !tones.error.empty() ? tones.error : encoded.error;
  if (!built.error.empty()) return built;
  built.sent_as = encoded.sent_as;
  e.symbols.assign(encoded.symbols.begin(), encoded.symbols.end());
  e.judge_start = request.minute;
  e.tolerance_hz = request.tolerance_hz;
  e.min_tone0_hz = request.min_tone0_hz;
  e.max_tone0_hz = request.max_tone0_hz;
  e.others = OtherMessages(request.mode);
  return built;
}

ExpectedReport ReportExpected(const CheckReport& decoded,
                              const BuiltExpectation& expected, Diagnosis& d) {
  ExpectedReport report;
  if (const DecodeReport* other = DecodedInstead(decoded, expected, d)) {
    report.decoded_instead = Trimmed(other->transmission.message);
    d.present = false;
    d.fault.reset();
    d.faults.clear();
  }
  report.present = d.present;
  // Where the expected message was not found, the symbols read are noise.
  if (d.present) {
    report.snr_db = d.measurement.snr_db;
    report.symbol_errors = d.symbol_errors;
  }
  if (d.fault && *d.fault != Fault::kNone) {
    report.fault = std::string(FaultName(*d.fault));
  }
  for (const Fault fault : d.faults) {
    report.faults.emplace_back(FaultName(fault));
  }
  return report;
}

std::string FormatInstrument(const CheckReport& report,
                             const BuiltExpectation& expected,
                             const std::optional<Diagnosis>& diagnosis) {
  std::string text;
  if (report.cw) text += "CW " + *report.cw + "\n";
  if (report.carrier_hz) {
    // Its measurements on a line of their own under it, as a decode's.
    text += Printed("Carrier %.2f Hz\n", *report.carrier_hz);
    if (report.carrier_error_hz) {
      // Without the plan given, the default one is only assumed: named
      // as such, an error from it is no fault found.
      if (report.carrier_plan_given) {
        text += Printed("  error %+.2f Hz from the plan's %.2f Hz",
                        Unsigned0(*report.carrier_error_hz, 2),
                        *report.planned_carrier_hz);
      } else {
        text += Printed("  %+.2f Hz from %.2f Hz, the default plan's reference",
                        Unsigned0(*report.carrier_error_hz, 2),
                        *report.planned_carrier_hz);
      }
      if (report.carrier_error_ppm) {
        text += Printed(" (%+.4f ppm at %.3f MHz)",
                        Unsigned0(*report.carrier_error_ppm, 4),
                        *report.dial_mhz);
      }
      if (report.carrier_drift_hz) {
        text += Printed(", drift %+.2f Hz",
                        Unsigned0(*report.carrier_drift_hz, 2));
      }
      if (!report.carrier_plan_given) text += "; give --ref-tone for another";
      text += "\n";
    }
  }
  if (!diagnosis) return text;
  const Diagnosis& d = *diagnosis;
  const std::string sent = Trimmed(expected.sent_as);
  text += "Expected " + sent + ": ";
  if (report.expected && report.expected->decoded_instead) {
    return text + *report.expected->decoded_instead + " decoded instead; " +
           sent + " not found\n";
  }
  if (!d.present) return text + "not found\n";
  text += Printed("present at %.0f dB", Unsigned0(d.measurement.snr_db, 0));
  if (d.measurement.grid.start_s < -d.measurement.grid.symbol_s / 2) {
    text += Printed(", cut: its first %.2f s before the recording",
                    -d.measurement.grid.start_s);
  }
  for (const Fault fault : d.faults) {
    text += ", " + std::string(FaultName(fault)) + " (" +
            Explain(fault, d, expected.expectation) + ")";
  }
  if (d.faults.empty() && report.decodes.empty()) {
    text += WhyNotDecoded(d, expected.expectation);
  }
  return text +
         Printed(", %.0f of %.0f symbols wrong\n", d.symbol_errors,
                 static_cast<double>(d.symbols_held));
}

namespace {

// The zoomed panel's data band: the data tones where the first decode,
// else the expected transmission, found them, else where the plan puts
// them, with half a spacing (at least 10 Hz) either side; over the
// transmission's time there or where the minute has it. tuning_hz: how
// far the data lie off the expected tones.
ZoomBand DataBand(const CheckReport& report, const BuiltExpectation& expected,
                  const std::optional<Diagnosis>& diagnosis,
                  double& tuning_hz) {
  const SymbolGrid& planned = expected.expectation.grid;
  double tone0 = expected.tones[0];
  double spacing = expected.tones[1] - expected.tones[0];
  double from = planned.start_s;
  double length =
      ShapeOf(report.mode, report.submode).symbol_count * planned.symbol_s;
  if (!report.decodes.empty()) {
    const Transmission& t = report.decodes.front().transmission;
    tone0 = t.tone0_hz;
    spacing = t.shape.tone_spacing_hz;
    from = t.start_seconds;
    length = t.shape.symbol_count * t.shape.symbol_seconds;
  } else if (diagnosis && diagnosis->present) {
    const SymbolGrid& g = diagnosis->measurement.grid;
    tone0 = g.tones_hz[0];
    spacing = (g.tones_hz[3] - g.tones_hz[0]) / 3;
    from = g.start_s;
    length = diagnosis->measurement.received.size() * g.symbol_s;
  }
  tuning_hz = tone0 - expected.tones[0];
  const double margin = std::max(spacing / 2, 10.0);
  ZoomBand band{tone0 - margin, tone0 + 3 * spacing + margin, "Data"};
  band.from_s = from;
  band.to_s = from + length;
  band.data = true;
  return band;
}

// The zoomed panel's bands, as a ham looks for the beacon: its data, its
// CW's two tones and its carrier, each where it was found or else where
// the plan puts it (moved as far as the data were found off it), over its
// slot of the minute (the CW after the data,
// the carrier after the CW to the minute's end).
std::vector<ZoomBand> ZoomBands(const CheckReport& report,
                                const BuiltExpectation& expected,
                                const std::optional<Diagnosis>& diagnosis,
                                const CwReading& cw) {
  // A margin beyond the CW's and the carrier's tones: a CW tone or a
  // carrier as far off its plan as the CW reader looks for it shows at
  // the strip's edge, one nearer in the middle.
  constexpr double kToneMarginHz = 25;
  double tuning = 0;
  const ZoomBand data = DataBand(report, expected, diagnosis, tuning);
  const double minute_end = expected.expectation.grid.start_s -
                            TransmissionStart(report.mode) + CarrierEndSeconds;
  const double cw_end = cw.text         ? cw.end_s
                        : cw.carrier_hz ? cw.carrier_start_s
                                        : minute_end;
  const corvane::TonePlan& plan = expected.tones;
  const double up = cw.text ? cw.key_up_hz : plan[KeyUpTone] + tuning;
  const double down = cw.text ? cw.key_down_hz : plan[KeyDownTone] + tuning;
  const double carrier = cw.carrier_hz.value_or(plan[ReferenceTone] + tuning);
  const double carrier_from = cw.carrier_hz ? cw.carrier_start_s : cw_end;
  const double carrier_to = cw.carrier_hz ? cw.carrier_end_s : minute_end;
  std::vector<ZoomBand> bands = {
      data,
      {up - kToneMarginHz, up + kToneMarginHz, "CW up", data.to_s, cw_end},
      {down - kToneMarginHz, down + kToneMarginHz, "CW down", data.to_s,
       cw_end},
      {carrier - kToneMarginHz, carrier + kToneMarginHz, "Carrier",
       carrier_from, carrier_to}};
  for (ZoomBand& band : bands) {
    band.low_hz = std::max(band.low_hz, kWaterfallLowHz);
    band.high_hz = std::min(band.high_hz, kWaterfallHighHz);
  }
  return bands;
}

// With --expect: where its data and CW should be (where it was found,
// else where the expectation puts it), 30 Hz beside the tones so as to
// stand outside the boxes of what was found; and each symbol received
// unlike the expected one.
void AddExpectedMarks(const BuiltExpectation& expected,
                      const std::optional<Diagnosis>& diagnosis,
                      const CwReading& cw, WaterfallMarks& marks) {
  constexpr double kMarginHz = 30;
  const Expectation& e = expected.expectation;
  const bool found = diagnosis && diagnosis->present;
  const SymbolGrid& g = found ? diagnosis->measurement.grid : e.grid;
  const double end = g.start_s + e.symbols.size() * g.symbol_s;
  marks.found.push_back({g.start_s, end, g.tones_hz[0] - kMarginHz,
                         g.tones_hz[3] + kMarginHz, "Expected data", true});
  const double up = expected.tones[KeyUpTone];
  const double down = expected.tones[KeyDownTone];
  // The CW ends where it was read to, else where the carrier was found
  // to begin, else with the minute.
  const double cw_end = cw.text         ? cw.end_s
                        : cw.carrier_hz ? cw.carrier_start_s
                                        : g.start_s + 60;
  marks.found.push_back({end, cw_end, std::min(up, down) - kMarginHz,
                         std::max(up, down) + kMarginHz, "Expected CW", true});
  if (!found) return;
  const std::vector<int>& received = diagnosis->measurement.received;
  for (std::size_t k = 0; k < received.size() && k < e.symbols.size(); ++k) {
    if (received[k] == kNoTone || received[k] == e.symbols[k]) continue;
    marks.wrong.push_back(
        {g.start_s + k * g.symbol_s, g.start_s + (k + 1) * g.symbol_s});
  }
}

}  // namespace

WaterfallMarks MarksOf(const CheckReport& report, const std::string& title,
                       const BuiltExpectation& expected,
                       const std::optional<Diagnosis>& diagnosis,
                       const CwReading& cw) {
  WaterfallMarks marks;
  marks.title = title;
  const corvane::TonePlan& tones = expected.tones;
  // JT4's narrow submodes have their tones closer than a label is wide:
  // one label for the four.
  const bool narrow = tones[1] - tones[0] < 50;
  for (int j = 0; j < 4; ++j) {
    const std::string label = !narrow ? std::to_string(j) : j == 0 ? "0-3" : "";
    marks.tones.push_back({tones[j], label, true});
  }
  marks.tones.push_back({tones[ReferenceTone], "REF", false});
  marks.tones.push_back({tones[KeyUpTone], "UP", false});
  marks.tones.push_back({tones[KeyDownTone], "DN", false});
  const std::string mode = ModeName(report.mode, report.submode);
  for (const DecodeReport& decode : report.decodes) {
    const Transmission& t = decode.transmission;
    const double end =
        t.start_seconds + t.shape.symbol_count * t.shape.symbol_seconds;
    marks.found.push_back(
        {t.start_seconds, end, t.tone0_hz - kBoxMarginHz,
         t.tone0_hz + 3 * t.shape.tone_spacing_hz + kBoxMarginHz,
         mode + " " + Trimmed(t.message) +
             // Rounded first, so that -0.001 s shows as 0.00.
             Printed(" %.0f dB DT %.2f s", std::round(t.snr_db) + 0.0,
                     std::round(decode.dt_seconds * 100) / 100 + 0.0)});
  }
  if (diagnosis && diagnosis->present && report.decodes.empty()) {
    const SymbolGrid& g = diagnosis->measurement.grid;
    std::string label = "Expected " + Trimmed(expected.sent_as) +
                        Printed(" %.0f dB", diagnosis->measurement.snr_db);
    if (diagnosis->fault && *diagnosis->fault != Fault::kNone) {
      label += " " + std::string(FaultName(*diagnosis->fault));
    }
    marks.found.push_back(
        {g.start_s,
         g.start_s + diagnosis->measurement.received.size() * g.symbol_s,
         g.tones_hz[0] - kBoxMarginHz, g.tones_hz[3] + kBoxMarginHz, label});
  }
  marks.zoom = ZoomBands(report, expected, diagnosis, cw);
  // Only --expect has a message to expect (and a diagnosis); without it
  // the zoomed panel's slots show where the plan's tones should be.
  if (diagnosis && !expected.expectation.symbols.empty()) {
    AddExpectedMarks(expected, diagnosis, cw, marks);
  }
  if (cw.text) {
    marks.found.push_back(
        {cw.start_s, cw.end_s,
         std::min(cw.key_down_hz, cw.key_up_hz) - kBoxMarginHz,
         std::max(cw.key_down_hz, cw.key_up_hz) + kBoxMarginHz,
         "CW " + *cw.text});
  }
  if (cw.carrier_hz) {
    marks.found.push_back({cw.carrier_start_s, cw.carrier_end_s,
                           *cw.carrier_hz - kBoxMarginHz,
                           *cw.carrier_hz + kBoxMarginHz,
                           Printed("Carrier %.1f Hz", *cw.carrier_hz)});
  }
  return marks;
}

}  // namespace beaconbench
