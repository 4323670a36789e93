#include "print/print.h"
#include "window/window_main.h"

int main(int argc, char** argv) {
  if (corvane::IsPrintCommand(argc, argv)) {
    return corvane::PrintMain(argc, argv);
  }
  // Options without --print were meant for it; the window takes none.
  if (argc > 1) {
    corvane::PrintUsage(stderr);
    return 2;
  }
  return corvane::WindowMain(argc, argv);
}
