// SPDX-License-Identifier: GPL-3.0-or-later
// The Beacon sketch's plain-C parts on the host: its minute of events
// against the minute beaconbench plans, its Morse table against
// beaconbench's, and its reading of the GPS's sentences.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "beacon_minute.h"
#include "beacon_nmea.h"
#include "beaconbench/beacon/morse.h"
#include "beaconbench/beacon/symbols.h"
#include "beaconbench/sound/minute_plan.h"

namespace beaconbench {
namespace {

// A change of what the DDS sends: a tone of corvane's eight, or -1 for
// nothing.
struct Change {
  double seconds;
  int tone;
};

// The changes of beaconbench's minute, with each tone's "frequency" its
// index, so that the track names the tones.
std::vector<Change> PlannedChanges(Mode mode, const std::string& message,
                                   const std::string& cw) {
  corvane::TonePlan indexes;
  for (int k = 0; k < 8; ++k) indexes[k] = k;
  const MinutePlan minute =
      PlanMinute({.mode = mode,
                  .symbols = EncodeBeacon(mode, message).symbols,
                  .tones_hz = indexes,
                  .sequence = true,
                  .cw = cw});
  std::vector<Change> changes;
  int tone = -1;
  double end = 0;
  for (const ToneStep& step : minute.track) {
    if (tone >= 0 && step.start_s > end + 1e-6) {
      changes.push_back({end, -1});
      tone = -1;
    }
    if (static_cast<int>(step.hz) != tone) {
      tone = static_cast<int>(step.hz);
      changes.push_back({step.start_s, tone});
    }
    end = step.start_s + step.seconds;
  }
  if (tone >= 0) changes.push_back({end, -1});
  return changes;
}

// The changes of the sketch's events for the same minute.
std::vector<Change> SketchChanges(Mode mode, const std::string& message,
                                  const std::string& cw) {
  const std::vector<std::uint8_t> symbols = EncodeBeacon(mode, message).symbols;
  beacon_minute minute;
  beacon_minute_start(&minute, symbols.data(), mode == Mode::kJt4,
                      cw.c_str());
  std::vector<Change> changes;
  int tone = -1;
  beacon_event event;
  while (beacon_minute_next(&minute, &event)) {
    const int next = event.tone == BEACON_OFF ? -1 : event.tone;
    if (next == tone) continue;
    tone = next;
    changes.push_back(
        {static_cast<double>(event.at) / BEACON_COUNTS_PER_SECOND, tone});
  }
  return changes;
}

struct MinuteCase {
  const char* name;
  Mode mode;
  const char* message;
  const char* cw;
};

class SketchMinute : public testing::TestWithParam<MinuteCase> {};

TEST_P(SketchMinute, IsBeaconbenchsMinuteToACount) {
  const MinuteCase& c = GetParam();
  const std::vector<Change> planned = PlannedChanges(c.mode, c.message, c.cw);
  const std::vector<Change> sent = SketchChanges(c.mode, c.message, c.cw);
  ASSERT_EQ(sent.size(), planned.size());
  for (std::size_t k = 0; k < planned.size(); ++k) {
    // Each time rounded once to the timer's 4 us counts.
    EXPECT_NEAR(sent[k].seconds, planned[k].seconds, 2e-6) << "change " << k;
    EXPECT_EQ(sent[k].tone, planned[k].tone) << "change " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Minutes, SketchMinute,
    testing::Values(
        MinuteCase{"pi4", Mode::kPi4, "PI4ABC", "PI4ABC JO22"},
        MinuteCase{"jt4", Mode::kJt4, "CQ PI4ABC JO22", "PI4ABC"},
        // Spaces and marks in the CW, and a character it has no code for.
        MinuteCase{"pi4_cw_marks", Mode::kPi4, "DL0ABC/P",
                   "  de dl0abc/p = jo62.qm?  "},
        // More CW than the minute holds: cut at 59.5 s, with no carrier.
        MinuteCase{"pi4_cw_cut", Mode::kPi4, "PI4ABC",
                   "PI4ABC JO22 PI4ABC JO22 PI4ABC JO22 PI4ABC JO22"},
        MinuteCase{"jt4_cw_cut", Mode::kJt4, "CQ PI4ABC JO22", "PI4ABC JO22"}),
    [](const testing::TestParamInfo<MinuteCase>& info) {
      return std::string(info.param.name);
    });

// The dots and dashes of beacon_morse_code's code, as beaconbench writes
// them.
std::string Elements(std::uint8_t code) {
  std::string text;
  for (; code > 1; code >>= 1) text += (code & 1) ? '-' : '.';
  return text;
}

TEST(SketchMorse, IsBeaconbenchsForWhatItSends) {
  for (const char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/-=")) {
    EXPECT_EQ(Elements(beacon_morse_code(c)), MorseCodeOf(c)) << c;
  }
  EXPECT_EQ(beacon_morse_code('q'), beacon_morse_code('Q'));
  for (const char c : std::string(" #*\x80")) {
    EXPECT_EQ(beacon_morse_code(c), 0) << static_cast<int>(c);
  }
}

// "$" BODY "*" and its checksum.
std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  char checksum[8];
  std::snprintf(checksum, sizeof checksum, "*%02X", sum);
  return "$" + body + checksum;
}

TEST(SketchNmea, ReadsTheSecondAndTheFixOfRmcAndZda) {
  struct Case {
    std::string sentence;
    int read;
    int second;
    int fix;
  };
  const Case cases[] = {
      // NMEA's own example sentence, checksum and all.
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
       1, 19, 1},
      {Sentence("GNRMC,140000.00,A,5152.5000,N,00429.7000,E,0.02,,020127,,,A"),
       1, 0, 1},
      {Sentence("GPRMC,235959.00,V,,,,,,,020127,,,N"), 1, 59, 0},
      {Sentence("GPZDA,140058.00,02,01,2027,00,00"), 1, 58, -1},
      {Sentence("GNZDA,140007,02,01,2027,00,00"), 1, 7, -1},
      // A leap second counts as second 59.
      {Sentence("GPZDA,235960.00,31,12,2026,00,00"), 1, 59, -1},
      {Sentence("GPZDA,235961.00,31,12,2026,00,00"), 0, 0, 0},
      // Other sentences, and RMC without a status.
      {Sentence("GPGGA,140000.00,5152.5000,N,00429.7000,E,1,08,0.9,1.0,M,,M,,"),
       0, 0, 0},
      {Sentence("GPRMC,140000.00,,,"), 0, 0, 0},
      {Sentence("GPRMC,1400,A,,"), 0, 0, 0},
      {Sentence("GPRMC,"), 0, 0, 0},
      // A checksum that does not agree, is missing, lower case, or has
      // more after it.
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6B",
       0, 0, 0},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", 0,
       0, 0},
      {"$GPZDA,123519.00,02,01,2027,00,00*", 0, 0, 0},
      {Sentence("GPZDA,140058.00,02,01,2027,00,00") + "0", 0, 0, 0},
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    beacon_nmea_time time{-2, -2};
    ASSERT_EQ(beacon_nmea_read(c.sentence.c_str(), &time), c.read)
        << c.sentence;
    if (c.read == 0) continue;
    EXPECT_EQ(time.second, c.second) << c.sentence;
    EXPECT_EQ(time.fix, c.fix) << c.sentence;
  }
}

}  // namespace
}  // namespace beaconbench
