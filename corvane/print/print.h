// `corvane --print`: one Calculate run on a form set from the command line,
// for scripts and firmware builds, with no window or display involved.
#ifndef CORVANE_PRINT_PRINT_H_
#define CORVANE_PRINT_PRINT_H_

#include <cstdio>

namespace corvane {

// Whether the command line is one for PrintMain: it holds --print, --help
// or --version as an option (not as the value of another option).
bool IsPrintCommand(int argc, char** argv);

// Writes the listing to standard output and the warning, the SSB carrier
// tuning point and any failure to standard error. Returns the exit status:
// 0 when the run completed, 1 when it failed, 2 for a usage error.
int PrintMain(int argc, char** argv);

void PrintUsage(std::FILE* stream);

}  // namespace corvane

#endif  // CORVANE_PRINT_PRINT_H_
