// SPDX-License-Identifier: GPL-3.0-or-later
// Drives MainForm the way a user does, with key and mouse events, and
// checks what the window shows.
#include "corvane/window/main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <memory>

#include "corvane/core/calculate.h"
#include "corvane/core/controls.h"
#include "corvane/core/output_formats.h"
#include "shared/examples/corvane_listings.h"

namespace corvane {
namespace {

// Runs the real form on screen under Qt Test, works it through synthetic key and mouse events, and
// compares what it then shows, copies or saves with fixed strings or with what the core renders
// for the same input. Each test, and each data row, starts on a newly built form with the initial
// values and the reference at 250 MHz. The usual path is to replace a field's text, trigger
// Calculate, then read the listing, the warning line or the clipboard. The clipboard belongs to
// the whole process, so tests that read it set or clear it first.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kMarked(kMarkedBox.red, kMarkedBox.green, kMarkedBox.blue);

// The 276.2 belongs to the initial Fout and Mult: 2320.1 MHz / 24 is a DDS frequency of 96.67 MHz,
// and 96.67 / 0.35 is 276.2. So 250 MHz brings this warning and 300 MHz does not. Changing the
// form's starting values means changing this text.
const QString kRefTooLow =
    "Ref too low, check values: Master Reference must be above 276.2 MHz "
    "for these tones (each tone's DDS frequency stays below 0.35 of the "
    "clock)";
const QString kTone0Note =
    "Tone0 offset / wrong mode - check: the 800 Hz reference is meant for "
    "JT4G; pick G, or clear \"JT4G Reference Tone0 = 800Hz\"";

// What the core renders for the initial form with the reference at 300
// MHz, with the clipboard's line ends.
QString Rendered(OutputFormat format) {
  // Only Fref differs from the start, so this matches a form on which a test has typed 300 into
  // Fref and changed nothing else.
  Form form = InitialForm();
  form.Fref = "300";
  // Turning CRLF into LF lets one expected text serve the clipboard and the files; a caller whose
  // own side may hold CRLF must convert it the same way.
  return QString::fromStdString(RenderOutput(format, Calculate(form)))
      .replace("\r\n", "\n");
}

QColor TextColor(const QWidget* box) {
  return box->palette().color(QPalette::Text);
}

// Replaces a field's whole text as a user does: select all, then type.
void TypeOver(QWidget* field, const QString& text) {
  // Typing replaces the selection, so the field sees real edits, not a setText() call. An empty
  // text would send no keys and leave the old text in place, still selected.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
}

}  // namespace

// Qt Test finds the tests through the meta object: every private slot runs as a test except
// init(), cleanup() and the ones ending in _data, which supply rows to the test of the same name.
// Helpers therefore stay outside the slots section.
class MainFormTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test function and before each data row, so rows of one test never see one
  // another's form.
  void init();
  void cleanup();

  void FreshStartShowsTheInitialForm();
  void BuiltControlsMatchTheTable();
  void EveryCaptionFitsItsBox();
  void EditingTurnsOnlyThatBoxBlack();
  void CalculateFillsTheForm_data();
  void CalculateFillsTheForm();
  void ListingCopiesLineByLine();
  void Ref800SetsTheReferenceToneOnCalculate();
  void TypedListTextRunsAsTheEntryItNames_data();
  void TypedListTextRunsAsTheEntryItNames();
  void EnterOrSpaceOnTheButtonPressesIt();
  void EnterInAnyFieldCalculates();
  void AFieldNotWhollyANumberIsShownAndMarked();
  void TheWarningLineShowsTheMostSeriousFirstAndFits();
  void CopyButtonsPutTheFormatsOnTheClipboard();
  void SaveWritesTheChosenFormatToAFile();
  void CopyAndSaveRefuseWordsOfZero();
  void CopiedTextCarriesTheWarnings();
  void OnAirColumnShowsEachTone();
  void TabOrderTakesInTheCarrierBoxAfterTheFirstRun();
  void AltKeysTakeTheFocusToTheirFields();

 private:
  // Looks a control up by object name and type, at any depth below the form. The result is null
  // when the name is unknown or the widget is of another type.
  template <typename T>
  T* Find(const char* name) const {
    return form_->findChild<T*>(QString::fromLatin1(name));
  }
  QStringList WalkTabOrder() const;
  void PickEntry(QComboBox* box, int index) const;

  // Owns the window and, through it, its child widgets; pointers got from Find() are dead once
  // cleanup() has run.
  std::unique_ptr<MainForm> form_;
};

