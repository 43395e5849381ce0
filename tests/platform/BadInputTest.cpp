// Whatever a user types or pastes, a rendering either draws the symbol, shows "Error", or
// raises the one clear message that says why; nothing else escapes and nothing crashes.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "QtBitmap.h"
#include "QtPlatform.h"
#include "QuorvBarcode.h"

namespace zimbrel {
namespace {

// The three ways Render can classify a rendering: a drawn symbol, the "Error" picture, or an
// EBarcodeError that was caught.
enum class TOutcome { Symbol, Error, Raises };

// Message holds what() only for Raises and is left empty for the other two outcomes.
struct TResult {
  TOutcome Outcome;
  std::string Message;
};

// An "Error" picture is exactly the size of that word; a symbol is larger in both ways.
TResult Render(TQuorvBarcode& bc, TQtPlatform& platform) {
  // The platform is attached on every call, so the component draws through the platform it is
  // given here, whatever was set before.
  bc.SetPlatform(&platform);
  try {
    auto bitmap = bc.GetBitmap();
    const QImage& image = BitmapImage(*bitmap);
    EXPECT_FALSE(image.isNull());
    // A fresh bitmap from the same platform measures the word in the component's own font, so its
    // size can be compared with the rendered picture.
    auto probe = platform.NewBitmap();
    probe->Canvas().SetFont(bc.Font());
    // Only a picture that matches the word in both width and height counts as Error; any other
    // size counts as a symbol.
    const bool isError = image.width() == probe->Canvas().TextWidth("Error") &&
                         image.height() == probe->Canvas().TextHeight("Error");
    return {isError ? TOutcome::Error : TOutcome::Symbol, {}};
  } catch (const EBarcodeError& e) {
    // Only EBarcodeError is caught here, so any other exception escapes Render and fails the test.
    return {TOutcome::Raises, e.what()};
  }
}

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// The fixture's component is set to EAN-13 with a 12-digit text and is used by PrintValues;
// PropertyValues builds its own component for each case.
class BadInput : public ::testing::Test {
protected:
  void SetUp() override {
    Bc.SetStyle(bsEAN13);
    Bc.SetText("869050451111");
  }
  TQtPlatform Platform;
  TQuorvBarcode Bc;
};

TEST_F(BadInput, PropertyValues) {
  struct TCase {
    const char* Name;
    std::function<void(TQuorvBarcode&)> Set;
    TOutcome Outcome;
    // It is compared as a prefix, so the text after it (sizes, names) may vary.
    const char* Message;  // start of the message when it raises
  };
  // Density and height values run from harmless (density 0, -5 and 21 still draw) through too
  // large to draw (100000, 1e7) to values that overflow or are not finite.
  const TCase cases[] = {
      {"density 0", [](auto& b) { b.SetDensity(0); }, TOutcome::Symbol, ""},
      {"density -5", [](auto& b) { b.SetDensity(-5); }, TOutcome::Symbol, ""},
      {"density 21", [](auto& b) { b.SetDensity(21); }, TOutcome::Symbol, ""},
      {"density 100000", [](auto& b) { b.SetDensity(100000); }, TOutcome::Raises,
       "The symbol is too large to draw: "},
      {"density max", [](auto& b) { b.SetDensity(2147483647); }, TOutcome::Raises,
       "Integer overflow: the margin"},
      {"height 0", [](auto& b) { b.SetHeightMM(0); }, TOutcome::Error, ""},
      {"height -1", [](auto& b) { b.SetHeightMM(-1); }, TOutcome::Error, ""},
      {"height 1e7", [](auto& b) { b.SetHeightMM(1e7); }, TOutcome::Raises,
       "The symbol is too large to draw: "},
      {"height 1e300", [](auto& b) { b.SetHeightMM(1e300); }, TOutcome::Raises,
       "Range error: the bar height is too large"},
      {"height NaN", [](auto& b) { b.SetHeightMM(NaN); }, TOutcome::Raises,
       "Range error: the bar height is not a finite number"},
      {"height inf", [](auto& b) { b.SetHeightMM(Inf); }, TOutcome::Raises,
       "Range error: the bar height is not a finite number"},
  };
  // Each case uses a new component, so no bad value is left over from the case before.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TQuorvBarcode bc;
    bc.SetStyle(bsEAN13);
    bc.SetText("869050451111");
    c.Set(bc);
    const TResult r = Render(bc, Platform);
    EXPECT_EQ(r.Outcome, c.Outcome) << r.Message;
    if (c.Outcome == TOutcome::Raises) {
      // rfind(prefix, 0) can only return 0, meaning the message starts with the prefix; any other
      // result, npos included, fails.
      EXPECT_EQ(r.Message.rfind(c.Message, 0), 0u) << r.Message;
    }
    // The component stays usable.
    bc.SetDensity(1);
    if (bc.Density() <= 0) bc.GetBitmap();
    bc.SetDensity(1);
    bc.SetHeightMM(15);
    EXPECT_EQ(Render(bc, Platform).Outcome, TOutcome::Symbol);
  }
}

TEST_F(BadInput, PrintValues) {
  QTemporaryDir dir;
  struct TCase {
    const char* Name;
    double BarWidth, Left, Top;
    const char* Message;  // nullptr when it prints
  };
  const TCase cases[] = {
      {"bar width 0", 0, 10, 10, nullptr},
      {"bar width -1", -1, 10, 10, nullptr},
      {"bar width 1e9", 1e9, 10, 10, "Range error: the bar width is too large"},
      {"bar width NaN", NaN, 10, 10, "Range error: the bar width is not a finite number"},
      {"left -1", 0.2, -1, 10, nullptr},
      {"left 1e12", 0.2, 1e12, 10, "Range error: the left position is too large"},
      {"top NaN", 0.2, 10, NaN, "Range error: the print position is not a finite number"},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // ++n names the files print1.pdf, print2.pdf and so on, so no case writes over another's
    // output.
    const QString file = dir.filePath(QStringLiteral("print%1.pdf").arg(++n));
    Platform.SetPdfOutput(file, 600);
    Bc.SetPlatform(&Platform);
    // The fixture's component keeps its settings from case to case, so each case sets its bar
    // width anew.
    Bc.SetBarWidthMM(c.BarWidth);
    try {
      Bc.PrintBarcode(c.Left, c.Top);
      EXPECT_EQ(c.Message, nullptr);
    } catch (const EBarcodeError& e) {
      // A raise in a case that should print stops the test here, with the message shown.
      ASSERT_NE(c.Message, nullptr) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind(c.Message, 0), 0u) << e.what();
    }
    // Whether the print succeeded or raised, the density must read 1 afterwards.
    EXPECT_EQ(Bc.Density(), 1);
    Platform.ClearPdfOutput();
  }
}

