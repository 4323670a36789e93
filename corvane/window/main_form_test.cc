// Drives MainForm the way a user does, with key and mouse events, and
// checks what the window shows.
#include "window/main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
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

#include "tests/listings.h"

namespace corvane {
namespace {

// Each test works on a freshly shown window: it sends key and mouse events to child controls
// looked up by object name, then compares texts, colours, places and visibility with fixed
// expectations. The helpers cover the steps several tests share: replacing a field's text, picking
// a list entry and walking the tab order. Results are read from the widgets or, for the listing,
// through ReadForm, which gives it back with CR LF line ends. Controls must keep their object
// names, since the lookups depend on them.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Fits edit boxes, which paint in the Text role; a label's colour has to be read from WindowText
// instead.
QColor TextColor(const QWidget* box) {
  return box->palette().color(QPalette::Text);
}

// Replaces a field's whole text as a user does: select all, then type.
void TypeOver(QWidget* field, const QString& text) {
  // Real key events make the line edit emit textEdited, which setText would not. The combo box
  // handler that drops the selected entry listens to that signal, so the list tests depend on
  // typing here.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
}

}  // namespace

// Qt Test runs the private slots as tests in the order they are declared. It calls init and
// cleanup around each one, and once for every row where a slot with the suffix _data supplies
// rows.
class MainFormTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void FreshStartShowsTheInitialForm();
  void ControlsKeepTheirPlaceOnResize();
  void EveryCaptionFitsItsBox();
  void EditingTurnsOnlyThatBoxBlack();
  void CalculateFillsTheForm_data();
  void CalculateFillsTheForm();
  void ListingCopiesLineByLine();
  void Ref800SetsTheReferenceToneOnCalculate();
  void TypingIntoAListFailsTheRunUntilAnEntryIsPicked_data();
  void TypingIntoAListFailsTheRunUntilAnEntryIsPicked();
  void TabOrderTakesInTheCarrierBoxAfterTheFirstRun();

 private:
  // Gives null when no child has both this name and this type. Tests that loop over a table check
  // for that before using the result, so that a failure names the control.
  template <typename T>
  T* Find(const char* name) const {
    return form_->findChild<T*>(QString::fromLatin1(name));
  }
  QStringList WalkTabOrder() const;
  void PickEntry(QComboBox* box, int index) const;

  // Owns the form and, through Qt's parent links, its controls and any message box still open when
  // a test ends.
  std::unique_ptr<MainForm> form_;
};