void MainFormTest::init() {
  form_ = std::make_unique<MainForm>();
  form_->show();
  // Focus and shortcuts work only in an active window, so no test may start before this holds. If
  // it fails, Qt Test skips the test function.
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void MainFormTest::cleanup() { form_.reset(); }

// Presses Tab from Fout until the focus is back there and returns the names passed, so a full
// round begins and ends with "Fout". The window must be active.
QStringList MainFormTest::WalkTabOrder() const {
  Find<QLineEdit>("Fout")->setFocus();
  QStringList names;
  // The limit ends the walk if the focus never comes back to Fout. A full round needs 17 entries
  // at most here, with the carrier box shown.
  for (int i = 0; i < 20; ++i) {
    QWidget* focused = QApplication::focusWidget();
    // An editable combo box hands the focus to its edit field.
    if (qobject_cast<QComboBox*>(focused->parentWidget())) {
      focused = focused->parentWidget();
    }
    names << focused->objectName();
    // The first entry is Fout itself, so only a later one ends the round.
    if (i > 0 && names.last() == QLatin1String("Fout")) break;
    // The key goes to the widget that really has the focus; for a combo box that is its edit
    // field, not the box whose name was just noted.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  return names;
}

// Picks an entry through the open popup, as a click would, so the box gets its normal selection
// signals. A failed check returns from this helper only; the calling test carries on.
void MainFormTest::PickEntry(QComboBox* box, int index) const {
  box->showPopup();
  QAbstractItemView* view = box->view();
  QVERIFY(QTest::qWaitForWindowExposed(view->window()));
  const QRect item = view->visualRect(view->model()->index(index, 0));
  // Item rectangles are in viewport coordinates, so the click must go to the viewport and not to
  // the view.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
  // The popup closes after the click has been handled; waiting keeps it from catching the events
  // that the test sends next.
  QTRY_VERIFY(!view->isVisible());
}

void MainFormTest::FreshStartShowsTheInitialForm() {
  QCOMPARE(form_->windowTitle(),
           QString("JT4 / PI4  - 32 bit DDS Design Utility     ORSEL"));
  // 15 twips make one pixel at 96 dots per inch, since an inch has 1440 twips. The height is given
  // in pixels already.
  QCOMPARE(form_->size(), QSize(kClientWidthTwips / 15, 357));
  QCOMPARE(form_->windowIcon().pixmap(32, 32).size(), QSize(32, 32));

  auto* jt_mode = Find<QComboBox>("JTMode");
  QCOMPARE(jt_mode->currentIndex(), 3);
  QCOMPARE(jt_mode->currentText(), QString("D"));
  const QStringList modes = {"A", "B", "C", "D", "E", "F", "G", "PI4"};
  const int mode_data[] = {1, 2, 4, 9, 18, 36, 72, 0};
  QCOMPARE(jt_mode->count(), modes.size());
  for (int i = 0; i < jt_mode->count(); ++i) {
    QCOMPARE(jt_mode->itemText(i), modes[i]);
    QCOMPARE(jt_mode->itemData(i).toInt(), mode_data[i]);
  }
  auto* config = Find<QComboBox>("Config");
  QCOMPARE(config->currentIndex(), 0);
  QCOMPARE(config->currentText(), QString("Direct Freq Gen"));
  QCOMPARE(config->count(), 2);
  QCOMPARE(config->itemText(1), QString("Reverse DDS"));
  QVERIFY(!Find<QCheckBox>("Ref800")->isChecked());

  // Three boxes start red; the others are compared with the application's own text colour, which
  // depends on the desktop's palette and need not be black.
  const struct {
    const char* name;
    const char* text;
    QColor color;
  } boxes[] = {
      {"Fout", "2320.1", kRed},
      {"Mult", "24", kRed},
      {"Fref", "250", kRed},
      {"RefTone", "1270", QApplication::palette().color(QPalette::Text)},
      {"UpTone", "400", QApplication::palette().color(QPalette::Text)},
      {"DownTone", "800", QApplication::palette().color(QPalette::Text)},
      {"SpTone", "1000", QApplication::palette().color(QPalette::Text)},
  };
  for (const auto& box : boxes) {
    auto* field = Find<QLineEdit>(box.name);
    QVERIFY2(field, box.name);
    QCOMPARE(field->text(), QString(box.text));
    QCOMPARE(TextColor(field), box.color);
  }
  QCOMPARE(Find<QPlainTextEdit>("Text1")->toPlainText(), QString());
  for (const char* hidden : {"Warning", "Label10", "SSBCarrier"}) {
    // isHidden() tells whether the widget itself was hidden, whatever the state of its window,
    // which isVisible() would mix in.
    QVERIFY2(Find<QWidget>(hidden)->isHidden(), hidden);
  }
  auto* warning = Find<QLabel>("Warning");
  QCOMPARE(warning->palette().color(QPalette::WindowText), kRed);
  QCOMPARE(warning->font().pointSizeF(), 13.5);
  QCOMPARE(QApplication::focusWidget(), Find<QLineEdit>("Fout"));
}

// Each control stands where the table puts it, with its kind, caption and
// state at start, at any size of the window; the window never gets smaller
// than the form.
void MainFormTest::BuiltControlsMatchTheTable() {
  const QSize client(kClientWidthTwips / 15, 357);
  QCOMPARE(form_->minimumSize(), client);
  for (QSize size : {client, QSize(1200, 800), QSize(300, 200)}) {
    form_->resize(size);
    // Lets the resize and any layout work take effect before the geometry is read.
    QCoreApplication::processEvents();
    // expandedTo() takes the larger of each dimension: asking for a height of 200 must give 357,
    // while 1200 x 800 is granted in full.
    QCOMPARE(form_->size(), size.expandedTo(client));
    for (const Control& control : FormControls()) {
      // The length is passed along because the table's text need not end in a null character.
      const QString name = QString::fromUtf8(control.name.data(),
                                             qsizetype(control.name.size()));
      auto* widget = form_->findChild<QWidget*>(name);
      QVERIFY2(widget, qPrintable(name));
      const TwipsRect& twips = control.twips;
      // The table is in twips and the division drops any remainder: a left edge of 4440 twips
      // stands at pixel 296, and must do so at all three window sizes.
      QCOMPARE(widget->geometry(), QRect(twips.left / 15, twips.top / 15,
                                         twips.width / 15, twips.height / 15));
      QCOMPARE(widget->isHidden(), control.hidden);
      QCOMPARE(widget->toolTip(),
               QString::fromUtf8(control.tooltip.data(),
                                 qsizetype(control.tooltip.size())));
      // With its access key marked: "&Output Frequency  MHz".
      const QString text = QString::fromStdString(AccessKeyCaption(control));
      // Labels draw with the WindowText role and the other kinds with Text, so the red has to be
      // looked for in the role that the control uses.
      const QColor color = widget->palette().color(
          control.kind == ControlKind::kLabel ? QPalette::WindowText
                                              : QPalette::Text);
      // Works both ways: a control marked red must be red, and one that is not marked must not be.
      QCOMPARE(color == kRed, control.red_text);
      switch (control.kind) {
        case ControlKind::kLabel: {
          auto* label = qobject_cast<QLabel*>(widget);
          QVERIFY2(label, qPrintable(name));
          QCOMPARE(label->text(), text);
          const Qt::Alignment horizontal =
              control.alignment == Alignment::kRight    ? Qt::AlignRight
              : control.alignment == Alignment::kCentre ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
          QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, horizontal);
          // A label with kFormFontPoints follows the form's font, so it is measured against the
          // size the form reports; another size must match the table exactly.
          QCOMPARE(label->font().pointSizeF(),
                   control.font_points == kFormFontPoints
                       ? form_->font().pointSizeF()
                       : control.font_points);
          break;
        }
        case ControlKind::kTextBox:
          QVERIFY2(qobject_cast<QLineEdit*>(widget), qPrintable(name));
          QCOMPARE(qobject_cast<QLineEdit*>(widget)->text(), text);
          break;
        case ControlKind::kMultiLineTextBox:
          QVERIFY2(qobject_cast<QPlainTextEdit*>(widget), qPrintable(name));
          QCOMPARE(qobject_cast<QPlainTextEdit*>(widget)->toPlainText(), text);
          break;
        case ControlKind::kComboBox: {
          auto* box = qobject_cast<QComboBox*>(widget);
          QVERIFY2(box && box->isEditable(), qPrintable(name));
          QCOMPARE(box->currentText(), text);
          const std::vector<ListEntry>& entries = ListEntriesOf(control.name);
          // Entries are compared in order, text and item data together, because the tests pick
          // them by index.
          QCOMPARE(box->count(), qsizetype(entries.size()));
          for (int i = 0; i < box->count(); ++i) {
            QCOMPARE(box->itemText(i), QString::fromStdString(entries[i].text));
            QCOMPARE(box->itemData(i).toInt(), entries[i].item_data);
          }
          break;
        }
        case ControlKind::kCheckBox:
          QVERIFY2(qobject_cast<QCheckBox*>(widget), qPrintable(name));
          QCOMPARE(qobject_cast<QCheckBox*>(widget)->text(), text);
          break;
        case ControlKind::kPushButton:
          QVERIFY2(qobject_cast<QPushButton*>(widget), qPrintable(name));
          QCOMPARE(qobject_cast<QPushButton*>(widget)->text(), text);
          break;
      }
    }
  }
  form_->showMaximized();
  QCoreApplication::processEvents();
  // The listing box is checked once more in a maximized window, with its pixels written out
  // instead of derived from the table.
  QCOMPARE(Find<QWidget>("Text1")->geometry(), QRect(296, 48, 409, 217));
}

void MainFormTest::EveryCaptionFitsItsBox() {
  // Takes in hidden labels too. They are measured with the text they hold at start, so text that a
  // run sets later is not covered here.
  for (QLabel* label : form_->findChildren<QLabel*>()) {
    const QFontMetrics metrics(label->font());
    // The ampersand of an access key is not drawn.
    const QString shown = QString(label->text()).remove(QLatin1Char('&'));
    QVERIFY2(metrics.horizontalAdvance(shown) <= label->width(),
             qPrintable(label->objectName()));
    QVERIFY2(metrics.height() <= label->height(),
             qPrintable(label->objectName()));
  }
  auto* ref800 = Find<QCheckBox>("Ref800");
  // The size hint includes the check mark or button frame as well as the caption, so it is a
  // stricter test than the width of the text alone.
  QVERIFY(ref800->sizeHint().width() <= ref800->width());
  auto* command1 = Find<QPushButton>("Command1");
  QVERIFY(command1->sizeHint().width() <= command1->width());
  for (const char* name : {"JTMode", "Config"}) {
    auto* box = Find<QComboBox>(name);
    QLineEdit* field = box->lineEdit();
    // QLineEdit keeps 2 pixels free at each side of its text.
    const int room = field->contentsRect().width() - 4;
    for (int i = 0; i < box->count(); ++i) {
      QVERIFY2(field->fontMetrics().horizontalAdvance(box->itemText(i)) <= room,
               qPrintable(box->itemText(i)));
    }
  }
}

void MainFormTest::EditingTurnsOnlyThatBoxBlack() {
  auto* mult = Find<QLineEdit>("Mult");
  QTest::keyClick(mult, Qt::Key_End);
  QTest::keyClick(mult, Qt::Key_5);
  QCOMPARE(mult->text(), QString("245"));
  QCOMPARE(TextColor(mult), kBlack);
  QCOMPARE(TextColor(Find<QLineEdit>("Fout")), kRed);
  QCOMPARE(TextColor(Find<QLineEdit>("Fref")), kRed);
  // The text is back to what it was at start, yet the box stays black: the edit itself counts, not
  // a comparison with the first value.
  QTest::keyClick(mult, Qt::Key_Backspace);
  QCOMPARE(mult->text(), QString("24"));
  QCOMPARE(TextColor(mult), kBlack);

  auto* ref_tone = Find<QLineEdit>("RefTone");
  // The colour is compared with its own earlier value, since a box that did not start red keeps
  // the palette's colour, whatever that is.
  const QColor before = TextColor(ref_tone);
  QTest::keyClick(ref_tone, Qt::Key_9);
  QCOMPARE(TextColor(ref_tone), before);
}

void MainFormTest::CalculateFillsTheForm_data() {
  QTest::addColumn<QString>("fref");
  QTest::addColumn<QString>("listing");
  QTest::addColumn<QString>("warning");  // empty: no warning shown
  // Both rows leave the other fields at their start values, so only the reference decides whether
  // the warning appears.
  QTest::newRow("default form") << "250" << kDefaultListing << kRefTooLow;
  QTest::newRow("300 MHz reference") << "300" << kFref300Listing << "";
}

void MainFormTest::CalculateFillsTheForm() {
  QFETCH(QString, fref);
  QFETCH(QString, listing);
  QFETCH(QString, warning);
  TypeOver(Find<QLineEdit>("Fref"), fref);
  // A run replaces whatever the user left in the listing box.
  QTest::keyClicks(Find<QPlainTextEdit>("Text1"), "notes");
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);

  // ReadForm() gives the listing with CRLF line ends, as the expected listing has them; the box's
  // own toPlainText() would give LF.
  QCOMPARE(QString::fromStdString(form_->ReadForm().Text1), listing);
  auto* line = Find<QLabel>("Warning");
  QCOMPARE(line->isVisible(), !warning.isEmpty());
  // What to change is on the line; the tool tip has the whole warning
  // when the line cannot.
  if (!warning.isEmpty()) {
    QVERIFY2(line->text().startsWith(
                 "Ref too low, check values: Master Reference must be above "
                 "276.2 MHz"),
             qPrintable(line->text()));
    // Passes when the line holds the whole warning, and otherwise demands the whole warning in the
    // tool tip.
    QCOMPARE(line->text() == warning ? warning : line->toolTip(), warning);
  }
  QVERIFY(Find<QLabel>("Label10")->isVisible());
  QVERIFY(Find<QLineEdit>("SSBCarrier")->isVisible());
  // This is 2320.1 MHz less the 1270 Hz in RefTone: 2320.1 - 0.00127 = 2320.09873. The reference
  // has no part in it, so both rows expect the same value.
  QCOMPARE(Find<QLineEdit>("SSBCarrier")->text(), QString("2320.09873"));
  // A failed run opens a message box as a child of the form, so finding none shows that the run
  // completed.
  QVERIFY(!form_->findChild<QMessageBox*>());
  // The run never writes the three red boxes.
  QCOMPARE(TextColor(Find<QLineEdit>("Fout")), kRed);
  QCOMPARE(TextColor(Find<QLineEdit>("Mult")), kRed);
}

