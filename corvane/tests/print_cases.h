// The command lines of `corvane --print` and exactly what each writes:
// standard output, standard error and exit status. The Linux and the
// Windows program tests run the same table.
#ifndef CORVANE_TESTS_PRINT_CASES_H_
#define CORVANE_TESTS_PRINT_CASES_H_

#include <string>
#include <vector>

#include "tests/listings.h"

namespace corvane {

struct PrintCase {
  const char* name;
  // Passed through the shell on Linux, so they hold no quotes.
  const char* args;
  std::string out;
  std::string err;
  int status;
};

inline const std::vector<PrintCase>& PrintCases() {
  static const char kReverseHeaderAndZeroWords[] =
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
  static const std::string kHint =
      "Try 'corvane --help' for more information.\n";
  static const std::vector<PrintCase> cases = {
      {"Fref300", "--print --fref 300", std::string(kFref300Listing) + "\r\n",
       "SSB Carrier, Tuning Point 2320.09873\n", 0},
      {"EqualsForm", "--fout=2320.1 --fref=300 --mode=D --print",
       std::string(kFref300Listing) + "\r\n",
       "SSB Carrier, Tuning Point 2320.09873\n", 0},
      {"Default", "--print --config direct",
       std::string(kDefaultListing) + "\r\n",
       "Warning: Ref too low, check values\n"
       "SSB Carrier, Tuning Point 2320.09873\n",
       0},
      {"Reverse", "--print --config reverse", kReverseHeaderAndZeroWords,
       "Warning: Not Possible, check values\n"
       "corvane: the run failed at step 8 (resolution): Division "
       "by zero\n",
       1},
      {"MultZero", "--print --mult 0", "",
       "corvane: the run failed at step 3 (output frequency per "
       "multiplication): Division by zero\n",
       1},
      {"TypedMode", "--print --mode d", "",
       "corvane: the run failed at step 5 (tone plan): No submode "
       "selected\n",
       1},
      {"UnknownOption", "--print --bogus 1", "",
       "corvane: unknown option '--bogus'\n" + kHint, 2},
      {"MissingValue", "--print --fout", "",
       "corvane: missing value for '--fout'\n" + kHint, 2},
      {"FlagWithValue", "--print --ref800=1", "",
       "corvane: no value allowed for '--ref800'\n" + kHint, 2},
      {"StrayArgument", "--print 300", "",
       "corvane: unexpected argument '300'\n" + kHint, 2},
      {"Version", "--version", "corvane 1.00\n", "", 0},
  };
  return cases;
}

}  // namespace corvane

#endif  // CORVANE_TESTS_PRINT_CASES_H_
