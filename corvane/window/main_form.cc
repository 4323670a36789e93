// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/window/main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/calculate.h"
#include "corvane/core/controls.h"
#include "shared/safe_file/safe_file.h"

namespace corvane {
namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// 15 twips are one device-independent pixel, and Qt scales those on
// high-dpi screens.
QRect PixelRect(const TwipsRect& twips) {
  return QRect(twips.left / kTwipsPerPixel, twips.top / kTwipsPerPixel,
               twips.width / kTwipsPerPixel, twips.height / kTwipsPerPixel);
}

// Boxes draw their text in the Text role, labels and buttons in
// WindowText; a control uses one of the two.
void SetTextColor(QWidget* control, const QColor& color) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::Text, color);
  palette.setColor(QPalette::WindowText, color);
  control->setPalette(palette);
}

Qt::Alignment ToQt(Alignment alignment) {
  switch (alignment) {
    case Alignment::kRight:
      return Qt::AlignRight;
    case Alignment::kCentre:
      return Qt::AlignHCenter;
    case Alignment::kLeft:
      break;
  }
  return Qt::AlignLeft;
}

// A caption with its access key marked, "&Output Frequency  MHz".
QString Caption(const Control& control) {
  return ToQString(AccessKeyCaption(control));
}

// A label's access key takes the focus to its buddy, set once every
// control exists (MainForm's constructor).
QLabel* MakeLabel(const Control& control, QWidget* parent) {
  auto* label = new QLabel(Caption(control), parent);
  label->setAlignment(ToQt(control.alignment) | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLineEdit* MakeTextBox(const Control& control, QWidget* parent) {
  auto* box = new QLineEdit(ToQString(control.text), parent);
  box->setCursorPosition(0);
  return box;
}

QPlainTextEdit* MakeMultiLineTextBox(const Control& control, QWidget* parent) {
  auto* box = new QPlainTextEdit(ToQString(control.text), parent);
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves on to the next control, as in every other box of the form.
  box->setTabChangesFocus(true);
  return box;
}

// Qt's editable combo box keeps its selection while the user types, can
// complete or insert the typed text, and reselects a matching entry when
// the field loses focus. The form's lists instead have no selected entry
// once the field is typed into; the Calculate run then reads the typed
// text itself.
QComboBox* MakeComboBox(const Control& control, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setEditable(true);
  box->setCompleter(nullptr);
  box->setInsertPolicy(QComboBox::NoInsert);
  for (const ListEntry& entry : ListEntriesOf(control.name)) {
    box->addItem(QString::fromStdString(entry.text),
                 QVariant(static_cast<int>(entry.item_data)));
  }
  box->setCurrentIndex(-1);
  QLineEdit* field = box->lineEdit();
  QObject::disconnect(field, &QLineEdit::editingFinished, box, nullptr);
  QObject::connect(field, &QLineEdit::textEdited, box,
                   [box, field](const QString& typed) {
                     if (box->currentIndex() == -1) return;
                     const int cursor = field->cursorPosition();
                     box->setCurrentIndex(-1);  // this empties the field
                     field->setText(typed);
                     field->setCursorPosition(cursor);
                   });
  return box;
}

QPushButton* MakePushButton(const Control& control, QWidget* parent) {
  auto* button = new QPushButton(Caption(control), parent);
  // Enter pressed on the focused button presses it; outside a dialog no
  // button is the default one, so Enter in a field still presses nothing.
  button->setAutoDefault(true);
  return button;
}

// One control of the table with its initial properties.
QWidget* MakeControl(const Control& control, QWidget* parent) {
  QWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::kLabel:
      widget = MakeLabel(control, parent);
      break;
    case ControlKind::kTextBox:
      widget = MakeTextBox(control, parent);
      break;
    case ControlKind::kMultiLineTextBox:
      widget = MakeMultiLineTextBox(control, parent);
      break;
    case ControlKind::kComboBox:
      widget = MakeComboBox(control, parent);
      break;
    case ControlKind::kCheckBox:
      widget = new QCheckBox(Caption(control), parent);
      break;
    case ControlKind::kPushButton:
      widget = MakePushButton(control, parent);
      break;
  }
  widget->setObjectName(ToQString(control.name));
  widget->setGeometry(PixelRect(control.twips));
  if (control.font_points != kFormFontPoints) {
    QFont font = widget->font();
    font.setPointSizeF(control.font_points);
    widget->setFont(font);
  }
  if (control.red_text) {
    SetTextColor(widget, QColor(kRedText.red, kRedText.green, kRedText.blue));
  }
  if (control.hidden) widget->hide();
  if (!control.tooltip.empty()) widget->setToolTip(ToQString(control.tooltip));
  return widget;
}

ComboBox ReadComboBox(const QComboBox* box) {
  ComboBox combo;
  combo.text = box->currentText().toStdString();
  combo.list_index = box->currentIndex();
  for (int i = 0; i < box->count(); ++i) {
    combo.entries.push_back(
        {box->itemText(i).toStdString(),
         static_cast<std::int32_t>(box->itemData(i).toInt())});
  }
  return combo;
}

void SetTextIfChanged(QLineEdit* box, const std::string& text) {
  const QString value = QString::fromStdString(text);
  if (box->text() != value) box->setText(value);
}

}  // namespace