void MainFormTest::ListingCopiesLineByLine() {
  TypeOver(Find<QLineEdit>("Fref"), "300");
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  // Text with ten line ends makes eleven blocks.
  auto* text1 = Find<QPlainTextEdit>("Text1");
  // Every line of the listing is a block of its own, wrapped or not.
  QCOMPARE(text1->document()->blockCount(), 11);
  // Without this, the same text left by another test could make the comparison pass.
  QApplication::clipboard()->clear();
  QTest::keyClick(text1, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(text1, Qt::Key_C, Qt::ControlModifier);
  // The clipboard carries the platform's line ends; on Linux that is LF.
  QCOMPARE(QApplication::clipboard()->text(),
           QString(kFref300Listing).replace("\r\n", "\n"));
}

void MainFormTest::Ref800SetsTheReferenceToneOnCalculate() {
  TypeOver(Find<QLineEdit>("Fref"), "300");
  auto* ref800 = Find<QCheckBox>("Ref800");
  QTest::mouseClick(ref800, Qt::LeftButton);
  QVERIFY(ref800->isChecked());
  auto* ref_tone = Find<QLineEdit>("RefTone");
  QCOMPARE(ref_tone->text(), QString("1270"));  // nothing before the run

  auto* command1 = Find<QPushButton>("Command1");
  QTest::mouseClick(command1, Qt::LeftButton);
  QCOMPARE(ref_tone->text(), QString("800"));
  QVERIFY(Find<QLabel>("Warning")->isVisible());
  QCOMPARE(Find<QLabel>("Warning")->toolTip(), kTone0Note);
  QVERIFY2(Find<QLabel>("Warning")->text().startsWith(
               "Tone0 offset / wrong mode - check: "),
           qPrintable(Find<QLabel>("Warning")->text()));
  // Tone 0 is listed 413.4 Hz above 2320.1 MHz, which shows that the run computed with the new
  // reference tone and did not just write it into the box.
  QVERIFY(form_->ReadForm().Text1.find("Tone 0  2320.1004134MHz") !=
          std::string::npos);

  // Submode G is the one the 800 Hz reference is meant for.
  PickEntry(Find<QComboBox>("JTMode"), 6);
  QCOMPARE(Find<QComboBox>("JTMode")->currentIndex(), 6);
  QTest::mouseClick(command1, Qt::LeftButton);
  // With G picked the note has no cause left, and 300 MHz keeps the range warning away, so the
  // line must disappear although the reference tone is still 800.
  QVERIFY(Find<QLabel>("Warning")->isHidden());
  QCOMPARE(ref_tone->text(), QString("800"));
}

void MainFormTest::TypedListTextRunsAsTheEntryItNames_data() {
  QTest::addColumn<QString>("list");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("entry");        // to pick after a failure
  QTest::addColumn<QString>("failure");  // empty: the run completes
  QTest::addColumn<int>("lines_left");   // of a failed run
  QTest::addColumn<QString>("header");   // of a completed run
  // Matching ignores case and surrounding blanks; the next row types " a " and must reach the same
  // submode.
  QTest::newRow("JTMode, A") << "JTMode"
                             << "A" << 0 << "" << 0 << "JT4A";
  QTest::newRow("JTMode, a with blanks") << "JTMode"
                                         << " a " << 0 << "" << 0 << "JT4A";
  // The submode is needed before anything can be listed, so this failure leaves no lines. The
  // entry picked afterwards is 3, submode D.
  QTest::newRow("JTMode, Q")
      << "JTMode"
      << "Q" << 3 << "Pick a JT4 submode or PI4 from the list" << 0 << "";
  QTest::newRow("Config, in capitals")
      << "Config"
      << "DIRECT FREQ GEN" << 0 << "" << 0 << "Direct Freq Gen   JT4D";
  // The start of an entry is not the entry; the configuration only fails
  // the resolution, after the eight tone lines.
  QTest::newRow("Config, the start of an entry")
      << "Config"
      << "Dir" << 0 << "Pick a Configuration from the list" << 9 << "";
}

// Types into a list's field, runs, and follows one of two paths: a recognized text must complete,
// while another must fail with a message, mark the warning line and recover once an entry is
// picked.
void MainFormTest::TypedListTextRunsAsTheEntryItNames() {
  QFETCH(QString, list);
  QFETCH(QString, typed);
  QFETCH(int, entry);
  QFETCH(QString, failure);
  QFETCH(int, lines_left);
  QFETCH(QString, header);
  auto* box = form_->findChild<QComboBox*>(list);
  const int entries = box->count();
  box->lineEdit()->setFocus();
  TypeOver(box->lineEdit(), typed);
  // Typing selects nothing, even when the text is exactly an entry's name; the run reads the text
  // and matches it itself.
  QCOMPARE(box->currentIndex(), -1);
  QCOMPARE(box->currentText(), typed);
  // Leaving the field brings no selection back.
  QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
  QCOMPARE(box->currentIndex(), -1);
  // An editable combo box can add typed text as a new entry; an unchanged count shows that this
  // one does not.
  QCOMPARE(box->count(), entries);
  QCOMPARE(box->currentText(), typed);

  auto* command1 = Find<QPushButton>("Command1");
  auto* warning = Find<QLabel>("Warning");
  QTest::mouseClick(command1, Qt::LeftButton);
  const QString text1 = QString::fromStdString(form_->ReadForm().Text1);
  if (failure.isEmpty()) {
    QVERIFY(!form_->findChild<QMessageBox*>());
    QVERIFY2(text1.section("\r\n", 0, 0).contains(header), qPrintable(text1));
    QVERIFY(text1.contains("Resolution"));
    return;
  }

  // The box is already there when the click returns, so it must be opened without blocking; a
  // modal loop inside the click would hang the test.
  auto* message = form_->findChild<QMessageBox*>();
  QVERIFY(message);
  QTRY_VERIFY(message->isVisible());
  // It names the field to change, never the step or the arithmetic.
  QCOMPARE(message->text(), failure);
  QCOMPARE(message->informativeText(), QString());
  // Each line ends in CRLF, so counting the line ends counts the lines that were written before
  // the run failed.
  QCOMPARE(text1.isEmpty() ? 0 : text1.count("\r\n"), lines_left);
  QVERIFY(!text1.contains("Resolution"));
  QVERIFY(Find<QLineEdit>("SSBCarrier")->isHidden());
  // The warning line tells that the listing is not for these inputs.
  QVERIFY(warning->isVisible());
  // A shortened line ends in one character that is not part of the message. Dropping the last
  // character leaves a true beginning in either case, shortened or whole.
  QVERIFY2(
      ("Calculate failed: " + failure).startsWith(warning->text().chopped(1)),
      qPrintable(warning->text()));
  // An empty tool tip means that the line shows everything; otherwise the whole text must be in
  // the tool tip.
  QCOMPARE(warning->toolTip().isEmpty() ? warning->text() : warning->toolTip(),
           "Calculate failed: " + failure);
  QTest::keyClick(message, Qt::Key_Return);
  // The box is destroyed some time after it closes, so this waits. Otherwise the checks for "no
  // message box" further down could find the old one.
  QTRY_VERIFY(!form_->findChild<QMessageBox*>());

  // The program goes on; picking the entry makes the next run complete,
  // which takes the failure off the warning line.
  PickEntry(box, entry);
  QCOMPARE(box->currentIndex(), entry);
  QTest::mouseClick(command1, Qt::LeftButton);
  QVERIFY(!form_->findChild<QMessageBox*>());
  QVERIFY(form_->ReadForm().Text1.find("Resolution") != std::string::npos);
  QVERIFY(Find<QLineEdit>("SSBCarrier")->isVisible());
  // The reference is still 250 MHz, so a completed run brings back the range warning in place of
  // the failure.
  QVERIFY(warning->text().startsWith("Ref too low, check values: "));
  QCOMPARE(warning->toolTip(), kRefTooLow);
}

void MainFormTest::EnterOrSpaceOnTheButtonPressesIt() {
  auto* text1 = Find<QPlainTextEdit>("Text1");
  auto* command1 = Find<QPushButton>("Command1");
  const struct {
    Qt::Key key;
    const char* name;
  } keys[] = {{Qt::Key_Return, "Return"},
              {Qt::Key_Enter, "Enter"},
              {Qt::Key_Space, "Space"}};
  for (const auto& press : keys) {
    // Emptied before each key, so a listing can only come from that press.
    text1->clear();
    command1->setFocus();
    QTest::keyClick(command1, press.key);
    QVERIFY2(text1->toPlainText().startsWith("FreqData"), press.name);
  }
}

void MainFormTest::EnterInAnyFieldCalculates() {
  auto* text1 = Find<QPlainTextEdit>("Text1");
  QStringList fields;
  for (const Control& control : FormControls()) {
    // The multi-line box is left out, since Enter there belongs to its text.
    if (control.kind == ControlKind::kTextBox ||
        control.kind == ControlKind::kComboBox) {
      fields << QString::fromUtf8(control.name.data(),
                                  qsizetype(control.name.size()));
    }
  }
  // Eight text boxes, the carrier box among them, and two lists. The count catches a field added
  // to the table or lost from it.
  QCOMPARE(fields.size(), 10);
  // The carrier box is hidden until a run has completed, and a hidden field cannot take the focus;
  // this first run brings it up.
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  for (const QString& name : fields) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      text1->clear();
      QWidget* field = form_->findChild<QWidget*>(name);
      // The keys of an editable combo box go to its edit field, which is also what holds the
      // focus.
      if (auto* box = qobject_cast<QComboBox*>(field)) field = box->lineEdit();
      field->setFocus();
      QTest::keyClick(field, key);
      QVERIFY2(text1->toPlainText().startsWith("FreqData"), qPrintable(name));
    }
  }
  // A list's field still keeps its selection and gains no entry.
  QCOMPARE(Find<QComboBox>("JTMode")->currentIndex(), 3);
  QCOMPARE(Find<QComboBox>("JTMode")->count(), 8);
}

