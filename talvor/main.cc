// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "talvor/core/command_line.h"
#include "talvor/core/encoding.h"
#include "talvor/core/jt4_encoding.h"
#include "talvor/core/message.h"
#include "talvor/core/report_stages.h"
#include "talvor/core/symbol_formats.h"
#include "talvor/platform/console.h"
#include "shared/safe_file/safe_file.h"
#include "shared/text/wrap.h"

namespace talvor {
namespace {

constexpr int kNormal = 7;
constexpr int kValue = 13;
constexpr int kHeading = 3;
constexpr int kNotice = 15;
constexpr int kFailure = 12;

// `text` in `colour`, the line ends, and the normal colour again.
void ShowLine(Console& console, int colour, std::string_view text,
              int line_ends = 1) {
  SetColour(console, colour);
  Write(console, text);
  LineEnd(console, line_ends);
  SetColour(console, kNormal);
}

// A note the user must read, broken at words to the terminal's width:
// a terminal breaks a long line mid-word at its edge. One column is left
// free, since a row filled to the edge ends the line on its own in a
// Windows console.
void ShowNote(Console& console, std::string_view text, int line_ends = 1) {
  std::string rows;
  for (const std::string& row :
       shared::WrapAtWords(text, console.columns - 1)) {
    rows += (rows.empty() ? "" : "\r\n") + row;
  }
  ShowLine(console, kNotice, rows, line_ends);
}

// The value's line, then each stage under its heading, its digits and a
// blank line.
void ShowStages(Console& console, const ReportStages& report) {
  ShowLine(console, kValue, report.value_line);
  for (const ReportStage& stage : report.stages) {
    ShowLine(console, kHeading, stage.heading);
    Write(console, stage.digits);
    LineEnd(console, 2);
  }
}

constexpr char kTailCut[] =
    "only the first 4096 bytes of the command line are read; the words "
    "after them are not sent";

// JT4's notes after the report's stages: what to say when the receiver
// will not show the message as it was typed, why, and what to type; where
// the symbols differ from jt4code's for the same text, why; and that
// words after the first 4096 bytes of the command line were never read.
// Empty when there is nothing to say, and for PI4.
std::vector<std::string> Jt4ReceivedAs(const Encoding& encoding,
                                       bool tail_cut) {
  std::vector<std::string> notes;
  if (encoding.mode != Mode::kJt4) return notes;
  if (tail_cut) {
    notes.push_back("Received as '" + encoding.jt4.decoded + "': " + kTailCut);
  }
  if (std::string note = Jt4ReceivedAsNote(encoding.jt4); !note.empty()) {
    notes.push_back(note);
  } else if (std::string differs = Jt4CodeNote(encoding.jt4);
             !differs.empty()) {
    notes.push_back(differs);
  }
  return notes;
}

// PI4's notice of a message not sent as given, with the words a cut
// command line lost; the report's last line. Empty for JT4.
std::string Pi4SentAs(const Encoding& encoding, bool quotes_kept,
                      bool tail_cut) {
  if (encoding.mode != Mode::kPi4) return "";
  const DecodedMessage& text = encoding.pi4.text;
  std::string notice = SentAsNotice(encoding.raw, text, quotes_kept);
  if (!tail_cut) return notice;
  if (notice.empty()) return "Sent as '" + text + "': " + kTailCut;
  return notice + "; " + kTailCut;
}

// A failure in red on its own line; with the report going to a file or a
// pipe, also on standard error, where a script's log shows it.
void ReportFailure(Console& console, const std::string& text) {
  ShowLine(console, kFailure, text);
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

int ShowHelpOrVersion(Console& console, CommandAction action) {
  Write(console, action == CommandAction::kHelp
                     ? UsageText
                     : std::string(VersionText) + "\r\n");
  CloseConsole(console);
  return ExitStatus(console, 0, "");
}

// The prompt gave no line: nothing is sent and nothing written, so the
// beacon keeps its file.
int NoMessage(Console& console, const std::string& reason) {
  ReportFailure(console, "Could not read the message: " + reason);
  CloseConsole(console);
  return ExitStatus(console, 1, "");
}

// The prompt ended without a line: cancelled, or no input to read.
int PromptEnded(Console& console, const PromptResult& typed,
                const std::string& name) {
  if (typed.outcome == PromptResult::Outcome::kCancelled) {
    return Cancel(console, typed.exit_status, name);
  }
  return NoMessage(console, typed.reason);
}

// The mode's title line, with the report's blank lines around it.
void ShowBanner(Console& console, std::string_view title) {
  LineEnd(console, 3);
  SetColour(console, kNormal);
  Write(console, title);
  LineEnd(console, 3);
}

// The report's last lines once the file is written or has failed, then
// the key wait.
int Finish(Console& console, const std::string& name,
           const std::string& failure, const std::string& sent_as) {
  if (failure.empty()) {
    ShowLine(console, kNotice,
             "Symbols left justified packed four per byte in file  " + name);
  } else {
    ReportFailure(console, "Could not write " + name + ": " + failure);
  }
  // That the message sent is not the one given is said once: on a
  // terminal as the last line before the key wait, where it is read;
  // elsewhere on standard error, where a script's log shows it and the
  // report stays as it always was.
  if (!sent_as.empty() && console.output_is_terminal) {
    ShowNote(console, sent_as);
  } else if (!sent_as.empty()) {
    WriteError(sent_as);
  }
  Write(console, "Any key to finish...");
  LineEnd(console);
  CloseConsole(console);
  WaitForKey(console);
  return ExitStatus(console, failure.empty() ? 0 : 1,
                    failure.empty() ? name : "");
}

// "--output -": the file's content alone goes to standard output, for a
// pipe or a build rule; no report, no key wait.
int WriteToStandardOutput(Console& console, const Command& command) {
  const Encoding encoding =
      Encode(command.mode, MessageCharacters(command.message));
  if (Refused(encoding)) {
    WriteError(Jt4RefusalText(encoding.jt4, encoding.raw, TailKeepsQuotes,
                              TailUtf8(command.message)));
    CloseConsole(console);
    return 1;
  }
  for (const std::string& note : Jt4ReceivedAs(encoding, command.tail_cut)) {
    WriteError(note);
  }
  const std::string sent_as =
      Pi4SentAs(encoding, TailKeepsQuotes, command.tail_cut);
  if (!sent_as.empty()) WriteError(sent_as);
  const std::string content =
      FormatSymbolFile(command.format, command.address, encoding);
  console.colour = false;
  Write(console, content);
  CloseConsole(console);
  if (console.output_error == 0) return 0;
  WriteError(std::string("Could not write standard output: ") +
             std::strerror(console.output_error));
  return 1;
}

constexpr std::string_view Pi4Title =
    "Generate PI4 Symbols for text message of up to 8 characters";
constexpr std::string_view Jt4Title =
    "Generate JT4 Symbols for two calls and a locator or report, or up to "
    "13 characters of text";

// A message that cannot be sent writes nothing; a beacon keeps its file.
int Refuse(Console& console, const Encoding& encoding, bool quotes_kept,
           std::string_view typed_utf8, const std::string& name) {
  ReportFailure(console, Jt4RefusalText(encoding.jt4, encoding.raw,
                                        quotes_kept, typed_utf8) +
                             "; " + name + " not written");
  CloseConsole(console);
  return ExitStatus(console, 1, "");
}

// The byte rows, then the file; what kept it from being written, or "".
std::string ShowBytesAndSave(Console& console, const Command& command,
                             const Encoding& encoding) {
  const std::string& name = command.output;
  ShowLine(console, kHeading, "Packed Hex for export to PIC assembly", 0);
  Write(console, FormatByteRows(SymbolBytesOf(encoding)));
  const bool unfinished = safe_file::LeftUnfinished(name);
  const std::string failure = safe_file::SaveFile(
      TailUtf8(name),
      FormatSymbolFile(command.format, command.address, encoding));
  LineEnd(console, 2);
  if (unfinished) {
    ReportFailure(console, name +
                               " had been left unfinished by a run killed "
                               "while writing it");
  }
  return failure;
}

// The report and the file: the banner, the message (the command tail,
// else the prompt), the encoder's stages, JT4's notes, the byte rows, the
// file, and PI4's notice of a message not sent as given last.
int RunReport(Console& console, const Command& command) {
  const std::string& name = command.output;
  const bool jt4 = command.mode == Mode::kJt4;
  ShowBanner(console, jt4 ? Jt4Title : Pi4Title);

  // For PI4 an empty line stands for the default message, but input that
  // gives no line is no message at all.
  std::string raw = MessageCharacters(command.message);
  std::string typed_utf8 = TailUtf8(command.message);
  const bool typed_at_prompt = raw.empty();
  if (typed_at_prompt) {
    Write(console, "Message    ");
    PromptResult typed = ReadLine(console);
    if (typed.outcome != PromptResult::Outcome::kLine) {
      return PromptEnded(console, typed, name);
    }
    raw = typed.text.empty() && !jt4 ? std::string(DefaultMessage)
                                     : typed.text;
    typed_utf8 = typed.shown;
  }
  // What the command line did to the message is said only of a message
  // given on it.
  const bool quotes_kept = TailKeepsQuotes && !typed_at_prompt;
  const bool tail_cut = command.tail_cut && !typed_at_prompt;
  const Encoding encoding = Encode(command.mode, raw);
  if (Refused(encoding)) {
    return Refuse(console, encoding, quotes_kept, typed_utf8, name);
  }
  ShowStages(console, ReportStagesOf(encoding));
  for (const std::string& received_as : Jt4ReceivedAs(encoding, tail_cut)) {
    ShowNote(console, received_as, 2);
    if (!console.output_is_terminal) WriteError(received_as);
  }

  // From the write on, Ctrl+C no longer cancels: the file is replaced
  // whole or not at all.
  if (!StopCancelling()) return Cancel(console, 130, name);
  const std::string failure = ShowBytesAndSave(console, command, encoding);
  return Finish(console, name, failure,
                Pi4SentAs(encoding, quotes_kept, tail_cut));
}

int Run(int argc, const char* const* argv) {
  Console console = OpenConsole();
  GuardSignals();
  const std::string tail = ReadCommandTail(argc, argv);
  Command command = ParseCommandTail(tail);
  command.tail_cut = tail.size() >= MaxTailBytes;
  if (command.action == CommandAction::kUsageError) {
    return UsageError(console, command.error);
  }
  if (command.action != CommandAction::kRun) {
    return ShowHelpOrVersion(console, command.action);
  }
  // A name for talvor's own standard output (/dev/stdout) is "-" too.
  if (command.output != "-" && safe_file::StandardStreamNamed(command.output) == 1) {
    if (command.message.empty()) {
      return UsageError(console, "talvor: --output " + command.output +
                                     " needs the message on the command line");
    }
    command.output = "-";
  }
  if (command.output == "-") return WriteToStandardOutput(console, command);
  return RunReport(console, command);
}

}  // namespace
}  // namespace talvor

int main(int argc, char** argv) { return talvor::Run(argc, argv); }