void MainFormTest::init() {
  form_ = std::make_unique<MainForm>();
  form_->show();
  // Keyboard focus exists only in an active window. Without this wait QApplication::focusWidget()
  // could still be null when a test reads it.
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void MainFormTest::cleanup() { form_.reset(); }

// Returns the names in visiting order with Fout both first and last, so a complete round shows
// that the chain closes. Hidden controls do not appear, because Tab passes over them.
QStringList MainFormTest::WalkTabOrder() const {
  Find<QLineEdit>("Fout")->setFocus();
  QStringList names;
  // The limit ends the walk when the chain never comes back to Fout; the list then holds 20 names
  // and the comparison in the caller fails.
  for (int i = 0; i < 20; ++i) {
    QWidget* focused = QApplication::focusWidget();
    // An editable combo box hands the focus to its edit field.
    if (qobject_cast<QComboBox*>(focused->parentWidget())) {
      focused = focused->parentWidget();
    }
    names << focused->objectName();
    if (i > 0 && names.last() == QLatin1String("Fout")) break;
    // The key goes to the widget that really has the focus, not to the combo box whose name was
    // noted. Text1 lets go of the focus too, since the form sets it to change focus on Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  return names;
}

// Selects through the popup as a user would, instead of calling setCurrentIndex. A failed QVERIFY
// leaves just this helper and not the calling test, so callers check currentIndex afterwards where
// it matters.
void MainFormTest::PickEntry(QComboBox* box, int index) const {
  box->showPopup();
  QAbstractItemView* view = box->view();
  QVERIFY(QTest::qWaitForWindowExposed(view->window()));
  const QRect item = view->visualRect(view->model()->index(index, 0));
  // visualRect is in the viewport's coordinates, so the click must go to the viewport and not to
  // the view around it.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
  // Waits for the popup to close; while it is open it would take the next mouse click meant for
  // the form.
  QTRY_VERIFY(!view->isVisible());
}

void MainFormTest::FreshStartShowsTheInitialForm() {
  QCOMPARE(form_->windowTitle(),
           QString("JT4 / PI4  - 32 bit DDS Design Utility     ORSEL"));
  QCOMPARE(form_->size(), QSize(726, 357));
  // The pixels of the desktop's icon, corner to corner.
  const QImage desktop_icon(CORVANE_DESKTOP_ICON);
  // An icon file that cannot be read gives a null image. Checking here keeps a load failure apart
  // from a difference in pixels.
  QVERIFY(!desktop_icon.isNull());
  // Both sides are brought to one pixel format first, because images in different formats do not
  // compare equal even when they look the same.
  QCOMPARE(form_->windowIcon().pixmap(32, 32).toImage().convertToFormat(
               QImage::Format_ARGB32),
           desktop_icon.convertToFormat(QImage::Format_ARGB32));

  auto* jt_mode = Find<QComboBox>("JTMode");
  // The list is built with no entry selected; index 3 comes from Form_Load, which applies the
  // initial form.
  QCOMPARE(jt_mode->currentIndex(), 3);
  QCOMPARE(jt_mode->currentText(), QString("D"));
  const QStringList modes = {"A", "B", "C", "D", "E", "F", "G", "PI4"};
  // Runs parallel to the names above: entry 3, "D", carries 9 and entry 6, "G", carries 72. The
  // number is stored with the entry and does not follow from its position.
  const int mode_data[] = {1, 2, 4, 9, 18, 36, 72, 0};
  // Must come before the loop: a failed comparison returns at once, so a longer list cannot index
  // past the end of the two arrays.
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
    // The tone boxes are compared with the application's palette rather than with black, so the
    // test holds under a desktop theme with another text colour.
    QCOMPARE(TextColor(field), box.color);
  }
  QCOMPARE(Find<QPlainTextEdit>("Text1")->toPlainText(), QString());
  for (const char* hidden : {"Warning", "Label10", "SSBCarrier"}) {
    // isHidden reports the control's own hidden state, which ReadForm also uses, whether or not
    // the window around it is on screen.
    QVERIFY2(Find<QWidget>(hidden)->isHidden(), hidden);
  }
  auto* warning = Find<QLabel>("Warning");
  QCOMPARE(warning->palette().color(QPalette::WindowText), kRed);
  // The size before any run. ShowWarningLine may lower it in steps of half a point when a caption
  // does not fit.
  QCOMPARE(warning->font().pointSizeF(), 13.5);
  // The constructor gives Fout the focus as its last step, after the tab order is set.
  QCOMPARE(QApplication::focusWidget(), Find<QLineEdit>("Fout"));

  // Enter in a field must not press the button.
  auto* command1 = Find<QPushButton>("Command1");
  QVERIFY(!command1->isDefault() && !command1->autoDefault());
  QTest::keyClick(Find<QLineEdit>("Fout"), Qt::Key_Return);
  QCOMPARE(Find<QPlainTextEdit>("Text1")->toPlainText(), QString());
}

void MainFormTest::ControlsKeepTheirPlaceOnResize() {
  // Left, top, width, height in pixels: the sheet's twips over 15.
  const struct {
    const char* name;
    QRect place;
  } controls[] = {
      {"Label1", {24, 32, 129, 17}},     {"Fout", {160, 32, 105, 19}},
      {"Label2", {24, 56, 129, 17}},     {"Mult", {160, 56, 105, 19}},
      {"Label3", {24, 80, 129, 17}},     {"Fref", {160, 80, 105, 19}},
      {"Label4", {24, 104, 129, 17}},    {"JTMode", {160, 104, 105, 21}},
      {"Ref800", {48, 136, 217, 17}},    {"Label5", {24, 160, 129, 17}},
      {"RefTone", {160, 160, 105, 19}},  {"Label6", {24, 184, 129, 17}},
      {"UpTone", {160, 184, 105, 19}},   {"Label7", {24, 208, 129, 17}},
      {"DownTone", {160, 208, 105, 19}}, {"Label9", {24, 232, 129, 17}},
      {"SpTone", {160, 232, 105, 19}},   {"Label8", {24, 256, 129, 17}},
      {"Config", {160, 256, 105, 21}},   {"Command1", {160, 280, 105, 33}},
      {"Warning", {328, 8, 305, 33}},    {"Text1", {296, 48, 409, 217}},
      {"Label10", {384, 272, 129, 17}},  {"SSBCarrier", {520, 272, 105, 19}},
  };
  // The opening size, a larger one and a smaller one. The form's minimum is its opening size, so
  // asking for 300 by 200 brings it back to 726 by 357.
  for (QSize size : {QSize(726, 357), QSize(1200, 800), QSize(300, 200)}) {
    form_->resize(size);
    // Lets the resize and anything it sets off be handled before the places are read.
    QCoreApplication::processEvents();
    for (const auto& control : controls) {
      auto* widget = Find<QWidget>(control.name);
      QVERIFY2(widget, control.name);
      QCOMPARE(widget->geometry(), control.place);
    }
  }
  form_->showMaximized();
  QCoreApplication::processEvents();
  QCOMPARE(Find<QWidget>("Text1")->geometry(), QRect(296, 48, 409, 217));
}

void MainFormTest::EveryCaptionFitsItsBox() {
  // Hidden labels are found as well. Warning has no text yet and passes here trivially, which is
  // why it is measured separately below.
  for (QLabel* label : form_->findChildren<QLabel*>()) {
    const QFontMetrics metrics(label->font());
    // Measures the caption as a single line in the font really in use. FormFont chooses a smaller
    // size when its preferred face is not installed, and this check fails if that size is still
    // too wide.
    QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(),
             qPrintable(label->objectName()));
    QVERIFY2(metrics.height() <= label->height(),
             qPrintable(label->objectName()));
  }
  // The longest caption the warning line is given.
  auto* warning = Find<QLabel>("Warning");
  QVERIFY(QFontMetrics(warning->font())
              .horizontalAdvance("Resolution too low for this mode") <=
          warning->width());
  auto* ref800 = Find<QCheckBox>("Ref800");
  // The size hint counts the check mark and its spacing as well as the caption, so measuring the
  // text alone would not be enough.
  QVERIFY(ref800->sizeHint().width() <= ref800->width());
  auto* command1 = Find<QPushButton>("Command1");
  QVERIFY(command1->sizeHint().width() <= command1->width());
  for (const char* name : {"JTMode", "Config"}) {
    auto* box = Find<QComboBox>(name);
    QLineEdit* field = box->lineEdit();
    // QLineEdit keeps 2 pixels free at each side of its text.
    const int room = field->contentsRect().width() - 4;
    // All entries are measured, since any of them can be picked and then has to show in full in
    // the field.
    for (int i = 0; i < box->count(); ++i) {
      QVERIFY2(field->fontMetrics().horizontalAdvance(box->itemText(i)) <= room,
               qPrintable(box->itemText(i)));
    }
  }
}

