// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a module of its own: corvane loads it by name only to open
// the window, so that corvane itself, and with it `corvane --print`, needs
// no Qt library at all.
#include <unistd.h>

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstring>

#include "corvane/window/window_main.h"

namespace {

// Until the application stands, Qt's only fatal message is that it found
// no display to open the window on, after which it would abort. Its
// platform warnings before that are held back until the application
// stands, so that a user without a display reads one line saying what to
// do, while a started window still gets every warning.
struct HeldMessage {
  QtMsgType type;
  const char* category;  // Qt's category names are static strings
  QString text;
};

bool application_started = false;
QtMessageHandler qt_handler = nullptr;
QList<HeldMessage> held_messages;

void StartupMessage(QtMsgType type, const QMessageLogContext& context,
                    const QString& text) {
  if (!application_started && type == QtFatalMsg) {
    std::fputs(
        "corvane: cannot open a window (no display); use corvane --print "
        "for the listing without one\n",
        stderr);
    _exit(1);
  }
  const bool platform_message =
      context.category != nullptr &&
      std::strncmp(context.category, "qt.qpa", 6) == 0;
  if (!application_started && platform_message) {
    held_messages.append({type, context.category, text});
    return;
  }
  qt_handler(type, context, text);
}

// Runs once QCoreApplication's construction, the platform's included, is
// done.
void ApplicationStarted() {
  application_started = true;
  for (const HeldMessage& message : held_messages) {
    qt_handler(message.type,
               QMessageLogContext(nullptr, 0, nullptr, message.category),
               message.text);
  }
  held_messages.clear();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int CorvaneWindowMain(
    int argc, char** argv) {
  qt_handler = qInstallMessageHandler(StartupMessage);
  qAddPreRoutine(ApplicationStarted);
  return corvane::WindowMain(argc, argv);
}
