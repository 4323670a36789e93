// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/core/calculate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "corvane/core/form.h"
#include "corvane/core/freq_listing.h"
#include "corvane/core/output_formats.h"
#include "corvane/core/tone_plan.h"
#include "shared/examples/corvane_listings.h"

namespace corvane {
namespace {

// The fields a case changes on the initial form; nullptr keeps a text.
struct Edits {
  // The defaults leave the initial form's own values in place: 2320.1 MHz out, multiplied by 24,
  // on a 250 MHz reference. Designated initializers must follow declaration order in C++, so
  // moving a field here breaks cases such as {.fref = "10", .config = 1}.
  const char* fout = nullptr;
  const char* mult = nullptr;
  const char* fref = nullptr;
  const char* ref_tone = nullptr;
  // An index into the list's entries: 0 is A, 3 is D, 6 is G and 7 is PI4. A negative index
  // selects nothing and also gives the box a text that names no entry, so the run finds no submode
  // at all.
  int mode = 3;
  // Entry 0 is Direct Freq Gen, where the reference clocks the DDS, and entry 1 is Reverse DDS,
  // where the tone's frequency clocks it. A negative index leaves the run without a configuration.
  int config = 0;
  int ref800 = 0;
};

// Builds a form the way a user would leave it, starting from InitialForm so that a case names only
// what it changes. A chosen entry sets both the index and the text, since a box holds the two
// separately. The index is used unchecked above zero, so a case must stay within the entries.
Form EditedForm(const Edits& edits) {
  Form form = InitialForm();
  if (edits.fout) form.Fout = edits.fout;
  if (edits.mult) form.Mult = edits.mult;
  if (edits.fref) form.Fref = edits.fref;
  if (edits.ref_tone) form.RefTone = edits.ref_tone;
  form.JTMode.list_index = edits.mode;
  // "typed" matches no entry even when case and outer blanks are ignored, so an index of -1 cannot
  // be rescued by the text.
  form.JTMode.text =
      edits.mode >= 0 ? form.JTMode.entries[edits.mode].text : "typed";
  form.Config.list_index = edits.config;
  if (edits.config >= 0) {
    form.Config.text = form.Config.entries[edits.config].text;
  } else {
    // As with the submode, the text must not name an entry, or ChosenEntry would find a
    // configuration and the NoConfig case would run as that entry.
    form.Config.text = "typed";
  }
  form.Ref800 = edits.ref800;
  return form;
}

// Splits on CRLF alone and keeps what follows the last one, so the result has at least one
// element. "a\r\nb" gives two lines, and "a\r\n" also gives two, the second empty; the line counts
// in the tests below rely on that. A lone LF does not split.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The search result is stored in the condition so that the body can use it; the next search
  // starts two characters on, past the CR and the LF.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  // The last piece has no CRLF after it. On a completed listing it is the Resolution line, and on
  // one cut short it is empty.
  lines.push_back(text.substr(start));
  return lines;
}

// The eight hexadecimal digits of each tone line, bytes joined.
std::vector<std::string> ListedWords(const std::string& text) {
  std::vector<std::string> words;
  for (const std::string& line : Lines(text)) {
    if (line.rfind("    de  0x", 0) != 0) continue;
    // Each byte's two digits follow a "0x" and the bytes are six columns apart, the first digits
    // at column 10. "    de  0xFF, 0xFF, 0xFF, 0xD6" therefore gives FFFFFFD6.
    words.push_back(line.substr(10, 2) + line.substr(16, 2) +
                    line.substr(22, 2) + line.substr(28, 2));
  }
  return words;
}

// Compares the complete text with the shared example listings, byte for byte. Text1 starts with
// other words, so a run that appended to the old text instead of replacing it would fail here.
TEST(CalculateTest, WritesTheWholeListingOverOldText) {
  for (auto [fref, listing] :
       {std::pair{"250", kDefaultListing}, std::pair{"300", kFref300Listing}}) {
    Form form = InitialForm();
    form.Fref = fref;
    form.Text1 = "typed by the user";
    const RunOutcome outcome = Calculate(form);
    EXPECT_EQ(outcome.failed_step, RunStep::kNone);
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.form.Text1, listing);
  }
}

// The warnings as the user reads them, each saying what to change.
const std::string kRefTooLow =
    "Ref too low, check values: Master Reference must be above 276.2 MHz "
    "for these tones (each tone's DDS frequency stays below 0.35 of the "
    "clock)";
// Cases keep a pointer from c_str() to this text, which stays valid because the string is constant
// and lives as long as the program. The limit is 0.35 of the tone's DDS frequency: 2320.1 / 24 =
// 96.67 MHz, and 0.35 of that is 33.8 MHz.
const std::string kNotPossible =
    "Not Possible, check values: Master Reference must be above 0 and at "
    "most 33.8 MHz for these tones (the DDS, clocked at each tone's "
    "frequency, puts out the reference at 0.35 of its clock or below)";