void MainFormTest::AFieldNotWhollyANumberIsShownAndMarked() {
  auto* fout = Find<QLineEdit>("Fout");
  auto* warning = Find<QLabel>("Warning");
  // Taken before any run, so the later checks compare with the desktop's real background and do
  // not assume white.
  const QColor base = fout->palette().color(QPalette::Base);
  TypeOver(Find<QLineEdit>("Fref"), "300");
  TypeOver(fout, "2320,1");
  QTest::keyClick(fout, Qt::Key_Return);
  // Read as 2320: the run lists what it computed, and says so.
  QVERIFY(form_->ReadForm().Text1.find("Tone 4  2320.0000000MHz") !=
          std::string::npos);
  QVERIFY(warning->isVisible());
  QCOMPARE(warning->text(),
           QString("Output Frequency \"2320,1\" was read as 2320"));
  QCOMPARE(fout->palette().color(QPalette::Base), kMarked);
  QCOMPARE(Find<QLineEdit>("Mult")->palette().color(QPalette::Base), base);
  QVERIFY(!form_->findChild<QMessageBox*>());

  // Correcting the text and running again must undo both signs, the warning and the background.
  TypeOver(fout, "2320.1");
  QTest::keyClick(fout, Qt::Key_Return);
  QVERIFY(warning->isHidden());
  QCOMPARE(fout->palette().color(QPalette::Base), base);
}

