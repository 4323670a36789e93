// SPDX-License-Identifier: GPL-3.0-or-later
// `corvane --print` with hostile values in every numeric field: whatever
// the text, the run either completes with a whole listing or reports the
// step that failed, and never prints a listing that only looks complete.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "corvane/tests/listing_shape.h"
#include "corvane/tests/run_corvane.h"

namespace corvane {
namespace {

using Output = CorvaneRun;

bool SameOutput(const Output& a, const Output& b) {
  return a.out == b.out && a.err == b.err && a.status == b.status;
}

struct FieldCase {
  const char* name;
  const char* option;
  // The failure line of a value beyond the range of a double, which the
  // run reports at the step that reads the field.
  const char* overflow_line;
};

constexpr char kFoutOverflow[] =
    "The Output Frequency is too large (step 3, fout-per-mult: Overflow)";
constexpr char kMultOverflow[] =
    "RF Multiplication is too large (step 2, read-mult: Overflow)";
constexpr char kFrefOverflow[] =
    "The Master Reference is too large (step 4, read-fref: Overflow)";
constexpr char kToneOverflow[] =
    "A tone is too large; check the Reference, FSK CW and Aux Tone (step 5, "
    "tone-plan: Overflow)";

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.option; }

class PrintFaultTest : public testing::TestWithParam<FieldCase> {};

// A complete run (exit 0, or 3 with what to check) prints the whole
// listing and its closing CR LF and the carrier point; a failed one only
// lines of the shape, the failure last.
void ExpectCompleteOrReportedFailure(const Output& output,
                                     const std::string& value) {
  SCOPED_TRACE("value '" + value.substr(0, 20) + "'");
  std::string_view out = output.out;
  if (output.status == 0 || output.status == 3) {
    ASSERT_TRUE(out.ends_with("\r\n"));
    out.remove_suffix(2);
    EXPECT_EQ(shape::ListingProgress(out, "Direct Freq Gen", "D"), 9)
        << output.out;
    const size_t point = output.err.rfind("SSB Carrier, Tuning Point ");
    ASSERT_NE(point, std::string::npos) << output.err;
    std::string_view number = std::string_view(output.err).substr(point + 26);
    EXPECT_TRUE(shape::TakeNumber(number, 1, 1, 6) &&
                (number == "\n" ||
                 (output.status == 3 && number.starts_with("\ncorvane: "))))
        << output.err;
    EXPECT_EQ(output.err.find("failed"), std::string::npos);
    return;
  }
  ASSERT_EQ(output.status, 1) << output.err;
  const int progress = shape::ListingProgress(out, "Direct Freq Gen", "D");
  EXPECT_TRUE(out.empty() || (progress >= 0 && progress <= 9)) << output.out;
  const size_t line = output.err.rfind(" (step ");
  ASSERT_NE(line, std::string::npos) << output.err;
  EXPECT_TRUE(output.err.ends_with("Division by zero)\n") ||
              output.err.ends_with("Overflow)\n") ||
              output.err.ends_with("Invalid operation (zero divided by "
                                   "zero))\n"))
      << output.err;
  EXPECT_EQ(output.err.find("SSB Carrier"), std::string::npos);
}

TEST_P(PrintFaultTest, EveryValueCompletesOrFailsVisibly) {
  const FieldCase& c = GetParam();
  const std::string digits(10000, '7');
  auto run = [&](const std::string& value) {
    return RunCorvane({"--print", "--fref", "300", c.option, value});
  };
  std::vector<std::pair<std::string, Output>> runs;
  for (std::string value :
       {std::string("0"), std::string("-5"), std::string("1e308"),
        std::string("1e309"), std::string("abc"), std::string(), digits}) {
    runs.emplace_back(value, run(value));
    ExpectCompleteOrReportedFailure(runs.back().second, value);
  }
  const Output& zero = runs[0].second;
  const Output& overflow = runs[3].second;
  // Text that is no number, and no text at all, read as 0, and a run
  // that completes on it says so.
  for (const int k : {4, 5}) {
    const Output& text = runs[k].second;
    EXPECT_EQ(text.out, zero.out);
    EXPECT_EQ(text.status, zero.status == 1 ? 1 : 3);
    const std::string line =
        std::string(c.option) + " \"" + runs[k].first + "\" was read as 0\n";
    EXPECT_NE(text.err.find(line), std::string::npos) << text.err;
  }
  // Beyond the range of a double the run stops where the field is read,
  // however many digits it takes to get there.
  EXPECT_EQ(overflow.status, 1);
  EXPECT_EQ(overflow.err, std::string("corvane: ") + c.overflow_line + "\n");
  EXPECT_TRUE(SameOutput(runs[6].second, overflow));
}

INSTANTIATE_TEST_SUITE_P(
    NumericFields, PrintFaultTest,
    testing::Values(FieldCase{"Fout", "--fout", kFoutOverflow},
                    FieldCase{"Mult", "--mult", kMultOverflow},
                    FieldCase{"Fref", "--fref", kFrefOverflow},
                    FieldCase{"RefTone", "--ref-tone", kToneOverflow},
                    FieldCase{"UpTone", "--up-tone", kToneOverflow},
                    FieldCase{"DownTone", "--down-tone", kToneOverflow},
                    FieldCase{"AuxTone", "--aux-tone", kToneOverflow}),
    [](const testing::TestParamInfo<FieldCase>& info) {
      return info.param.name;
    });

}  // namespace
}  // namespace corvane
