#include "window/main_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "core/calculate.h"
#include "window/corvane.xpm"

namespace corvane {
namespace {

// Positions are kept in twips so that they can be checked against the
// design sheet; 15 twips are one device-independent pixel, and Qt scales
// those on high-dpi screens.
constexpr int kTwipsPerPixel = 15;

void PlaceInTwips(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(left / kTwipsPerPixel, top / kTwipsPerPixel,
                       width / kTwipsPerPixel, height / kTwipsPerPixel);
}

// Compiled in as XPM, which Qt reads itself; any other format goes through
// QImageReader, which first looks through Qt's image format plugins, 0.6 ms
// of the window's start.
QIcon FormIcon() { return QIcon(QPixmap(kFormIconXpm)); }

void SetTextColor(QWidget* control, const QColor& color) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::Text, color);
  control->setPalette(palette);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption,
                  Qt::Alignment alignment) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setAlignment(alignment | Qt::AlignTop);
  // No access keys: an ampersand in a caption is text.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLineEdit* MakeTextBox(QWidget* parent, const char* name,
                       const std::string& text) {
  auto* box = new QLineEdit(QString::fromStdString(text), parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setCursorPosition(0);
  return box;
}

// Qt's editable combo box keeps its selection while the user types, can
// complete or insert the typed text, and reselects a matching entry when
// the field loses focus. The form's lists must instead have no selected
// entry once the field is typed into, so that a Calculate run sees the
// typed text as no choice at all.
QComboBox* MakeComboBox(QWidget* parent, const char* name,
                        const std::vector<ListEntry>& entries) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromUtf8(name));
  // Given its field, the box is editable without what setEditable(true)
  // builds first: the popup list, styled for a box that is not editable
  // and styled again when it opens. A field that has a completer stops
  // the box building one over the list; the form's lists complete
  // nothing, and taking the stand-in away deletes it. Together that is a
  // millisecond at start.
  auto* field = new QLineEdit(box);
  field->setPalette(box->palette());
  field->setCompleter(new QCompleter(field));
  box->setLineEdit(field);
  box->setCompleter(nullptr);
  box->setInsertPolicy(QComboBox::NoInsert);
  for (const ListEntry& entry : entries) {
    box->addItem(QString::fromStdString(entry.text),
                 QVariant(static_cast<int>(entry.item_data)));
  }
  box->setCurrentIndex(-1);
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