// "MS Sans Serif" is rarely installed outside Windows. The face that
// stands in for it, DejaVu Sans on Debian, is wider: at 8.25 pt the
// longest captions overrun their 129-pixel labels, at 7.5 pt all of them
// fit.
QFont FormFont() {
  const QString face = ToQString(kFormFontFace);
  QFont font(face);
  font.setStyleHint(QFont::SansSerif);
  const bool original = QFontInfo(font).family() == face;
  font.setPointSizeF(original ? kFormFontPoints : 7.5);
  return font;
}

MainForm::MainForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(ToQString(kFormCaption));
  setWindowIcon(QIcon(QStringLiteral(":/corvane.png")));
  setFont(FormFont());
  // The controls keep their places whatever the window's size, so a
  // smaller window would cut them off.
  const QSize client(kClientWidthTwips / kTwipsPerPixel,
                     kClientHeightTwips / kTwipsPerPixel);
  resize(client);
  setMinimumSize(client);

  for (const Control& control : FormControls()) MakeControl(control, this);
  Fout = findChild<QLineEdit*>(QStringLiteral("Fout"));
  Mult = findChild<QLineEdit*>(QStringLiteral("Mult"));
  Fref = findChild<QLineEdit*>(QStringLiteral("Fref"));
  JTMode = findChild<QComboBox*>(QStringLiteral("JTMode"));
  Ref800 = findChild<QCheckBox*>(QStringLiteral("Ref800"));
  RefTone = findChild<QLineEdit*>(QStringLiteral("RefTone"));
  UpTone = findChild<QLineEdit*>(QStringLiteral("UpTone"));
  DownTone = findChild<QLineEdit*>(QStringLiteral("DownTone"));
  SpTone = findChild<QLineEdit*>(QStringLiteral("SpTone"));
  Config = findChild<QComboBox*>(QStringLiteral("Config"));
  Command1 = findChild<QPushButton*>(QStringLiteral("Command1"));
  Warning = findChild<QLabel*>(QStringLiteral("Warning"));
  Text1 = findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
  Label10 = findChild<QLabel*>(QStringLiteral("Label10"));
  SSBCarrier = findChild<QLineEdit*>(QStringLiteral("SSBCarrier"));
  OnAir = findChild<QLabel*>(QStringLiteral("OnAir"));

  for (const Control& control : FormControls()) {
    if (control.kind != ControlKind::kLabel || control.access_key == 0) {
      continue;
    }
    findChild<QLabel*>(ToQString(control.name))
        ->setBuddy(findChild<QWidget*>(ToQString(BuddyOf(control))));
  }

  // Hidden controls drop out of this chain by themselves.
  QWidget* previous = nullptr;
  for (std::string_view name : FocusOrder()) {
    QWidget* next = findChild<QWidget*>(ToQString(name));
    if (previous != nullptr) setTabOrder(previous, next);
    previous = next;
  }

  // A red box turns black at its first edit and stays black.
  for (const Control& control : FormControls()) {
    if (control.kind != ControlKind::kTextBox || !control.red_text) continue;
    auto* box = findChild<QLineEdit*>(ToQString(control.name));
    connect(box, &QLineEdit::textChanged, box,
            [box] { SetTextColor(box, QColor(0, 0, 0)); });
  }
  connect(Command1, &QPushButton::clicked, this, &MainForm::Command1_Click);
  // Enter in any one-line field runs Calculate, as the button does.
  for (const Control& control : FormControls()) {
    QWidget* widget = findChild<QWidget*>(ToQString(control.name));
    QLineEdit* field = nullptr;
    if (control.kind == ControlKind::kTextBox) {
      field = qobject_cast<QLineEdit*>(widget);
    } else if (control.kind == ControlKind::kComboBox) {
      field = qobject_cast<QComboBox*>(widget)->lineEdit();
    }
    if (field != nullptr) {
      connect(field, &QLineEdit::returnPressed, this,
              &MainForm::Command1_Click);
    }
  }
  connect(findChild<QPushButton*>(QStringLiteral("CopyAsm")),
          &QPushButton::clicked, this, &MainForm::CopyAsm_Click);
  connect(findChild<QPushButton*>(QStringLiteral("CopyC")),
          &QPushButton::clicked, this, &MainForm::CopyC_Click);
  connect(findChild<QPushButton*>(QStringLiteral("Save")),
          &QPushButton::clicked, this, &MainForm::Save_Click);

  Form_Load();
  Fout->setFocus();
}

