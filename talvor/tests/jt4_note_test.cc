// SPDX-License-Identifier: GPL-3.0-or-later
// What the report says of a JT4 message the receiver will not show as
// typed: why, and what to type.
#include <gtest/gtest.h>

#include <string>

#include "talvor/core/jt4_encoding.h"

namespace talvor {
namespace {

struct NoteCase {
  const char* name;
  const char* typed;
  const char* note;  // "" when the message arrives as typed
};

class Jt4NoteTest : public testing::TestWithParam<NoteCase> {};

TEST_P(Jt4NoteTest, SaysWhyAndWhatToType) {
  EXPECT_EQ(Jt4ReceivedAsNote(EncodeJt4(GetParam().typed)), GetParam().note);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Jt4NoteTest,
    testing::Values(
        NoteCase{"AsTyped", "CQ DL0ABC JO62", ""},
        NoteCase{"SixCharacterLocator", "CQ DL0ABC JO62QM",
                 "Received as 'CQ DL0ABC JO62', not as typed: a 6-character "
                 "locator is sent as its first 4 (JO62); type 'CQ DL0ABC "
                 "JO62' to send it as received"},
        NoteCase{"SuffixLeavesNoRoom", "CQ DL0ABC/P JO62",
                 "Received as 'CQ DL0ABC/P', not as typed: a call with a "
                 "prefix or suffix (DL0ABC/P) leaves no room for JO62; type "
                 "'CQ DL0ABC JO62' to send JO62 with the plain call"},
        NoteCase{"PrefixLeavesNoRoomForAReport", "DL0ABC/P G4XYZ -15",
                 "Received as 'DL0ABC/P G4XYZ', not as typed: a call with a "
                 "prefix or suffix (DL0ABC/P) leaves no room for -15; type "
                 "'DL0ABC G4XYZ -15' to send -15 with the plain call"},
        NoteCase{"LongFreeText", "HELLO WORLD FROM HERE",
                 "Received as 'HELLO WORLD F', not as typed: free text keeps "
                 "13 characters; type at most 13, or two calls and a locator "
                 "or report"}),
    [](const testing::TestParamInfo<NoteCase>& info) {
      return std::string(info.param.name);
    });

// A character the code page lacks is named from the text as typed, and
// never shown as the SUB that stands for it.
TEST(Jt4RefusalTextTest, NamesACharacterOutsideTheCodePage) {
  const std::string raw = "CQ \x1A";
  const Jt4Encoding encoding = EncodeJt4(raw);
  const std::string named = Jt4RefusalText(encoding, raw, false, "CQ \xCE\xA9");
  EXPECT_TRUE(named.starts_with("Cannot send the message: '\xCE\xA9' is not"))
      << named;
  for (const std::string& typed : {std::string(""), raw}) {
    const std::string unnamed = Jt4RefusalText(encoding, raw, false, typed);
    EXPECT_TRUE(unnamed.starts_with("Cannot send the message: a character "
                                    "outside the code page is not"))
        << unnamed;
  }
}

}  // namespace
}  // namespace talvor
