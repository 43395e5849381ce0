// The main window and the about box on the offscreen platform, with every modal dialog and
// message box answered by the test.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "Decoder.h"
#include "Main.h"
#include "PrintFo.h"
#include "QueueOutput.h"
#include "ScratchQueue.h"
#include "SpinEdit.h"
#include "StatusLabel.h"
#include "hakkinda.h"

using namespace zimbrel;

namespace {

// The 13-digit EAN-13 value, check digit included, that a fresh window shows.
const std::string StartValue = "8690504511113";

// The line edit inside a spin edit, so that keys can be sent to it and its text selected.
QLineEdit* EditOf(TSpinEdit* box) { return box->findChild<QLineEdit*>(); }

// Both sides are converted to the same pixel format, so a comparison fails only on different
// pixels and not on format alone.
QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

}  // namespace

// The app tests point CUPS_SERVER at nothing: no scheduler answers.
const QString NoPrinter = QStringLiteral(
    "Can't find printer: the print service is not running (no scheduler answers at /nonexistent/zimbrel-cups.sock)");

// init() builds a fresh window for each slot on a desktop whose hooks pass every dialog to one of
// the F* answer functions. An answer left unset means that dialog is cancelled.
class TestMainWindow : public QObject {
  Q_OBJECT

private:
  // One error box the window tried to show, kept with its caption.
  struct TMessage {
    QString Caption;
    QString Text;
  };

  // Answers of the dialogs the window runs, set by each test.
  std::vector<TMessage> FMessages;
  // URLs the window or the about box asked to open, in order.
  std::vector<QUrl> FOpened;
  // For each kind of dialog, the answer the test gives. An empty optional, an empty string or
  // Rejected stands for cancelling.
  std::function<std::optional<QColor>(QColorDialog&)> FColorAnswer;
  std::function<std::optional<QFont>(QFontDialog&)> FFontAnswer;
  std::function<QString(QFileDialog&)> FFileAnswer;
  std::function<int(TFormPrint&)> FPrintAnswer;
  std::function<int(QPrintDialog&)> FSetupAnswer;
  std::unique_ptr<TFormMain> FWindow;
  // A new folder for each slot, so a file found there was written by that slot.
  std::unique_ptr<QTemporaryDir> FDir;

  TDesktop TestDesktop() {
    TDesktop d;
    d.ShowError = [this](QWidget*, const QString& caption, const QString& text) {
      FMessages.push_back({caption, text});
    };
    d.RunModal = [this](QDialog& dialog) {
      // Print Setup (a QPrintDialog) is checked first and goes to FSetupAnswer. The print dialog
      // goes to FPrintAnswer. Any other modal dialog is rejected.
      if (auto* setup = qobject_cast<QPrintDialog*>(&dialog)) return FSetupAnswer ? FSetupAnswer(*setup) : int(QDialog::Rejected);
      auto* print = qobject_cast<TFormPrint*>(&dialog);
      if (print == nullptr || !FPrintAnswer) return int(QDialog::Rejected);
      return FPrintAnswer(*print);
    };
    // With no answer set, the colour and font hooks return an empty optional, which the window
    // takes as cancelled.
    d.RunColorDialog = [this](QColorDialog& dialog) { return FColorAnswer ? FColorAnswer(dialog) : std::nullopt; };
    d.RunFontDialog = [this](QFontDialog& dialog) { return FFontAnswer ? FFontAnswer(dialog) : std::nullopt; };
    d.RunFileDialog = [this](QFileDialog& dialog) { return FFileAnswer ? FFileAnswer(dialog) : QString(); };
    d.OpenUrl = [this](const QUrl& url) { FOpened.push_back(url); };
    return d;
  }

  TFormMain& W() { return *FWindow; }
  TQuorvBarcode& Barcode() { return FWindow->QuorvBarcode(); }
  QString Path(const QString& name) const { return FDir->filePath(name); }

  // Focus, Tab order and the widths that font metrics give need a window that is shown and active.
  // The offscreen platform is asked to activate it, and the helper waits for that.
  void ShowActive() {
    FWindow->show();
    QApplication::setActiveWindow(FWindow.get());
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
  }

  // Accepts the print dialog as it opens, after the given edits.
  static std::function<int(TFormPrint&)> AcceptPrint(const QString& left = {}, const QString& width = {}) {
    // The edits are copied into the lambda. An empty string leaves that field as the dialog filled
    // it. The dialog is shown so that its layout and focus behave as they do on screen. The
    // returned result stays Rejected when OK turns the values down.
    return [left, width](TFormPrint& dialog) {
      dialog.show();
      if (!left.isEmpty()) dialog.ELeft->setText(left);
      if (!width.isEmpty()) dialog.EWidth->setText(width);
      dialog.BOKClick();
      return dialog.result();
    };
  }

  // The page's top-left part; a page whose bars are drawn as many lines of one printer dot
  // needs the printer's resolution to come out right.
  static QImage RenderPdf(const QString& pdf, const QString& prefix, int dpi = 300) {
    // The image is cropped to 20/3 × 4 inches from the top left: at 300 dpi that is 2000 × 1200
    // pixels. -singlefile names the output prefix.png with no page number.
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), QStringLiteral("-W"), QString::number(dpi * 20 / 3),
                                         QStringLiteral("-H"), QString::number(dpi * 4), pdf, prefix});
    // A null image comes back if the tool takes longer than 30 s or fails.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QImage(prefix + QStringLiteral(".png"));
  }

