// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the window benchmark: an empty Qt window the size of
// corvane's form, shown the way corvane shows its own. With --text it
// holds one line of text, which is what brings in the fonts.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(726, 357);
  if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
    new QLabel(QStringLiteral("Output Frequency  MHz"), &window);
  }
  window.show();
  return app.exec();
}
