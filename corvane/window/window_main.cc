#include "corvane/window/window_main.h"

#include <dlfcn.h>

#include <QApplication>
#include <QLocale>
#include <clocale>
#include <thread>

#include "corvane/window/main_form.h"

namespace corvane {
namespace {

// Qt reads fontconfig's configuration, some forty XML files and a third of
// the window's start-up, only when the form asks for its first font, after
// QApplication has connected to the display and loaded its plugins; that
// set-up needs neither, and fontconfig's is safe to run on another thread.
// fontconfig came in with QtGui; it is looked up, not linked, so the module
// needs nothing beyond Qt, and where Qt does without it this does nothing.
std::thread LoadFontConfiguration() {
  void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return {};
  using FcInit = int (*)();
  auto* init = reinterpret_cast<FcInit>(dlsym(library, "FcInit"));
  if (init == nullptr) {
    dlclose(library);
    return {};
  }
  return std::thread([library, init] {
    init();
    dlclose(library);
  });
}

}  // namespace

int WindowMain(int argc, char** argv) {
  // QApplication sets the C locale from the environment; set first, it no
  // longer changes while fontconfig reads numbers on the other thread.
  std::setlocale(LC_ALL, "");
  std::thread font_configuration = LoadFontConfiguration();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("corvane"));
  QApplication::setApplicationVersion(QStringLiteral("1.00"));
  // Lets Wayland and the taskbar match the window to corvane.desktop.
  QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // Done before Qt's first font; else Qt would read the files again itself.
  if (font_configuration.joinable()) font_configuration.join();
  MainForm form;
  form.show();
  return app.exec();
}

}  // namespace corvane
