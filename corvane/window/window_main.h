// SPDX-License-Identifier: GPL-3.0-or-later
// Runs corvane as a desktop window until the user closes it.
#ifndef CORVANE_WINDOW_WINDOW_MAIN_H_
#define CORVANE_WINDOW_WINDOW_MAIN_H_

namespace corvane {

// Creates the GUI application, shows MainForm and returns the exit status
// of the event loop.
int WindowMain(int argc, char** argv);

}  // namespace corvane

#endif  // CORVANE_WINDOW_WINDOW_MAIN_H_