// "MS Sans Serif" is rarely installed outside Windows. DejaVu Sans, the
// stock sans-serif face on Debian, is wider: at 8.25 pt the longest
// captions overrun their 129-pixel labels, at 7.5 pt all of them fit.
// Asked for by its own name, it also spares Qt asking fontconfig which
// face the generic "Sans Serif" stands for, a millisecond at start.
//
// Hinted to the pixel grid, the small face reads as crisply as the
// bitmap face of the original form, and Qt draws each glyph once instead
// of at up to four sub-pixel offsets: half the glyph work of the first
// frame.
QFont FormFont() {
  const QStringList families = QFontDatabase::families();
  const bool original = families.contains(QStringLiteral("MS Sans Serif"));
  QFont font(original ? QStringLiteral("MS Sans Serif")
             : families.contains(QStringLiteral("DejaVu Sans"))
                 ? QStringLiteral("DejaVu Sans")
                 : QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setPointSizeF(original ? 8.25 : 7.5);
  return font;
}

MainForm::MainForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(
      QStringLiteral("JT4 / PI4  - 32 bit DDS Design Utility     ORSEL"));
  setWindowIcon(FormIcon());
  setFont(FormFont());
  resize(10890 / kTwipsPerPixel, 5355 / kTwipsPerPixel);

  const Form initial = InitialForm();
  const Qt::Alignment right = Qt::AlignRight;

  Label1 = MakeLabel(this, "Label1", "Output Frequency  MHz", right);
  PlaceInTwips(Label1, 360, 480, 1935, 255);
  Fout = MakeTextBox(this, "Fout", initial.Fout);
  PlaceInTwips(Fout, 2400, 480, 1575, 285);
  SetTextColor(Fout, QColor(255, 0, 0));

  Label2 = MakeLabel(this, "Label2", "RF Multiplication", right);
  PlaceInTwips(Label2, 360, 840, 1935, 255);
  Mult = MakeTextBox(this, "Mult", initial.Mult);
  PlaceInTwips(Mult, 2400, 840, 1575, 285);
  SetTextColor(Mult, QColor(255, 0, 0));

  Label3 = MakeLabel(this, "Label3", "Master Reference  MHz", right);
  PlaceInTwips(Label3, 360, 1200, 1935, 255);
  Fref = MakeTextBox(this, "Fref", initial.Fref);
  PlaceInTwips(Fref, 2400, 1200, 1575, 285);
  SetTextColor(Fref, QColor(255, 0, 0));

  Label4 = MakeLabel(this, "Label4", "JT4 Submode or PI4", right);
  PlaceInTwips(Label4, 360, 1560, 1935, 255);
  JTMode = MakeComboBox(this, "JTMode", JTModeEntries());
  JTMode->setEditText(QString::fromStdString(initial.JTMode.text));
  PlaceInTwips(JTMode, 2400, 1560, 1575, 315);

  Ref800 = new QCheckBox(QStringLiteral("JT4G Reference Tone0 = 800Hz"), this);
  Ref800->setObjectName(QStringLiteral("Ref800"));
  Ref800->setChecked(initial.Ref800 != 0);
  PlaceInTwips(Ref800, 720, 2040, 3255, 255);

  Label5 = MakeLabel(this, "Label5", "Reference Tone   Hz", right);
  PlaceInTwips(Label5, 360, 2400, 1935, 255);
  RefTone = MakeTextBox(this, "RefTone", initial.RefTone);
  PlaceInTwips(RefTone, 2400, 2400, 1575, 285);

  Label6 = MakeLabel(this, "Label6", "FSK CW  (key up) Tone", right);
  PlaceInTwips(Label6, 360, 2760, 1935, 255);
  UpTone = MakeTextBox(this, "UpTone", initial.UpTone);
  PlaceInTwips(UpTone, 2400, 2760, 1575, 285);

  Label7 = MakeLabel(this, "Label7", "FSK CW (key down) Tone", right);
  PlaceInTwips(Label7, 360, 3120, 1935, 255);
  DownTone = MakeTextBox(this, "DownTone", initial.DownTone);
  PlaceInTwips(DownTone, 2400, 3120, 1575, 285);

  Label9 = MakeLabel(this, "Label9", "Aux Tone  Hz", right);
  PlaceInTwips(Label9, 360, 3480, 1935, 255);
  SpTone = MakeTextBox(this, "SpTone", initial.SpTone);
  PlaceInTwips(SpTone, 2400, 3480, 1575, 285);

  Label8 = MakeLabel(this, "Label8", "Configuration", right);
  PlaceInTwips(Label8, 360, 3840, 1935, 255);
  Config = MakeComboBox(this, "Config", ConfigEntries());
  PlaceInTwips(Config, 2400, 3840, 1575, 315);

  Command1 = new QPushButton(QStringLiteral("Calculate"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setAutoDefault(false);
  Command1->setDefault(false);
  PlaceInTwips(Command1, 2400, 4200, 1575, 495);

  Warning = MakeLabel(this, "Warning", "Warning", Qt::AlignHCenter);
  QFont warning_font = font();
  warning_font.setPointSizeF(13.5);
  Warning->setFont(warning_font);
  QPalette warning_palette = Warning->palette();
  warning_palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
  Warning->setPalette(warning_palette);
  PlaceInTwips(Warning, 4920, 120, 4575, 495);
  Warning->hide();

  Text1 = new QPlainTextEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves on to the next control, as in every other box of the form.
  Text1->setTabChangesFocus(true);
  PlaceInTwips(Text1, 4440, 720, 6135, 3255);

  Label10 = MakeLabel(this, "Label10", "SSB Carrier, Tuning Point", right);
  PlaceInTwips(Label10, 5760, 4080, 1935, 255);
  Label10->hide();
  SSBCarrier = MakeTextBox(this, "SSBCarrier", initial.SSBCarrier.text);
  PlaceInTwips(SSBCarrier, 7800, 4080, 1575, 285);
  SSBCarrier->hide();

  // Hidden controls drop out of this chain by themselves.
  QWidget* const focus_order[] = {
      Fout,     Mult,  Fref,   RefTone, UpTone,     DownTone, JTMode,
      Command1, Text1, Config, SpTone,  SSBCarrier, Ref800};
  for (std::size_t i = 1; i < std::size(focus_order); ++i) {
    setTabOrder(focus_order[i - 1], focus_order[i]);
  }

  connect(Fout, &QLineEdit::textChanged, this, &MainForm::Fout_Change);
  connect(Mult, &QLineEdit::textChanged, this, &MainForm::Mult_Change);
  connect(Fref, &QLineEdit::textChanged, this, &MainForm::Fref_Change);
  connect(Command1, &QPushButton::clicked, this, &MainForm::Command1_Click);

  Form_Load();
  Fout->setFocus();
}

Form MainForm::ReadForm() const {
  Form form;
  form.Fout = Fout->text().toStdString();
  form.Mult = Mult->text().toStdString();
  form.Fref = Fref->text().toStdString();
  form.RefTone = RefTone->text().toStdString();
  form.UpTone = UpTone->text().toStdString();
  form.DownTone = DownTone->text().toStdString();
  form.SpTone = SpTone->text().toStdString();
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
  Warning->setText(QString::fromStdString(form.Warning.caption));
  Warning->setVisible(form.Warning.visible);
  SetTextIfChanged(SSBCarrier, form.SSBCarrier.text);
  SSBCarrier->setVisible(form.SSBCarrier.visible);
  Label10->setVisible(form.Label10_visible);
}

void MainForm::Form_Load() {
  const Form initial = InitialForm();
  JTMode->setCurrentIndex(initial.JTMode.list_index);
  Config->setCurrentIndex(initial.Config.list_index);
}

void MainForm::Fout_Change() { SetTextColor(Fout, QColor(0, 0, 0)); }

void MainForm::Mult_Change() { SetTextColor(Mult, QColor(0, 0, 0)); }

void MainForm::Fref_Change() { SetTextColor(Fref, QColor(0, 0, 0)); }

void MainForm::Command1_Click() {
  const RunOutcome outcome = Calculate(ReadForm());
  WriteForm(outcome.form);
  if (outcome.failed_step != 0) ReportFailure(outcome);
}

// Window-modal and not waited for, so the event loop (and a test driving
// it) goes on; the form stays as the failed run left it.
void MainForm::ReportFailure(const RunOutcome& outcome) {
  auto* box = new QMessageBox(
      QMessageBox::Warning, windowTitle(),
      QStringLiteral("The Calculate run stopped at step %1: %2.")
          .arg(outcome.failed_step)
          .arg(QString::fromStdString(outcome.failure)),
      QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("CalculateFailure"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace corvane