void MainFormTest::TheWarningLineShowsTheMostSeriousFirstAndFits() {
  // Submode A brings the resolution warning, Ref800 outside submode G the note, and the untouched
  // 250 MHz reference the range warning: three at once.
  PickEntry(Find<QComboBox>("JTMode"), 0);
  QTest::mouseClick(Find<QCheckBox>("Ref800"), Qt::LeftButton);
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  auto* warning = Find<QLabel>("Warning");
  QVERIFY(warning->isVisible());
  // The range warning outranks the resolution warning and the Tone0
  // note; the line says how many more there are, and its tool tip has
  // them all.
  QVERIFY2(warning->text().startsWith("Ref too low, check values: "),
           qPrintable(warning->text()));
  // Three warnings less the one shown leaves two.
  QVERIFY2(warning->text().endsWith("  (+2 more)"),
           qPrintable(warning->text()));
  const QStringList all = warning->toolTip().split('\n');
  QCOMPARE(all.size(), 3);
  QCOMPARE(all[0], kRefTooLow);
  QVERIFY(all[1].startsWith("Resolution too low for this mode: "));
  QCOMPARE(all[2], kTone0Note);
  // Shrunk and wrapped into the line's box, never cut off.
  const QRect needed =
      QFontMetrics(warning->font())
          .boundingRect(warning->rect(), Qt::AlignHCenter | Qt::TextWordWrap,
                        warning->text());
  QVERIFY(needed.height() <= warning->height());
  QVERIFY(needed.width() <= warning->width());
  // The font must have shrunk, but not below the limit that keeps it readable.
  QVERIFY(warning->font().pointSizeF() >= kWarningSmallestPoints);
  QVERIFY(warning->font().pointSizeF() < kWarningFontPoints);
}

