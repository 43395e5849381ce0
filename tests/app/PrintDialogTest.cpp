// The print position dialog: parsing in the locale's terms, its messages and its results.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <optional>

#include "PrintFo.h"

using namespace zimbrel;

namespace {

// Maps a row's locale tag to a QLocale. "de" gives German as used in Germany, with a comma as the
// decimal separator; every other tag, including "C", gives the C locale with a point.
QLocale LocaleNamed(const QString& name) {
  return name == QLatin1String("de") ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c();
}

}  // namespace

class TestPrintDialog : public QObject {
  Q_OBJECT

  struct TMessage {
    QString Caption;
    QString Text;
  };
  // Every error box raised during the current test, in order. init empties it, so each test and
  // each data row starts with none.
  std::vector<TMessage> FMessages;

  // Starts from TDesktop::Standard() and replaces only ShowError, so error boxes are recorded in
  // FMessages where the tests can check them. The lambda captures this, so the desktop must not
  // outlive the fixture.
  TDesktop TestDesktop() {
    TDesktop d = TDesktop::Standard();
    d.ShowError = [this](QWidget*, const QString& caption, const QString& text) { FMessages.push_back({caption, text}); };
    return d;
  }

private slots:
  // Runs before every test function and every data row. Parsing and display follow the default
  // QLocale, so a row that switched to German must not affect the next one.
  void init() {
    FMessages.clear();
    QLocale::setDefault(QLocale::c());
  }
  // Restores the C locale after each test, so a German default never leaks into later tests.
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  // "refused" means ParseNumber returned false without throwing. "conversion" means it threw
  // EConvertError. The rows show the two stages: a sign, an exponent, a space, a non-ASCII digit
  // or the other locale's separator is refused, while text made only of allowed characters that
  // still is no number fails conversion.
  void parseNumber_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("outcome");  // "ok", "refused" or "conversion"
    QTest::addColumn<double>("value");
    QTest::newRow("C 12.5") << "C" << "12.5" << "ok" << 12.5;
    QTest::newRow("C comma refused") << "C" << "12,5" << "refused" << 0.0;
    QTest::newRow("C lone zero") << "C" << "0" << "ok" << 0.0;
    QTest::newRow("C 0.0") << "C" << "0.0" << "ok" << 0.0;
    QTest::newRow("C 999") << "C" << "999" << "ok" << 999.0;
    QTest::newRow("C minus") << "C" << "-3" << "refused" << 0.0;
    QTest::newRow("C plus") << "C" << "+3" << "refused" << 0.0;
    QTest::newRow("C exponent") << "C" << "1e3" << "refused" << 0.0;
    QTest::newRow("C space") << "C" << " 1" << "refused" << 0.0;
    // U+0661 is the Arabic-Indic digit one. It is a digit to Unicode but still refused, so only
    // the ASCII digits 0 to 9 pass.
    QTest::newRow("C arabic digit") << "C" << "\u0661" << "refused" << 0.0;
    QTest::newRow("C empty") << "C" << "" << "conversion" << 0.0;
    QTest::newRow("C separator alone") << "C" << "." << "conversion" << 0.0;
    QTest::newRow("C two separators") << "C" << "1.2.3" << "conversion" << 0.0;
    // A "1" followed by 400 zeros is 10^400, far above the largest double (about 1.8e308). Every
    // character is allowed, yet conversion still fails.
    QTest::newRow("C beyond a double") << "C" << ("1" + QString(400, QLatin1Char('0'))) << "conversion" << 0.0;
    QTest::newRow("de 12,5") << "de" << "12,5" << "ok" << 12.5;
    QTest::newRow("de point refused") << "de" << "12.5" << "refused" << 0.0;
    // The trailing zero is accepted, and 0,20 parses to 0.2.
    QTest::newRow("de 0,20") << "de" << "0,20" << "ok" << 0.2;
    QTest::newRow("de separator alone") << "de" << "," << "conversion" << 0.0;
    QTest::newRow("de two separators") << "de" << "1,2,3" << "conversion" << 0.0;
  }

  void parseNumber() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, outcome);
    QFETCH(double, value);
    QLocale::setDefault(LocaleNamed(locale));
    // 77 is a marker value. Refused and failed rows must leave the reference argument untouched,
    // and only an "ok" row may overwrite it.
    double field = 77.0;
    std::optional<QString> error;
    bool accepted = false;
    try {
      accepted = TFormPrint::ParseNumber(text, field);
    } catch (const EConvertError& e) {
      error = QString::fromUtf8(e.what());
    }
    if (outcome == QLatin1String("ok")) {
      QVERIFY(accepted && !error);
      QCOMPARE(field, value);
    } else if (outcome == QLatin1String("refused")) {
      QVERIFY(!accepted && !error);
      QCOMPARE(field, 77.0);
    } else {
      QVERIFY(error.has_value());
      // The exception text quotes the typed text verbatim, so the empty row expects ''.
      QCOMPARE(*error, QStringLiteral("'%1' is not a valid floating point value").arg(text));
      QCOMPARE(field, 77.0);
    }
  }

  // shown holds the expected text of ELeft, ETop and EWidth: two decimals, the locale's separator
  // and no digit grouping. For example, 12345.678 is rounded to 12345.68 and shown without
  // "12,345".
  void formShow_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("left");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("C defaults") << "C" << 10.0 << QStringList{"10.00", "10.00", "0.20"};
    QTest::newRow("de defaults") << "de" << 10.0 << QStringList{"10,00", "10,00", "0,20"};
    QTest::newRow("C no thousands separator") << "C" << 12345.678 << QStringList{"12345.68", "10.00", "0.20"};
    QTest::newRow("de no thousands separator") << "de" << 12345.678 << QStringList{"12345,68", "10,00", "0,20"};
  }

  void formShow() {
    QFETCH(QString, locale);
    QFETCH(double, left);
    QFETCH(QStringList, shown);
    QLocale::setDefault(LocaleNamed(locale));
    TFormPrint dialog(nullptr, TestDesktop());
    // A fresh dialog holds 10 mm left, 10 mm top and 0.2 mm width.
    QCOMPARE(dialog.LeftMM, 10.0);
    QCOMPARE(dialog.TopMM, 10.0);
    QCOMPARE(dialog.WidthMM, 0.2);
    // LeftMM changes after construction but before show. The expected text therefore proves that
    // the edits are filled from the fields when the dialog is shown.
    dialog.LeftMM = left;
    dialog.show();
    QCOMPARE((QStringList{dialog.ELeft->text(), dialog.ETop->text(), dialog.EWidth->text()}), shown);
  }

  // With the planner's longest lines and the warning, nothing is cut and nothing touches:
  // every caption fits its box, the units stay inside the frame, the warning sits whole
  // above the buttons. ctest runs this at 125 % as well.
  void layoutHoldsItsText() {
    TFormPrint dialog(nullptr, TestDesktop());
    dialog.SetActionCaption(QStringLiteral("&Export"));
    // The fixed answer carries the longest plan line and "off" with fWidth. This makes the dialog
    // show LWarning, which is checked next.
    dialog.SetPlanner([](double, double, double) {
      return TFormPrint::TPlanAnswer{QStringLiteral("module 3.090 mm = 73 dots at 600 dpi: Density 20 + 3.00 mm; "
                                                    "symbol 311.4 \u00d7 15.0 mm"),
                                     QStringLiteral("off"), TFormPrint::fWidth};
    });
    dialog.show();
    QVERIFY(dialog.LWarning->isVisible());
    QCOMPARE(dialog.LWarning->text(), QStringLiteral("Off the page: not printed."));
    const QRect client = dialog.rect();
    const auto* frame = dialog.findChild<QFrame*>(QStringLiteral("Bevel1"));
    QVERIFY(frame != nullptr);
    // The frame is shrunk by 2 px on each side, so a label lying on the frame's border counts as
    // leaving it.
    const QRect inside = frame->geometry().adjusted(2, 2, -2, -2);
    // Word-wrapped labels must fit their wrapped height and only need to stay inside the dialog.
    // Single-line labels must fit their width, fit their height with 2 px of slack, and lie inside
    // the frame.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
      if (!label->isVisible()) continue;
      const QString name = label->objectName();
      const QRect box = label->geometry();
      QVERIFY2(client.contains(box), qPrintable(name));
      if (label->wordWrap()) {
        QVERIFY2(label->heightForWidth(box.width()) <= box.height(), qPrintable(name));
      } else {
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= box.width(), qPrintable(name));
        QVERIFY2(label->fontMetrics().height() <= box.height() + 2, qPrintable(name));
        QVERIFY2(inside.contains(box), qPrintable(name + QStringLiteral(" leaves the frame")));
      }
    }
    QVERIFY(dialog.LPlan->geometry().bottom() < dialog.LWarning->geometry().top());
    for (QPushButton* button : {dialog.BOK, dialog.BCancel}) {
      QVERIFY(client.contains(button->geometry()));
      QVERIFY(dialog.LWarning->geometry().bottom() < button->geometry().top());
      QVERIFY(frame->geometry().bottom() < button->geometry().top());
    }
  }

  void form() {
    TFormPrint dialog(nullptr, TestDesktop());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Print infomation"));
    // The size is fixed at 231×148. A minimum equal to the maximum means the dialog cannot be
    // resized.
    QCOMPARE(dialog.size(), QSize(231, 148));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.ELeft->geometry(), QRect(71, 19, 71, 21));
    QCOMPARE(dialog.ETop->geometry(), QRect(71, 45, 71, 21));
    QCOMPARE(dialog.EWidth->geometry(), QRect(71, 71, 71, 21));
    QCOMPARE(dialog.BOK->geometry(), QRect(43, 119, 69, 23));
    QCOMPARE(dialog.BCancel->geometry(), QRect(121, 119, 69, 23));
    QCOMPARE(dialog.BOK->text(), QStringLiteral("&Print"));
    QCOMPARE(dialog.BCancel->text(), QStringLiteral("&Cancel"));
    QVERIFY(dialog.BOK->isDefault());
    QList<QWidget*> chain;
    // Walks the focus chain from ELeft, keeps only widgets that take Tab focus, and stops at five.
    // Labels and the frame never enter the list.
    for (QWidget* w = dialog.ELeft; chain.size() < 5; w = w->nextInFocusChain())
      if (w->focusPolicy() & Qt::TabFocus) chain << w;
    QCOMPARE(chain, (QList<QWidget*>{dialog.ELeft, dialog.ETop, dialog.EWidth, dialog.BOK, dialog.BCancel}));
  }

  void printPressed_data() {
    QTest::addColumn<QString>("locale");
    // fields holds LeftMM, TopMM and WidthMM after the click. The edits are checked left, then
    // top, then width, and each accepted value is stored before the next is read. For example, in
    // "point in de" LeftMM becomes 1 while TopMM stays 10.
    QTest::addColumn<QStringList>("typed");  // left, top, width
    QTest::addColumn<QString>("message");    // empty when accepted
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QList<double>>("fields");
    QTest::newRow("defaults") << "C" << QStringList{"10.00", "10.00", "0.20"} << "" << "" << QList<double>{10, 10, 0.2};
    // When the other locale's separator is typed, the field's error line gains a second line
    // naming the right separator.
    QTest::newRow("comma in C") << "C" << QStringList{"12,5", "1", "1"}
                                << "Left Error\nThe decimal separator is a point, as in 12.5." << "ELeft"
                                << QList<double>{10, 10, 0.2};
    QTest::newRow("point in de") << "de" << QStringList{"1", "2.5", "1"}
                                 << "Top Error\nThe decimal separator is a comma, as in 12,5." << "ETop"
                                 << QList<double>{1, 10, 0.2};
    QTest::newRow("comma in de") << "de" << QStringList{"12,5", "1", "0,3"} << "" << "" << QList<double>{12.5, 1, 0.3};
    // A refused character with no separator involved gives only the field's line, with no hint.
    QTest::newRow("minus in top") << "C" << QStringList{"5", "-1", "1"} << "Top Error" << "ETop" << QList<double>{5, 10, 0.2};
    QTest::newRow("exponent in width") << "C" << QStringList{"5", "6", "2e1"} << "Bar Width Error" << "EWidth"
                                      << QList<double>{5, 6, 0.2};
    QTest::newRow("zeros") << "C" << QStringList{"0", "0.0", "999"} << "" << "" << QList<double>{0, 0, 999};
    // On a conversion failure the text is the exception message, and an empty focused means the
    // focus is not checked.
    QTest::newRow("empty left") << "C" << QStringList{"", "1", "1"} << "'' is not a valid floating point value" << ""
                                << QList<double>{10, 10, 0.2};
    QTest::newRow("two separators in width") << "C" << QStringList{"3", "4", "0..2"}
                                             << "'0..2' is not a valid floating point value" << ""
                                             << QList<double>{3, 4, 0.2};
  }

  void printPressed() {
    QFETCH(QString, locale);
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    QFETCH(QList<double>, fields);
    QLocale::setDefault(LocaleNamed(locale));
    TFormPrint dialog(nullptr, TestDesktop());
    dialog.show();
    // The window must really be active, or QApplication::focusWidget cannot show where the dialog
    // moved the focus.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.ELeft->setText(typed[0]);
    dialog.ETop->setText(typed[1]);
    dialog.EWidth->setText(typed[2]);
    // Focus starts on ELeft, so ending on ETop or EWidth proves that the dialog moved it to the
    // refused field.
    dialog.ELeft->setFocus();
    QTest::mouseClick(dialog.BOK, Qt::LeftButton);
    // Fields are compared before branching, so accepted rows and failing rows both check which
    // values were already stored.
    QCOMPARE((QList<double>{dialog.LeftMM, dialog.TopMM, dialog.WidthMM}), fields);
    if (message.isEmpty()) {
      QVERIFY(FMessages.empty());
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      // Accepting hides the dialog with result Accepted.
      QVERIFY(!dialog.isVisible());
      return;
    }
    QCOMPARE(FMessages.size(), size_t(1));
    QCOMPARE(FMessages[0].Text, message);
    // A refused character and a text that is no number: the same kind of box.
    QCOMPARE(FMessages[0].Caption, QStringLiteral("Error"));
    QVERIFY(dialog.isVisible());
    if (!focused.isEmpty()) QCOMPARE(QApplication::focusWidget()->objectName(), focused);
  }

  void keysAndClose_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter") << "enter" << int(QDialog::Accepted);
    QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
    QTest::newRow("Cancel") << "cancel" << int(QDialog::Rejected);
    QTest::newRow("close box") << "close" << int(QDialog::Rejected);
  }

  void keysAndClose() {
    QFETCH(QString, how);
    QFETCH(int, result);
    TFormPrint dialog(nullptr, TestDesktop());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Showing the dialog gives ELeft the focus.
    QCOMPARE(QApplication::focusWidget(), dialog.ELeft);
    // Return in an edit presses the default button BOK, and the default texts parse without error,
    // so the dialog accepts. Escape, Cancel and the close box reject.
    if (how == QLatin1String("enter")) QTest::keyClick(dialog.ELeft, Qt::Key_Return);
    if (how == QLatin1String("escape")) QTest::keyClick(dialog.ELeft, Qt::Key_Escape);
    if (how == QLatin1String("cancel")) QTest::mouseClick(dialog.BCancel, Qt::LeftButton);
    if (how == QLatin1String("close")) dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), result);
    // None of the four ways changes the defaults or raises a box. The rejecting ways store
    // nothing, and Enter re-parses the same shown values.
    QCOMPARE(dialog.LeftMM, 10.0);
    QCOMPARE(dialog.WidthMM, 0.2);
    QVERIFY(FMessages.empty());
  }
};

// QTEST_MAIN creates the QApplication and runs each private slot, once per row for data-driven
// ones. The moc include supplies Q_OBJECT's meta code for a class declared in a .cpp.
QTEST_MAIN(TestPrintDialog)
#include "PrintDialogTest.moc"
