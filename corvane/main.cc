#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "print/print.h"

namespace {

// The window module's place relative to corvane's own folder is the same
// in the build tree and in an installed tree.
std::string WindowModulePath() {
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= self.size()) {
    return {};
  }
  self.resize(self.rfind('/', static_cast<std::size_t>(length)) + 1);
  return self + CORVANE_WINDOW_MODULE;
}

// Qt and the libraries it loads bind some fifteen thousand symbols as
// they load. Looked up in the module's own libraries first, instead of
// first in this program's, which hold none of them, that takes 3 million
// instructions less, some 3 percent of the window's start. AddressSanitizer refuses that
// order, so the sanitizer build keeps the usual one.
#ifdef CORVANE_SANITIZED
constexpr int kModuleBinding = RTLD_NOW;
#else
constexpr int kModuleBinding = RTLD_NOW | RTLD_DEEPBIND;
#endif

int OpenWindow(int argc, char** argv) {
  const std::string path = WindowModulePath();
  void* module = path.empty() ? nullptr : dlopen(path.c_str(), kModuleBinding);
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
  if (corvane::IsPrintCommand(argc, argv)) {
    return corvane::PrintMain(argc, argv);
  }
  // Options without --print were meant for it; the window takes none.
  if (argc > 1) {
    corvane::PrintUsage(stderr);
    return 2;
  }
  return OpenWindow(argc, argv);
}
