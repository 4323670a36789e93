// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/core/controls.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string_view>
#include <vector>

namespace corvane {
namespace {

// The form as it is seen: the left column top to bottom, the buttons,
// then the right side.
TEST(ControlsTest, FocusOrderRunsDownTheLeftColumnThenTheButtonsThenRight) {
  // The comparison covers length as well as order, so a control that joins or leaves the focus
  // order must be added or removed here at its exact place.
  const std::vector<std::string_view> expected = {
      "Fout",   "Mult",     "Fref",     "JTMode",  "Ref800", "RefTone",
      "UpTone", "DownTone", "SpTone",   "Config",  "Command1", "CopyAsm",
      "CopyC",  "Save",     "Text1",    "SSBCarrier"};
  EXPECT_EQ(FocusOrder(), expected);
}

// Each label's access key goes to the field beside it; no two controls
// share a key, whatever its case.
TEST(ControlsTest, AccessKeysAreUniqueAndLabelsGoToTheirFields) {
  // The ampersand in a caption stands before the access key's letter, so "Su&bmode" means b and
  // "Co&nfiguration" means n.
  const struct {
    const char* label;
    const char* buddy;
    const char* caption;
  } labels[] = {{"Label1", "Fout", "&Output Frequency  MHz"},
                {"Label4", "JTMode", "JT4 Su&bmode or PI4"},
                {"Label6", "UpTone", "FSK CW  (key &up) Tone"},
                {"Label8", "Config", "Co&nfiguration"},
                {"Label10", "SSBCarrier", "SSB Carrier, Tuning &Point"}};
  for (const auto& l : labels) {
    EXPECT_EQ(BuddyOf(FindControl(l.label)), l.buddy) << l.label;
    EXPECT_EQ(AccessKeyCaption(FindControl(l.label)), l.caption);
  }
  // A caption expected without an ampersand: the text must come back unchanged.
  EXPECT_EQ(AccessKeyCaption(FindControl("Warning")), "Warning");
  std::set<char> keys;
  for (const Control& control : FormControls()) {
    // Zero stands for no access key. Without this skip the second such control would be reported
    // as a duplicate.
    if (control.access_key == 0) continue;
    // Folding to upper case makes b and B collide, and insert then returns false in its second
    // member. The cast to unsigned char is needed because toupper is undefined for negative char
    // values.
    EXPECT_TRUE(keys.insert(static_cast<char>(std::toupper(
                                static_cast<unsigned char>(control.access_key))))
                    .second)
        << control.name;
    // This search minds case, unlike the uniqueness check, so a key must be stored as its text
    // spells it: B would not be found in "JT4 Submode or PI4".
    EXPECT_NE(control.text.find(control.access_key), std::string_view::npos)
        << control.name;
  }
}

TEST(ControlsTest, EveryControlHasItsOwnNameAndTabIndexAndFitsTheForm) {
  std::set<std::string_view> names;
  std::set<int> tab_indexes;
  for (const Control& control : FormControls()) {
    EXPECT_TRUE(names.insert(control.name).second) << control.name;
    EXPECT_TRUE(tab_indexes.insert(control.tab_index).second) << control.name;
    // The right edge may touch the client width but not pass it.
    EXPECT_LE(control.twips.left + control.twips.width, kClientWidthTwips)
        << control.name;
    EXPECT_LE(control.twips.top + control.twips.height, kClientHeightTwips)
        << control.name;
    // Every position is a whole number of pixels at 96 dpi.
    for (int twips : {control.twips.left, control.twips.top,
                      control.twips.width, control.twips.height}) {
      // A twip is 1/1440 inch, so a pixel at 96 dpi is 1440 / 96 = 15 twips; a left of 100 would
      // leave 10 over and fail.
      EXPECT_EQ(twips % kTwipsPerPixel, 0) << control.name;
    }
  }
  // Fixes the number of controls, so adding or removing one means changing it here too.
  EXPECT_EQ(names.size(), 29u);
}

TEST(ControlsTest, NoTwoControlsOverlap) {
  const std::span<const Control> controls = FormControls();
  for (std::size_t a = 0; a < controls.size(); ++a) {
    // Starting at a + 1 visits each pair once and keeps a control from being compared with itself.
    for (std::size_t b = a + 1; b < controls.size(); ++b) {
      const TwipsRect& p = controls[a].twips;
      const TwipsRect& q = controls[b].twips;
      // Two rectangles are apart when one ends at or before the other's start on either axis.
      // Shared edges pass: left 0 with width 150 is apart from left 150. A control enclosing
      // another fails.
      const bool apart = p.left + p.width <= q.left ||
                         q.left + q.width <= p.left ||
                         p.top + p.height <= q.top || q.top + q.height <= p.top;
      EXPECT_TRUE(apart) << controls[a].name << " and " << controls[b].name;
    }
  }
}

// Every input says what it is when the pointer rests on it.
TEST(ControlsTest, EveryInputHasATooltip) {
  for (const Control& control : FormControls()) {
    if (control.kind == ControlKind::kLabel) continue;
    EXPECT_FALSE(control.tooltip.empty()) << control.name;
  }
  for (const NumberField& field : kNumberFields) {
    const std::string_view tooltip = FindControl(field.control).tooltip;
    // Mult is a plain factor, so its tooltip says "times"; for the other fields "Hz" also matches
    // within "MHz".
    EXPECT_TRUE(tooltip.find(field.control == "Mult" ? "times" : "Hz") !=
                std::string_view::npos)
        << field.control << " names its unit";
  }
}

TEST(ControlsTest, InitialFormTakesItsTextsFromTheTable) {
  const Form form = InitialForm();
  EXPECT_EQ(form.Fout, "2320.1");
  EXPECT_EQ(form.Mult, "24");
  EXPECT_EQ(form.Fref, "250");
  // The shown text and the selected index are held separately, so they must agree; list_index has
  // to be a valid position in entries for this lookup.
  EXPECT_EQ(form.JTMode.text, form.JTMode.entries[form.JTMode.list_index].text);
  EXPECT_EQ(form.Config.text, form.Config.entries[form.Config.list_index].text);
  EXPECT_EQ(ListEntriesOf("JTMode").size(), 8u);
  EXPECT_EQ(ListEntriesOf("Config").size(), 2u);
  // A control without a list yields no entries.
  EXPECT_TRUE(ListEntriesOf("Fout").empty());
}

}  // namespace
}  // namespace corvane
