// SPDX-License-Identifier: GPL-3.0-or-later
// --format c and --format json, read back by what a firmware build or a
// script would use on them: C and C++ compilers, a strict JSON reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shared/testing/json.h"
#include "corvane/tests/run_corvane.h"

namespace corvane {
namespace {

using test_support::JsonValue;

// The words and RF frequencies of the listing's tone lines.
void ListingTones(const std::string& listing, std::vector<std::uint32_t>& words,
                  std::vector<double>& rf_mhz) {
  // An ASSERT here ends only this helper, not the calling test, so a bad line leaves the vectors
  // short; the JSON test therefore checks for eight words after the call.
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("    de  ", 0) != 0) continue;
    unsigned b[4];
    double mhz;
    // The starred %d reads the tone's number without storing it, so five conversions count: four
    // bytes and the frequency.
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "    de  0x%x, 0x%x, 0x%x, 0x%x    ;  Tone %*d  "
                          "%lfMHz",
                          &b[0], &b[1], &b[2], &b[3], &mhz),
              5)
        << line;
    // The first byte is the most significant: 0x20, 0x00, 0x00, 0x00 gives 0x20000000, which is
    // 536870912.
    words.push_back(b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]);
    rf_mhz.push_back(mhz);
  }
}

// One command line and what its run must give. A status of 3 can come without a warning, as Fout0
// shows, so the two are stated separately.
struct Design {
  const char* name;
  std::vector<std::string> args;
  int status;           // 0 ok, 3 check
  const char* warning;  // nullptr for none
  std::size_t warnings = 1;  // how many, when there is one
};

// GoogleTest finds this by argument-dependent lookup and shows the design's name in failure
// messages instead of its raw bytes.
void PrintTo(const Design& d, std::ostream* os) { *os << d.name; }

// args is a copy, so the design stays unchanged and can be run again in another format.
std::vector<std::string> With(std::vector<std::string> args,
                              const char* format) {
  args.insert(args.begin(), {"--print", "--format", format});
  return args;
}

class FormatTest : public testing::TestWithParam<Design> {};