Form MainForm::ReadForm() const {
  Form form;
  for (const NumberField& field : kNumberFields) {
    form.*field.text =
        findChild<QLineEdit*>(ToQString(field.control))->text().toStdString();
  }
  form.JTMode = ReadComboBox(JTMode);
  form.Config = ReadComboBox(Config);
  form.Ref800 = Ref800->isChecked() ? 1 : 0;
  // The box keeps its lines as blocks; the form's lines end in CR LF.
  form.Text1 = Text1->toPlainText()
                   .replace(QLatin1Char('\n'), QStringLiteral("\r\n"))
                   .toStdString();
  form.Warning.visible = !Warning->isHidden();
  form.Warning.caption = Warning->text().toStdString();
  form.SSBCarrier.visible = !SSBCarrier->isHidden();
  form.SSBCarrier.text = SSBCarrier->text().toStdString();
  form.Label10_visible = !Label10->isHidden();
  return form;
}

// Writes back only what a Calculate run may change: rewriting Fout, Mult
// or Fref would raise their change handlers.
void MainForm::WriteForm(const Form& form) {
  SetTextIfChanged(RefTone, form.RefTone);
  Text1->setPlainText(QString::fromStdString(form.Text1));
  ShowWarningLine(form);
  // A box read as less than its text is marked until a run reads it whole.
  for (const NumberField& field : kNumberFields) {
    QWidget* box = findChild<QLineEdit*>(ToQString(field.control));
    QPalette palette = box->palette();
    const bool marked = std::ranges::find(form.MarkedBoxes, field.control) !=
                        form.MarkedBoxes.end();
    palette.setColor(
        QPalette::Base,
        marked ? QColor(kMarkedBox.red, kMarkedBox.green, kMarkedBox.blue)
               : QApplication::palette(box).color(QPalette::Base));
    box->setPalette(palette);
  }
  SetTextIfChanged(SSBCarrier, form.SSBCarrier.text);
  SSBCarrier->setVisible(form.SSBCarrier.visible);
  Label10->setVisible(form.Label10_visible);
  OnAir->setText(QString::fromStdString(form.OnAir).replace(
      QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void MainForm::Form_Load() {
  const Form initial = InitialForm();
  JTMode->setCurrentIndex(initial.JTMode.list_index);
  Config->setCurrentIndex(initial.Config.list_index);
}

void MainForm::ShowWarningLine(const Form& form) {
  const QString caption = QString::fromStdString(form.Warning.caption);
  const QString first = form.Warnings.empty()
                            ? caption
                            : QString::fromStdString(form.Warnings.front());
  // "  (+2 more)", kept whole when the first warning has to be cut.
  const QString more =
      caption.startsWith(first) ? caption.mid(first.size()) : QString();
  const auto fits = [this](const QFont& font, const QString& text) {
    const QRect room(0, 0, Warning->width(), Warning->height());
    const QRect needed = QFontMetrics(font).boundingRect(
        room, Qt::AlignHCenter | Qt::TextWordWrap, text);
    return needed.width() <= room.width() && needed.height() <= room.height();
  };
  QFont font = Warning->font();
  for (double points = kWarningFontPoints;; points -= 0.5) {
    font.setPointSizeF(points);
    if (points <= kWarningSmallestPoints || fits(font, caption)) break;
  }
  QString shown = caption;
  for (qsizetype keep = first.size(); keep > 0 && !fits(font, shown); --keep) {
    shown = first.left(keep - 1) + QChar(0x2026) + more;
  }
  Warning->setFont(font);
  Warning->setWordWrap(true);
  Warning->setText(shown);
  QStringList all;
  for (const std::string& warning : form.Warnings) {
    all << QString::fromStdString(warning);
  }
  Warning->setToolTip(all.join('\n'));
  Warning->setVisible(form.Warning.visible);
}

RunOutcome MainForm::Run() {
  RunOutcome outcome = Calculate(ReadForm());
  WriteForm(FormAfterRun(outcome));
  if (outcome.failed_step != RunStep::kNone) ReportFailure(outcome);
  return outcome;
}

void MainForm::Command1_Click() { Run(); }

void MainForm::CopyAsm_Click() { CopyOutput(OutputFormat::kAsm); }

void MainForm::CopyC_Click() { CopyOutput(OutputFormat::kC); }

// The clipboard gets the platform's line ends from Qt: LF here, and Qt
// makes them CR LF on Windows.
void MainForm::CopyOutput(OutputFormat format) {
  const RunOutcome outcome = Run();
  if (outcome.failed_step != RunStep::kNone || RefuseCopy(outcome)) return;
  QApplication::clipboard()->setText(
      QString::fromStdString(RenderOutput(format, outcome))
          .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// The file dialog is Qt's own, window-modal and not waited for, like the
// failure box; the run it saves is the one made when Save was pressed.
void MainForm::Save_Click() {
  const RunOutcome outcome = Run();
  if (outcome.failed_step != RunStep::kNone || RefuseCopy(outcome)) return;
  auto* dialog = new QFileDialog(this, QStringLiteral("Save the tuning words"));
  dialog->setObjectName(QStringLiteral("SaveOutput"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  QStringList filters;
  for (const SaveChoice& choice : kSaveChoices) {
    filters << QStringLiteral("%1 (*.%2)")
                   .arg(ToQString(choice.label), ToQString(choice.extension));
  }
  dialog->setNameFilters(filters);
  // A name without an extension gets the chosen format's.
  connect(dialog, &QFileDialog::fileSelected, this,
          [this, dialog, filters, outcome](QString path) {
            const SaveChoice& choice = kSaveChoices[std::max<qsizetype>(
                0, filters.indexOf(dialog->selectedNameFilter()))];
            if (!QFileInfo(path).fileName().contains(QLatin1Char('.'))) {
              path += QLatin1Char('.') + ToQString(choice.extension);
            }
            SaveOutput(outcome, path, choice.format);
          });
  dialog->open();
}

void MainForm::SaveOutput(const RunOutcome& outcome, const QString& path,
                          OutputFormat chosen) {
  const std::string name = path.toStdString();
  const std::string error =
      safe_file::SaveFile(name, RenderOutput(FormatForFile(name, chosen), outcome));
  if (error.empty()) return;
  auto* box = new QMessageBox(
      QMessageBox::Warning, windowTitle(),
      QStringLiteral("Cannot save %1: %2").arg(path, ToQString(error)),
      QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("SaveFailure"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// Words of 0 put nothing on the air; they stay in the listing, with the
// warning that says what to change, but do not leave the program.
bool MainForm::RefuseCopy(const RunOutcome& outcome) {
  const std::string refusal = CopyRefusal(outcome);
  if (refusal.empty()) return false;
  auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                              ToQString(refusal), QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("CopyRefused"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  return true;
}

// The box is window-modal and not waited for, so the event loop (and a
// test driving it) goes on.
void MainForm::ReportFailure(const RunOutcome& outcome) {
  auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                              ToQString(FailureMessage(outcome)),
                              QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("CalculateFailure"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace corvane