// Expected with the 800 Hz box set while a submode other than G is chosen; the cases here use D,
// the default of Edits.
const std::string kTone0Warning =
    "Tone0 offset / wrong mode - check: the 800 Hz reference is meant for "
    "JT4G; pick G, or clear \"JT4G Reference Tone0 = 800Hz\"";

struct RunCase {
  const char* name;
  Edits edits;
  std::vector<std::string> words;  // empty: not checked
  const char* resolution;
  std::vector<std::string> warnings;  // the most serious first
  const char* ssb;
};

// Value-parameterized, so each RunCase becomes a test of its own and one failing case does not
// hide the others.
class CompletedRunTest : public testing::TestWithParam<RunCase> {};

// Checks the same run from several sides: the words, the closing resolution line, the list of
// warnings, the single caption made from that list, and the SSB carrier shown by the last step.
TEST_P(CompletedRunTest, ListsWordsAndShowsWarningAndCarrier) {
  const RunCase& c = GetParam();
  const RunOutcome outcome = Calculate(EditedForm(c.edits));
  // The remaining checks read results that a run stopped early would not have, so the test ends
  // here and prints the failure's text.
  ASSERT_EQ(outcome.failed_step, RunStep::kNone) << outcome.failure;
  const Form& form = outcome.form;
  if (!c.words.empty()) {
    EXPECT_EQ(ListedWords(form.Text1), c.words);
  }
  // back() also proves that no line end follows the resolution, since Lines would then return an
  // empty last element.
  EXPECT_EQ(Lines(form.Text1).back(),
            std::string("Resolution  ") + c.resolution);
  EXPECT_EQ(form.Warnings, c.warnings);
  EXPECT_EQ(form.Warning.visible, !c.warnings.empty());
  // The line shows the most serious warning and how many more there are.
  std::string caption = "Warning";
  // With no warnings the caption keeps the text it has on the initial form, "Warning", and only
  // its visibility tells the user there is nothing to read.
  if (!c.warnings.empty()) caption = c.warnings[0];
  if (c.warnings.size() > 1) {
    // Three warnings would show as the first one followed by "  (+2 more)"; with exactly one,
    // nothing is added.
    caption += "  (+" + std::to_string(c.warnings.size() - 1) + " more)";
  }
  EXPECT_EQ(form.Warning.caption, caption);
  EXPECT_TRUE(outcome.ssb_step_reached);
  EXPECT_TRUE(form.SSBCarrier.visible);
  EXPECT_TRUE(form.Label10_visible);
  EXPECT_EQ(form.SSBCarrier.text, c.ssb);
}

// A word of 0 is what the listing holds for a tone outside the DDS range. There are eight because
// a run lists eight tones: four data tones, the reference tone and three more.
const std::vector<std::string> kZeroWords(8, "00000000");

INSTANTIATE_TEST_SUITE_P(
    Forms, CompletedRunTest,
    testing::Values(
        RunCase{
            "Default", {}, kZeroWords, "0.698Hz", {kRefTooLow}, "2320.09873"},
        RunCase{"Fref300",
                {.fref = "300"},
                {"527E10B4", "527E10CB", "527E10E3", "527E10FA", "527E10D7",
                 "527E0ED0", "527E0FBE", "527E1036"},
                "0.838Hz",
                {},
                "2320.09873"},
        RunCase{"Fref10Reverse",
                {.fref = "10", .config = 1},
                {"1A7B4B4F", "1A7B4B47", "1A7B4B3F", "1A7B4B38", "1A7B4B43",
                 "1A7B4BEA", "1A7B4B9D", "1A7B4B77"},
                "2.611Hz",
                // The words' own errors, beyond JT4D's limit, before the
                // resolution that bounds them.
                {"Tone error: the data tones go out up to 2.4 Hz off their "
                 "spacing (tone 0 -2.4, tone 1 +0.0, tone 2 +2.4, tone 3 "
                 "-0.42 Hz); beyond 0.88 Hz it costs JT4D reception more "
                 "than 0.5 dB. A Master Reference of at least 29.7 MHz "
                 "keeps every tone within it",
                 "Resolution too low for this mode: Master "
                 "Reference must be at least 11.7 MHz at this RF "
                 "Multiplication (JT4D needs a resolution of 2.25 "
                 "Hz or finer)"},
                "2320.09873"},
        // The floor rounds -41.449 to -42; negative words in two's
        // complement.
        RunCase{"Fout0",
                {.fout = "0"},
                {"FFFFFFD6", "FFFFFFF2", "0000000E", "0000002B", "00000000",
                 "FFFFFD91", "FFFFFEB0", "FFFFFF3F"},
                "0.698Hz",
                {},
                "-0.00127"},
        // PI4's limit is its spacing / 17.5, 13.393 Hz, as
        // JT4's is its spacing / 17.5.
        RunCase{"Pi4Fref300",
                {.fref = "300", .mode = 7},
                {},
                "0.838Hz",
                {},
                "2320.09873"},
        // Eight zero words are never hidden behind another
        // warning.
        RunCase{"Pi4At432",
                {.fout = "432.4", .mult = "1", .fref = "300", .mode = 7},
                kZeroWords,
                "0.035Hz",
                {"Ref too low, check values: Master Reference "
                 "must be above 1235.4 MHz for these tones (each "
                 "tone's DDS frequency stays below 0.35 of the "
                 "clock)"},
                "432.39873"},
        RunCase{"RangeBeforeResolution",
                {.mode = 0},
                kZeroWords,
                "0.698Hz",
                {kRefTooLow,
                 "Resolution too low for this mode: Master "
                 "Reference must be at most 89.4 MHz at this RF "
                 "Multiplication (JT4A needs a resolution of 0.25 "
                 "Hz or finer)"},
                "2320.09873"},
        RunCase{"RangeBeforeTone0Note",
                {.ref800 = 1},
                kZeroWords,
                "0.698Hz",
                {kRefTooLow, kTone0Warning},
                "2320.0992"},
        RunCase{"Ref800Alone",
                {.fref = "300", .ref800 = 1},
                {},
                "0.838Hz",
                {kTone0Warning},
                "2320.0992"},
        // The reference tone sits exactly on 0.35 of the clock and
        // is accepted; the two tones above it are not.
        RunCase{"ExactlyAtTheLimit",
                {.fout = "35", .mult = "1", .fref = "100"},
                {"59998FC5", "59999660", "00000000", "00000000", "5999999A",
                 "599907A3", "59994ABF", "59996C4D"},
                "0.012Hz",
                {"Ref too low, check values: Master Reference "
                 "must be above 100.0 MHz for these tones (each "
                 "tone's DDS frequency stays below 0.35 of the "
                 "clock)"},
                "34.99873"}),
    [](const testing::TestParamInfo<RunCase>& info) {
      // GoogleTest builds the test's name from this, so each case name must be unique within the
      // suite and hold only letters, digits and underscores.
      return info.param.name;
    });

