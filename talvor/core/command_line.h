#ifndef TALVOR_CORE_COMMAND_LINE_H_
#define TALVOR_CORE_COMMAND_LINE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace talvor {

inline constexpr std::string_view VersionText = "talvor 1.00";
inline constexpr std::string_view UsageText =
    "Usage: talvor [MESSAGE...]\r\n"
    "       talvor -- MESSAGE...\r\n"
    "       talvor --help | -h | --version\r\n"
    "\r\n"
    "Writes the 146 PI4 symbols of MESSAGE (up to 8 characters of 0-9, A-Z,\r\n"
    "space and /) to PI4SYMBS.INC in the current folder. With no MESSAGE it\r\n"
    "asks for one; an empty line sends ORSEL. \"--\" lets a message begin\r\n"
    "with \"-\". See talvor(1).\r\n";

// A line read from a pipe or a file may be this long at most, so that an
// endless input without a line end cannot keep talvor reading for ever.
inline constexpr size_t MaxInputLineBytes = 64 * 1024;

enum class CommandAction { kRun, kHelp, kVersion };

// What the command tail asks for; for kRun, the message (empty when the
// prompt is to ask for one).
struct Command {
  CommandAction action = CommandAction::kRun;
  std::string message;
};

// `tail` is the command tail with its leading spaces dropped. Options live
// only in a first word that begins with "-", and only these exist: the
// whole tail "--help", "-h" or "--version", and a first word "--", after
// which the rest of the tail (its leading spaces dropped) is the message.
// Anything else is the message itself, since no character of a message
// that can be sent is a "-".
Command ParseCommandTail(std::string_view tail);

}  // namespace talvor

#endif  // TALVOR_CORE_COMMAND_LINE_H_
