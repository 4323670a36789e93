// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>
#include <string>

#include "core/command_line.h"
#include "core/encoder.h"
#include "core/formats.h"
#include "core/interleaver.h"
#include "core/message.h"
#include "core/symbol_formats.h"
#include "core/symbol_include.h"
#include "platform/console.h"
#include "platform/include_file.h"
#include "platform/replace_file.h"

namespace talvor {
namespace {

constexpr int kNormal = 7;
constexpr int kValue = 13;
constexpr int kHeading = 3;
constexpr int kNotice = 15;
constexpr int kFailure = 12;

// 146 digit cells in rows of 30; the last row is left open.
template <typename Values>
void WriteCells(Console& console, const Values& values) {
  for (size_t k = 0; k < 146; ++k) {
    Write(console, FormatDigitCell(values[k]));
    if (k % 30 == 29) LineEnd(console);
  }
}

// A failure in red on its own line; with the report going to a file or a
// pipe, also on standard error, where a script's log shows it.
void ReportFailure(Console& console, const std::string& text) {
  SetColour(console, kFailure);
  Write(console, text);
  LineEnd(console);
  SetColour(console, kNormal);
  if (!console.output_is_terminal) WriteError(text);
}

// The exit status once the report is out: a report that could not be
// written makes a run fail, and its line says whether the file was
// written all the same.
int ExitStatus(const Console& console, int status, const std::string& written) {
  if (console.output_error == 0) return status;
  WriteError(std::string("Could not write the report: ") +
             std::strerror(console.output_error) +
             (written.empty() ? "" : "; " + written + " was written"));
  return 1;
}

int Cancel(Console& console, int status, const std::string& name) {
  ReportFailure(console, "Cancelled; " + name + " not written");
  CloseConsole(console);
  return ExitStatus(console, status, "");
}

// A mistake in the options: what is wrong, where to look, and nothing
// written, so that a script stops before a beacon gets a file it did not
// ask for.
int UsageError(Console& console, const std::string& error) {
  WriteError(error);
  WriteError("Try 'talvor --help' for more information.");
  CloseConsole(console);
  return 2;
}

// "--output -": the file's content alone goes to standard output, for a
// pipe or a build rule; no report, no key wait.
int WriteToStandardOutput(Console& console, const Command& command) {
  PackedValue value =
      PackMessage(NormaliseMessage(MessageCharacters(command.message)));
  ChannelSymbols symbols = MergeSync(Interleave(ConvolutionalEncode(value)));
  console.colour = false;
  Write(console,
        FormatSymbolFile(command.format, command.address, UnpackMessage(value),
                         value, symbols, PackSymbolBytes(symbols)));
  CloseConsole(console);
  if (console.output_error == 0) return 0;
  WriteError(std::string("Could not write standard output: ") +
             std::strerror(console.output_error));
  return 1;
}

int Run(int argc, const char* const* argv) {
  Console console = OpenConsole();
  GuardSignals();
  Command command = ParseCommandTail(ReadCommandTail(argc, argv));
  if (command.action == CommandAction::kUsageError) {
    return UsageError(console, command.error);
  }
  if (command.action != CommandAction::kRun) {
    Write(console, command.action == CommandAction::kHelp
                       ? UsageText
                       : std::string(VersionText) + "\r\n");
    CloseConsole(console);
    return ExitStatus(console, 0, "");
  }
  // A name for talvor's own standard output (/dev/stdout) is "-" too.
  if (command.output != "-" && StandardStreamNamed(command.output) == 1) {
    if (command.message.empty()) {
      return UsageError(console, "talvor: --output " + command.output +
                                     " needs the message on the command line");
    }
    command.output = "-";
  }
  if (command.output == "-") return WriteToStandardOutput(console, command);
  const std::string& name = command.output;

  LineEnd(console, 3);
  SetColour(console, kNormal);
  Write(console, "Generate PI4 Symbols for text message of up to 8 characters");
  LineEnd(console, 3);

  // The command tail, else the prompt; an empty line stands for the
  // default message, but input that gives no line is no message at all.
  std::string raw = MessageCharacters(command.message);
  if (raw.empty()) {
    Write(console, "Message    ");
    PromptResult typed = ReadLine(console);
    if (typed.outcome == PromptResult::Outcome::kCancelled) {
      return Cancel(console, typed.exit_status, name);
    }
    if (typed.outcome == PromptResult::Outcome::kFailed) {
      // Nothing is sent and nothing written: the beacon keeps its file.
      ReportFailure(console, "Could not read the message: " + typed.reason);
      CloseConsole(console);
      return ExitStatus(console, 1, "");
    }
    raw = typed.text.empty() ? std::string(DefaultMessage) : typed.text;
  }
  PackedValue value = PackMessage(NormaliseMessage(raw));
  SetColour(console, kValue);
  Write(console, FormatDecimal(value));
  LineEnd(console);

  SetColour(console, kNormal);
  DecodedMessage decoded = UnpackMessage(value);
  SetColour(console, kHeading);
  Write(console, "Packed message    '" + decoded + "'");
  LineEnd(console);
  SetColour(console, kNormal);
  Write(console, FormatBinary(value));
  LineEnd(console);

  CodedBits coded = ConvolutionalEncode(value);
  LineEnd(console);
  SetColour(console, kHeading);
  Write(console, "Convolved data");
  LineEnd(console);
  SetColour(console, kNormal);
  std::string bit_run;
  for (uint8_t bit : coded) bit_run.push_back(static_cast<char>('0' + bit));
  Write(console, bit_run);
  LineEnd(console, 2);

  SetColour(console, kHeading);
  Write(console, "Interleaver output (Raw Data");
  LineEnd(console);
  SetColour(console, kNormal);
  InterleavedBits interleaved = Interleave(coded);
  WriteCells(console, interleaved);
  LineEnd(console, 2);

  SetColour(console, kHeading);
  Write(console, "Symbols after merging with sync vector");
  LineEnd(console);
  SetColour(console, kNormal);
  ChannelSymbols symbols = MergeSync(interleaved);
  WriteCells(console, symbols);
  LineEnd(console, 2);

  // From the write on, Ctrl+C no longer cancels: the file is replaced
  // whole or not at all.
  if (!StopCancelling()) return Cancel(console, 130, name);
  SetColour(console, kHeading);
  Write(console, "Packed Hex for export to PIC assembly");
  SetColour(console, kNormal);
  SymbolBytes bytes = PackSymbolBytes(symbols);
  const bool unfinished = LeftUnfinished(name);
  std::string failure =
      WriteSymbolInclude(decoded, bytes, name,
                         FormatSymbolFile(command.format, command.address,
                                          decoded, value, symbols, bytes),
                         console);
  LineEnd(console, 2);

  if (unfinished) {
    ReportFailure(console, name +
                               " had been left unfinished by a run killed "
                               "while writing it");
  }
  if (failure.empty()) {
    SetColour(console, kNotice);
    Write(console,
          "Symbols left justified packed four per byte in file  " + name);
    LineEnd(console);
    SetColour(console, kNormal);
  } else {
    ReportFailure(console, "Could not write " + name + ": " + failure);
  }
  Write(console, "Any key to finish...");
  LineEnd(console);
  CloseConsole(console);
  WaitForKey(console);
  return ExitStatus(console, failure.empty() ? 0 : 1,
                    failure.empty() ? name : "");
}

}  // namespace
}  // namespace talvor

int main(int argc, char** argv) { return talvor::Run(argc, argv); }