// Covers the frequency column where its padding is least obvious: the whole part is padded to two
// digits and the minus sign stands before the padding. At an output of 0, tone 0 lies 58.6 Hz
// below it, hence -00.0000586.
TEST(CalculateTest, ListsSmallAndNegativeRfFrequenciesWithTwoDigits) {
  const RunOutcome outcome = Calculate(EditedForm({.fout = "0"}));
  const std::vector<std::string> lines = Lines(outcome.form.Text1);
  EXPECT_EQ(lines[1],
            "    de  0xFF, 0xFF, 0xFF, 0xD6    ;  Tone 0  -00.0000586MHz");
  EXPECT_EQ(lines[3],
            "    de  0x00, 0x00, 0x00, 0x0E    ;  Tone 2  00.0000201MHz");
}

// One run that stops early. The step says where it stopped, the cause says what to blame, and the
// failure text is the plain arithmetic error. The three are checked apart because one step can
// fail for several causes, as dividing the output by the multiplication does for zero, too small a
// divisor or too large an output.
struct FailureCase {
  const char* name;
  Edits edits;
  RunStep step;
  RunFailure cause;
  const char* failure;
  // Counts the tones listed before the failure. A 0 still means that the header was written,
  // because the listing begins before the first word is computed.
  int tone_lines;                 // -1: no header either, the old text stays
  const char* warning;            // the warning line's caption; nullptr: hidden
  // Last and defaulted, so that cases written without it stay valid; FailedRunTest then skips the
  // message check.
  const char* message = nullptr;  // FailureMessage, when a case checks it
};

class FailedRunTest : public testing::TestWithParam<FailureCase> {};

// A failed run keeps what its finished steps wrote and nothing from later ones. The form therefore
// starts with an old listing and an old warning, which show whether each was replaced, hidden or
// left alone.
TEST_P(FailedRunTest, EndsAtItsStepKeepingWhatWasWritten) {
  const FailureCase& c = GetParam();
  Form form = EditedForm(c.edits);
  form.Text1 = "old";
  // Left visible on purpose: the run must hide a warning from an earlier run even when it fails
  // before finding one of its own.
  form.Warning = {.visible = true, .caption = "earlier"};
  const RunOutcome outcome = Calculate(form);
  EXPECT_EQ(outcome.failed_step, c.step);
  EXPECT_EQ(outcome.cause, c.cause);
  EXPECT_EQ(outcome.failure, c.failure);
  EXPECT_FALSE(outcome.ssb_step_reached);
  EXPECT_FALSE(outcome.form.SSBCarrier.visible);
  EXPECT_FALSE(outcome.form.Label10_visible);
  EXPECT_EQ(outcome.form.Warning.visible, c.warning != nullptr);
  // Hiding the line does not clear its caption, so a run without warnings leaves "earlier" in
  // place behind the hidden line.
  EXPECT_EQ(outcome.form.Warning.caption, c.warning ? c.warning : "earlier");
  if (c.message != nullptr) {
    EXPECT_EQ(FailureMessage(outcome), c.message);
  }
  const std::string& text = outcome.form.Text1;
  if (c.tone_lines < 0) {
    // Failures while reading the boxes or planning the tones come before the listing is begun, so
    // the previous text is untouched.
    EXPECT_EQ(text, "old");
  } else {
    EXPECT_EQ(text.rfind("FreqData ", 0), 0u) << text;
    EXPECT_EQ(ListedWords(text).size(), static_cast<std::size_t>(c.tone_lines));
    // The two extra elements are the header and the empty piece after the last CRLF: 4 tone lines
    // give 6. This proves that nothing was written after the last good tone.
    EXPECT_EQ(Lines(text).size(), static_cast<std::size_t>(c.tone_lines) + 2);
    // The resolution is computed after the words and its line comes last, so a failure at either
    // step must leave it out.
    EXPECT_EQ(text.find("Resolution"), std::string::npos);
  }
}