private slots:
  // Every answer is cleared so that one slot's hooks never reach the next. A new folder and a new
  // window give each slot the form's starting state.
  void init() {
    FMessages.clear();
    FOpened.clear();
    FColorAnswer = nullptr;
    FFontAnswer = nullptr;
    FFileAnswer = nullptr;
    FPrintAnswer = nullptr;
    FSetupAnswer = nullptr;
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FWindow = std::make_unique<TFormMain>(TestDesktop());
  }

  // The window is destroyed after each slot, before init() replaces the folder and builds the next
  // one.
  void cleanup() { FWindow.reset(); }

  void startState() {
    QCOMPARE(W().windowTitle(), QStringLiteral("Varnok Zimbrel"));
    // The form has a fixed size: there is no maximise button, and its minimum equals its maximum.
    QCOMPARE(W().centralWidget()->size(), QSize(765, 528));
    QVERIFY(!(W().windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(W().minimumSize(), W().maximumSize());

    TQuorvBarcode& b = Barcode();
    QCOMPARE(QString::fromStdString(b.Name()), QStringLiteral("QuorvBarcode"));
    QCOMPARE(b.Style(), bsEAN13);
    QCOMPARE(b.Text(), StartValue);
    QCOMPARE(b.HeightMM(), 15.0);
    QCOMPARE(b.BarWidthMM(), 0.2);
    QCOMPARE(b.Font().Name, std::string("Times New Roman"));
    QCOMPARE(b.Font().Size, 9);
    QCOMPARE(b.Font().Height, 12);
    QCOMPARE(b.Font().Charset, ANSI_CHARSET);
    QCOMPARE(b.Rotation(), br0);
    QCOMPARE(b.Alignment(), taCenter);
    QVERIFY(b.Options() == (TBarcodeOptions{boShowText, boCheckCRC}));
    QVERIFY(b.AddOn().empty());
    // Start-up brings the component in line with the density box and enables the add-on.
    QCOMPARE(b.Density(), 2);
    QCOMPARE(W().SEDensity->Text(), QStringLiteral("2"));
    QVERIFY(W().EAddOn->isEnabled());
    // Five characters, the longest add-on.
    QCOMPARE(W().EAddOn->maxLength(), 5);

    QCOMPARE(W().EValue->text(), QString::fromStdString(StartValue));
    QCOMPARE(W().yukseklik->Text(), QStringLiteral("15"));
    QVERIFY(W().CBShowValue->isChecked() && W().CBCheckCRC->isChecked());
    QVERIFY(W().RBCenter->isChecked());
    // The style group's button ids are the style values, so the checked id is the EAN-13 style.
    QCOMPARE(W().RGStyleItems->checkedId(), 7);
    QCOMPARE(W().RGStyleItems->checkedButton()->text(), QStringLiteral("EAN 13"));
    QCOMPARE(W().RGRotationItems->checkedId(), 0);

    // The preview: the picture unscaled and centred, read back by two independent readers.
    QCOMPARE(W().Image->pixmap().size(), W().Picture().size());
    QCOMPARE(W().Image->alignment(), Qt::AlignCenter);
    const test::TDecoded read = test::Decode(W().Picture());
    QCOMPARE(read.Format, std::string("EAN-13"));
    QCOMPARE(read.Text, StartValue);
    // The second reader runs as an outside tool and writes its files into the slot's folder under
    // the name "start".
    const test::TZbarResult zbar = test::ZbarDecode(W().Picture(), FDir->path(), QStringLiteral("start"));
    QVERIFY(zbar.Ran);
    QCOMPARE(zbar.Symbols, std::vector<std::string>{"EAN-13:" + StartValue});
    QCOMPARE(W().ScanLine->text(), QStringLiteral("Scans as EAN-13: 8690504511113"));
    QVERIFY(FMessages.empty());
  }

  // Each row gives a widget's geometry relative to its parent and the caption it must show. An
  // empty caption means none is checked for a label.
  void layoutAndCaptions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::newRow("EValue") << "EValue" << QRect(155, 19, 198, 21) << "";
    QTest::newRow("EAddOn") << "EAddOn" << QRect(155, 45, 55, 21) << "";
    QTest::newRow("SEDensity") << "SEDensity" << QRect(155, 71, 57, 22) << "";
    QTest::newRow("yukseklik") << "yukseklik" << QRect(155, 97, 57, 22) << "";
    QTest::newRow("GroupBox2") << "GroupBox2" << QRect(222, 66, 127, 54) << "";
    QTest::newRow("CBShowValue") << "CBShowValue" << QRect(11, 11, 86, 15) << "Show Text";
    QTest::newRow("CBCheckCRC") << "CBCheckCRC" << QRect(11, 33, 78, 16) << "CRC Check";
    QTest::newRow("RGRotation") << "RGRotation" << QRect(359, 12, 61, 107) << "Rotate";
    QTest::newRow("GroupBox1") << "GroupBox1" << QRect(427, 12, 72, 106) << "Align";
    QTest::newRow("RBLeft") << "RBLeft" << QRect(11, 19, 57, 15) << "Left";
    QTest::newRow("RBRight") << "RBRight" << QRect(11, 48, 49, 16) << "Right";
    QTest::newRow("RBCenter") << "RBCenter" << QRect(12, 78, 53, 16) << "Center";
    QTest::newRow("Panel1") << "Panel1" << QRect(10, 136, 745, 335) << "";
    QTest::newRow("ImageScroll") << "ImageScroll" << QRect(4, 4, 737, 327) << "";
    QTest::newRow("Button2") << "Button2" << QRect(111, 489, 75, 23) << "&Clipboard";
    QTest::newRow("BSave") << "BSave" << QRect(193, 489, 71, 23) << "&Save";
    QTest::newRow("BFont") << "BFont" << QRect(271, 489, 71, 23) << "Fo&nt";
    QTest::newRow("BKColor") << "BKColor" << QRect(349, 489, 71, 23) << "C&olor";
    QTest::newRow("BBarColor") << "BBarColor" << QRect(427, 489, 71, 23) << "&Bar color";
    QTest::newRow("Button1") << "Button1" << QRect(505, 489, 71, 23) << "&Print";
    QTest::newRow("Button3") << "Button3" << QRect(583, 489, 71, 23) << "&Exit";
    QTest::newRow("Label1") << "Label1" << QRect(70, 23, 70, 13) << "Barcode Value";
    QTest::newRow("Label2") << "Label2" << QRect(107, 77, 35, 13) << "Density";
    QTest::newRow("Label3") << "Label3" << QRect(25, 49, 115, 13) << "Addon (UPC A, EAN 13)";
  }

  void layoutAndCaptions() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    auto* widget = W().findChild<QWidget*>(name);
    QVERIFY2(widget != nullptr, qPrintable(name));
    if (qobject_cast<QLabel*>(widget) != nullptr) {
      // A caption wider than its box grows away from the side it is aligned to.
      const bool right = qobject_cast<QLabel*>(widget)->alignment() & Qt::AlignRight;
      // Right-aligned labels must keep their right edge, the others their left edge. The top must
      // match too.
      QCOMPARE(right ? widget->geometry().right() : widget->geometry().left(), right ? geometry.right() : geometry.left());
      QCOMPARE(widget->y(), geometry.y());
      // A label may grow by up to 4 pixels to fit its text in the platform's font.
      QVERIFY(widget->width() >= geometry.width() && widget->width() <= geometry.width() + 4);
    } else {
      // Every widget that is not a label must match the form's geometry exactly.
      QCOMPARE(widget->geometry(), geometry);
    }
    // The caption is checked on button text, on a group box's title, or on a label's text when the
    // row gives one.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) QCOMPARE(button->text(), caption);
    if (auto* box = qobject_cast<QGroupBox*>(widget)) QCOMPARE(box->title(), caption);
    if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !caption.isEmpty())
      QCOMPARE(label->text(), caption);
  }

  // What the user set comes back in the next run; Reset to Defaults brings the form's
  // settings back and keeps the folders.
  void rememberedSettings() {
    const QString file = Path(QStringLiteral("settings/zimbrel.ini"));
    // Each call gives a fresh test desktop whose settings are the same INI file, so every window
    // built with it shares what was saved before.
    const auto withSettings = [this, file] {
      TDesktop d = TestDesktop();
      d.OpenSettings = [file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
      return d;
    };
    FWindow = std::make_unique<TFormMain>(withSettings());
    // The folder where Save writes, so that the remembered save folder can be checked on the next
    // run.
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("out")));
    W().RGStyleItems->button(bsCode128B)->click();
    W().EValue->setText(QStringLiteral("LOT42"));
    W().SEDensity->SetValue(3);
    W().yukseklik->SetValue(20);
    W().CBShowValue->click();
    W().RGRotationItems->button(br90)->click();
    W().RBLeft->click();
    FFontAnswer = [](QFontDialog&) -> std::optional<QFont> {
      QFont f(QStringLiteral("Liberation Sans"));
      f.setPointSize(12);
      f.setBold(true);
      return f;
    };
    W().BFont->click();
    FColorAnswer = [](QColorDialog&) -> std::optional<QColor> { return QColor(0, 0, 128); };
    W().BBarColor->click();
    FColorAnswer = [](QColorDialog&) -> std::optional<QColor> { return QColor(255, 255, 224); };
    W().BKColor->click();
    // Set on the component directly, not through the form: the bar width must be remembered even
    // so.
    Barcode().SetBarWidthMM(0.33);
    W().GS1Strict1->trigger();
    FFileAnswer = [this](QFileDialog&) { return Path(QStringLiteral("out/symbol.png")); };
    W().BSave->click();
    // The message text is read only when a message exists, so an empty vector is never indexed.
    QVERIFY2(FMessages.empty(), FMessages.empty() ? "" : qPrintable(FMessages[0].Text));
    // A copy of the chosen font, to compare after the reload.
    const TFont font = Barcode().Font();
    // Destroying the window ends the first run. What it remembered must be in the file before the
    // next window reads it.
    FWindow.reset();

    FWindow = std::make_unique<TFormMain>(withSettings());
    QCOMPARE(Barcode().Style(), bsCode128B);
    QVERIFY(W().RGStyleItems->button(bsCode128B)->isChecked());
    QCOMPARE(W().EValue->text(), QStringLiteral("LOT42"));
    QCOMPARE(QString::fromStdString(Barcode().Text()), QStringLiteral("LOT42"));
    QCOMPARE(Barcode().Density(), 3);
    QCOMPARE(Barcode().HeightMM(), 20.0);
    QVERIFY(!Barcode().Options().Contains(boShowText));
    QVERIFY(Barcode().Options().Contains(boCheckCRC));
    QCOMPARE(Barcode().Rotation(), br90);
    QCOMPARE(Barcode().Alignment(), taLeftJustify);
    QVERIFY(Barcode().Font() == font);
    QCOMPARE(QString::fromStdString(Barcode().Font().Name), QStringLiteral("Liberation Sans"));
    QCOMPARE(Barcode().ColorBar(), RGBToColor(0, 0, 128));
    QCOMPARE(Barcode().ColorBK(), RGBToColor(255, 255, 224));
    QCOMPARE(Barcode().BarWidthMM(), 0.33);
    QVERIFY(Barcode().GS1Strict() && W().GS1Strict1->isChecked());
    QString folder;
    // Records the folder the file dialog opens in, then cancels, so nothing is written.
    FFileAnswer = [&folder](QFileDialog& dialog) {
      folder = dialog.directory().absolutePath();
      return QString();
    };
    W().Save2->trigger();
    QCOMPARE(folder, QDir(Path(QStringLiteral("out"))).absolutePath());
    // The reloaded settings give a value and style that draw a symbol.
    QVERIFY(Barcode().LastRenderingDrewSymbol());

    W().ResetDefaults1->trigger();
    FWindow.reset();
    FWindow = std::make_unique<TFormMain>(withSettings());
    // A window without settings shows the form's defaults, to compare against after Reset to
    // Defaults.
    TFormMain fresh(TestDesktop());
    QCOMPARE(Barcode().Style(), bsEAN13);
    QCOMPARE(W().EValue->text(), fresh.EValue->text());
    QCOMPARE(W().SEDensity->Value(), 2);
    QCOMPARE(Barcode().Density(), 2);
    QCOMPARE(Barcode().HeightMM(), 15.0);
    QCOMPARE(Barcode().Options(), fresh.QuorvBarcode().Options());
    QCOMPARE(Barcode().Rotation(), br0);
    QCOMPARE(Barcode().Alignment(), taCenter);
    QVERIFY(!Barcode().GS1Strict() && !W().GS1Strict1->isChecked());
    QVERIFY(Barcode().Font() == fresh.QuorvBarcode().Font());
    QCOMPARE(Barcode().ColorBar(), fresh.QuorvBarcode().ColorBar());
    QCOMPARE(Barcode().ColorBK(), fresh.QuorvBarcode().ColorBK());
    QCOMPARE(Barcode().BarWidthMM(), 0.2);
    QVERIFY(!W().EAddOn->isEnabled() || Barcode().Style() == bsEAN13);
    // The folder-recording answer is still set, so this reads the folder again after the reset.
    W().Save2->trigger();
    QCOMPARE(folder, QDir(Path(QStringLiteral("out"))).absolutePath());
    QVERIFY(FMessages.empty());
  }

  // A paste longer than the value field holds is cut by the field; the status line says so.
  void longPasteIsReported() {
    // Code 128 B takes digits, so the pasted text is valid and only its length matters.
    W().RGStyleItems->button(bsCode128B)->click();
    // 1 << 20 = 1,048,576 sevens.
    QGuiApplication::clipboard()->setText(QString(1 << 20, QLatin1Char('7')));
    W().EValue->selectAll();
    W().EValue->paste();
    // 32,767 is the default maximum length of a QLineEdit, so the field cuts the paste there.
    QCOMPARE(W().EValue->text().size(), 32767);
    QVERIFY2(W().ScanLine->text().startsWith(QStringLiteral("Value cut to 32,767 characters, the field's limit; ")),
             qPrintable(W().ScanLine->text().left(200)));
    // A short value brings a status line without the note about cutting.
    W().EValue->setText(QStringLiteral("ABC"));
    QVERIFY(!W().ScanLine->text().contains(QStringLiteral("cut to")));
  }

  // A status line wider than the window ends in an ellipsis at the edge; the tooltip holds
  // all of it.
  void longStatusIsElided() {
    ShowActive();
    W().RGStyleItems->button(bsCode128B)->click();
    W().EValue->setText(QString(200, QLatin1Char('x')));
    // ScanLine is reached through a cast, and only a TStatusLabel has ShownText().
    auto* line = qobject_cast<TStatusLabel*>(W().ScanLine);
    QVERIFY(line != nullptr);
    // The full text is wider than the label, so the label has to shorten it.
    QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) > line->width());
    const QString shown = line->ShownText();
    // U+2026 is the single-character ellipsis.
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY(line->fontMetrics().horizontalAdvance(shown) <= line->contentsRect().width());
    // The label stays inside the window, and the window is not widened to hold it.
    QVERIFY(line->geometry().right() <= W().width());
    QCOMPARE(W().width(), W().centralWidget()->width());
  }

  // The thirteen styles inside their box, clear of its frame and of each other, every
  // caption whole. ctest runs this at 125 % as well.
  void styleGrid() {
    ShowActive();
    // The box's own rectangle, in the coordinates that its buttons' geometries use.
    const QRect box = W().RGStyle->rect();
    QSet<int> columns;
    QList<QRect> placed;
    for (QAbstractButton* item : W().RGStyleItems->buttons()) {
      const QRect r = item->geometry();
      columns.insert(r.x());
      // Each button must start at least 4 pixels in from the left and stay more than 3 pixels
      // clear of the right and bottom edges.
      QVERIFY2(r.left() >= 4 && r.right() <= box.right() - 3 && r.bottom() <= box.bottom() - 3,
               qPrintable(item->text()));
      // The size hint fitting means the caption is drawn whole, and the font height fitting means
      // the text is not clipped.
      QVERIFY2(item->sizeHint().width() <= r.width(), qPrintable(item->text()));
      QVERIFY2(item->fontMetrics().height() <= r.height(), qPrintable(item->text()));
      // Each button is checked against every button placed before it, so no two overlap.
      for (const QRect& other : placed) QVERIFY2(!other.intersects(r), qPrintable(item->text()));
      placed << r;
    }
    // Exactly two distinct left edges, so the buttons form two columns.
    QCOMPARE(columns.size(), 2);
    QVERIFY(W().RGStyle->geometry().bottom() < W().Panel1->geometry().top() - 3);
  }

  void menus() {
    QStringList seen;
    // Each menu becomes one line of the form "title: item | item", with separators written as "-".
    for (QAction* menu : W().menuBar()->actions()) {
      QStringList items;
      for (QAction* item : menu->menu()->actions()) items << (item->isSeparator() ? QStringLiteral("-") : item->text());
      seen << menu->text() + QStringLiteral(": ") + items.join(QStringLiteral(" | "));
    }
    QCOMPARE(seen, QStringList({"&File: &Copy Clipboard | &Save | &Print | Print Set&up... | Export P&DF... | Print &Labels... | Desi&gn Labels... | - | &Exit",
                                "Prope&rties: &Font | &Color | &Bar Color | - | Strict &GS1 Checks | - | &Reset to Defaults", "&Help: &About | Varnok &Web Site"}));
  }

  void tabOrder() {
    // Only these names are checked. The other style buttons are left out, so only the order of
    // these among themselves is tested.
    const QStringList expected{"EValue",       "EAddOn",       "SEDensity",    "RGRotation0", "RGRotation1",
                               "RGRotation2",  "RGRotation3",  "RBLeft",       "RBRight",     "RBCenter",
                               "RGStyle0",     "RGStyle9",     "RGStyle12",    "CBShowValue",  "CBCheckCRC",  "yukseklik",
                               "BSave",        "BFont",        "BKColor",      "BBarColor",   "Button1",
                               "Button2",      "Button3"};
    QStringList chain;
    QWidget* w = W().EValue;
    // The walk starts at EValue and stops when it returns there, after 200 steps, or at 40 names,
    // so a broken focus chain cannot loop forever. Only the first visit of each listed name
    // counts.
    for (int i = 0; i < 200 && chain.size() < 40; ++i) {
      if (expected.contains(w->objectName()) && !chain.contains(w->objectName())) chain << w->objectName();
      w = w->nextInFocusChain();
      if (w == W().EValue) break;
    }
    QCOMPARE(chain, expected);
  }

  void oneRefreshPerKeystroke() {
    W().EValue->setFocus();
    // Moves the cursor to the end without selecting anything.
    W().EValue->end(false);
    const int before = W().RefreshCount();
    // Backspace removes the last digit and '3' puts it back, so the value is again the starting
    // 8690504511113. Each key gives exactly one refresh.
    QTest::keyClick(W().EValue, Qt::Key_Backspace);
    QCOMPARE(W().RefreshCount(), before + 1);
    QTest::keyClick(W().EValue, '3');
    QCOMPARE(W().RefreshCount(), before + 2);
    QVERIFY(Barcode().LastRenderingDrewSymbol());

    // A character EAN-13 cannot encode shows the error picture, and no message.
    W().EValue->home(false);
    // An 'x' in front of the digits cannot be drawn in EAN-13, and this keystroke too gives
    // exactly one refresh.
    QTest::keyClick(W().EValue, 'x');
    QCOMPARE(W().RefreshCount(), before + 3);
    QVERIFY(!Barcode().LastRenderingDrewSymbol());
    QVERIFY(W().ScanLine->text().startsWith(QStringLiteral("Does not scan")));
    // The error picture is narrower than 60 pixels.
    QVERIFY(W().Picture().width() < 60);
    QVERIFY(FMessages.empty());
  }

  // A character outside Latin-1 never becomes a stand-in the symbol would encode: every style
  // shows the error picture, with the check on and off.
  void textOutsideLatin1() {
    // One value per style, in button id order, that draws with the check box either on or off.
    const QString valid[] = {"CODE39", "ABC",   "Abc", "1234", "1234", "A123B", "5512345", "869050451111", "03600029145", "123456",
                             "Ab\u00e9", "(01)09501101530003", "09501101530003"};
    // Keeps the array in step with the number of styles.
    static_assert(std::size(valid) == BarcodeStyleCount);
    for (int style = 0; style < BarcodeStyleCount; ++style) {
      W().RGStyleItems->button(style)->click();
      for (bool check : {true, false}) {
        // Sets the CRC box to the wanted state only when it differs.
        if (W().CBCheckCRC->isChecked() != check) W().CBCheckCRC->click();
        W().EValue->setText(valid[style]);
        QVERIFY2(Barcode().LastRenderingDrewSymbol(), qPrintable(QStringLiteral("style %1 valid").arg(style)));
        // U+0100 is the first character past Latin-1. Appending it must refuse the symbol instead
        // of turning it into some other character.
        W().EValue->setText(valid[style] + QChar(0x0100));
        QVERIFY2(!Barcode().LastRenderingDrewSymbol(), qPrintable(QStringLiteral("style %1 check %2").arg(style).arg(check)));
        // A character well outside Latin-1, put at the front, is refused the same way.
        W().EValue->setText(QChar(0x4E2D) + valid[style]);
        QVERIFY2(!Barcode().LastRenderingDrewSymbol(), qPrintable(QStringLiteral("style %1 check %2").arg(style).arg(check)));
      }
    }
    // Latin-1 reaches the engine byte for byte; an add-on outside it refuses the symbol too.
    W().EValue->setText(QStringLiteral("\u00e9\u00ff"));
    QCOMPARE(Barcode().Text(), std::string("\xe9\xff"));
    W().RGStyleItems->button(bsEAN13)->click();
    W().EValue->setText(QString::fromStdString(StartValue));
    W().EAddOn->setText(QStringLiteral("12"));
    QVERIFY(Barcode().LastRenderingDrewSymbol());
    // A character outside Latin-1 in the add-on refuses the whole symbol.
    W().EAddOn->setText(QStringLiteral("1") + QChar(0x2460));
    QVERIFY(!Barcode().LastRenderingDrewSymbol());
    QVERIFY(FMessages.empty());
  }

  // One two-column grid: the ten styles in two columns of five, as ever, the three of
  // shipping labels in the same columns below them; the box stays clear of the settings'
  // frame and the preview.
  void styleGroupLayout() {
    const QRect box = W().RGStyle->geometry();
    // The position and width are in window coordinates, and the box ends more than 3 pixels above
    // the preview panel.
    QCOMPARE(box.topLeft(), QPoint(506, 13));
    QCOMPARE(box.width(), 236);
    QVERIFY(box.bottom() < W().Panel1->geometry().top() - 3);
    // Code 39 and Codabar sit side by side in the top row. Their left edges give the two columns.
    const QRect first = W().RGStyleItems->button(bsCode39)->geometry();
    const QRect second = W().RGStyleItems->button(bsCodabar)->geometry();
    QCOMPARE(second.top(), first.top());
    const char* const captions[] = {"Code 128", "GS1-128", "ITF-14"};
    // The three shipping styles have consecutive ids, their object names are RGStyle<id>, and
    // their captions come in the same order.
    for (int style = bsCode128; style <= bsITF14; ++style) {
      const QAbstractButton* item = W().RGStyleItems->button(style);
      QCOMPARE(item->objectName(), QStringLiteral("RGStyle%1").arg(style));
      QCOMPARE(item->text(), QString::fromLatin1(captions[style - bsCode128]));
    }
    const auto at = [this](int style) { return W().RGStyleItems->button(style)->geometry(); };
    // The +1 means each button starts on the row just below the one above it, with no gap: Code
    // 128 under Interleaved 2 of 5, GS1-128 under UPC-E, and ITF-14 under Code 128.
    QCOMPARE(at(bsCode128).topLeft(), QPoint(first.x(), at(bsCode25Interleaved).bottom() + 1));
    QCOMPARE(at(bsGS1_128).topLeft(), QPoint(second.x(), at(bsUPCE).bottom() + 1));
    QCOMPARE(at(bsITF14).topLeft(), QPoint(first.x(), at(bsCode128).bottom() + 1));
  }

  // The styles of shipping labels: the scan line says how the symbol reads, or what is wrong
  // with the text.
  void shippingStyles() {
    W().RGStyleItems->button(bsGS1_128)->click();
    QCOMPARE(Barcode().Style(), bsGS1_128);
    // The add-on field is disabled for GS1-128.
    QVERIFY(!W().EAddOn->isEnabled());
    // (17) holds a date as YYMMDD. 25-13-01 has month 13, so the symbol is refused with that
    // reason.
    W().EValue->setText(QStringLiteral("(17)251301"));
    QCOMPARE(W().ScanLine->text(), QStringLiteral("Does not scan: (17) 251301: month 13"));
    W().EValue->setText(QStringLiteral("(01)09501101530003(10)AB(21)7"));
    QCOMPARE(W().ScanLine->text(), QStringLiteral("Scans as GS1-128: (01) 09501101530003 (10) AB (21) 7"));
    // The tooltip explains that a parenthesis is escaped with a backslash.
    QCOMPARE(W().EValue->toolTip().contains(QStringLiteral("\\(")), true);
    // Accepted with a warning: the batch wants its GTIN.
    W().EValue->setText(QStringLiteral("(10)AB"));
    QCOMPARE(W().ScanLine->text(),
             QStringLiteral("Scans as GS1-128: (10) AB \u2014 (10) AB: needs (01), (02), (03), (8006) or (8026)"));
    // Strict checks refuse the same text.
    W().GS1Strict1->trigger();
    QVERIFY(Barcode().GS1Strict());
    QCOMPARE(W().ScanLine->text(),
             QStringLiteral("Does not scan: (10) AB: needs (01), (02), (03), (8006) or (8026)"));
    W().GS1Strict1->trigger();
    QVERIFY(!Barcode().GS1Strict());
    W().RGStyleItems->button(bsITF14)->click();
    // The 13 digits weighted 3,1,3,… from the left sum to 109, so the check digit is 1. It is
    // appended, giving 14 digits.
    W().EValue->setText(QStringLiteral("1234567890123"));
    QCOMPARE(W().ScanLine->text(), QStringLiteral("Scans as ITF-14: 12345678901231 \u2014 check character '1' appended"));
    W().RGStyleItems->button(bsCode128)->click();
    // Code 128 takes Latin-1 letters such as é.
    W().EValue->setText(QStringLiteral("Zimbrel \u00e9t\u00e9 2026"));
    QCOMPARE(W().ScanLine->text(), QStringLiteral("Scans as Code 128: Zimbrel \u00e9t\u00e9 2026"));
    QVERIFY(FMessages.empty());
  }

  void addOnFieldFollowsStyle() {
    W().EAddOn->setText(QStringLiteral("12"));
    QCOMPARE(Barcode().AddOn(), std::string("12"));
    QCOMPARE(W().ScanLine->text(), QStringLiteral("Scans as EAN-13: 8690504511113 + 12"));
    // For every style the add-on text is kept in the field and in the component. The field is
    // enabled only for EAN-13 and UPC-A.
    for (int style = 0; style < BarcodeStyleCount; ++style) {
      W().RGStyleItems->button(style)->click();
      QCOMPARE(Barcode().Style(), static_cast<TBarcodeStyle>(style));
      QCOMPARE(W().EAddOn->isEnabled(), style == bsEAN13 || style == bsUPCA);
      QCOMPARE(W().EAddOn->text(), QStringLiteral("12"));
      QCOMPARE(Barcode().AddOn(), std::string("12"));
    }
    // Choosing the selected item (the last of the loop) again fires nothing.
    const int before = W().RefreshCount();
    // Clicking a radio button that is already checked changes nothing, so the refresh count stays
    // the same.
    W().RGStyleItems->button(BarcodeStyleCount - 1)->click();
    W().RGRotationItems->button(br0)->click();
    QCOMPARE(W().RefreshCount(), before);
  }

  void alignment() {
    const int before = W().RefreshCount();
    // A real mouse click on the widget, not only click(), must reach the component.
    QTest::mouseClick(W().RBRight, Qt::LeftButton);
    QCOMPARE(Barcode().Alignment(), taRightJustify);
    QCOMPARE(W().RefreshCount(), before + 1);
    W().RBLeft->click();
    QCOMPARE(Barcode().Alignment(), taLeftJustify);
    W().RBCenter->click();
    QCOMPARE(Barcode().Alignment(), taCenter);
    // Center is already checked, so this second click adds no refresh. The count is 3: right,
    // left, center.
    W().RBCenter->click();
    QCOMPARE(W().RefreshCount(), before + 3);
  }

  void optionsBoxes() {
    // Starting from {ShowText, CheckCRC}, the clicks give {CheckCRC}, then {}, then {ShowText}.
    W().CBShowValue->click();
    QVERIFY(!Barcode().Options().Contains(boShowText) && Barcode().Options().Contains(boCheckCRC));
    W().CBCheckCRC->click();
    QVERIFY(Barcode().Options() == TBarcodeOptions{});
    W().CBShowValue->click();
    QVERIFY(Barcode().Options() == TBarcodeOptions{boShowText});
  }

  void rotations() {
    // Ends on 0, so the window is left unrotated. At 90 and 270 degrees the picture is taller than
    // wide, and every rotation reads back the same value.
    for (int rotation : {1, 2, 3, 0}) {
      W().RGRotationItems->button(rotation)->click();
      QCOMPARE(Barcode().Rotation(), static_cast<TBarcodeRotation>(rotation));
      const QSize size = W().Picture().size();
      QCOMPARE(size.height() > size.width(), rotation % 2 == 1);
      QCOMPARE(W().ScanLine->text(), QStringLiteral("Scans as EAN-13: 8690504511113"));
      const test::TDecoded read = test::Decode(W().Picture());
      QCOMPARE(read.Text, StartValue);
    }
  }

  // Each row gives the text typed into a box, the value the component holds while typing, the text
  // and value after focus leaves, and whether the value gives no symbol while typing.
  void spinEdits_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("whileTyping");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<double>("after");
    QTest::addColumn<bool>("noSymbol");
    // A density of 0 is stored, drawn with 1, and then reads 1.
    QTest::newRow("density 0") << "SEDensity" << "0" << 1.0 << "1" << 1.0 << false;
    // Leaving the box pulls a typed value back inside its bounds: density 25 becomes 20, height 5
    // becomes 10, height 250 becomes 200.
    QTest::newRow("density 25") << "SEDensity" << "25" << 25.0 << "20" << 20.0 << false;
    QTest::newRow("density 99999 too large") << "SEDensity" << "99999" << 99999.0 << "20" << 20.0 << true;
    // A lone sign stays in the box and counts as the lowest value (density 1, height 10). An empty
    // box keeps the value the component had (2 and 15).
    QTest::newRow("density minus") << "SEDensity" << "-" << 1.0 << "-" << 1.0 << false;
    QTest::newRow("density plus") << "SEDensity" << "+" << 1.0 << "+" << 1.0 << false;
    QTest::newRow("density empty") << "SEDensity" << "" << 2.0 << "" << 2.0 << false;
    QTest::newRow("density 7") << "SEDensity" << "7" << 7.0 << "7" << 7.0 << false;
    QTest::newRow("height 5") << "yukseklik" << "5" << 5.0 << "10" << 10.0 << false;
    QTest::newRow("height 250") << "yukseklik" << "250" << 250.0 << "200" << 200.0 << false;
    QTest::newRow("height empty") << "yukseklik" << "" << 15.0 << "" << 15.0 << false;
    QTest::newRow("height minus") << "yukseklik" << "-" << 10.0 << "-" << 10.0 << false;
  }

  void spinEdits() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(double, whileTyping);
    QFETCH(QString, textAfter);
    QFETCH(double, after);
    QFETCH(bool, noSymbol);
    auto* spin = W().findChild<TSpinEdit*>(box);
    QVERIFY(spin != nullptr);
    const auto value = [&] {
      return box == QLatin1String("SEDensity") ? double(Barcode().Density()) : Barcode().HeightMM();
    };
    ShowActive();
    spin->setFocus();
    QVERIFY(spin->hasFocus());
    QLineEdit* edit = EditOf(spin);
    // The box is emptied with Backspace first, so the typed text is all that is there.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(spin->Text(), QString());
    QTest::keyClicks(edit, typed);
    QCOMPARE(spin->Text(), typed);
    // The component takes the value on every keystroke, not only when focus leaves.
    QCOMPARE(value(), whileTyping);
    // A value that gives no symbol is said in the status line, never in a box per keystroke.
    QVERIFY(FMessages.empty());
    QCOMPARE(W().ScanLine->text().startsWith(QStringLiteral("No symbol: The symbol is too large to draw")), noSymbol);
    QCOMPARE(W().Picture().isNull(), noSymbol);

    // Another window taking over leaves the typed value alone.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(spin, &away);
    QCOMPARE(spin->Text(), typed);

    const int before = W().RefreshCount();
    // Moving focus to another field of the same window is what applies the bounds.
    W().EValue->setFocus();
    QVERIFY(!spin->hasFocus());
    QCOMPARE(spin->Text(), textAfter);
    QCOMPARE(value(), after);
    // A bound that the component already holds redraws nothing.
    if (textAfter == typed || (box == QLatin1String("SEDensity") && typed == QLatin1String("0")))
      QCOMPARE(W().RefreshCount(), before);
    QVERIFY(Barcode().LastRenderingDrewSymbol());
  }

  void spinArrows() {
    TSpinEdit* density = W().SEDensity;
    // The up arrow raises the density from 2 to 3.
    QTest::keyClick(density, Qt::Key_Up);
    QCOMPARE(density->Text(), QStringLiteral("3"));
    QCOMPARE(Barcode().Density(), 3);
    density->SetText(QStringLiteral("20"));
    // 20 is the upper bound, so Up stays at 20 and Down gives 19.
    QTest::keyClick(density, Qt::Key_Up);
    QCOMPARE(density->Text(), QStringLiteral("20"));
    QTest::keyClick(density, Qt::Key_Down);
    QCOMPARE(density->Text(), QStringLiteral("19"));
    density->SetText(QStringLiteral("-"));
    // A lone sign counts as 1, so Up gives 2.
    QTest::keyClick(density, Qt::Key_Up);
    QCOMPARE(density->Text(), QStringLiteral("2"));
    // Only digits and signs can be typed.
    EditOf(density)->selectAll();
    // The letter and the space are dropped, leaving "12".
    QTest::keyClicks(EditOf(density), QStringLiteral("1x 2"));
    QCOMPARE(density->Text(), QStringLiteral("12"));
  }

  void fontDialog() {
    QFont offered;
    FFontAnswer = [&](QFontDialog& dialog) -> std::optional<QFont> {
      offered = dialog.currentFont();
      return std::nullopt;
    };
    const TFont start = Barcode().Font();
    int before = W().RefreshCount();
    W().BFont->click();
    // The dialog opens on the face that is drawn for the component's font.
    QCOMPARE(offered.family(), QFontInfo(QFont(QStringLiteral("Times New Roman"))).family());
    QCOMPARE(offered.pointSize(), 9);
    // A cancelled dialog gives no redraw and no change to the font.
    QCOMPARE(W().RefreshCount(), before);
    QVERIFY(Barcode().Font() == start);

    // Confirming without a change still redraws once, and keeps the name: the face shown
    // stands in for it.
    FFontAnswer = [](QFontDialog& dialog) -> std::optional<QFont> { return dialog.currentFont(); };
    W().Font1->trigger();
    QCOMPARE(W().RefreshCount(), before + 1);
    QCOMPARE(QString::fromStdString(Barcode().Font().Name), QStringLiteral("Times New Roman"));
    QCOMPARE(Barcode().Font().Size, 9);

    // 12 pt bold and underlined. The Height checked below follows Size × 4/3, as at start, where 9
    // pt gives 12; here 12 pt gives 16.
    FFontAnswer = [](QFontDialog&) -> std::optional<QFont> {
      QFont f(QStringLiteral("Liberation Sans"));
      f.setPointSize(12);
      f.setBold(true);
      f.setUnderline(true);
      return f;
    };
    W().BFont->click();
    const TFont& font = Barcode().Font();
    QCOMPARE(font.Name, std::string("Liberation Sans"));
    QCOMPARE(font.Size, 12);
    QCOMPARE(font.Height, 16);
    QCOMPARE(font.Style, unsigned(fsBold | fsUnderline));
    // The dialog changes only face, size and style. Colour and charset stay as they were.
    QCOMPARE(font.Color, start.Color);
    QCOMPARE(font.Charset, start.Charset);
    QVERIFY(test::Decode(W().Picture()).Valid);

    // A family name the engine cannot hold is refused with a message.
    FFontAnswer = [](QFontDialog&) -> std::optional<QFont> { return QFont(QStringLiteral("\u5b8b\u4f53")); };
    before = W().RefreshCount();
    W().BFont->click();
    QCOMPARE(W().RefreshCount(), before);
    QCOMPARE(Barcode().Font().Name, std::string("Liberation Sans"));
    QCOMPARE(FMessages.size(), size_t(1));
    QVERIFY(FMessages[0].Text.contains(QStringLiteral("Latin-1")));
  }

  void colourDialogs() {
    QColor offered;
    QColorDialog* first = nullptr;
    QColorDialog* second = nullptr;
    FColorAnswer = [&](QColorDialog& dialog) -> std::optional<QColor> {
      offered = dialog.currentColor();
      first = &dialog;
      return QColor(255, 0, 0);
    };
    W().BKColor->click();
    // The dialog opens on the current background, white.
    QCOMPARE(offered, QColor(255, 255, 255));
    QCOMPARE(Barcode().ColorBK(), RGBToColor(255, 0, 0));
    // The top-left pixel is background, so it shows the new colour.
    QCOMPARE(W().Picture().pixelColor(0, 0), QColor(255, 0, 0));

    FColorAnswer = [&](QColorDialog& dialog) -> std::optional<QColor> {
      offered = dialog.currentColor();
      second = &dialog;
      return QColor(0, 0, 255);
    };
    W().BarColor1->trigger();
    QCOMPARE(offered, QColor(0, 0, 0));
    QCOMPARE(Barcode().ColorBar(), RGBToColor(0, 0, 255));
    // Background and bar colour share one colour dialog object.
    QCOMPARE(first, second);

    // Both colour dialogs are cancelled: nothing redraws and both colours stay.
    FColorAnswer = [](QColorDialog&) -> std::optional<QColor> { return std::nullopt; };
    const int before = W().RefreshCount();
    W().Color1->trigger();
    W().BBarColor->click();
    QCOMPARE(W().RefreshCount(), before);
    QCOMPARE(Barcode().ColorBK(), RGBToColor(255, 0, 0));
    QCOMPARE(Barcode().ColorBar(), RGBToColor(0, 0, 255));
  }

  // Each row gives the name typed, the filter chosen, the file expected, and its first bytes: "BM"
  // for a bitmap, the PNG signature, "<?xml" for SVG, and "%PDF".
  void save_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("no extension gets bmp") << "label" << "Bitmaps (*.bmp)" << "label.bmp" << QByteArray("BM");
    QTest::newRow("no extension, PNG filter") << "label" << "PNG images (*.png)" << "label.png" << QByteArray("\x89PNG");
    // An extension in the name wins over the filter, and an extension the app does not know still
    // gets a bitmap under that name.
    QTest::newRow("png name") << "label.png" << "Bitmaps (*.bmp)" << "label.png" << QByteArray("\x89PNG");
    QTest::newRow("bmp name") << "label.bmp" << "All files (*.*)" << "label.bmp" << QByteArray("BM");
    QTest::newRow("svg name") << "label.SVG" << "Bitmaps (*.bmp)" << "label.SVG" << QByteArray("<?xml");
    QTest::newRow("pdf name") << "label.pdf" << "Bitmaps (*.bmp)" << "label.pdf" << QByteArray("%PDF");
    QTest::newRow("other name is a bitmap") << "label.dat" << "All files (*.*)" << "label.dat" << QByteArray("BM");
  }

  // The real dialog, as a user works it: the type chosen in its list, then a name typed
  // without an extension. The chosen type wins over the dialog's default bmp.
  void saveChosenTypeWithoutExtension() {
    FFileAnswer = [&](QFileDialog& dialog) {
      // The widget-based dialog is needed, since only it has the child widgets found by name
      // below.
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setDirectory(FDir->path());
      dialog.show();
      auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      // If these children are missing, the answer cancels, and the test then fails on the missing
      // typed.png.
      if (types == nullptr || name == nullptr) return QString();
      const int png = types->findText(QStringLiteral("PNG images (*.png)"));
      // Selecting the entry above PNG and pressing Down makes the choice arrive as a key press,
      // the way a user changes the type.
      types->setCurrentIndex(png - 1);
      types->setFocus();
      QTest::keyClick(types, Qt::Key_Down);
      name->setText(QStringLiteral("typed"));
      QTest::keyClick(name, Qt::Key_Return);
      // The first selected path, or an empty string, which means cancelled.
      return dialog.selectedFiles().value(0);
    };
    W().BSave->click();
    QVERIFY2(FMessages.empty(), FMessages.empty() ? "" : qPrintable(FMessages[0].Text));
    QVERIFY(!QFile::exists(Path(QStringLiteral("typed.bmp"))));
    QFile file(Path(QStringLiteral("typed.png")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(4), QByteArray("\x89PNG"));
  }

  // Save writes what the name says, and each file reads back as the preview's symbol.
  void save() {
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    FFileAnswer = [&](QFileDialog& dialog) {
      // The answer cancels unless the dialog offers bmp as its default suffix and exactly five
      // filters including this row's one. A missing file then fails the test.
      if (dialog.defaultSuffix() != QLatin1String("bmp")) return QString();
      if (!dialog.nameFilters().contains(filter) || dialog.nameFilters().size() != 5) return QString();
      // The filter is selected before the name is returned, as the user would do it.
      dialog.selectNameFilter(filter);
      return Path(typed);
    };
    W().BSave->click();
    QVERIFY2(FMessages.empty(), FMessages.empty() ? "" : qPrintable(FMessages[0].Text));
    QFile file(Path(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(magic.size()), magic);
    file.close();
    QImage read;
    // A raster file must match the preview pixel for pixel once both are in RGB32.
    if (magic == "BM" || magic.startsWith("\x89PNG")) {
      read = QImage(Path(written));
      QCOMPARE(Rgb(read), Rgb(W().Picture()));
    } else if (magic == "%PDF") {
      read = RenderPdf(Path(written), Path(QStringLiteral("pdfpage")));
    } else {
      // An independent renderer reads the drawing.
      QProcess p;
      // Rasterised at zoom 3, then padded with 40 white pixels so the decoder has a quiet zone.
      p.start(QStringLiteral("rsvg-convert"), {QStringLiteral("-z"), QStringLiteral("3"), QStringLiteral("-o"),
                                               Path(QStringLiteral("svg.png")), Path(written)});
      QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
      read = test::Pad(QImage(Path(QStringLiteral("svg.png"))), 40, Qt::white);
    }
    QVERIFY(!read.isNull());
    const test::TDecoded decoded = test::Decode(read);
    QCOMPARE(decoded.Format, std::string("EAN-13"));
    QCOMPARE(decoded.Text, StartValue);
  }

  // A value too large to draw: no box while typing, no stale preview, and nothing saved,
  // copied or printed until the value has a symbol again.
  void tooLargeValue() {
    // A good bitmap is saved first, so the test can show it is untouched after the failed actions.
    const QString target = Path(QStringLiteral("kept.bmp"));
    FFileAnswer = [&](QFileDialog&) { return target; };
    W().BSave->click();
    QVERIFY(FMessages.empty());
    QFile before(target);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray saved = before.readAll();
    before.close();

    W().RGStyleItems->button(bsCode128B)->click();
    // Density 20, the largest, with 300 wide letters in Code 128 B gives a symbol too large to
    // draw.
    W().SEDensity->SetText(QStringLiteral("20"));
    W().EValue->setText(QString(300, QLatin1Char('W')));
    QVERIFY(FMessages.empty());
    QVERIFY(W().Picture().isNull());
    // Neither the picture nor the preview keeps the last good symbol.
    QVERIFY(W().Image->pixmap().isNull());
    QVERIFY2(W().ScanLine->text().startsWith(QStringLiteral("No symbol: The symbol is too large to draw")),
             qPrintable(W().ScanLine->text()));

    // A marker text on the clipboard, to show that Copy put nothing there.
    const QString clip = QStringLiteral("untouched");
    QGuiApplication::clipboard()->setText(clip);
    FPrintAnswer = AcceptPrint();
    // Save, Copy, Print and Export PDF each give exactly one message, four in all, and none of
    // them writes anything.
    W().Save2->trigger();
    W().Button2->click();
    W().Print1->trigger();
    W().ExportPdf1->trigger();
    QCOMPARE(FMessages.size(), size_t(4));
    for (const TMessage& m : FMessages)
      QVERIFY2(m.Text.contains(QStringLiteral("the current value has no symbol (The symbol is too large to draw")),
               qPrintable(m.Text));
    QFile after(target);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), saved);
    QCOMPARE(QGuiApplication::clipboard()->text(), clip);

    // A value that cannot be encoded is refused the same way, with its reason.
    FMessages.clear();
    // The value is set first and the style after it. The message names the first character Code 39
    // cannot encode, counting from 1.
    W().EValue->setText(QStringLiteral("ab\u00e9"));
    W().RGStyleItems->button(bsCode39)->click();
    W().BSave->click();
    QCOMPARE(FMessages.size(), size_t(1));
    QVERIFY2(FMessages[0].Text.contains(QStringLiteral("'a' at position 1: Code 39 has no lower case")),
             qPrintable(FMessages[0].Text));

    // A value with a symbol again: the preview and saving come back.
    FMessages.clear();
    W().EValue->setText(QStringLiteral("AB"));
    QVERIFY(!W().Picture().isNull());
    W().BSave->click();
    QVERIFY(FMessages.empty());
    // The same file is now overwritten with the new symbol, so its size is the new picture's.
    QVERIFY(QImage(target).size() == W().Picture().size());
  }

  // The status line: how the symbol scans, then what the rules did; the five sample values.
  void statusNotes_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("line");
    // "123" is padded to 123000000000. Its weighted sum is 1 + 6 + 3 = 10, so the check digit is
    // 0.
    QTest::newRow("EAN-13 short") << int(bsEAN13) << "123"
                                  << "Scans as EAN-13: 1230000000000 \u2014 padded with zeros to 12 digits; check digit 0 completed";
    // UPC-A weights 3,1,3,… from the left give 58 for the first eleven digits, so the check digit
    // is 2 and the typed 3 is replaced.
    QTest::newRow("UPC-A wrong check") << int(bsUPCA) << "036000291453"
                                       << "Scans as UPC-A: 036000291452 \u2014 check digit replaced (3 \u2192 2)";
    // Code 128 B: start 104 + 33×1 + 34×2 + 35×3 = 310, and 310 mod 103 = 1, the value of '!'.
    QTest::newRow("Code 128 B CRC") << int(bsCode128B) << "ABC"
                                    << "Scans as Code 128: ABC! \u2014 CRC Check appended the check character '!' to the data";
    QTest::newRow("Code 39 lower case") << int(bsCode39) << "ab" << "Does not scan: 'a' at position 1: Code 39 has no lower case";
    // Five digits is an odd count for Interleaved 2 of 5. Weights 3,1,… from the right give 33, so
    // check digit 7 makes it six.
    QTest::newRow("ITF odd") << int(bsCode25Interleaved) << "12345" << "Scans as Interleaved 2 of 5: 123457 \u2014 check digit 7 appended";
  }

  void statusNotes() {
    QFETCH(int, style);
    QFETCH(QString, value);
    QFETCH(QString, line);
    W().RGStyleItems->button(style)->click();
    W().EValue->setText(value);
    QCOMPARE(W().ScanLine->text(), line);
    QVERIFY(FMessages.empty());
  }

  void contrastInStatus() {
    FColorAnswer = [](QColorDialog&) -> std::optional<QColor> { return QColor(255, 0, 0); };
    W().BBarColor->click();
    // Red bars look like the background under red light, so the status line gives grade F.
    QVERIFY2(W().ScanLine->text().contains(QStringLiteral("low contrast under a scanner's red light: grade F")),
             qPrintable(W().ScanLine->text()));
    FColorAnswer = [](QColorDialog&) -> std::optional<QColor> { return QColor(0, 0, 0); };
    W().BBarColor->click();
    // Black bars bring back the plain line with no contrast note.
    QCOMPARE(W().ScanLine->text(), QStringLiteral("Scans as EAN-13: 8690504511113"));
  }

  // A symbol larger than the panel scrolls; the panel keeps its place and size.
  void previewScrolls() {
    W().resize(W().size());
    W().show();
    const QRect panel = W().Panel1->geometry();
    W().RGStyleItems->button(bsCode128B)->click();
    // Sixty wide letters turned by 90 degrees give a picture taller than the scroll area.
    W().EValue->setText(QString(60, QLatin1Char('W')));
    W().RGRotationItems->button(br90)->click();
    QVERIFY(W().Picture().height() > W().ImageScroll->height());
    // Lets the scroll area lay out, so the scroll bar gets its range.
    QApplication::processEvents();
    QVERIFY(W().ImageScroll->verticalScrollBar()->maximum() > 0);
    QCOMPARE(W().Panel1->geometry(), panel);
    // Neither the panel nor the scroll area grows to fit the picture.
    QCOMPARE(W().ImageScroll->geometry(), QRect(4, 4, 737, 327));
  }

  void saveFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing directory") << "missing";
    QTest::newRow("read-only directory") << "readonly";
    QTest::newRow("a directory's name") << "directory";
    QTest::newRow("a full device") << "device";
  }

  // A failed save says why and loses nothing: the picture stays and a file already there
  // keeps its content.
  void saveFailures() {
    QFETCH(QString, kind);
    QString target;
    if (kind == QLatin1String("missing")) target = Path(QStringLiteral("no/such/dir/x.bmp"));
    if (kind == QLatin1String("readonly")) {
      // Permissions do not stop root from writing, so this row would not fail as intended.
      if (geteuid() == 0) QSKIP("permissions do not hold back root");
      QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("ro")));
      // The owner may read and enter the folder but not write to it.
      QVERIFY(QFile::setPermissions(Path(QStringLiteral("ro")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
      target = Path(QStringLiteral("ro/x.bmp"));
    }
    if (kind == QLatin1String("directory")) {
      // A folder named like a bitmap, so the save target is a directory.
      QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("d.bmp")));
      target = Path(QStringLiteral("d.bmp"));
    }
    if (kind == QLatin1String("device")) {
      // A private node of the full device, so that nothing system-wide is at stake.
      target = Path(QStringLiteral("full.bmp"));
      // Major 1, minor 7 is the kernel's full device, on which every write fails for lack of
      // space. Making the node may need privileges, so the row is skipped if it cannot be made.
      if (mknod(QFile::encodeName(target).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        QSKIP("can't make a device node here");
    }
    const QImage before = W().Picture();
    FFileAnswer = [&](QFileDialog&) { return target; };
    W().Save2->trigger();
    QCOMPARE(FMessages.size(), size_t(1));
    QCOMPARE(FMessages[0].Caption, QStringLiteral("Save"));
    QVERIFY2(FMessages[0].Text.startsWith(QStringLiteral("Can't save the bitmap to")), qPrintable(FMessages[0].Text));
    // The preview picture is the same as before the failed save.
    QCOMPARE(W().Picture(), before);
    if (kind == QLatin1String("device")) {
      // The node is still a character device, so the failed save did not remove it or put a
      // regular file in its place.
      struct stat st {};
      QCOMPARE(stat(QFile::encodeName(target).constData(), &st), 0);
      QVERIFY(S_ISCHR(st.st_mode));
    }
    if (kind == QLatin1String("directory")) QVERIFY(QFileInfo(target).isDir());
    // The window goes on.
    FMessages.clear();
    // A later save to a writable path works at once.
    FFileAnswer = [&](QFileDialog&) { return Path(QStringLiteral("ok.bmp")); };
    W().BSave->click();
    QVERIFY(FMessages.empty());
    QVERIFY(QFile::exists(Path(QStringLiteral("ok.bmp"))));
  }

  void saveCancelled() {
    FFileAnswer = [](QFileDialog&) { return QString(); };
    W().BSave->click();
    QVERIFY(FMessages.empty());
    // The slot's folder is new, so an empty folder shows nothing was written.
    QVERIFY(QDir(FDir->path()).isEmpty());
  }

  void clipboard() {
    QGuiApplication::clipboard()->clear();
    W().Button2->click();
    QCOMPARE(Rgb(QGuiApplication::clipboard()->image()), Rgb(W().Picture()));
    W().RGRotationItems->button(br90)->click();
    // The menu's Copy Clipboard action copies the rotated picture the same way the button does.
    W().SAve1->trigger();
    QCOMPARE(Rgb(QGuiApplication::clipboard()->image()), Rgb(W().Picture()));
    QCOMPARE(test::Decode(QGuiApplication::clipboard()->image()).Text, StartValue);
  }

  // Tab into a radio group lands on its checked item, and Tab leaves the group.
  void tabIntoRadioGroup() {
    // Rotation 180 is the checked item, so Tab must land on it and not on the group's first
    // button.
    W().RGRotationItems->button(br180)->click();
    ShowActive();
    W().SEDensity->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("RGRotation2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Next come the checked alignment button and the checked style (EAN-13, id 7), and Backtab
    // goes back to the alignment button.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("RBCenter"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("RGStyle7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("RBCenter"));
  }

  // The font dialog offers the text colour beside strike-out and underline.
  void fontColour() {
    QString offered;
    FFontAnswer = [&](QFontDialog& dialog) -> std::optional<QFont> {
      // The colour box that the window adds to the font dialog, found by its object name.
      auto* box = dialog.findChild<QComboBox*>(QStringLiteral("FontColor"));
      if (box == nullptr) return std::nullopt;
      // In the effects box, with the other effects.
      if (box->parentWidget()->findChildren<QCheckBox*>().size() != 2) return std::nullopt;
      offered = box->currentText();
      box->setCurrentIndex(box->findText(QStringLiteral("Red")));
      return dialog.currentFont();
    };
    W().BFont->click();
    QCOMPARE(offered, QStringLiteral("Window Text"));
    QCOMPARE(Barcode().Font().Color, RGBToColor(255, 0, 0));
    // The digits under the bars are drawn in red.
    bool red = false;
    const QImage picture = Rgb(W().Picture());
    // Stops at the first pure red pixel found.
    for (int y = 0; y < picture.height() && !red; ++y)
      for (int x = 0; x < picture.width() && !red; ++x) red = picture.pixelColor(x, y) == QColor(255, 0, 0);
    QVERIFY(red);
    QVERIFY(test::Decode(W().Picture()).Valid);
    // A colour outside the list is offered as it is.
    Barcode().SetFont([&] {
      TFont f = Barcode().Font();
      f.Color = RGBToColor(1, 2, 3);
      return f;
    }());
    FFontAnswer = [&](QFontDialog& dialog) -> std::optional<QFont> {
      offered = dialog.findChild<QComboBox*>(QStringLiteral("FontColor"))->currentText();
      return std::nullopt;
    };
    W().Font1->trigger();
    // Such a colour is offered as its hex code, red 1, green 2, blue 3.
    QCOMPARE(offered, QStringLiteral("#010203"));
  }

  void conventions() {
    QCOMPARE(W().Save2->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(W().Print1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QCOMPARE(W().Exit1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(W().About1->shortcut(), QKeySequence(Qt::Key_F1));
    QStringList titles;
    FColorAnswer = [&](QColorDialog& dialog) -> std::optional<QColor> {
      titles << dialog.windowTitle();
      return std::nullopt;
    };
    W().BKColor->click();
    W().BarColor1->trigger();
    // The two colour dialogs are told apart by their titles.
    QCOMPARE(titles, QStringList({"Background Color", "Bar Color"}));

    Tabout about;
    about.show();
    QVERIFY(about.isVisible());
    // Escape closes the about box.
    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(!about.isVisible());
  }

  // The print dialog says, live, what reaches the paper, and refuses a symbol off the page.
  void printPlanAndRefusal() {
    const QString pdf = Path(QStringLiteral("plan.pdf"));
    // Printing goes to a PDF file at 600 dpi instead of a queue.
    W().Platform().SetPdfOutput(pdf, 600);
    QStringList lines;
    QStringList warnings;
    QStringList focused;
    // The warning counts only while it is visible within the dialog. Otherwise it reads as empty.
    const auto warning = [](TFormPrint& dialog) {
      return dialog.LWarning->isVisibleTo(&dialog) ? dialog.LWarning->text() : QString();
    };
    // Each step changes one field and records the plan and warning. Each of the three OKs is
    // refused and leaves focus on the field to change.
    FPrintAnswer = [&](TFormPrint& dialog) {
      dialog.show();
      lines << dialog.LPlan->text();
      warnings << warning(dialog);
      dialog.EWidth->setText(QStringLiteral("0.33"));
      lines << dialog.LPlan->text();
      warnings << warning(dialog);
      dialog.ELeft->setText(QStringLiteral("500"));
      lines << dialog.LPlan->text();
      warnings << warning(dialog);
      // Left 500 mm puts the symbol wholly off the page, so OK is refused and focus goes to ELeft.
      dialog.BOKClick();
      focused << dialog.focusWidget()->objectName();
      // Too wide for the page wherever it goes: the bar width is the value to change.
      dialog.ELeft->setText(QStringLiteral("10"));
      dialog.EWidth->setText(QStringLiteral("5"));
      dialog.BOKClick();
      focused << dialog.focusWidget()->objectName();
      // Pushed off the bottom: the top.
      dialog.EWidth->setText(QStringLiteral("0.2"));
      dialog.ETop->setText(QStringLiteral("280"));
      dialog.BOKClick();
      focused << dialog.focusWidget()->objectName();
      return dialog.result();
    };
    W().Button1->click();
    QCOMPARE(lines.size(), 3);
    // 7 dots × 25.4 / 600 = 0.296 mm. With 0.33 mm, 10 dots × 25.4 / 600 = 0.423 mm.
    QVERIFY2(lines[0].startsWith(QStringLiteral("module 0.296 mm = 7 dots at 600 dpi: Density 2 + 0.20 mm; symbol ")),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(QStringLiteral("module 0.423 mm = 10 dots at 600 dpi: Density 2 + 0.33 mm; symbol ")),
             qPrintable(lines[1]));
    QCOMPARE(warnings, QStringList({"", "", "Off the page: not printed."}));
    QCOMPARE(focused, QStringList({"ELeft", "EWidth", "ETop"}));
    QCOMPARE(FMessages.size(), size_t(3));
    QCOMPARE(FMessages[0].Caption, QStringLiteral("Off the Page"));
    QVERIFY2(FMessages[0].Text.contains(QStringLiteral("wholly outside the printable area of the")), qPrintable(FMessages[0].Text));
    QVERIFY2(FMessages[0].Text.contains(QStringLiteral(" mm at 500.0, 10.0 mm")), qPrintable(FMessages[0].Text));
    // Every OK was refused, so no PDF was written and the bar width stays at 0.2.
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(Barcode().BarWidthMM(), 0.2);
    // Takes the PDF output away again, so later slots print as usual.
    W().Platform().ClearPdfOutput();
  }

  // Print Setup without a queue says so; with the test queue (ctest runs this as
  // app.print_queue) it chooses the paper that Print then uses.
  void printQueue() {
    const QString outDir = qEnvironmentVariable("ZIMBREL_CUPS_OUT");
    // The variable is set only when ctest runs the queue test. Without it, Print Setup reports
    // that no scheduler answers and the rest is skipped.
    if (outDir.isEmpty()) {
      W().PrintSetup1->trigger();
      QCOMPARE(FMessages.size(), size_t(1));
      QCOMPARE(FMessages[0].Text, NoPrinter);
      QSKIP("the print queue part needs the CUPS test queue");
    }
    const QDir out(outDir);
    // Old PDFs are removed from the queue's output folder, so the first one found belongs to this
    // job.
    for (const QString& old : out.entryList({QStringLiteral("*.pdf")}, QDir::Files)) QFile::remove(out.filePath(old));
    QString title;
    FSetupAnswer = [&](QPrintDialog& dialog) {
      title = dialog.windowTitle();
      // A5 is chosen in Print Setup and must reach the printed file.
      dialog.printer()->setPageSize(QPageSize(QPageSize::A5));
      return int(QDialog::Accepted);
    };
    W().PrintSetup1->trigger();
    QVERIFY2(FMessages.empty(), FMessages.empty() ? "" : qPrintable(FMessages[0].Text));
    QCOMPARE(title, QStringLiteral("Print Setup"));
    QCOMPARE(W().WindowPlatform().ChosenQueue(), QStringLiteral("ZimbrelPDF"));

    QString plan;
    FPrintAnswer = [&](TFormPrint& dialog) {
      dialog.show();
      plan = dialog.LPlan->text();
      dialog.BOKClick();
      return dialog.result();
    };
    W().Print1->trigger();
    QVERIFY2(FMessages.empty(), FMessages.empty() ? "" : qPrintable(FMessages[0].Text));
    QVERIFY2(plan.startsWith(QStringLiteral("module ")) && plan.contains(QStringLiteral(" dpi: Density 2 + 0.20 mm")),
             qPrintable(plan));

    // Waits for the queue to write its PDF, up to 60 seconds.
    const QStringList pdfs = zimbrel::test::WaitForQueuedPdfs(out);
    QVERIFY2(!pdfs.isEmpty(), "no PDF from the queue after 60 s");
    const QString pdf = out.filePath(pdfs.first());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(30000));
    const QString pageSize = QString::fromLocal8Bit(info.readAll());
    QVERIFY2(pageSize.contains(QStringLiteral("(A5)")), qPrintable(pageSize));
    // The printed page is rendered at 600 dpi and read by the outside reader.
    const test::TZbarResult read =
        test::ZbarDecode(RenderPdf(pdf, Path(QStringLiteral("queue")), 600), FDir->path(), QStringLiteral("queue-read"));
    QCOMPARE(read.Symbols, std::vector<std::string>{"EAN-13:" + StartValue});

    // A stopped queue holds the job: Print says so instead of passing for done.
    test::TScratchQueue stopped(QStringLiteral("ZimbrelStopped"));
    QVERIFY2(stopped.Error().isEmpty(), qPrintable(stopped.Error()));
    QVERIFY(stopped.Stop().isEmpty());
    FSetupAnswer = [&](QPrintDialog& dialog) {
      dialog.printer()->setPrinterName(stopped.Name());
      return int(QDialog::Accepted);
    };
    W().PrintSetup1->trigger();
    QCOMPARE(W().WindowPlatform().ChosenQueue(), stopped.Name());
    W().Print1->trigger();
    QCOMPARE(FMessages.size(), size_t(1));
    QCOMPARE(FMessages[0].Caption, QStringLiteral("Print"));
    QCOMPARE(FMessages[0].Text, QStringLiteral("The print queue \"%1\" is stopped: the job is held there and prints "
                                               "only when the queue is started again (cupsenable %1)")
                                    .arg(stopped.Name()));
    // The job is still waiting in the stopped queue.
    QVERIFY2(!stopped.Jobs().isEmpty(), "no job waits in the stopped queue");
  }

  void printToFile() {
    const QString pdf = Path(QStringLiteral("page.pdf"));
    // Printing goes to a PDF file at 300 dpi.
    W().Platform().SetPdfOutput(pdf, 300);
    QStringList shown;
    FPrintAnswer = [&](TFormPrint& dialog) {
      dialog.show();
      // Records the left, top and bar width fields as each dialog opens them.
      shown << dialog.ELeft->text() + QLatin1Char(' ') + dialog.ETop->text() + QLatin1Char(' ') + dialog.EWidth->text();
      dialog.ELeft->setText(QStringLiteral("20"));
      dialog.EWidth->setText(QStringLiteral("0.3"));
      dialog.BOKClick();
      return dialog.result();
    };
    const int before = W().RefreshCount();
    W().Button1->click();
    QVERIFY(FMessages.empty());
    // The bar width from the dialog is kept on the component and redraws once. The density is not
    // changed.
    QCOMPARE(Barcode().BarWidthMM(), 0.3);
    QCOMPARE(W().RefreshCount(), before + 1);
    QCOMPARE(Barcode().Density(), 2);
    const QImage page = RenderPdf(pdf, Path(QStringLiteral("page")));
    QVERIFY(!page.isNull());
    const test::TDecoded read = test::Decode(page);
    QCOMPARE(read.Format, std::string("EAN-13"));
    QCOMPARE(read.Text, StartValue);

    // A fresh dialog each time: the distances typed before are gone; the bar width is the
    // one printed with last.
    W().Print1->trigger();
    // The second print also answered 20 and 0.3 and wrote the PDF again. That is why it is removed
    // before the cancelled run.
    QCOMPARE(shown, QStringList({"10.00 10.00 0.20", "10.00 10.00 0.30"}));

    // Cancelled: nothing printed, nothing changed.
    QVERIFY(QFile::remove(pdf));
    FPrintAnswer = [](TFormPrint& dialog) {
      dialog.show();
      dialog.EWidth->setText(QStringLiteral("0.5"));
      // Cancelled, so the typed 0.5 never reaches the component.
      dialog.BCancelClick();
      return dialog.result();
    };
    W().Button1->click();
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(Barcode().BarWidthMM(), 0.3);
    W().Platform().ClearPdfOutput();
  }

  void printWithoutPrinter() {
    // The check means something only when no queue is reachable.
    if (W().Platform().CurrentPrinter() != nullptr) QSKIP("a print queue is reachable from this test");
    FPrintAnswer = AcceptPrint();
    W().Button1->click();
    QCOMPARE(FMessages.size(), size_t(1));
    QCOMPARE(FMessages[0].Text, NoPrinter);
    QCOMPARE(FMessages[0].Caption, QStringLiteral("Print"));
    // Still usable.
    const int before = W().RefreshCount();
    // Another valid EAN-13 value still refreshes and scans.
    W().EValue->setText(QStringLiteral("4006381333931"));
    QCOMPARE(W().RefreshCount(), before + 1);
    QCOMPARE(W().ScanLine->text(), QStringLiteral("Scans as EAN-13: 4006381333931"));
  }

  void exportPdf() {
    QString action;
    FPrintAnswer = [&](TFormPrint& dialog) {
      // In this path the print dialog's OK button reads "&Export".
      action = dialog.BOK->text();
      return AcceptPrint(QStringLiteral("5"))(dialog);
    };
    QString suffix;
    FFileAnswer = [&](QFileDialog& dialog) {
      suffix = dialog.defaultSuffix();
      // A name with no extension. The dialog's default suffix pdf makes it export.pdf.
      return Path(QStringLiteral("export"));
    };
    W().ExportPdf1->trigger();
    QVERIFY2(FMessages.empty(), FMessages.empty() ? "" : qPrintable(FMessages[0].Text));
    QCOMPARE(suffix, QStringLiteral("pdf"));
    QCOMPARE(action, QStringLiteral("&Export"));
    const QString pdf = Path(QStringLiteral("export.pdf"));
    const QImage page = RenderPdf(pdf, Path(QStringLiteral("export")));
    QCOMPARE(test::Decode(page).Text, StartValue);
    // The PDF file was for that one job.
    if (qEnvironmentVariableIsSet("CUPS_SERVER")) QCOMPARE(W().Platform().CurrentPrinter(), nullptr);

    // A file that can't be written: a message, and the PDF output is still taken down.
    FFileAnswer = [&](QFileDialog&) { return Path(QStringLiteral("no/such/dir/x.pdf")); };
    W().ExportPdf1->trigger();
    QCOMPARE(FMessages.size(), size_t(1));
    QVERIFY2(FMessages[0].Text.contains(QStringLiteral("x.pdf")), qPrintable(FMessages[0].Text));
    if (qEnvironmentVariableIsSet("CUPS_SERVER")) QCOMPARE(W().Platform().CurrentPrinter(), nullptr);

    // Cancelling either dialog writes nothing.
    FMessages.clear();
    // The file dialog is cancelled first. Then the print dialog is cancelled, since an unset
    // answer rejects it even though the file dialog names never.pdf.
    FFileAnswer = [](QFileDialog&) { return QString(); };
    W().ExportPdf1->trigger();
    FPrintAnswer = nullptr;
    FFileAnswer = [&](QFileDialog&) { return Path(QStringLiteral("never.pdf")); };
    W().ExportPdf1->trigger();
    QVERIFY(!QFile::exists(Path(QStringLiteral("never.pdf"))));
    QVERIFY(FMessages.empty());
  }

  void aboutBoxAndWebSite() {
    Tabout about;
    // The about box opens addresses through its own hook, recorded in the same list.
    about.OpenUrl = [this](const QUrl& url) { FOpened.push_back(url); };
    W().SetAboutBox(&about);
    QCOMPARE(about.windowTitle(), QStringLiteral("Varnok Zimbrel"));
    QVERIFY(!about.isVisible());
    W().About1->trigger();
    QVERIFY(about.isVisible());
    // Triggering About while the box is shown keeps it shown. It does not toggle.
    W().About1->trigger();
    QVERIFY(about.isVisible());
    QVERIFY(about.close());
    QVERIFY(!about.isVisible());
    W().About1->trigger();
    QVERIFY(about.isVisible());
    QCOMPARE(about.Image1->cursor().shape(), Qt::PointingHandCursor);

    W().WebSite1->trigger();
    QCOMPARE(FOpened.size(), size_t(1));
    // A click on the picture opens the web site, as the menu item does.
    QTest::mouseClick(about.Image1, Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(FOpened.size(), size_t(2));
    QCOMPARE(FOpened[0], WebSiteAddress());
    QCOMPARE(FOpened[1], WebSiteAddress());
    QCOMPARE(FOpened[0].scheme(), QStringLiteral("https"));
  }

  void webSiteSetting_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("taken");
    // Only http and https addresses are taken from the variable. A file, script or command falls
    // back to the standard address.
    QTest::newRow("https") << "https://example.org/zimbrel" << true;
    QTest::newRow("http") << "http://example.org/" << true;
    QTest::newRow("a local file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("a command") << "xterm -e sh" << false;
  }

  void webSiteSetting() {
    QFETCH(QString, setting);
    QFETCH(bool, taken);
    const QUrl standard = WebSiteAddress();
    qputenv("ZIMBREL_WEB_SITE", setting.toUtf8());
    const QUrl chosen = WebSiteAddress();
    // The variable is cleared before comparing, so a failing row does not leave it set for the
    // rows after it.
    qputenv("ZIMBREL_WEB_SITE", "");
    QCOMPARE(chosen, taken ? QUrl(setting) : standard);
  }

  void aboutPicture() {
    // A 200 × 141 indexed image with at most 16 colours that reads as Code 128 "ZIMBREL".
    const QImage picture = Tabout::MakePicture();
    QCOMPARE(picture.size(), QSize(200, 141));
    QCOMPARE(picture.format(), QImage::Format_Indexed8);
    QVERIFY(picture.colorCount() <= 16);
    const test::TDecoded read = test::Decode(picture);
    QCOMPARE(read.Format, std::string("Code128"));
    QCOMPARE(read.Text, std::string("ZIMBREL"));
  }
};

// Builds the application object and runs the slots in declaration order, with init() before and
// cleanup() after each one.
QTEST_MAIN(TestMainWindow)
#include "MainWindowTest.moc"