TEST_P(FormatTest, JsonHoldsTheListingsWords) {
  const Design& d = GetParam();
  const CorvaneRun listing = RunCorvane(With(d.args, "listing"));
  std::vector<std::uint32_t> words;
  std::vector<double> rf_mhz;
  ListingTones(listing.out, words, rf_mhz);
  ASSERT_EQ(words.size(), 8u);

  const CorvaneRun run = RunCorvane(With(d.args, "json"));
  EXPECT_EQ(run.status, d.status);
  EXPECT_EQ(run.err, listing.err);
  const auto json = test_support::ParseJson(run.out);
  ASSERT_TRUE(json) << run.out;
  EXPECT_EQ(json->Find("status")->text, d.status == 0 ? "ok" : "check");
  EXPECT_EQ(json->Find("failure"), nullptr);
  const JsonValue* json_words = json->Find("words");
  const JsonValue* json_rf = json->Find("tone_rf_mhz");
  ASSERT_TRUE(json_words && json_rf);
  ASSERT_EQ(json_words->items.size(), 8u);
  ASSERT_EQ(json_rf->items.size(), 8u);
  for (std::size_t k = 0; k < 8; ++k) {
    // A double holds any 32-bit integer exactly, so the words can be compared for equality.
    EXPECT_EQ(json_words->items[k].number, words[k]) << k;
    // The listing shows seven decimals.
    EXPECT_NEAR(json_rf->items[k].number, rf_mhz[k], 0.5e-7) << k;
  }
  // Where each word puts its tone on the air, worked out here from the
  // listing's word: Fref * word / 2^32 direct, Fref * 2^32 / word in
  // reverse, times the multiplication; null for a word of 0 or below.
  const JsonValue* on_air = json->Find("tone_on_air_mhz");
  const JsonValue* error = json->Find("tone_error_hz");
  ASSERT_TRUE(on_air && error);
  ASSERT_EQ(on_air->items.size(), 8u);
  ASSERT_EQ(error->items.size(), 8u);
  const bool reverse = json->Find("configuration")->text == "Reverse DDS";
  const double fref_hz = json->Find("fref_mhz")->number * 1e6;
  for (std::size_t k = 0; k < 8; ++k) {
    // Read as signed, a word with its top bit set is negative: 0xFFFFFFFF is -1. Such a word, like
    // 0, has no tone on the air, and in reverse 0 would also be a divisor.
    const auto word = static_cast<std::int32_t>(words[k]);
    if (word <= 0) {
      EXPECT_EQ(on_air->items[k].kind, JsonValue::Kind::kNull) << k;
      EXPECT_EQ(error->items[k].kind, JsonValue::Kind::kNull) << k;
      continue;
    }
    // With Fref 300 MHz a word of 536870912, an eighth of 2^32, gives 37.5 MHz direct, which times
    // 24 is 900 MHz. In reverse with Fref 10 MHz a word of 2^30 gives 40 MHz, and 960 MHz after
    // the multiplication.
    const double fdds = reverse ? fref_hz * 4294967296.0 / words[k]
                                : fref_hz * words[k] / 4294967296.0;
    EXPECT_NEAR(on_air->items[k].number, fdds * 24 / 1e6, 1e-9) << k;
    // The error is the tone on the air less the tone asked for, so 0.000001 MHz too high reads as
    // 1 Hz. The tolerance of 1e-3 Hz equals the 1e-9 MHz allowed above.
    EXPECT_NEAR(error->items[k].number,
                (on_air->items[k].number - json_rf->items[k].number) * 1e6,
                1e-3)
        << k;
  }
  // The most serious warning, and all of them, as standard error has them.
  const JsonValue* warnings = json->Find("warnings");
  ASSERT_TRUE(warnings);
  if (d.warning == nullptr) {
    EXPECT_EQ(json->Find("warning")->kind, JsonValue::Kind::kNull);
    EXPECT_TRUE(warnings->items.empty());
  } else {
    const std::string& warning = json->Find("warning")->text;
    EXPECT_EQ(warning.rfind(d.warning, 0), 0u) << warning;
    ASSERT_EQ(warnings->items.size(), d.warnings);
    EXPECT_EQ(warnings->items[0].text, warning);
    EXPECT_NE(run.err.find("Warning: " + warning + "\n"), std::string::npos);
  }
  for (const char* key : {"fref_mhz", "resolution_hz", "ssb_carrier_mhz"}) {
    ASSERT_TRUE(json->Find(key)) << key;
    EXPECT_EQ(json->Find(key)->kind, JsonValue::Kind::kNumber) << key;
  }
  EXPECT_EQ(json->Find("configuration")->kind, JsonValue::Kind::kString);
  EXPECT_EQ(json->Find("submode")->kind, JsonValue::Kind::kString);
}

