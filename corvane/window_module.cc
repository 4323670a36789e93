// The window as a module of its own: corvane loads it by name only to open
// the window, so that corvane itself, and with it `corvane --print`, needs
// no Qt library at all.
#include "window/window_main.h"

extern "C" __attribute__((visibility("default"))) int CorvaneWindowMain(
    int argc, char** argv) {
  return corvane::WindowMain(argc, argv);
}