void MainFormTest::EditingTurnsOnlyThatBoxBlack() {
  auto* mult = Find<QLineEdit>("Mult");
  // Boxes start with the cursor at position 0. Without End the 5 would land in front and give
  // "524" instead of "245".
  QTest::keyClick(mult, Qt::Key_End);
  QTest::keyClick(mult, Qt::Key_5);
  QCOMPARE(mult->text(), QString("245"));
  QCOMPARE(TextColor(mult), kBlack);
  QCOMPARE(TextColor(Find<QLineEdit>("Fout")), kRed);
  QCOMPARE(TextColor(Find<QLineEdit>("Fref")), kRed);
  // The text is back at its initial value but the colour is not: black marks that the box was
  // edited, not that its value differs.
  QTest::keyClick(mult, Qt::Key_Backspace);
  QCOMPARE(mult->text(), QString("24"));
  QCOMPARE(TextColor(mult), kBlack);

  auto* ref_tone = Find<QLineEdit>("RefTone");
  const QColor before = TextColor(ref_tone);
  // RefTone is not red to begin with, so no colour handler is connected to it and the edit, which
  // makes it "91270", changes nothing but the text.
  QTest::keyClick(ref_tone, Qt::Key_9);
  QCOMPARE(TextColor(ref_tone), before);
}