TEST_P(FormatTest, CHeaderCompilesToTheListingsWords) {
  const std::string gcc = CORVANE_GCC, gxx = CORVANE_GXX;
  ASSERT_TRUE(gcc.find("NOTFOUND") == std::string::npos &&
              gxx.find("NOTFOUND") == std::string::npos)
      << "gcc and g++ are part of the set-up";
  const Design& d = GetParam();
  const CorvaneRun listing = RunCorvane(With(d.args, "listing"));
  std::vector<std::uint32_t> words;
  std::vector<double> rf_mhz;
  ListingTones(listing.out, words, rf_mhz);
  // The text the compiled program must print: one word a line, in decimal and unsigned, so a
  // negative word appears as its 32-bit pattern.
  std::string expected;
  for (const std::uint32_t word : words) {
    expected += std::to_string(word) + "\n";
  }

  const CorvaneRun run = RunCorvane(With(d.args, "c"));
  EXPECT_EQ(run.status, d.status);
  // The design's name and the process id keep tests that run at the same time from writing over
  // each other's files.
  const std::string base = testing::TempDir() + "corvane_c_" + d.name + "_" +
                           std::to_string(getpid());
  // The unnamed streams are destroyed at the end of their statements, which writes out and closes
  // both files before a compiler opens them.
  std::ofstream(base + ".h", std::ios::binary) << run.out;
  // The cast makes the value fit %lu whatever integer type the header uses; a mismatch would be a
  // warning, and so an error under -Werror.
  std::ofstream(base + ".c", std::ios::binary)
      << "#include <stdio.h>\n#include \"" << base << ".h\"\n"
      << "int main(void) {\n  int k;\n  for (k = 0; k < 8; ++k)\n"
      << "    printf(\"%lu\\n\", (unsigned long)dds_tuning_words[k]);\n"
      << "  return 0;\n}\n";
  // -x sets the language, as one .c file serves both compilers, and -Werror turns a warning about
  // the header into a failure.
  for (const std::string& compile :
       {"'" + gcc + "' -std=c99 -Wall -Wextra -pedantic -Werror -x c",
        "'" + gxx + "' -std=c++11 -Wall -Wextra -pedantic -Werror -x c++"}) {
    SCOPED_TRACE(compile);
    // The program runs only if the compile succeeds, so a result other than 0 means that one of
    // the two failed. The second compiler reuses the same file names.
    const std::string command = compile + " '" + base + ".c' -o '" + base +
                                ".bin' >'" + base + ".log' 2>&1 && '" + base +
                                ".bin' >'" + base + ".out'";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(base + ".log");
    EXPECT_EQ(ReadFile(base + ".out"), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Designs, FormatTest,
    testing::Values(Design{"Fref300", {"--fref", "300"}, 0, nullptr},
                    // The words' own errors too large for JT4D, and
                    // the resolution that bounds them.
                    Design{"ReverseFref10",
                           {"--config", "reverse", "--fref", "10"},
                           3,
                           "Tone error",
                           2},
                    // Negative words, and tones not above 0 Hz.
                    Design{"Fout0", {"--fout", "0"}, 3, nullptr},
                    // Words set to 0 by the range check.
                    Design{"Defaults", {}, 3, "Ref too low, check values"}),
    [](const testing::TestParamInfo<Design>& info) { return info.param.name; });

// The format is a list value like --mode's: any case, blanks around it
// (a tab is a control character, which no value may hold).
TEST(FormatTest, FormatNamesMatchInAnyCaseAndBlanks) {
  const std::vector<std::string> design = {"--fref", "300"};
  for (const char* format : {"asm", "c", "json"}) {
    const CorvaneRun plain = RunCorvane(With(design, format));
    ASSERT_EQ(plain.status, 0) << format << ": " << plain.err;
    // For "asm" the two steps give " ASM  ": one blank before, two after, and capital letters.
    std::string written = std::string(" ") + format + "  ";
    for (char& ch : written) ch = static_cast<char>(std::toupper(ch));
    const CorvaneRun run = RunCorvane(With(design, written.c_str()));
    EXPECT_EQ(run.status, 0) << written << ": " << run.err;
    EXPECT_EQ(run.out, plain.out) << written;
  }
}

TEST(FormatTest, AFailedRunGivesNoHeaderAndAFailedJson) {
  const std::vector<std::string> failing = {"--config", "reverse"};
  const CorvaneRun c = RunCorvane(With(failing, "c"));
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out, "");

  const CorvaneRun run = RunCorvane(With(failing, "json"));
  EXPECT_EQ(run.status, 1);
  const auto json = test_support::ParseJson(run.out);
  ASSERT_TRUE(json) << run.out;
  EXPECT_EQ(json->Find("status")->text, "failed");
  ASSERT_TRUE(json->Find("failure"));
  EXPECT_EQ(json->Find("failure")->text,
            "Reverse DDS is not possible here: Master Reference must be "
            "above 0 and at most 33.8 MHz for these tones (the DDS, clocked "
            "at each tone's frequency, puts out the reference at 0.35 of its "
            "clock or below) (step 8, resolution: Division by zero)");
  EXPECT_EQ(json->Find("words")->kind, JsonValue::Kind::kNull);
  // The warning is filled in alongside the failure; only its opening words are fixed here.
  EXPECT_EQ(
      json->Find("warning")->text.rfind("Not Possible, check values: ", 0), 0u);
}

}  // namespace
}  // namespace corvane
