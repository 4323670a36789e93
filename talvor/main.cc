#include <cstring>
#include <string>

#include "core/encoder.h"
#include "core/formats.h"
#include "core/interleaver.h"
#include "core/message.h"
#include "core/symbol_include.h"
#include "platform/console.h"
#include "platform/include_file.h"

namespace talvor {
namespace {

constexpr int kNormal = 7;
constexpr int kValue = 13;
constexpr int kHeading = 3;
constexpr int kNotice = 15;
constexpr int kFailure = 12;

// An empty line stands for the default message, but input that cannot be
// read is no message at all: `error` is then set.
std::string ReadMessage(int argc, const char* const* argv, Console& console,
                        int& error) {
  std::string tail = ReadCommandTail(argc, argv);
  if (!tail.empty()) return tail;
  Write(console, "Message    ");
  std::string line = ReadLine(console, error);
  return line.empty() ? std::string(DefaultMessage) : line;
}

// 146 digit cells in rows of 30; the last row is left open.
template <typename Values>
void WriteCells(Console& console, const Values& values) {
  for (size_t k = 0; k < 146; ++k) {
    Write(console, FormatDigitCell(values[k]));
    if (k % 30 == 29) LineEnd(console);
  }
}

int Run(int argc, const char* const* argv) {
  GuardSignals();
  Console console = OpenConsole();
  LineEnd(console, 3);
  SetColour(console, kNormal);
  Write(console, "Generate PI4 Symbols for text message of up to 8 characters");
  LineEnd(console, 3);

  int read_error = 0;
  std::string raw = ReadMessage(argc, argv, console, read_error);
  if (read_error != 0) {
    // Nothing is sent and nothing written: the beacon keeps its file.
    SetColour(console, kFailure);
    Write(console, "Could not read the message: ");
    Write(console, std::strerror(read_error));
    LineEnd(console);
    SetColour(console, kNormal);
    CloseConsole(console);
    return 1;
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

  SetColour(console, kHeading);
  Write(console, "Packed Hex for export to PIC assembly");
  SetColour(console, kNormal);
  int error = WriteSymbolInclude(decoded, PackSymbolBytes(symbols), console);
  LineEnd(console, 2);

  if (error == 0) {
    SetColour(console, kNotice);
    Write(console,
          "Symbols left justified packed four per byte in file  PI4SYMBS.INC");
  } else {
    SetColour(console, kFailure);
    Write(console, "Could not write PI4SYMBS.INC: ");
    Write(console, std::strerror(error));
  }
  LineEnd(console);
  SetColour(console, kNormal);
  Write(console, "Any key to finish...");
  LineEnd(console);
  CloseConsole(console);
  WaitForKey(console);
  return error == 0 ? 0 : 1;
}

}  // namespace
}  // namespace talvor

int main(int argc, char** argv) { return talvor::Run(argc, argv); }