// Texts of every length class and every byte value, in every style, with and without the
// check option.
TEST_F(BadInput, TextsInEveryStyle) {
  // The empty text, one and two digits, and two 100,000-character texts that are too long to draw.
  std::vector<std::string> texts = {"", "7", "42", std::string(100000, '5'), std::string(100000, 'A')};
  // Each of the 256 byte values alone and between two digits, which gives 512 texts on top of the
  // five above.
  for (int b = 0; b < 256; ++b) {
    texts.push_back(std::string(1, static_cast<char>(b)));
    texts.push_back(std::string("1") + static_cast<char>(b) + "2");
  }
  for (int s = 0; s < BarcodeStyleCount; ++s) {
    for (bool check : {false, true}) {
      TQuorvBarcode bc;
      bc.SetStyle(static_cast<TBarcodeStyle>(s));
      bc.SetOptions(check ? TBarcodeOptions{boShowText, boCheckCRC} : TBarcodeOptions{boShowText});
      for (const std::string& text : texts) {
        bc.SetText(text);
        const TResult r = Render(bc, Platform);
        // A raise is allowed only with the too-large message and only for a text over 1000
        // characters, which means one of the two 100,000-character texts.
        if (r.Outcome == TOutcome::Raises) {
          // Only a text too long to draw may raise.
          EXPECT_EQ(r.Message.rfind("The symbol is too large to draw: ", 0), 0u)
              << s << " " << text.size() << ": " << r.Message;
          EXPECT_GT(text.size(), 1000u);
        }
      }
    }
  }
}

TEST_F(BadInput, AddOnsOfEveryLength) {
  for (TBarcodeStyle style : {bsEAN13, bsUPCA}) {
    for (int n = 0; n <= 7; ++n) {
      for (bool letters : {false, true}) {
        // The first n digits of "1234567", from the empty text at n = 0 to all seven at n = 7.
        std::string addOn = std::string("1234567").substr(0, static_cast<std::size_t>(n));
        // The middle character becomes a letter: for n = 5 this is index 2, which gives "12x45".
        if (letters && n > 0) addOn[addOn.size() / 2] = 'x';
        TQuorvBarcode bc;
        bc.SetStyle(style);
        bc.SetText("03600029145");
        bc.SetAddOn(addOn);
        ASSERT_EQ(Render(bc, Platform).Outcome, TOutcome::Symbol) << addOn;
        // An add-on must be encoded only when it is all digits and at least two long; in every
        // case the main symbol must still draw.
        const bool drawn = !letters && (n >= 2);
        EXPECT_EQ(!bc.AddOnEncoded().empty(), drawn) << addOn;
        if (drawn) {
          // The add-on reads back as two characters for lengths 2 to 4 and as five for lengths 5
          // to 7; for example, "123" gives 2 and "1234567" gives 5.
          EXPECT_EQ(bc.AddOn().size(), n <= 4 ? 2u : 5u);
        }
      }
    }
  }
}

}  // namespace
}  // namespace zimbrel

namespace zimbrel {
namespace {

// Run under LeakSanitizer by the sanitizer build: 10,000 renderings of varied symbols leave
// nothing behind. The resident size is printed for the record.
TEST(ManyRenderings, LeaveNothingBehind) {
  // Returns the VmRSS value from /proc/self/status in KiB, or -1 when the file cannot be read or
  // has no such line.
  auto residentKiB = [] {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toInt();
    return -1;
  };
  const char* texts[] = {"869050451111", "AB-12", "Zimbrel 1.0", "1234567", "A40156B", "0123456"};
  TQtPlatform platform;
  TQuorvBarcode bc;
  bc.SetPlatform(&platform);
  int afterWarmUp = 0;
  for (int i = 0; i < 10000; ++i) {
    // Style changes every rendering, rotation every 10, density cycles 1 to 3 every 40, and the
    // text gets a suffix from i % 97, so successive renderings rarely repeat.
    bc.SetStyle(static_cast<TBarcodeStyle>(i % BarcodeStyleCount));
    bc.SetText(texts[i % 6] + std::to_string(i % 97));
    bc.SetRotation(static_cast<TBarcodeRotation>((i / 10) % 4));
    bc.SetDensity(1 + (i / 40) % 3);
    bc.SetAddOn(i % 3 == 0 ? "12" : "52495");
    auto bitmap = bc.GetBitmap();
    ASSERT_NE(bitmap, nullptr);
    // The size after the first 1,000 renderings is the baseline that the final size is printed
    // against.
    if (i == 999) afterWarmUp = residentKiB();
  }
  std::printf("resident size after 1,000 renderings: %d KiB, after 10,000: %d KiB\n", afterWarmUp,
              residentKiB());
}

}  // namespace
}  // namespace zimbrel