using enum RunFailure;

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedRunTest,
    testing::Values(
        FailureCase{"MultOverflow",
                    {.mult = "1e309"},
                    RunStep::kReadMult,
                    kMultTooLarge,
                    "Overflow",
                    -1,
                    nullptr},
        FailureCase{"MultZero",
                    {.mult = "0"},
                    RunStep::kFoutPerMult,
                    kMultZero,
                    "Division by zero",
                    -1,
                    nullptr},
        FailureCase{"MultAndFoutZero",
                    {.fout = "0", .mult = "0"},
                    RunStep::kFoutPerMult,
                    kMultZero,
                    "Invalid operation (zero divided by zero)",
                    -1,
                    nullptr},
        FailureCase{"FoutHzOverflow",
                    {.fout = "1e303"},
                    RunStep::kFoutPerMult,
                    kFoutTooLarge,
                    "Overflow",
                    -1,
                    nullptr},
        FailureCase{"MultTooSmall",
                    {.mult = "1e-305"},
                    RunStep::kFoutPerMult,
                    kMultTooSmall,
                    "Overflow",
                    -1,
                    nullptr},
        FailureCase{"FrefHzOverflow",
                    {.fref = "1e303"},
                    RunStep::kReadFref,
                    kFrefTooLarge,
                    "Overflow",
                    -1,
                    nullptr},
        FailureCase{"NoSubmode",
                    {.mode = -1, .ref800 = 1},
                    RunStep::kTonePlan,
                    kNoSubmode,
                    "No submode selected",
                    -1,
                    nullptr},
        FailureCase{"ToneFieldOverflow",
                    {.ref_tone = "1e999", .ref800 = 0},
                    RunStep::kTonePlan,
                    kToneTooLarge,
                    "Overflow",
                    -1,
                    nullptr},
        // FrefHz 0: tone 0 lies below the output, so Fdds / 0 fails.
        FailureCase{"DirectFrefZero",
                    {.fout = "0", .fref = "0"},
                    RunStep::kTuningWords,
                    kFrefZero,
                    "Division by zero",
                    0,
                    nullptr},
        // Tones above the zero reference warn; the reference itself is
        // 0 / 0.
        FailureCase{"DirectZeroOverZero",
                    {.fout = "0", .fref = "0", .ref_tone = "0"},
                    RunStep::kTuningWords,
                    kFrefZero,
                    "Invalid operation (zero divided by zero)",
                    4,
                    "Ref too low, check values: Master Reference must be "
                    "above 0.000158 MHz for these tones (each tone's DDS "
                    "frequency stays below 0.35 of the clock)"},
        FailureCase{"ReverseZeroOverZero",
                    {.fout = "0", .fref = "0", .ref_tone = "0", .config = 1},
                    RunStep::kTuningWords,
                    kFrefZero,
                    "Invalid operation (zero divided by zero)",
                    4,
                    nullptr},
        // Negative references give words beyond 32 bits.
        FailureCase{"DirectWordOverflow",
                    {.fout = "0", .fref = "-0.000001"},
                    RunStep::kTuningWords,
                    kWordOutOfRange,
                    "Overflow",
                    0,
                    nullptr,
                    "A tuning word is beyond 32 bits; check the Output "
                    "Frequency, RF Multiplication and Master Reference for "
                    "negative values"},
        FailureCase{"ReverseWordOverflow",
                    {.fout = "0", .fref = "-1", .ref_tone = "0", .config = 1},
                    RunStep::kTuningWords,
                    kWordOutOfRange,
                    "Overflow",
                    0,
                    nullptr},
        // Reverse mode divides by the aux tone's word, 0 after its range
        // warning; with no configuration every word stays 0.
        FailureCase{"ReverseZeroWord",
                    {.config = 1},
                    RunStep::kResolution,
                    kReverseNotPossible,
                    "Division by zero",
                    8,
                    kNotPossible.c_str(),
                    "Reverse DDS is not possible here: Master Reference must "
                    "be above 0 and at most 33.8 MHz for these tones (the "
                    "DDS, clocked at each tone's frequency, puts out the "
                    "reference at 0.35 of its clock or below)"},
        // A zero reference passes the range check and fails the same way;
        // the message names the range, not "lower the Master Reference".
        FailureCase{"ReverseFrefZero",
                    {.fref = "0", .config = 1},
                    RunStep::kResolution,
                    kReverseNotPossible,
                    "Division by zero",
                    8,
                    nullptr,
                    "Reverse DDS is not possible here: Master Reference must "
                    "be above 0 and at most 33.8 MHz for these tones (the "
                    "DDS, clocked at each tone's frequency, puts out the "
                    "reference at 0.35 of its clock or below)"},
        FailureCase{"NoConfig",
                    {.config = -1},
                    RunStep::kResolution,
                    kNoConfig,
                    "Division by zero",
                    8,
                    nullptr},
        FailureCase{"ResolutionOverflow",
                    {.mult = "1e200", .fref = "1e200"},
                    RunStep::kResolution,
                    kResolutionOutOfRange,
                    "Overflow",
                    8,
                    nullptr}),
    [](const testing::TestParamInfo<FailureCase>& info) {
      // Like the other suite's names, these must be unique and free of blanks and punctuation.
      return info.param.name;
    });

