#include "print/print.h"

int main(int argc, char** argv) {
  if (corvane::IsPrintCommand(argc, argv)) {
    return corvane::PrintMain(argc, argv);
  }
  // This build has no window yet.
  corvane::PrintUsage(stderr);
  return 2;
}