// Each row gives the text for Fref and the listing and warning expected from it; the other fields
// keep their initial values.
void MainFormTest::CalculateFillsTheForm_data() {
  QTest::addColumn<QString>("fref");
  QTest::addColumn<QString>("listing");
  QTest::addColumn<QString>("warning");  // empty: no warning shown
  QTest::newRow("default form")
      << "250" << kDefaultListing << "Ref too low, check values";
  QTest::newRow("300 MHz reference") << "300" << kFref300Listing << "";
}

void MainFormTest::CalculateFillsTheForm() {
  QFETCH(QString, fref);
  QFETCH(QString, listing);
  QFETCH(QString, warning);
  // Typing 250 over 250 still counts as an edit, because the box passes through "2" and "25". Fref
  // is therefore black in both rows and is left out of the colour checks at the end.
  TypeOver(Find<QLineEdit>("Fref"), fref);
  // A run replaces whatever the user left in the listing box.
  QTest::keyClicks(Find<QPlainTextEdit>("Text1"), "notes");
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);

  // The edit box holds plain line breaks; ReadForm turns them back into CR LF, the form in which
  // the expected listings are written.
  QCOMPARE(QString::fromStdString(form_->ReadForm().Text1), listing);
  QCOMPARE(Find<QLabel>("Warning")->isVisible(), !warning.isEmpty());
  if (!warning.isEmpty()) QCOMPARE(Find<QLabel>("Warning")->text(), warning);
  QVERIFY(Find<QLabel>("Label10")->isVisible());
  QVERIFY(Find<QLineEdit>("SSBCarrier")->isVisible());
  // Fout less the 1270 Hz of RefTone: 2320.1 - 0.00127 = 2320.09873. The reference frequency has
  // no part in it, so both rows expect the same text.
  QCOMPARE(Find<QLineEdit>("SSBCarrier")->text(), QString("2320.09873"));
  // A failed run would leave its message box as a child of the form, so finding none shows that
  // the run went through.
  QVERIFY(!form_->findChild<QMessageBox*>());
  // The run never writes the three red boxes.
  QCOMPARE(TextColor(Find<QLineEdit>("Fout")), kRed);
  QCOMPARE(TextColor(Find<QLineEdit>("Mult")), kRed);
}

void MainFormTest::ListingCopiesLineByLine() {
  TypeOver(Find<QLineEdit>("Fref"), "300");
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  auto* text1 = Find<QPlainTextEdit>("Text1");
  // Every line of the listing is a block of its own, wrapped or not.
  QCOMPARE(text1->document()->blockCount(), 11);
  // Empties the clipboard so that text left from earlier cannot pass for the copy made here.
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
  // The run itself changes the tone, and WriteForm carries it back into the box. Ticking the check
  // box alone leaves 1270 standing, as checked above.
  QCOMPARE(ref_tone->text(), QString("800"));
  QVERIFY(Find<QLabel>("Warning")->isVisible());
  QCOMPARE(Find<QLabel>("Warning")->text(),
           QString("Tone0 offset / wrong mode - check"));
  QVERIFY(form_->ReadForm().Text1.find("Tone 0  2320.1004134MHz") !=
          std::string::npos);

  // Submode G is the one the 800 Hz reference is meant for.
  PickEntry(Find<QComboBox>("JTMode"), 6);
  QCOMPARE(Find<QComboBox>("JTMode")->currentIndex(), 6);
  // Ref800 is still ticked, so the mode is the one input that differs from the previous run, and
  // the warning has to go away again.
  QTest::mouseClick(command1, Qt::LeftButton);
  QVERIFY(Find<QLabel>("Warning")->isHidden());
  QCOMPARE(ref_tone->text(), QString("800"));
}