// A text typed into one of the two list boxes and the index it should resolve to.
struct TypedCase {
  const char* list;
  const char* typed;
  int entry;  // -1: names no entry
};

class ChosenEntryTest : public testing::TestWithParam<TypedCase> {};

// ChosenEntry and ChosenText must agree: a text that names an entry is replaced by the entry's own
// spelling, so " pi4\t" becomes PI4's text, and one that names none comes back exactly as typed,
// blanks included.
TEST_P(ChosenEntryTest, TypedTextNamesAnEntryIgnoringCaseAndOuterBlanks) {
  const TypedCase& c = GetParam();
  // The comparison goes through string_view because == on two const char* would compare addresses,
  // not characters.
  ComboBox box = std::string_view(c.list) == "JTMode" ? InitialForm().JTMode
                                                      : InitialForm().Config;
  // With an entry selected the text would be ignored, so the selection is cleared to make the text
  // decide.
  box.list_index = -1;
  box.text = c.typed;
  EXPECT_EQ(ChosenEntry(box), c.entry);
  EXPECT_EQ(ChosenText(box),
            c.entry < 0 ? std::string(c.typed) : box.entries[c.entry].text);
}

// The misses fix the limits of the matching: a prefix such as "PI" or "Dir" is not enough, inner
// blanks count, so "Direct  Freq Gen" with two blanks fails, and an empty or blank text names
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Typed, ChosenEntryTest,
    testing::Values(TypedCase{"JTMode", "a", 0}, TypedCase{"JTMode", "G", 6},
                    TypedCase{"JTMode", " pi4\t", 7},
                    TypedCase{"JTMode", "Pi4", 7}, TypedCase{"JTMode", "Q", -1},
                    TypedCase{"JTMode", "", -1}, TypedCase{"JTMode", "  ", -1},
                    TypedCase{"JTMode", "PI", -1},
                    TypedCase{"JTMode", "A B", -1},
                    TypedCase{"Config", "reverse dds", 1},
                    TypedCase{"Config", " DIRECT FREQ GEN ", 0},
                    TypedCase{"Config", "Direct  Freq Gen", -1},
                    TypedCase{"Config", "Dir", -1}));

// Index and text disagree here, C against A. The index must win, so the text is consulted only
// when nothing is selected.
TEST(ChosenEntryTest, ASelectedEntryWinsOverTheText) {
  ComboBox box = InitialForm().JTMode;
  box.list_index = 2;
  box.text = "A";
  EXPECT_EQ(ChosenEntry(box), 2);
}

// Runs the same form twice, once with entries picked and once with their names typed in another
// case or with blanks, and expects identical listings.
TEST(CalculateTest, TypedEntryTextsRunAsThoseEntries) {
  Form picked = EditedForm({.fref = "10", .mode = 0, .config = 1});
  // Starting from a copy means that the two forms differ only in the submode and configuration
  // boxes.
  Form typed = picked;
  typed.JTMode = {
      .text = " a ", .list_index = -1, .entries = picked.JTMode.entries};
  typed.Config = {.text = "REVERSE DDS",
                  .list_index = -1,
                  .entries = picked.Config.entries};
  const RunOutcome outcome = Calculate(typed);
  ASSERT_EQ(outcome.failed_step, RunStep::kNone) << outcome.failure;
  // Equality alone would also hold if both runs went wrong alike, so the header is then checked
  // for the entries' own spelling. Its column 41 is the first character after the semicolon.
  EXPECT_EQ(outcome.form.Text1, Calculate(picked).form.Text1);
  EXPECT_EQ(Lines(outcome.form.Text1)[0].substr(41),
            "Reverse DDS   JT4A   Ref 10.0MHz");
}

