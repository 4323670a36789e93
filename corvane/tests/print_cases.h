// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines of `corvane --print` and exactly what each writes:
// standard output, standard error and the exit status a script goes by.
// The Linux and the Windows program tests run the same tables.
#ifndef CORVANE_TESTS_PRINT_CASES_H_
#define CORVANE_TESTS_PRINT_CASES_H_

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shared/examples/corvane_listings.h"

namespace corvane {

// One run of the program and its expected result. The tables fill the members by position, so a
// member inserted in the middle would shift the values of every case.
struct PrintCase {
  const char* name;
  std::vector<std::string> args;
  // Only std::nullopt leaves the output unchecked. An empty string is a value: it demands that
  // nothing be written, as in the usage errors.
  std::optional<std::string> out;  // unchecked when empty
  // Unlike out, this has no unchecked form, so each case spells out the full text, and "" means
  // standard error stays silent.
  std::string err;
  // In these tables 0 is a listing to use as it is, 1 a failed run, 2 a command line that was
  // refused, and 3 a finished run whose listing or input needs a look.
  int status;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PrintCase. A failure then shows the case's name instead of a dump of the struct.
inline void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

namespace print_cases {

// What the failed Reverse case still writes: the header and all eight tone lines, but no empty
// line and no resolution, because the run stops at the resolution step. The words are 0 while the
// frequencies keep their real values, such as 2320.1000000MHz for tone 4.
inline constexpr char kReverseHeaderAndZeroWords[] =
    "FreqData                                ;Reverse DDS   JT4D   Ref "
    "250.0MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 0  2320.0999414MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 1  2320.0999808MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 2  2320.1000201MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 3  2320.1000595MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 4  2320.1000000MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 5  2320.0991300MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 6  2320.0995300MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 7  2320.0997300MHz\r\n";

// Ends the error text of each refused command line; Usage appends it.
inline constexpr char kHint[] = "Try 'corvane --help' for more information.\n";
// The carrier line for an output frequency of 2320.1 MHz, 1270 Hz below it: 2320.1 - 0.00127 =
// 2320.09873. Cases that change the output frequency or the reference tone write their own line.
inline constexpr char kSsb[] = "SSB Carrier, Tuning Point 2320.09873\n";

// The line that names the tones whose words a range check set to 0.
inline constexpr char kEveryWordZero[] =
    "corvane: word set to 0 for tones 0, 1, 2, 3, 4, 5, 6 and 7\n";

// The warnings of the initial form and of its reverse configuration, each
// once, saying what Master Reference would work.
inline constexpr char kRefTooLow[] =
    "Warning: Ref too low, check values: Master Reference must be above "
    "276.2 MHz for these tones (each tone's DDS frequency stays below 0.35 "
    "of the clock)\n";
// Has neither a prefix nor a line end because the Reverse case uses it twice, in the warning and
// inside the failure message. The limit follows from the initial form: each tone's clock is about
// 2320.1 / 24 = 96.67 MHz, and 0.35 of that is 33.8 MHz, far below the form's reference of 250
// MHz.
inline constexpr char kReverseRange[] =
    "Master Reference must be above 0 and at most 33.8 MHz for these tones "
    "(the DDS, clocked at each tone's frequency, puts out the reference at "
    "0.35 of its clock or below)";

// Takes the message without its line end and adds that and the hint, giving the two lines expected
// with status 2.
inline std::string Usage(const std::string& line) {
  return line + "\n" + kHint;
}

// The listing constant lacks the final line end that the program writes, so it is added here as CR
// LF. Cases that only spell the same input differently share this text, which proves that the
// spelling changes nothing.
inline const std::string kFref300 = std::string(kFref300Listing) + "\r\n";

}  // namespace print_cases

// Each exit status with what it says on standard error.
inline std::vector<PrintCase> ExitStatusCases() {
  using namespace print_cases;
  // Expected error text keeps one order: warnings, then the carrier line, then the lines beginning
  // with "corvane:". A failed run has no carrier line. The clock limit separates the first cases:
  // 2320.1 / 24 = 96.67 MHz is 0.322 of a 300 MHz reference, within 0.35, so Fref300 exits with 0;
  // of the initial 250 MHz it is 0.387, so Defaults zeroes every word and exits with 3. In
  // TonesNotAboveZero, tone 4 is listed because exactly 0 counts as not above 0, while tones 2 and
  // 3 are positive and stay out.
  return {
      // 0: a listing to use as it is.
      {"Fref300", {"--print", "--fref", "300"}, kFref300, kSsb, 0},
      {"EqualsForm",
       {"--fout=2320.1", "--fref=300", "--mode=D", "--print"},
       kFref300,
       kSsb,
       0},
      {"BlanksAroundANumber",
       {"--print", "--fref", " 300 ", "--mult", "24  "},
       kFref300,
       kSsb,
       0},
      {"EndOfOptions", {"--print", "--fref", "300", "--"}, kFref300, kSsb, 0},
      // 3: the run completed, but the listing needs a look.
      {"Defaults",
       {"--print"},
       std::string(kDefaultListing) + "\r\n",
       std::string(kRefTooLow) + kSsb + kEveryWordZero,
       3},
      // Each distinct warning once, the most serious first.
      {"RangeThenResolutionThenTone0",
       {"--print", "--mode", "a", "--ref800"},
       std::nullopt,
       std::string(kRefTooLow) +
           "Warning: Resolution too low for this mode: Master Reference "
           "must be at most 89.4 MHz at this RF Multiplication (JT4A needs "
           "a resolution of 0.25 Hz or finer)\n"
           "Warning: Tone0 offset / wrong mode - check: the 800 Hz "
           "reference is meant for JT4G; pick G, or clear \"JT4G Reference "
           "Tone0 = 800Hz\"\n"
           "SSB Carrier, Tuning Point 2320.0992\n" +
           kEveryWordZero,
       3},
      // PI4's resolution limit is 13.393 Hz: nothing to warn about.
      {"Pi4",
       {"--print", "--fref", "300", "--mode", "pi4"},
       std::nullopt,
       kSsb,
       0},
      // The 10 GHz beacon on a 10 MHz reference in reverse: every word
      // within range, but the data tones 25.8 Hz off their spacing.
      {"ToneError",
       {"--print", "--fout", "10368.9", "--mult", "96", "--fref", "10",
        "--config", "reverse", "--mode", "pi4"},
       std::nullopt,
       "Warning: Tone error: the data tones go out up to 12.89 Hz off their "
       "spacing (tone 0 +12.76, tone 1 -13.01, tone 2 -12.7, tone 3 -12.4 "
       "Hz); beyond 0.99 Hz it costs PI4 reception more than 0.5 dB. No "
       "Master Reference gives that resolution at this Output Frequency; try "
       "other references, as the errors depend on the exact one\n"
       "SSB Carrier, Tuning Point 10368.89873\n"
       "corvane: data tones up to 12.89 Hz off their spacing, beyond 0.99 Hz "
       "for this mode\n",
       3},
      {"FieldsNotWhollyNumbers",
       {"--print", "--fref", "300MHz", "--up-tone", "400Hz"},
       kFref300,
       std::string(kSsb) + "corvane: --fref \"300MHz\" was read as 300\n"
                           "corvane: --up-tone \"400Hz\" was read as 400\n",
       3},
      {"CommaForPoint",
       {"--print", "--fref", "300", "--fout", "2320,1"},
       std::nullopt,
       "SSB Carrier, Tuning Point 2319.99873\n"
       "corvane: --fout \"2320,1\" was read as 2320\n",
       3},
      {"EmptyAndHexFields",
       {"--print", "--fref", "300", "--aux-tone", "", "--ref-tone", "0x10"},
       std::nullopt,
       "SSB Carrier, Tuning Point 2320.1\n"
       "corvane: --ref-tone \"0x10\" was read as 0\n"
       "corvane: --aux-tone \"\" was read as 0\n",
       3},
      {"TonesNotAboveZero",
       {"--print", "--fout", "0"},
       std::nullopt,
       "SSB Carrier, Tuning Point -0.00127\n"
       "corvane: tone 0 frequency is not above 0: -0.0000586 MHz "
       "(DDS -2.4418 Hz)\n"
       "corvane: tone 1 frequency is not above 0: -0.0000192 MHz "
       "(DDS -0.8012 Hz)\n"
       "corvane: tone 4 frequency is not above 0: 0.0 MHz (DDS 0.0 "
       "Hz)\n"
       "corvane: tone 5 frequency is not above 0: -0.00087 MHz "
       "(DDS -36.25 Hz)\n"
       "corvane: tone 6 frequency is not above 0: -0.00047 MHz "
       "(DDS -19.5833 Hz)\n"
       "corvane: tone 7 frequency is not above 0: -0.00027 MHz "
       "(DDS -11.25 Hz)\n",
       3},
      // 1: the run failed.
      {"Reverse",
       {"--print", "--config", "reverse"},
       kReverseHeaderAndZeroWords,
       "Warning: Not Possible, check values: " + std::string(kReverseRange) +
           "\n" + kEveryWordZero +
           "corvane: Reverse DDS is not possible here: " + kReverseRange +
           " (step 8, resolution: Division by zero)\n",
       1},
      {"MultZero",
       {"--print", "--mult", "0"},
       "",
       "corvane: RF Multiplication is 0; enter the multiplication "
       "factor (step 3, fout-per-mult: Division by zero)\n",
       1}};
}

// The values of the two lists and of --format.
inline std::vector<PrintCase> ListValueCases() {
  using namespace print_cases;
  // Accepted spellings must give the same listing as the plain ones, whatever their case, and the
  // list entry's own text counts even with its leading blank. The whole name has to match:
  // "Reverse DDS x" is refused although it begins like a configuration. An unknown list value ends
  // with status 2 and no listing, whereas a number field with trailing text is read as far as it
  // goes and ends with status 3.
  return {{"LowerCaseMode",
           {"--print", "--fref", "300", "--mode", "d"},
           kFref300,
           kSsb,
           0},
          // The submode by the name the listing's header gives it.
          {"ModeAsTheHeaderNamesIt",
           {"--print", "--fref", "300", "--mode", "jt4d"},
           kFref300,
           kSsb,
           0},
          {"ConfigByAnyCaseOfItsNames",
           {"--print", "--fref", "300", "--config", "DIRECT"},
           kFref300,
           kSsb,
           0},
          {"ConfigByTheEntryText",
           {"--print", "--fref", "300", "--config", " direct freq gen"},
           kFref300,
           kSsb,
           0},
          {"UnknownMode",
           {"--print", "--mode", "Q"},
           "",
           Usage("corvane: --mode 'Q' names no submode; use A, B, C, "
                 "D, E, F, G or PI4"),
           2},
          {"UnknownConfig",
           {"--print", "--config", "Reverse DDS x"},
           "",
           Usage("corvane: --config 'Reverse DDS x' names no "
                 "configuration; use direct or reverse"),
           2},
          {"UnknownFormat",
           {"--print", "--format", "xml"},
           "",
           Usage("corvane: --format 'xml' names no format; use "
                 "listing, asm, c or json"),
           2}};
}

// Command lines refused before anything reaches standard output, each with status 2 and the hint.
// The last case is the exception: a plain --version succeeds, and stands here as the counterpart
// of --version=x.
inline std::vector<PrintCase> UsageErrorCases() {
  using namespace print_cases;
  // An option that needs a value takes the next argument whatever it looks like, so in "--fout
  // --print" the second word becomes the value and --print is then missing. After "--" even
  // "--fref" is a plain argument, and none is expected. A control character is refused outright,
  // so "2320.1" followed by a carriage return is not read as 2320.1 with a note. An unknown option
  // is reported ahead of a missing --print.
  return {{"UnknownOption",
           {"--print", "--bogus", "1"},
           "",
           Usage("corvane: unknown option '--bogus'"),
           2},
          {"UnknownOptionWithoutPrint",
           {"--bogus=1"},
           "",
           Usage("corvane: unknown option '--bogus'"),
           2},
          {"OptionAfterEndOfOptions",
           {"--print", "--", "--fref", "300"},
           "",
           Usage("corvane: unexpected argument '--fref'"),
           2},
          {"MissingValue",
           {"--print", "--fout"},
           "",
           Usage("corvane: missing value for '--fout'"),
           2},
          {"FlagWithValue",
           {"--print", "--ref800=1"},
           "",
           Usage("corvane: no value allowed for '--ref800'"),
           2},
          {"HelpWithValue",
           {"--help=x"},
           "",
           Usage("corvane: no value allowed for '--help'"),
           2},
          {"VersionWithValue",
           {"--version=x"},
           "",
           Usage("corvane: no value allowed for '--version'"),
           2},
          {"LineEndInAValue",
           {"--print", "--config", "direct\n"},
           "",
           Usage("corvane: a control character in the value of "
                 "'--config'"),
           2},
          {"CarriageReturnInAField",
           {"--print", "--fout=2320.1\r"},
           "",
           Usage("corvane: a control character in the value of "
                 "'--fout'"),
           2},
          {"StrayArgument",
           {"--print", "300"},
           "",
           Usage("corvane: unexpected argument '300'"),
           2},
          {"OptionsWithoutPrint",
           {"--fout", "--print"},
           "",
           Usage("corvane: missing option '--print'"),
           2},
          {"Version", {"--version"}, "corvane 1.00\n", "", 0}};
}

}  // namespace corvane

#endif  // CORVANE_TESTS_PRINT_CASES_H_