void MainFormTest::CopyButtonsPutTheFormatsOnTheClipboard() {
  TypeOver(Find<QLineEdit>("Fref"), "300");
  const struct {
    const char* button;
    OutputFormat format;
  } buttons[] = {{"CopyAsm", OutputFormat::kAsm}, {"CopyC", OutputFormat::kC}};
  for (const auto& b : buttons) {
    QApplication::clipboard()->clear();
    // The listing and the clipboard are both emptied, so each button has to run and copy by
    // itself.
    Find<QPlainTextEdit>("Text1")->clear();
    QTest::mouseClick(Find<QPushButton>(b.button), Qt::LeftButton);
    // Each runs Calculate first, so what it copies is for the fields as
    // they stand.
    QCOMPARE(QString::fromStdString(form_->ReadForm().Text1),
             QString(kFref300Listing));
    QCOMPARE(QApplication::clipboard()->text(), Rendered(b.format));
  }
  // 0.838 Hz is half a tuning step on the air: 300 MHz / 2^32 is 0.0698 Hz, times 24 is 1.676 Hz,
  // and half of that is 0.838.
  QVERIFY(Rendered(OutputFormat::kAsm).contains("\n; Resolution  0.838Hz\n"));

  // A failed run copies nothing.
  QApplication::clipboard()->setText("before");
  // A multiplier of 0 makes the run fail, so the text put on the clipboard just before must still
  // be there.
  TypeOver(Find<QLineEdit>("Mult"), "0");
  QTest::mouseClick(Find<QPushButton>("CopyAsm"), Qt::LeftButton);
  QCOMPARE(QApplication::clipboard()->text(), QString("before"));
  QTRY_VERIFY(form_->findChild<QMessageBox*>());
}

