// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/window/window_main.h"

#include <QApplication>
#include <QLocale>

#include "corvane/window/main_form.h"

namespace corvane {

int WindowMain(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("corvane"));
  QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
  // Lets Wayland and the taskbar match the window to its desktop entry,
  // which is installed under this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(CORVANE_APP_ID));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // With the form's font as the application's, a control that lays out
  // its text before it takes the form's font, and the message box and list
  // popups, which are windows of their own, all use the one face size Qt
  // has loaded, instead of making it load the desktop's as well.
  QApplication::setFont(FormFont());
  MainForm form;
  form.show();
  return app.exec();
}

}  // namespace corvane
