// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_PLATFORM_CONSOLE_H_
#define TALVOR_PLATFORM_CONSOLE_H_

#include <string>
#include <string_view>
#include <utility>

namespace talvor {

// The report goes through one buffer, written out before every wait for
// the user and at exit. Colours are escape sequences only on a terminal
// that wants them; anywhere else the report is plain text.
struct Console {
  std::string pending;
  bool colour = false;
  bool output_is_terminal = false;
  bool input_is_terminal = false;
  int attribute = 7;
  // The first failure to write the report (0 for none); a standard output
  // that was closed at the start counts as one.
  int output_error = 0;
  // Standard input was closed at the start.
  bool input_closed = false;
  // The terminal's width in characters; 0 when the report goes elsewhere
  // or the width is unknown.
  int columns = 0;
};

// ESC "[22;" fg "m" for a console attribute 0-15 (bit 0 blue, bit 1
// green, bit 2 red, bit 3 bright); ANSI orders the colour bits the other
// way. Only the foreground: the terminal keeps its own background, so
// light grey (7) is the terminal's own foreground and bright white (15)
// that in bold, ESC "[1;39m", as the other two would vanish on a light
// terminal.
std::string AnsiColour(int attribute);

// Whether a report on a terminal is shown in colour: not when NO_COLOR is
// set to anything, nor for a terminal type that is unknown or "dumb".
bool ColourWanted(bool output_is_terminal, const char* no_color,
                  const char* term);

// The command tail as the system gives file names (UTF-8 on POSIX, the
// ANSI code page on Windows); empty when the program name is followed by
// nothing but spaces.
std::string ReadCommandTail(int argc, const char* const* argv);
// A part of the command tail in UTF-8: a file name as the safe writer
// takes it, a message as it is shown.
std::string TailUtf8(const std::string& tail_part);
// A message from the command tail in 8-bit characters, one per character.
std::string MessageCharacters(std::string_view tail_text);
// Whether quotes typed around the message reach it: on Windows the tail
// is the message as typed, on POSIX the shell takes the quotes away.
extern const bool TailKeepsQuotes;

// Puts /dev/null on every standard stream that is closed, so that no file
// opened later can take its place; then opens the console.
Console OpenConsole();
void SetColour(Console& console, int attribute);
void Write(Console& console, std::string_view text);
void LineEnd(Console& console, int count = 1);
void Flush(Console& console);
// Resets the terminal's attributes, then writes everything out.
void CloseConsole(Console& console);
// One line on standard error, for a failure that a log must show.
void WriteError(std::string_view text);

// Until the include file is written, SIGINT (Ctrl+C) cancels the run;
// SIGQUIT never ends it. SIGTERM, SIGHUP and SIGPIPE still do, but only
// after the terminal is restored.
void GuardSignals();
// From here on SIGINT is ignored too. False when a SIGINT came before,
// so the run is to be cancelled.
bool StopCancelling();

struct PromptResult {
  enum class Outcome { kLine, kFailed, kCancelled };
  Outcome outcome = Outcome::kLine;
  std::string text;     // the line in 8-bit characters, for kLine
  std::string shown;    // the same line in UTF-8, as it is shown
  std::string reason;   // why no line could be read, for kFailed
  int exit_status = 0;  // for kCancelled

  static PromptResult Line(std::string text) {
    PromptResult result;
    result.text = std::move(text);
    return result;
  }
  static PromptResult Failed(std::string reason) {
    PromptResult result;
    result.outcome = Outcome::kFailed;
    result.reason = std::move(reason);
    return result;
  }
  static PromptResult Cancelled(int exit_status) {
    PromptResult result;
    result.outcome = Outcome::kCancelled;
    result.exit_status = exit_status;
    return result;
  }
};

// Reads one line for the prompt, echoing it after the prompt as the
// terminal would. Input that ends before any byte is no line.
PromptResult ReadLine(Console& console);
// On a terminal at both ends, waits for a key press and consumes it;
// elsewhere returns at once.
void WaitForKey(Console& console);

}  // namespace talvor

#endif  // TALVOR_PLATFORM_CONSOLE_H_
