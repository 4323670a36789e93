#ifndef TALVOR_PLATFORM_CONSOLE_H_
#define TALVOR_PLATFORM_CONSOLE_H_

#include <string>
#include <string_view>

namespace talvor {

// The report goes through one buffer, written out before every wait for
// the user and at exit. Colours are escape sequences only on a terminal;
// anywhere else the report is plain text.
struct Console {
  std::string pending;
  bool colour = false;
  bool input_is_terminal = false;
};

// ESC "[" fg ";40m" for a console attribute 0-15 (bit 0 blue, bit 1 green,
// bit 2 red, bit 3 bright); ANSI orders the colour bits the other way.
std::string AnsiColour(int attribute);

// The message from the command line in 8-bit characters; empty when the
// program name is followed by nothing but spaces.
std::string ReadCommandTail(int argc, const char* const* argv);

Console OpenConsole();
void SetColour(Console& console, int attribute);
void Write(Console& console, std::string_view text);
void LineEnd(Console& console, int count = 1);
void Flush(Console& console);
// Resets the terminal's attributes, then writes everything out.
void CloseConsole(Console& console);

// Ctrl+C and Ctrl+\ must not end the run; SIGTERM, SIGHUP and SIGPIPE
// still do, but only after the terminal is restored.
void GuardSignals();

// Reads one line for the prompt, echoing it after the prompt as the
// terminal would; returns its 8-bit characters. End of input ends the
// line; a failed read (no standard input at all, say) also sets `error`
// to its errno.
std::string ReadLine(Console& console, int& error);
// On a terminal at both ends, waits for a key press and leaves the key
// unread; elsewhere returns at once.
void WaitForKey(Console& console);

}  // namespace talvor

#endif  // TALVOR_PLATFORM_CONSOLE_H_