void MainFormTest::SaveWritesTheChosenFormatToAFile() {
  // The process id keeps test runs going on at the same time out of each other's folder; whatever
  // an earlier process with the same id left is removed first.
  const QString folder =
      QDir::temp().filePath(QStringLiteral("corvane_save_%1")
                                .arg(QCoreApplication::applicationPid()));
  QDir(folder).removeRecursively();
  QVERIFY(QDir().mkpath(folder));
  TypeOver(Find<QLineEdit>("Fref"), "300");
  // Works the dialog from button to close. The filter is an index into the dialog's own list, and
  // a failed check leaves only this lambda, not the test.
  const auto save = [this](const QString& path, int filter) {
    QTest::mouseClick(Find<QPushButton>("Save"), Qt::LeftButton);
    auto* dialog = form_->findChild<QFileDialog*>("SaveOutput");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // The user's yes to replacing a file is not what is tested here.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->selectNameFilter(dialog->nameFilters()[filter]);
    dialog->selectFile(path);
    // What the dialog's Save button does.
    QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
    QTRY_VERIFY(!form_->findChild<QFileDialog*>("SaveOutput"));
  };
  const auto read = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                          : QString("(unreadable)");
  };
  // The chosen filter's format, or the one the name's extension stands for.
  save(folder + "/tones.inc", 0);
  QCOMPARE(read(folder + "/tones.inc").replace("\r\n", "\n"),
           Rendered(OutputFormat::kAsm));
  // The assembler filter is chosen but the name ends in .h, so C is written: an extension that is
  // known wins over the filter.
  save(folder + "/tones.h", 0);
  QCOMPARE(read(folder + "/tones.h"), Rendered(OutputFormat::kC));
  // With no extension in the name, the filter decides the format and its extension is added to the
  // name.
  save(folder + "/tones", 2);
  QCOMPARE(read(folder + "/tones.json"), Rendered(OutputFormat::kJson));
  // Replaced in one step, leaving nothing else in the folder.
  save(folder + "/tones.inc", 3);
  QCOMPARE(read(folder + "/tones.inc").replace("\r\n", "\n"),
           Rendered(OutputFormat::kAsm));
  // The three files are tones.inc, tones.h and tones.json. Hidden ones are counted too, so a
  // temporary file left behind would show.
  QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);
  QVERIFY(!form_->findChild<QMessageBox*>());
  QDir(folder).removeRecursively();
}

// After a run that set words to 0, neither Copy nor Save lets them out:
// a message says why, the clipboard keeps what it had, no dialog opens,
// and the listing stays in its box.
void MainFormTest::CopyAndSaveRefuseWordsOfZero() {
  // The form stays at its 250 MHz start, which is too low for these tones, so the run completes
  // but sets their words to 0.
  for (const char* button : {"CopyAsm", "CopyC", "Save"}) {
    QApplication::clipboard()->setText("before");
    QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QString("before"));
    QVERIFY(!form_->findChild<QFileDialog*>("SaveOutput"));
    auto* box = form_->findChild<QMessageBox*>("CopyRefused");
    QVERIFY2(box, button);
    QVERIFY(box->text().startsWith(
        "Not copied or saved: the tuning words of tones 0, 1, 2, 3, 4, 5, 6 "
        "and 7 are 0"));
    QVERIFY(box->text().endsWith(kRefTooLow));
    QCOMPARE(QString::fromStdString(form_->ReadForm().Text1),
             QString(kDefaultListing));
    box->done(QMessageBox::Ok);
    // The next button must not find this round's box, which would pass for its own.
    QTRY_VERIFY(!form_->findChild<QMessageBox*>("CopyRefused"));
  }
}

