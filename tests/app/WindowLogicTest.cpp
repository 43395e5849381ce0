// The window's logic that needs no window: what the rules did to a value, the contrast
// grade, the file type a name asks for, and the print plan.
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "Contrast.h"
#include "Desktop.h"
#include "PrintPlan.h"
#include "QtPlatform.h"
#include "SymbolFile.h"
#include "ValueNotes.h"
#include "WindowSettings.h"

using namespace zimbrel;

class TestWindowLogic : public QObject {
  Q_OBJECT

 private slots:
  void valueNotes_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("addOn");
    QTest::addColumn<bool>("check");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("notes");
    const auto row = [](const char* tag, TBarcodeStyle style, const char* name, const QString& text,
                        const char* addOn, bool check, const char* problem, const char* notes) {
      QTest::newRow(tag) << int(style) << QString::fromLatin1(name) << text
                         << QString::fromLatin1(addOn) << check << QString::fromUtf8(problem)
                         << QString::fromUtf8(notes);
    };
    // 1-5: padding, cutting and the check digit of the fixed-length styles.
    row("1 EAN-13 short", bsEAN13, "EAN 13", "123", "", true, "",
        "padded with zeros to 12 digits; check digit 0 completed");
    // Row 1 pads 123 with zeros and completes check 0 (1×1 + 2×3 + 3×1 = 10). Without the check
    // option, the same 123 is padded to all 13 digits and nothing is completed.
    row("2 EAN-13 short unchecked", bsEAN13, "EAN 13", "123", "", false, "",
        "padded with zeros to 13 digits");
    // The first 13 of the 14 digits already end in the right check 3, so the cut is the only note.
    row("3 EAN-13 long", bsEAN13, "EAN 13", "86905045111139", "", true, "", "cut to 13 digits");
    // UPC-A weighs the 11 data digits 3,1,3,… from the left: 0+3+18+0+0+0+6+9+3+4+15 = 58, so the
    // check is 2 and the given 3 is replaced.
    row("4 UPC-A wrong check", bsUPCA, "UPC A", "036000291453", "", true, "",
        "check digit replaced (3 \u2192 2)");
    // EAN-8 weighs the 7 digits 3,1,3,… from the left: 3+2+9+4+15+6+21 = 60, so check digit 0 is
    // completed.
    row("5 EAN-8 without check", bsEAN8, "EAN 8", "1234567", "", true, "",
        "check digit 0 completed");
    row("6 UPC-E short", bsUPCE, "UPC E", "12", "", true, "",
        "padded with zeros to 6 digits; number system 1 and check digit 0 implied");
    row("6b UPC-E number system 1", bsUPCE, "UPC E", "123456", "", true, "",
        "number system 1 and check digit 2 implied");
    row("6c UPC-E number system 0", bsUPCE, "UPC E", "654321", "", true, "",
        "number system 0 and check digit 7 implied");
    // A full value whose check is right gives an empty notes list, so the joined string is empty.
    // Here 8+9+5+4+1+1 + 3×(6+0+0+5+1+1) = 67, so the check is 3.
    row("7 valid value, nothing said", bsEAN13, "EAN 13", "8690504511113", "", true, "", "");
    // 8-12: check characters appended or inserted, pairs of digits padded.
    row("8 Code 128 B CRC", bsCode128B, "Code 128 B", "ABC", "", true, "",
        "CRC Check appended the check character '!' to the data");
    // Row 8's '!' is (104 + 33 + 2×34 + 3×35) mod 103 = 1. Here (103 + 33 + 2×34) mod 103 = 101, a
    // function character in code set A, so no data character is appended.
    row("8b Code 128 A CRC on a function character", bsCode128A, "Code 128 A", "AB", "", true, "",
        "CRC Check: the check value is a function character; nothing appended");
    // Code 39 sums A = 10 and B = 11 to 21 mod 43, which is the letter L.
    row("9 Code 39 CRC", bsCode39, "Code 39", "AB", "", true, "", "check character 'L' appended");
    // Code 128 C encodes digits in pairs, so an odd count gets one 0, giving 1230.
    row("10 Code 128 C odd", bsCode128C, "Code 128 C", "123", "", true, "",
        "padded with a 0 to an even number of digits");
    // With the check on, the check digit itself makes the odd count even. From the right, 3×3 + 2
    // + 1×3 = 14, so the check is 6.
    row("11 ITF odd, checked", bsCode25Interleaved, "Code 25 Inter", "123", "", true, "",
        "check digit 6 appended");
    // Without the check, the odd count is made even by a 0 in front instead.
    row("12 ITF odd, unchecked", bsCode25Interleaved, "Code 25 Inter", "123", "", false, "",
        "padded with a leading 0");
    // Codabar sums start A (16) + 1 + 2 + 3 + stop B (17) = 39. 39 mod 16 = 7, and 16 − 7 = 9 is
    // inserted before the stop letter.
    row("13 Codabar", bsCodabar, "Codabar", "123", "", true, "",
        "start letter A added; stop letter B added; check character '9' inserted before the stop "
        "letter");
    // 14-16: the add-on.
    row("14 add-on cut", bsEAN13, "EAN 13", "8690504511113", "1234", true, "",
        "add-on cut to 2 digits");
    // Unlike row 14, where four digits are cut to two, a single digit is not padded up but
    // dropped.
    row("15 add-on of one digit", bsEAN13, "EAN 13", "8690504511113", "1", true, "",
        "add-on ignored: it takes 2 or 5 digits");
    // A bad add-on is dropped while the main value still gives a symbol, so Problem stays empty.
    row("16 add-on not digits", bsUPCA, "UPC A", "036000291452", "1a", true, "",
        "add-on ignored: digits only");
    // 17-22: values without a symbol say which character and why.
    row("17 Code 39 lower case", bsCode39, "Code 39", "ab", "", true,
        "'a' at position 1: Code 39 has no lower case", "");
    // Positions count from 1. The refusal comes with the check off as well, so it does not depend
    // on the check option.
    row("18 Code 39 lower case later", bsCode39, "Code 39", "ABc", "", false,
        "'c' at position 3: Code 39 has no lower case", "");
    row("19 Code 128 A lower case", bsCode128A, "Code 128 A", "Ab", "", true,
        "'b' at position 2: Code 128 A has no lower case", "");
    row("20 EAN-13 letter", bsEAN13, "EAN 13", "12a", "", true,
        "'a' at position 3: EAN 13 encodes digits only", "");
    // The position counts QString characters, and the sixth is the one outside Latin-1.
    row("21 outside Latin-1", bsEAN13, "EAN 13", QStringLiteral("86905\u4e2d"), "", true,
        "'\u4e2d' at position 6: not a Latin-1 character", "");
    // With the check on, a single Code 39 character is refused rather than being treated as data
    // plus check.
    row("22 Code 39 too short to check", bsCode39, "Code 39", "A", "", true,
        "with CRC Check, the value needs at least 2 characters", "");
    // 23: without the check, EAN-13 draws a letter as 0 and says so.
    row("23 EAN-13 letter unchecked", bsEAN13, "EAN 13", "12a", "", false, "",
        "padded with zeros to 13 digits; 'a' at position 3 drawn as 0");
    // 24-28: the styles of shipping labels give their own reasons and complete check digits.
    row("24 GS1-128 month", bsGS1_128, "GS1-128", "(17)251301", "", true, "(17) 251301: month 13", "");
    // The 13 digits after (01) get their 14th check digit, and the (10) field is kept as given.
    row("25 GS1-128 check digit", bsGS1_128, "GS1-128", "(01)0950110153000(10)A1", "", true, "",
        "check digits completed: (01)09501101530003(10)A1");
    // From the right, with weights 3,1,…: 9+2+3+0+27+8+21+6+15+4+9+2+3 = 109, so check '1' is
    // appended.
    row("26 ITF-14 check digit", bsITF14, "ITF-14", "1234567890123", "", true, "", "check character '1' appended");
    // Even with the check off, ITF-14 refuses a wrong check digit; the same digits end in 3 in row
    // 25.
    row("27 ITF-14 wrong check", bsITF14, "ITF-14", "09501101530004", "", false, "check digit 4, should be 3", "");
    // Plain Code 128 takes tab, é and space without any note.
    row("28 Code 128 any byte, nothing said", bsCode128, "Code 128", QStringLiteral("a\tb\u00e9 12"), "", true, "", "");
  }

  // boShowText is set in every row, so only boCheckCRC differs between rows.
  void valueNotes() {
    QFETCH(int, style);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, addOn);
    QFETCH(bool, check);
    QFETCH(QString, problem);
    QFETCH(QString, notes);
    TValueInput input;
    input.Style = static_cast<TBarcodeStyle>(style);
    input.StyleName = name;
    input.Text = text;
    input.AddOn = addOn;
    input.Options = check ? TBarcodeOptions{boShowText, boCheckCRC} : TBarcodeOptions{boShowText};
    // Problem is empty whenever the value gives a symbol, and the notes are joined with "; " to
    // match one expected string.
    const TValueNotes result = ExplainValue(input);
    QCOMPARE(result.Problem, problem);
    QCOMPARE(result.Notes.join(QStringLiteral("; ")), notes);
  }

  void contrast_data() {
    QTest::addColumn<QColor>("bars");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<char>("red");
    QTest::addColumn<char>("luminance");
    QTest::addColumn<bool>("warned");
    QTest::newRow("black on white")
        << QColor(0, 0, 0) << QColor(255, 255, 255) << 'A' << 'A' << false;
    QTest::newRow("yellow on pale yellow")
        << QColor(255, 255, 0) << QColor(255, 255, 224) << 'F' << 'F' << true;
    // Red bars fail the red grade but pass on luminance, so each grade comes from its own measure.
    QTest::newRow("red bars on white")
        << QColor(255, 0, 0) << QColor(255, 255, 255) << 'F' << 'A' << true;
    QTest::newRow("navy on white")
        << QColor(0, 0, 128) << QColor(255, 255, 255) << 'A' << 'A' << false;
    QTest::newRow("dark grey on mid grey")
        << QColor(64, 64, 64) << QColor(160, 160, 160) << 'D' << 'D' << true;
    // Both grades are A yet a warning is expected, so ContrastWarning looks at more than the two
    // grades.
    QTest::newRow("white bars on black")
        << QColor(255, 255, 255) << QColor(0, 0, 0) << 'A' << 'A' << true;
  }

  void contrast() {
    QFETCH(QColor, bars);
    QFETCH(QColor, background);
    QFETCH(char, red);
    QFETCH(char, luminance);
    QFETCH(bool, warned);
    const TContrast c = GradeContrast(bars, background);
    QCOMPARE(c.RedGrade, red);
    QCOMPARE(c.LuminanceGrade, luminance);
    QCOMPARE(!ContrastWarning(c).isEmpty(), warned);
  }

  // Each grade's lower bound is inclusive: A ≥ 70, B ≥ 55, C ≥ 40, D ≥ 20, F below. The table
  // checks each bound and the value just under it.
  void contrastThresholds() {
    const std::pair<double, char> table[] = {{100, 'A'},  {70, 'A'}, {69.9, 'B'}, {55, 'B'},
                                             {54.9, 'C'}, {40, 'C'}, {39.9, 'D'}, {20, 'D'},
                                             {19.9, 'F'}, {0, 'F'}};
    for (const auto& [percent, grade] : table) QCOMPARE(ContrastGrade(percent), grade);
  }

  // The suffix match ignores case and looks only at the last path part. Any other name, even a
  // bare "png" with no dot, falls back to Bmp.
  void fileTypes() {
    QCOMPARE(FileTypeOfName(QStringLiteral("a.png")), TSymbolFileType::Png);
    QCOMPARE(FileTypeOfName(QStringLiteral("a.PNG")), TSymbolFileType::Png);
    QCOMPARE(FileTypeOfName(QStringLiteral("a.svg")), TSymbolFileType::Svg);
    QCOMPARE(FileTypeOfName(QStringLiteral("dir.pdf/a.Pdf")), TSymbolFileType::Pdf);
    QCOMPARE(FileTypeOfName(QStringLiteral("a.bmp")), TSymbolFileType::Bmp);
    QCOMPARE(FileTypeOfName(QStringLiteral("a.jpg")), TSymbolFileType::Bmp);
    QCOMPARE(FileTypeOfName(QStringLiteral("png")), TSymbolFileType::Bmp);
    // The first filter offered is bmp, the fallback type, and the last filter yields no suffix.
    QCOMPARE(FilterSuffix(SymbolFileFilters().first()), QStringLiteral("bmp"));
    QCOMPARE(FilterSuffix(SymbolFileFilters().last()), QString());
  }

  // The module that reaches the paper, the printed size and the page's edge, at 600 dpi on a
  // page 100 x 50 mm.
  void printPlan() {
    TQtPlatform platform;
    TQuorvBarcode barcode;
    barcode.SetPlatform(&platform);
    barcode.SetStyle(bsEAN13);
    barcode.SetText("8690504511113");
    barcode.SetHeightMM(15);
    TPageInfo page;
    page.DpiX = page.DpiY = 600;
    // 2362 × 1181 dots at 600 dpi are 2362/600 × 25.4 ≈ 100.0 mm by 50.0 mm, matching PrintableMM.
    page.Printable = QSize(2362, 1181);
    page.PrintableMM = QSizeF(100, 50);
    page.PageName = QStringLiteral("Small");

    // The symbol sits at 10, 10 mm with a 0.33 mm module asked for. 9 dots at 600 dpi are 9/600 in
    // = 0.381 mm.
    const TPrintPlan plan = PlanPrint(barcode, page, 10, 10, 0.33);
    QCOMPARE(plan.ModuleDots, 9);
    QVERIFY2(PlanText(plan).startsWith(QStringLiteral(
                 "module 0.381 mm = 9 dots at 600 dpi: Density 1 + 0.33 mm; symbol ")),
             qPrintable(PlanText(plan)));
    // The width check below allows 113 × 0.381 = 43.05 mm to 125 × 0.381 = 47.63 mm.
    QVERIFY(plan.Fits);
    QVERIFY(PlanRefusal(plan, page, 10, 10).isEmpty());
    // About 113 modules of 9 dots, and the height of 15 mm plus the text.
    QVERIFY(plan.SymbolMM.width() > 113 * 0.381 && plan.SymbolMM.width() < 125 * 0.381);
    QVERIFY2(plan.SymbolMM.height() > 14 && plan.SymbolMM.height() < 16,
             qPrintable(PlanText(plan)));

    // Partly off the page, then wholly.
    const TPrintPlan wide = PlanPrint(barcode, page, 10, 10, 1.0);
    // Over a hundred modules of 1 mm, starting 10 mm in, cannot fit the 100 mm page.
    QVERIFY(!wide.Fits);
    const QString refusal = PlanRefusal(wide, page, 10, 10);
    QVERIFY2(refusal.contains(QStringLiteral(
                 "partly outside the printable area of the Small page (100.0 \u00d7 50.0 mm)")),
             qPrintable(refusal));
    // The refusal names the symbol's own width at one decimal, followed by the × sign.
    QVERIFY2(refusal.contains(QStringLiteral("%1 \u00d7").arg(wide.SymbolMM.width(), 0, 'f', 1)),
             qPrintable(refusal));
    // An x of 500 mm lies beyond the 100 mm page, so no part of the symbol is on it.
    const TPrintPlan away = PlanPrint(barcode, page, 500, 10, 0.2);
    QVERIFY(PlanRefusal(away, page, 500, 10).contains(QStringLiteral("wholly")));

    // No symbol, no refusal for the page: the window says why elsewhere.
    barcode.SetText("abc");
    // Letters give no EAN-13 symbol (see row 20 of valueNotes), so HasSymbol is false and the plan
    // gives no page refusal.
    const TPrintPlan none = PlanPrint(barcode, page, 10, 10, 0.2);
    QVERIFY(!none.HasSymbol);
    QVERIFY(PlanText(none).endsWith(QStringLiteral("the value gives no symbol")));
    QVERIFY(PlanRefusal(none, page, 10, 10).isEmpty());
  }

  // Stored values that are missing, of the wrong kind or out of range read as the defaults;
  // good ones come back as they were.
  void settingsReadBack() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zimbrel.ini"));
    const TWindowSettings defaults;
    {
      QSettings s(file, QSettings::IniFormat);
      s.beginGroup(QStringLiteral("MainWindow"));
      // Each key gets a wrong type or an out-of-range value. For example, 0x1000000 is one past
      // 0xFFFFFF, the largest 24-bit colour, and −5 is negative.
      s.setValue(QStringLiteral("style"), 99);
      s.setValue(QStringLiteral("value"), QString(40000, QLatin1Char('1')));
      s.setValue(QStringLiteral("addOn"), QStringLiteral("1234567"));
      s.setValue(QStringLiteral("density"), QStringLiteral("lots"));
      s.setValue(QStringLiteral("height"), 5);
      s.setValue(QStringLiteral("showText"), QStringLiteral("maybe"));
      s.setValue(QStringLiteral("rotation"), -1);
      s.setValue(QStringLiteral("alignment"), 7);
      s.setValue(QStringLiteral("font/name"), QStringLiteral("\u0416"));
      s.setValue(QStringLiteral("barColor"), 0x1000000);
      s.setValue(QStringLiteral("backgroundColor"), -5);
      s.setValue(QStringLiteral("barWidth"), QStringLiteral("inf"));
      // A folder that does not exist reads as empty rather than as a default.
      s.setValue(QStringLiteral("saveFolder"), dir.filePath(QStringLiteral("gone")));
      s.endGroup();
    }
    // A missing key reads as the default too, so this half would pass even if the keys or group
    // drifted from LoadWindowSettings. The round trip below catches that.
    QSettings bad(file, QSettings::IniFormat);
    const TWindowSettings read = LoadWindowSettings(bad);
    QCOMPARE(read.Style, defaults.Style);
    QCOMPARE(read.Value, defaults.Value);
    QCOMPARE(read.AddOn, QString());
    QCOMPARE(read.Density, defaults.Density);
    QCOMPARE(read.Height, defaults.Height);
    QCOMPARE(read.ShowText, defaults.ShowText);
    QCOMPARE(read.Rotation, defaults.Rotation);
    QCOMPARE(read.Alignment, defaults.Alignment);
    QVERIFY(read.Font == defaults.Font);
    QCOMPARE(read.BarColor, defaults.BarColor);
    QCOMPARE(read.BackgroundColor, defaults.BackgroundColor);
    QCOMPARE(read.BarWidthMM, defaults.BarWidthMM);
    QCOMPARE(read.SaveFolder, QString());

    TWindowSettings good;
    good.Style = bsITF14;
    good.Value = QStringLiteral("1234567890123");
    good.Density = 20;
    good.Height = 200;
    good.ShowText = false;
    good.Rotation = br270;
    good.Alignment = taRightJustify;
    good.Font.Name = "DejaVu Sans Mono";
    good.Font.Size = 14;
    good.Font.Height = 19;
    good.Font.Style = fsBold | fsItalic;
    good.Font.Color = 0x123456;
    good.BarColor = 0x000080;
    good.BarWidthMM = 0.254;
    good.PdfFolder = dir.path();
    // A separate file keeps the bad values out of the round trip.
    QSettings s(dir.filePath(QStringLiteral("good.ini")), QSettings::IniFormat);
    StoreWindowSettings(s, good);
    const TWindowSettings back = LoadWindowSettings(s);
    QCOMPARE(back.Style, good.Style);
    QCOMPARE(back.Value, good.Value);
    QCOMPARE(back.Density, good.Density);
    QCOMPARE(back.Height, good.Height);
    QCOMPARE(back.ShowText, good.ShowText);
    QCOMPARE(back.Rotation, good.Rotation);
    QCOMPARE(back.Alignment, good.Alignment);
    QVERIFY(back.Font == good.Font);
    QCOMPARE(back.BarColor, good.BarColor);
    QCOMPARE(back.BarWidthMM, good.BarWidthMM);
    QCOMPARE(back.PdfFolder, good.PdfFolder);
  }

  // Without a web browser to start, the desktop's Web Site says so instead of nothing.
  void webSiteWithoutBrowser() {
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    // PATH points at an empty folder so no program can be found there. BROWSER is cleared too, and
    // both are restored before QCOMPARE, which returns early on failure.
    qputenv("PATH", QFile::encodeName(empty.path()));
    qunsetenv("BROWSER");
    QString error;
    try {
      TDesktop::Standard().OpenUrl(QUrl(QStringLiteral("https://example.org/")));
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    qputenv("PATH", path);
    // qgetenv gives a null array for an unset variable, so a BROWSER that was unset at the start
    // stays unset.
    if (!browser.isNull()) qputenv("BROWSER", browser);
    QCOMPARE(error, QStringLiteral("No web browser could be started to open https://example.org/. Open the address "
                                   "in a browser of your choice."));
  }
};

QTEST_MAIN(TestWindowLogic)
#include "WindowLogicTest.moc"
