// The corvane window: a fill-in sheet for a DDS design. It holds no
// arithmetic of its own; Command1_Click copies the controls into a
// corvane::Form, runs corvane::Calculate and copies the outcome back.
#ifndef CORVANE_WINDOW_MAIN_FORM_H_
#define CORVANE_WINDOW_MAIN_FORM_H_

#include <QFont>
#include <QWidget>

#include "core/form.h"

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
  void Fout_Change();
  void Mult_Change();
  void Fref_Change();
  void Command1_Click();

 private:
  void ReportFailure(const RunOutcome& outcome);

  QLabel* Label1;
  QLineEdit* Fout;
  QLabel* Label2;
  QLineEdit* Mult;
  QLabel* Label3;
  QLineEdit* Fref;
  QLabel* Label4;
  QComboBox* JTMode;
  QCheckBox* Ref800;
  QLabel* Label5;
  QLineEdit* RefTone;
  QLabel* Label6;
  QLineEdit* UpTone;
  QLabel* Label7;
  QLineEdit* DownTone;
  QLabel* Label9;
  QLineEdit* SpTone;
  QLabel* Label8;
  QComboBox* Config;
  QPushButton* Command1;
  QLabel* Warning;
  QPlainTextEdit* Text1;
  QLabel* Label10;
  QLineEdit* SSBCarrier;
};

}  // namespace corvane

#endif  // CORVANE_WINDOW_MAIN_FORM_H_
