#include "corvane/window/window_main.h"

#include <QApplication>
#include <QLocale>

#include "corvane/window/main_form.h"

namespace corvane {

int WindowMain(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("corvane"));
  QApplication::setApplicationVersion(QStringLiteral("1.00"));
  // Lets Wayland and the taskbar match the window to corvane.desktop.
  QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  MainForm form;
  form.show();
  return app.exec();
}

}  // namespace corvane
