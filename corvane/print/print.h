// SPDX-License-Identifier: GPL-3.0-or-later
// `corvane --print`: one Calculate run on a form set from the command line,
// for scripts and firmware builds, with no window or display involved.
#ifndef CORVANE_PRINT_PRINT_H_
#define CORVANE_PRINT_PRINT_H_

namespace corvane {

// Whether the command line opens the window: nothing after the program's
// name, or "--" alone, since the window takes no options.
bool OpensWindow(int argc, const char* const* argv);

// Handles every command line but the window's: writes the
// listing, or another --format of it, to standard output and the warning,
// the SSB carrier tuning point, what to check and any failure to standard
// error. Returns the exit status: 0 when the run completed with a listing
// that can be used as it is, 3 when it completed but standard error names
// what to check, 1 when it failed or its output could not be written, 2
// for a usage error.
int PrintMain(int argc, char** argv);

}  // namespace corvane

#endif  // CORVANE_PRINT_PRINT_H_