// The 800 Hz box overwrites the reference tone while the tones are planned. The run then gets
// through the words, which stay 0 without a configuration, and fails at the resolution; neither
// the new tone nor the warning is rolled back.
TEST(CalculateTest, RefToneChangeSurvivesALaterFailure) {
  const RunOutcome outcome =
      Calculate(EditedForm({.fref = "0", .config = -1, .ref800 = 1}));
  EXPECT_EQ(outcome.failed_step, RunStep::kResolution);
  EXPECT_EQ(outcome.form.RefTone, "800");
  EXPECT_EQ(outcome.form.Warning.caption, kTone0Warning);
}

// The window's warning line after a run: a failure first, then each box
// read as less than its text (marked), then the run's own warnings.
TEST(FormAfterRunTest, PutsEveryFindingOnTheLineMostSeriousFirst) {
  // Numbers are read up to the first character that does not fit: "2320,1" ends at the comma and
  // gives 2320. The run goes on with that value, so the user must be told what was used.
  Form edited = EditedForm({.fout = "2320,1", .fref = "300 MHz"});
  edited.UpTone = "400Hz";
  const Form shown = FormAfterRun(Calculate(edited));
  const std::vector<std::string> warnings = {
      "Output Frequency \"2320,1\" was read as 2320",
      "Master Reference \"300 MHz\" was read as 300",
      "FSK CW (key up) Tone \"400Hz\" was read as 400"};
  // The order follows the boxes, Output Frequency, Master Reference and then the key-up tone, and
  // MarkedBoxes below keeps the same order.
  EXPECT_EQ(shown.Warnings, warnings);
  EXPECT_TRUE(shown.Warning.visible);
  EXPECT_EQ(shown.Warning.caption, warnings[0] + "  (+2 more)");
  EXPECT_EQ(shown.MarkedBoxes,
            (std::vector<std::string_view>{"Fout", "Fref", "UpTone"}));
  // It still lists what it computed.
  EXPECT_EQ(Lines(shown.Text1).size(), 11u);

  // Reverse on the initial 250 MHz reference is far above the 33.8 MHz limit, so the words are 0
  // and the run fails at the resolution. The failure takes first place and the range warning that
  // explains it stays second.
  const Form failed = FormAfterRun(Calculate(EditedForm({.config = 1})));
  ASSERT_EQ(failed.Warnings.size(), 2u);
  EXPECT_EQ(failed.Warnings[0].rfind("Calculate failed: Reverse DDS is not "
                                     "possible here: Master Reference must "
                                     "be above 0 and at most 33.8 MHz",
                                     0),
            0u);
  EXPECT_EQ(failed.Warnings[1], kNotPossible);
  EXPECT_TRUE(failed.MarkedBoxes.empty());

  // At 300 MHz each tone is below 0.35 of the clock and each box reads in full, so the line must
  // be hidden as well as empty.
  const Form clean = FormAfterRun(Calculate(EditedForm({.fref = "300"})));
  EXPECT_FALSE(clean.Warning.visible);
  EXPECT_TRUE(clean.Warnings.empty());
}

// 1e300 times 1e10 is 1e310, past the largest double of about 1.8e308. The fault must be found
// before anything is appended, or a failed run would end in half a line.
TEST(FreqListingTest, AddToneAppendsNothingWhenTheRfFrequencyOverflows) {
  std::string text = "header\r\n";
  EXPECT_EQ(FreqListing::AddTone(text, 0, 0, 1e300, 1e10), Fault::kOverflow);
  EXPECT_EQ(text, "header\r\n");
}

// The header does not check its texts: "my own DDS" is printed as it is, and JT4 is put before
// whatever the submode says, hence JT4PI4. The reference comes in Hz and is shown in MHz with up
// to three decimals.
TEST(FreqListingTest, HeaderShowsTheBoxTextsVerbatim) {
  std::string text = "old";
  FreqListing::Begin(text, "my own DDS", "PI4", 12345600);
  EXPECT_EQ(
      text,
      "FreqData                                ;my own DDS   JT4PI4   Ref "
      "12.346MHz\r\n");
}