// After a run that needs a look, the copy begins with its warnings as
// comments: "2320,1" read as 2320 goes with the words.
void MainFormTest::CopiedTextCarriesTheWarnings() {
  TypeOver(Find<QLineEdit>("Fref"), "300");
  TypeOver(Find<QLineEdit>("Fout"), "2320,1");
  QTest::mouseClick(Find<QPushButton>("CopyAsm"), Qt::LeftButton);
  const QString copied = QApplication::clipboard()->text();
  // The warning comes first and the listing follows directly on the next line, beginning with its
  // usual "FreqData".
  QVERIFY2(copied.startsWith("; WARNING: Output Frequency \"2320,1\" was "
                             "read as 2320\nFreqData"),
           qPrintable(copied));
  QTest::mouseClick(Find<QPushButton>("CopyC"), Qt::LeftButton);
  QVERIFY(QApplication::clipboard()->text().startsWith(
      "// WARNING: Output Frequency \"2320,1\" was read as 2320\n/* DDS"));
  // The listing box shows the listing alone.
  QVERIFY(!Find<QPlainTextEdit>("Text1")->toPlainText().contains("WARNING"));
  QVERIFY(!form_->findChild<QMessageBox*>());
}

// Beside the listing, each tone's frequency on the air and its error; the
// 10 GHz beacon on a 10 MHz reference in reverse shows PI4's tone 0 12.76
// Hz high and warns of it.
void MainFormTest::OnAirColumnShowsEachTone() {
  auto* on_air = Find<QLabel>("OnAir");
  QCOMPARE(on_air->text(), QString());
  TypeOver(Find<QLineEdit>("Fout"), "10368.9");
  TypeOver(Find<QLineEdit>("Mult"), "96");
  TypeOver(Find<QLineEdit>("Fref"), "10");
  PickEntry(Find<QComboBox>("JTMode"), 7);
  PickEntry(Find<QComboBox>("Config"), 1);
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  const QStringList lines = on_air->text().split('\n');
  QCOMPARE(lines.size(), 9);
  // The first line is not a tone, so tone 0 is lines[1] and tone 1 is lines[2]. The tones shown
  // are 208.6 Hz apart; taking off their errors, +12.76 and -13.01 Hz, gives the 234.37 Hz wanted
  // between them.
  QCOMPARE(lines[1], QString("0  10368.8998960  +12.76 Hz"));
  QCOMPARE(lines[2], QString("1  10368.9001046  -13.01 Hz"));
  // The most serious warning whole, on up to three lines.
  QVERIFY(Find<QLabel>("Warning")->text().startsWith("Tone error:"));
  // U+2026 is the ellipsis, which would mean that the text had been cut short.
  QVERIFY(!Find<QLabel>("Warning")->text().contains(QChar(0x2026)));
  // Every line fits the column.
  const QFontMetrics metrics(on_air->font());
  for (const QString& line : lines) {
    QVERIFY2(metrics.horizontalAdvance(line) <= on_air->width(),
             qPrintable(line));
  }
}

void MainFormTest::TabOrderTakesInTheCarrierBoxAfterTheFirstRun() {
  // The left column top to bottom, the buttons, then the right side.
  const QStringList before = {"Fout",    "Mult",     "Fref",     "JTMode",
                              "Ref800",  "RefTone",  "UpTone",   "DownTone",
                              "SpTone",  "Config",   "Command1", "CopyAsm",
                              "CopyC",   "Save",     "Text1",    "Fout"};
  // Also shows that Tab in the listing box moves on and is not typed into it, since Fout follows
  // Text1.
  QCOMPARE(WalkTabOrder(), before);
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  QStringList after = before;
  // The hidden carrier box was passed over in the first walk; once shown it comes right after the
  // listing box, before the round closes at Fout.
  after.insert(after.indexOf("Text1") + 1, "SSBCarrier");
  QCOMPARE(WalkTabOrder(), after);
}

// Alt and a label's underlined letter go to the field beside it; Alt+C
// presses Calculate.
void MainFormTest::AltKeysTakeTheFocusToTheirFields() {
  form_->show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  const struct {
    Qt::Key key;
    const char* field;
  } keys[] = {{Qt::Key_M, "Mult"},   {Qt::Key_R, "Fref"},
              {Qt::Key_B, "JTMode"}, {Qt::Key_T, "RefTone"},
              {Qt::Key_A, "SpTone"}, {Qt::Key_N, "Config"},
              {Qt::Key_O, "Fout"}};
  for (const auto& k : keys) {
    // Sent to whatever has the focus, so each shortcut starts from the field that the one before
    // it reached, lists included.
    QTest::keyClick(QApplication::focusWidget(), k.key, Qt::AltModifier);
    QWidget* focus = QApplication::focusWidget();
    QWidget* field = Find<QWidget>(k.field);
    // A list passes the focus to its edit field, so the field's parent counts as well.
    QVERIFY2(focus == field || focus->parentWidget() == field, k.field);
  }
  QVERIFY(Find<QLabel>("Label1")->buddy() == Find<QWidget>("Fout"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
  // A button's shortcut animates the press and emits the click a moment later, so the listing has
  // to be waited for.
  QTRY_VERIFY(form_->ReadForm().Text1.starts_with("FreqData"));
}

}  // namespace corvane

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(corvane::MainFormTest)
#include "main_form_test.moc"