void MainFormTest::TypingIntoAListFailsTheRunUntilAnEntryIsPicked_data() {
  QTest::addColumn<QString>("list");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("entry");
  QTest::addColumn<QString>("step");
  // Counts the CR LF pairs in the listing after the failed run: 0 when it stops before any output,
  // 9 when it stops at the resolution.
  QTest::addColumn<int>("lines_left");
  // The submode is read before the listing starts; the configuration
  // only fails the resolution, after the eight tone lines.
  QTest::newRow("JTMode, an entry's own text") << "JTMode"
                                               << "D" << 3 << "step 5" << 0;
  QTest::newRow("JTMode, other text") << "JTMode"
                                      << "Q" << 3 << "step 5" << 0;
  QTest::newRow("Config, an entry's own text")
      << "Config"
      << "Direct Freq Gen" << 0 << "step 8" << 9;
  // Nothing completes the start of an entry to the whole of it.
  QTest::newRow("Config, the start of an entry") << "Config"
                                                 << "Dir" << 0 << "step 8" << 9;
}

void MainFormTest::TypingIntoAListFailsTheRunUntilAnEntryIsPicked() {
  QFETCH(QString, list);
  QFETCH(QString, typed);
  QFETCH(int, entry);
  QFETCH(QString, step);
  QFETCH(int, lines_left);
  auto* box = form_->findChild<QComboBox*>(list);
  const int entries = box->count();
  box->lineEdit()->setFocus();
  TypeOver(box->lineEdit(), typed);
  // With index -1 the list has no selected entry, even if the typed text equals one. This state,
  // not the text, is what makes the run fail.
  QCOMPARE(box->currentIndex(), -1);
  // Clearing the index also empties the field. The handler puts the typed text and the cursor
  // back, so "Dir" can be typed on from "D" without losing a letter.
  QCOMPARE(box->currentText(), typed);
  // Neither Enter nor leaving the field brings a selection back, and
  // Enter adds no entry.
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
  // Holds because MakeComboBox cuts the combo box off from its field's editingFinished signal,
  // which would otherwise reselect a matching entry.
  QCOMPARE(box->currentIndex(), -1);
  QCOMPARE(box->count(), entries);
  QCOMPARE(box->currentText(), typed);

  auto* command1 = Find<QPushButton>("Command1");
  QTest::mouseClick(command1, Qt::LeftButton);
  // ReportFailure opens the box without waiting for it, so control comes back to the test while
  // the box is up, and it is found as a child of the form.
  auto* message = form_->findChild<QMessageBox*>();
  QVERIFY(message);
  QTRY_VERIFY(message->isVisible());
  QVERIFY2(message->text().contains(step), qPrintable(message->text()));
  const QString text1 = QString::fromStdString(form_->ReadForm().Text1);
  QCOMPARE(text1.isEmpty() ? 0 : text1.count("\r\n"), lines_left);
  QVERIFY(!text1.contains("Resolution"));
  // The carrier box first appears after a successful run, and none has happened in this window
  // yet.
  QVERIFY(Find<QLineEdit>("SSBCarrier")->isHidden());
  QTest::keyClick(message, Qt::Key_Return);
  // The box deletes itself on closing, but not until the event loop runs. Waiting for that
  // matters, because the later check that no message box exists would otherwise find this one.
  QTRY_VERIFY(!form_->findChild<QMessageBox*>());

  // The program goes on, and picking the entry makes the next run work.
  PickEntry(box, entry);
  QCOMPARE(box->currentIndex(), entry);
  QTest::mouseClick(command1, Qt::LeftButton);
  QVERIFY(!form_->findChild<QMessageBox*>());
  QVERIFY(form_->ReadForm().Text1.find("Resolution") != std::string::npos);
  QVERIFY(Find<QLineEdit>("SSBCarrier")->isVisible());
}

void MainFormTest::TabOrderTakesInTheCarrierBoxAfterTheFirstRun() {
  // Fout stands at both ends because WalkTabOrder stops at its second visit.
  const QStringList before = {
      "Fout",     "Mult",  "Fref",   "RefTone", "UpTone", "DownTone", "JTMode",
      "Command1", "Text1", "Config", "SpTone",  "Ref800", "Fout"};
  QCOMPARE(WalkTabOrder(), before);
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  QStringList after = before;
  // Ref800 is at index 11, so SSBCarrier goes in between SpTone and Ref800 and the rest of the
  // order stays as it was. The 14 names are within the 20 steps of the walk.
  after.insert(after.indexOf("Ref800"), "SSBCarrier");
  QCOMPARE(WalkTabOrder(), after);
}

}  // namespace corvane

// Supplies main with a QApplication, which widgets need. The moc output is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(corvane::MainFormTest)
#include "main_form_test.moc"