// The words of a run, turned back into frequencies, land where the run
// aimed within the rounding of one word: in reverse the error grows with
// the word's step, which is what a builder of a 10 GHz beacon on a 10 MHz
// reference meets (PI4's tone 0 about 12.7 Hz high on the air, tone 1
// about 13.0 Hz low).
TEST(WordFrequencyTest, InvertsTheRunsWordsInBothConfigurations) {
  struct Case {
    Edits edits;
    DdsConfig config;
    double tone0_error_hz;  // on the air, after the multiplication
    double tone1_error_hz;
  };
  const Case cases[] = {
      {{.fout = "10368.9", .mult = "96", .fref = "10", .mode = 7,
        .config = 1},
       DdsConfig::kReverse, 12.7, -13.0},
      // Direct at 300 MHz: within the listing's 0.838 Hz resolution.
      {{.fref = "300"}, DdsConfig::kDirect, 0.24, -0.57},
  };
  // Each case is checked twice: every word against the half-step bound of rounding, then tones 0
  // and 1 against known errors on the air.
  for (const Case& c : cases) {
    Form form = EditedForm(c.edits);
    const RunOutcome outcome = Calculate(form);
    ASSERT_EQ(outcome.cause, RunFailure::kNone) << form.Fref;
    ASSERT_EQ(outcome.tones.size(), 8u);
    const double fref_hz = outcome.fref_hz;
    const double mult = std::stod(form.Mult);
    for (int i = 0; i < 8; ++i) {
      const ToneResult& tone = outcome.tones[i];
      const double fdds = WordFrequency(
          static_cast<std::uint32_t>(tone.word), c.config, fref_hz);
      // The word's own step at this word: Fref / 2^32 direct, and
      // Fdds / word in reverse.
      const double step = c.config == DdsConfig::kDirect
                              ? fref_hz / 4294967296.0
                              : fdds / tone.word;
      // Rounding to the nearest word errs by at most half a step. The factor 1.0001 leaves room
      // for floating-point error and for a reverse step that is not quite constant between
      // neighbouring words.
      EXPECT_LE(std::fabs(fdds - tone.fdds), step / 2 * 1.0001) << i;
    }
    // The DDS error is multiplied along with the signal, so it is scaled to the output before it
    // is compared.
    const auto error = [&](int i) {
      return (WordFrequency(static_cast<std::uint32_t>(outcome.tones[i].word),
                            c.config, fref_hz) -
              outcome.tones[i].fdds) *
             mult;
    };
    EXPECT_NEAR(error(0), c.tone0_error_hz, 0.1);
    EXPECT_NEAR(error(1), c.tone1_error_hz, 0.1);
  }
}

