// SPDX-License-Identifier: GPL-3.0-or-later
// The corvane window: a fill-in sheet for a DDS design. It builds its
// controls from the table in core/controls.h and holds no arithmetic of its
// own; Command1_Click copies the controls into a corvane::Form, runs
// corvane::Calculate and copies the outcome back.
#ifndef CORVANE_WINDOW_MAIN_FORM_H_
#define CORVANE_WINDOW_MAIN_FORM_H_

#include <QFont>
#include <QWidget>

#include "corvane/core/form.h"
#include "corvane/core/output_formats.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

struct RunOutcome;

// The font of every control but the warning line.
QFont FormFont();

class MainForm : public QWidget {
  Q_OBJECT

 public:
  explicit MainForm(QWidget* parent = nullptr);

  // The controls as the Calculate run sees them, and the way back.
  Form ReadForm() const;
  void WriteForm(const Form& form);

 private slots:
  void Form_Load();
  void Command1_Click();
  void CopyAsm_Click();
  void CopyC_Click();
  void Save_Click();

 private:
  // One Calculate run from the controls as they stand, its outcome shown.
  RunOutcome Run();
  void ReportFailure(const RunOutcome& outcome);
  // Says why a run's words may not be copied or saved, when they may not.
  bool RefuseCopy(const RunOutcome& outcome);
  // The warning line: the first warning and how many more, at the
  // largest size in which it fits, every warning in its tool tip.
  void ShowWarningLine(const Form& form);
  // Runs Calculate and puts the outcome on the clipboard in `format`.
  void CopyOutput(OutputFormat format);
  void SaveOutput(const RunOutcome& outcome, const QString& path,
                  OutputFormat chosen);

  // The controls the handlers read or write; the labels Label1 to Label9
  // are only children of the form, found by their names.
  QLineEdit* Fout;
  QLineEdit* Mult;
  QLineEdit* Fref;
  QComboBox* JTMode;
  QCheckBox* Ref800;
  QLineEdit* RefTone;
  QLineEdit* UpTone;
  QLineEdit* DownTone;
  QLineEdit* SpTone;
  QComboBox* Config;
  QPushButton* Command1;
  QLabel* Warning;
  QPlainTextEdit* Text1;
  QLabel* Label10;
  QLineEdit* SSBCarrier;
  QLabel* OnAir;
};

}  // namespace corvane

#endif  // CORVANE_WINDOW_MAIN_FORM_H_
