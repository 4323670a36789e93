// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_CORE_COMMAND_LINE_H_
#define TALVOR_CORE_COMMAND_LINE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talvor {

inline constexpr std::string_view VersionText = "talvor 1.00";
inline constexpr std::string_view UsageText =
    "Usage: talvor [MESSAGE...]\r\n"
    "       talvor [--mode M] [--format F] [--output FILE] [--address N]\r\n"
    "              [--] [MESSAGE...]\r\n"
    "       talvor -- MESSAGE...\r\n"
    "       talvor --help | -h | --version\r\n"
    "\r\n"
    "Writes the 146 PI4 symbols of MESSAGE (up to 8 characters of 0-9, A-Z,\r\n"
    "space and /) to PI4SYMBS.INC in the current folder. With no MESSAGE it\r\n"
    "asks for one; an empty line sends ORSEL. \"--\" lets a message begin\r\n"
    "with \"-\".\r\n"
    "\r\n"
    "  --mode M     pi4 (the default) or jt4: JT4's 206 symbols of a\r\n"
    "               WSJT-X message (two calls and a locator or report, or\r\n"
    "               13 characters of 0-9, A-Z, space and + - . / ?) to\r\n"
    "               JT4SYMBS.INC\r\n"
    "  --format F   inc (PIC include), c (C header), hex (Intel HEX at\r\n"
    "               byte addresses, for an AVR's EEPROM), pic16-hex (the\r\n"
    "               Intel HEX of a PIC16's data EEPROM, as gpasm makes\r\n"
    "               it) or json; by default from the --output name, else\r\n"
    "               inc\r\n"
    "  --output F   the file to write, \"-\" for standard output\r\n"
    "  --address N  where the bytes start: 0 to 65499, or 0x0 to 0xFFDB;\r\n"
    "               for hex a byte address (default 0), for pic16-hex a\r\n"
    "               word address (default 0x2100)\r\n"
    "\r\n"
#ifdef _WIN32
    "See talvor.txt beside talvor.exe for the whole manual.\r\n";
#else
    "See talvor(1).\r\n";
#endif

// The most of a command tail that is looked at: eight characters are all
// a message keeps, so arguments of any size cost no more memory than this.
// An option value that reaches it is refused, never cut.
inline constexpr size_t MaxTailBytes = 4096;

// A line read from a pipe or a file may be this long at most, so that an
// endless input without a line end cannot keep talvor reading for ever.
inline constexpr size_t MaxInputLineBytes = 64 * 1024;

// The highest --address: the 37 bytes (hex) or words (pic16-hex) end at
// 0xFFFF, so every record of the hex file has a 16-bit address and a
// PIC16's every word address can be given; JT4's 52 end there from
// MaxJt4HexAddress.
inline constexpr uint32_t MaxHexAddress = 0xFFFF - 36;
inline constexpr uint32_t MaxJt4HexAddress = 0xFFFF - 51;
// The word address of a PIC16's data EEPROM in its hex file.
inline constexpr uint16_t Pic16EepromAddress = 0x2100;

enum class CommandAction { kRun, kHelp, kVersion, kUsageError };

enum class SymbolFormat { kInclude, kHeader, kIntelHex, kPic16Hex, kJson };

enum class Mode { kPi4, kJt4 };

// What the command tail asks for; for kRun, the message (empty when the
// prompt is to ask for one) and where the symbols go.
struct Command {
  CommandAction action = CommandAction::kRun;
  std::string message;
  Mode mode = Mode::kPi4;
  SymbolFormat format = SymbolFormat::kInclude;
  // The file to write; "-" for standard output.
  std::string output = "PI4SYMBS.INC";
  // The byte address of kIntelHex, the word address of kPic16Hex.
  uint16_t address = 0;
  // For kUsageError: one line saying what is wrong.
  std::string error;
  // The tail reached MaxTailBytes: what followed it was never read.
  bool tail_cut = false;
};

// The command tail is read as one text on every system, since Windows
// hands a program its command line whole: on POSIX the arguments are
// joined into that text (JoinCommandTail), on Windows it is what follows
// the program name (CommandTail); both then go through ParseCommandTail.
// So a message of several words reads the same, quoted or not, and an
// option value that holds a space is put in double quotes when joined.

// The arguments after the program name, joined by single spaces, leading
// spaces dropped; empty when they hold nothing but spaces. At most
// MaxTailBytes are kept. Where the first argument is an option with a
// value, an option value that holds a space is put in double quotes.
std::string JoinCommandTail(int argc, const char* const* argv);

// What follows the program name on a whole command line as Windows hands
// it over: the name is skipped (a quoted one up to its closing quote, else
// up to the first space or control character), then the spaces after it.
std::wstring_view CommandTail(std::wstring_view command_line);

// `tail` is the command tail with its leading spaces dropped. Options live
// only where the first word begins with "-":
// - the whole tail "--help", "-h" or "--version";
// - a first word "--", after which the rest of the tail (its leading
//   spaces dropped) is the message;
// - any other first word that begins with "-": then every word that
//   begins with "-" is an option (--format, --output, --address, each as
//   "--format c" or "--format=c", or --help or --version; also --mode),
//   up to a word
//   "--" or the first other word, where the message begins. A value in
//   double quotes may hold spaces; any other option is a usage error, so
//   a mistyped option is never sent as the message.
// Anything else is the message itself, since no character of a message
// that can be sent is a "-".
Command ParseCommandTail(std::string_view tail);

// Whether `word` is one of the options with a value, alone (its value is
// the next word) or with "=" and its value.
bool TakesValue(std::string_view word);

// The default file of a mode and format, and the format a file name's
// extension stands for (inc when it stands for none).
std::string DefaultOutputName(Mode mode, SymbolFormat format);
SymbolFormat FormatOfName(std::string_view name);

}  // namespace talvor

#endif  // TALVOR_CORE_COMMAND_LINE_H_