// What goes on the air, as the run reports it: each word's frequency and
// its error beside the target, the data tones' error against the mode's
// limit, and the warning and the refusal that follow from them.
TEST(OnAirTest, RunGivesEachWordsFrequencyAndError) {
  struct Case {
    const char* name;
    Edits edits;
    double tone0_error_hz, tone1_error_hz;
    double data_tone_error_hz;  // half the spread of tones 0 to 3
    bool warned;
  };
  const Case cases[] = {
      // The 10 GHz beacon on a 10 MHz reference: 208.6 Hz between tones
      // 0 and 1 on the air instead of 234.4.
      {"Reverse10GHz",
       {.fout = "10368.9", .mult = "96", .fref = "10", .mode = 7,
        .config = 1},
       12.76, -13.01, 12.885, true},
      // Direct at 300 MHz: every error within the 0.838 Hz resolution, the
      // data tones within JT4D's 0.88 Hz of each other.
      {"Direct300", {.fref = "300"}, 0.245, -0.574, 0.429, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunOutcome outcome = Calculate(EditedForm(c.edits));
    ASSERT_EQ(outcome.cause, RunFailure::kNone);
    for (const ToneResult& tone : outcome.tones) {
      // The on-air frequency is optional and is absent for a word of 0, so it is tested before it
      // is read.
      ASSERT_TRUE(tone.on_air_mhz);
      // The frequencies are in MHz and the error in Hz, hence the factor of a million.
      EXPECT_NEAR((*tone.on_air_mhz - tone.rf_mhz) * 1e6, tone.error_hz, 1e-3);
    }
    EXPECT_NEAR(outcome.tones[0].error_hz, c.tone0_error_hz, 0.01);
    EXPECT_NEAR(outcome.tones[1].error_hz, c.tone1_error_hz, 0.01);
    EXPECT_NEAR(DataToneError(outcome.tones), c.data_tone_error_hz, 0.01);
    const bool warned = std::ranges::any_of(
        outcome.warnings,
        [](const RunWarning& w) { return w.kind == WarningKind::kToneError; });
    EXPECT_EQ(warned, c.warned);
    EXPECT_EQ(NeedsCheck(outcome), c.warned);
    // A tone error calls for a look but does not block copying; CopyRefusal stays empty as long as
    // no word is 0.
    EXPECT_EQ(CopyRefusal(outcome), "");
  }
}

// The limits are the measured ones: PI4 takes more error than JT4, whose
// symbols are longer.
TEST(OnAirTest, ToneErrorLimitIsEachModesMeasuredFigure) {
  EXPECT_EQ(ToneErrorLimit(0), 0.99);
  EXPECT_EQ(ToneErrorLimit(1), 0.79);
  EXPECT_EQ(ToneErrorLimit(72), 0.94);
  // An unknown number gets the strictest limit, so it leads to a warning sooner rather than later.
  EXPECT_EQ(ToneErrorLimit(5), 0.76);  // no submode's: the smallest
}

TEST(OnAirTest, ColumnShowsEachToneAndWordsOfZeroAsNotSent) {
  const RunOutcome fine = Calculate(EditedForm({.fref = "300"}));
  const std::string column = OnAirColumn(fine);
  const std::vector<std::string> lines = Lines(column);
  // A heading and eight tones, with no line end after the last, or Lines would count ten.
  ASSERT_EQ(lines.size(), 9u) << column;
  EXPECT_EQ(lines[1], "0  2320.0999416  +0.24 Hz");
  EXPECT_EQ(lines[2], "1  2320.0999802  -0.57 Hz");

  const RunOutcome zero = Calculate(EditedForm({}));
  EXPECT_EQ(Lines(OnAirColumn(zero))[1], "0  not sent (word 0)");
  // A multiplication of 0 stops the run before any tone is computed, so there is no column at all,
  // not even its heading.
  EXPECT_EQ(OnAirColumn(Calculate(EditedForm({.mult = "0"}))), "");
  for (const ToneResult& tone : zero.tones) EXPECT_FALSE(tone.on_air_mhz);
}

// Words of 0 do not leave the program; the refusal names the tones and
// carries the warning that says what to change.
TEST(OnAirTest, CopyIsRefusedWhileAWordIsZero) {
  // The initial form is the example: its 250 MHz reference is below the 276.2 MHz these tones
  // need, so all eight words are 0 although the run itself completes.
  const RunOutcome zero = Calculate(EditedForm({}));
  EXPECT_TRUE(HasZeroWord(zero));
  EXPECT_EQ(CopyRefusal(zero),
            "Not copied or saved: the tuning words of tones 0, 1, 2, 3, 4, 5, "
            "6 and 7 are 0, which puts nothing on the air. " +
                kRefTooLow);
  const RunOutcome fine = Calculate(EditedForm({.fref = "300"}));
  EXPECT_FALSE(HasZeroWord(fine));
  EXPECT_EQ(CopyRefusal(fine), "");
}

// What leaves the program after a run that needs a look begins with its
// warnings as comments, each row within 76 columns; the listing itself
// stays as it is, and a clean run has no such lines.
TEST(OnAirTest, CopiedTextCarriesTheWarningsAtItsHead) {
  // The run completes and has no zero word, so it can be copied; only the misread box makes it
  // need a look.
  const RunOutcome misread =
      Calculate(EditedForm({.fout = "2320,1", .fref = "300"}));
  ASSERT_TRUE(NeedsCheck(misread));
  const std::string asm_text = RenderAsmInclude(misread);
  EXPECT_TRUE(asm_text.starts_with(
      "; WARNING: Output Frequency \"2320,1\" was read as 2320\r\n"
      "FreqData"))
      << asm_text;
  const std::string c_text = RenderCHeader(misread);
  // The C header ends its lines with LF and marks comments with //, while the assembler text uses
  // CRLF and a semicolon.
  EXPECT_TRUE(c_text.starts_with(
      "// WARNING: Output Frequency \"2320,1\" was read as 2320\n/* DDS"))
      << c_text;
  EXPECT_EQ(misread.form.Text1.find("WARNING"), std::string::npos);

  const RunOutcome reverse = Calculate(EditedForm(
      {.fout = "10368.9", .mult = "96", .fref = "10", .mode = 7, .config = 1}));
  const std::vector<std::string> rows = Lines(RenderAsmInclude(reverse));
  ASSERT_GT(rows.size(), 3u);
  EXPECT_TRUE(rows[0].starts_with("; WARNING: Tone error:")) << rows[0];
  // Counts the comment rows before the listing. The 76 columns include the "; " itself, and the
  // tone error text is long enough to need at least three rows.
  std::size_t head = 0;
  while (rows[head].starts_with("; ")) {
    EXPECT_LE(rows[head].size(), 76u) << rows[head];
    ++head;
  }
  EXPECT_GT(head, 2u);
  EXPECT_TRUE(rows[head].starts_with("FreqData")) << rows[head];

  const RunOutcome clean = Calculate(EditedForm({.fref = "300"}));
  EXPECT_TRUE(RenderAsmInclude(clean).starts_with("FreqData"));
  EXPECT_TRUE(RenderCHeader(clean).starts_with("/* DDS"));
}

// In reverse the word is the divisor, so 0 needs an answer of its own, and 0 Hz stands for no
// output. 0x80000000 is half of 2^32 and shows both directions: direct halves 300 MHz to 150,
// reverse doubles 10 MHz to 20.
TEST(WordFrequencyTest, ReverseWordZeroLocksToNothing) {
  EXPECT_EQ(WordFrequency(0, DdsConfig::kReverse, 10e6), 0);
  EXPECT_EQ(WordFrequency(0x80000000u, DdsConfig::kDirect, 300e6), 150e6);
  EXPECT_EQ(WordFrequency(0x80000000u, DdsConfig::kReverse, 10e6), 20e6);
}

}  // namespace
}  // namespace corvane
