// SPDX-License-Identifier: GPL-3.0-or-later
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "corvane/print/print.h"

namespace {

// The window module's place relative to corvane's own folder is the same
// in the build tree and in an installed tree.
std::string WindowModulePath() {
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
  // readlink adds no terminator and cuts a long path silently, so a result that fills all 4096
  // bytes counts as unknown.
  if (length <= 0 || static_cast<std::size_t>(length) >= self.size()) {
    return {};
  }
  // Keeps the folder with its slash, so /a/bin/corvane becomes /a/bin/, ready for the module's
  // relative path.
  self.resize(self.rfind('/', static_cast<std::size_t>(length)) + 1);
  return self + CORVANE_WINDOW_MODULE;
}

int OpenWindow(int argc, char** argv) {
  const std::string path = WindowModulePath();
  // RTLD_NOW resolves the module's functions at load, so an unresolved one fails here, where
  // dlerror can name it.
  void* module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW);
  using WindowMain = int (*)(int, char**);
  auto* window_main =
      module == nullptr
          ? nullptr
          : reinterpret_cast<WindowMain>(dlsym(module, "CorvaneWindowMain"));
  if (window_main == nullptr) {
    std::fprintf(stderr, "corvane: cannot open the window: %s\n",
                 path.empty() ? "corvane's own path is unknown" : dlerror());
    return 1;
  }
  return window_main(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  // Passing a count of 1 hides a lone "--" from the window's code.
  if (corvane::OpensWindow(argc, argv)) return OpenWindow(1, argv);
  return corvane::PrintMain(argc, argv);
}
