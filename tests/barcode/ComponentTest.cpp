/*
 * Checks TQuorvBarcode as a component: its initial values, its declared defaults, and how setters
 * store values and fire OnChange. TCounter's handler counts calls and records the sender, so each
 * test installs it after any setup it should not count. Setters fire once on a real change and not
 * for an equal value, while SetFont fires every time. SetStyle also swaps the symbol table along
 * with its token length, pattern length and row count. The last tests show that a handler's
 * exception comes out after the value is stored, and that an owner deletes the components still
 * attached to it.
 */
#include <gtest/gtest.h>

#include "QuorvBarcode.h"

namespace zimbrel {
namespace {

struct TCounter {
  int Calls = 0;
  TQuorvBarcode* Sender = nullptr;
  TNotifyEvent Handler() {
    return [this](TQuorvBarcode* sender) {
      ++Calls;
      Sender = sender;
    };
  }
};

// The handler is installed right after construction, so nothing in construction fires it. 16777215
// is 0xFFFFFF.
TEST(Component, NewComponentHasItsInitialValuesAndFiresNothing) {
  TCounter counter;
  TQuorvBarcode bc;
  bc.OnChange = counter.Handler();
  EXPECT_EQ(bc.Style(), bsCode39);
  EXPECT_EQ(bc.Rotation(), br0);
  EXPECT_EQ(bc.Text(), "");
  EXPECT_EQ(bc.AddOn(), "");
  EXPECT_EQ(bc.HeightMM(), 20.0);
  EXPECT_EQ(bc.BarWidthMM(), 0.2);
  EXPECT_EQ(bc.ColorBar(), 0u);
  EXPECT_EQ(bc.ColorBK(), 16777215u);
  EXPECT_EQ(bc.Density(), 1);
  EXPECT_EQ(bc.Options().Bits(), 3u);
  EXPECT_EQ(bc.Alignment(), taCenter);
  EXPECT_EQ(bc.Font().Name, "Times New Roman");
  EXPECT_EQ(bc.Font().Size, 9);
  EXPECT_EQ(bc.TokenLen(), 1);
  EXPECT_EQ(bc.PatternLen(), 10);
  EXPECT_EQ(bc.SymbolHigh(), 43);
  EXPECT_EQ(bc.Symbols(), Code39Symbols.data());
  EXPECT_EQ(counter.Calls, 0);
}

TEST(Component, DeclaredDefaults) {
  EXPECT_EQ(Defaults::Alignment, taCenter);
  EXPECT_EQ(Defaults::Style, bsCode39);
  EXPECT_EQ(Defaults::Rotation, br0);
  EXPECT_EQ(Defaults::ColorBar, 0u);
  EXPECT_EQ(Defaults::ColorBK, 0xFFFFFFu);
  EXPECT_EQ(Defaults::Density, 1);
  EXPECT_EQ(Defaults::Options.Bits(), 3u);
}

// Each row sets a property to a new value (one notification), then to the same value again
// (none).
TEST(Component, SettersCompareStoreAndNotify) {
  // Set runs twice per row: Holds proves the first call stored the value, and the second call must
  // not fire.
  struct TCase {
    const char* Name;
    std::function<void(TQuorvBarcode&)> Set;
    std::function<bool(const TQuorvBarcode&)> Holds;
  };
  const TCase cases[] = {
      {"Alignment", [](auto& b) { b.SetAlignment(taRightJustify); },
       [](auto& b) { return b.Alignment() == taRightJustify; }},
      {"Style", [](auto& b) { b.SetStyle(bsEAN13); }, [](auto& b) { return b.Style() == bsEAN13; }},
      {"Rotation", [](auto& b) { b.SetRotation(br270); },
       [](auto& b) { return b.Rotation() == br270; }},
      {"Text", [](auto& b) { b.SetText(std::string("a\0b", 3)); },
       [](auto& b) { return b.Text() == std::string("a\0b", 3); }},
      {"AddOn", [](auto& b) { b.SetAddOn("12"); }, [](auto& b) { return b.AddOn() == "12"; }},
      {"HeightMM", [](auto& b) { b.SetHeightMM(15.000001); },
       [](auto& b) { return b.HeightMM() == 15.000001; }},
      {"ColorBar", [](auto& b) { b.SetColorBar(0x123456); },
       [](auto& b) { return b.ColorBar() == 0x123456u; }},
      {"ColorBK", [](auto& b) { b.SetColorBK(0); }, [](auto& b) { return b.ColorBK() == 0u; }},
      {"Density", [](auto& b) { b.SetDensity(25); }, [](auto& b) { return b.Density() == 25; }},
      {"BarWidthMM", [](auto& b) { b.SetBarWidthMM(0.33); },
       [](auto& b) { return b.BarWidthMM() == 0.33; }},
      {"Options", [](auto& b) { b.SetOptions(TBarcodeOptions{boCheckCRC}); },
       [](auto& b) { return b.Options() == TBarcodeOptions{boCheckCRC}; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCounter counter;
    TQuorvBarcode bc;
    bc.OnChange = counter.Handler();
    c.Set(bc);
    EXPECT_TRUE(c.Holds(bc));
    EXPECT_EQ(counter.Calls, 1);
    EXPECT_EQ(counter.Sender, &bc);
    c.Set(bc);
    EXPECT_EQ(counter.Calls, 1);
  }
}

// "ABC" differs from "abc" only by case, and "ABC\0" differs from "ABC" by a trailing NUL byte.
// Both changes fire, so there are two calls.
TEST(Component, TextComparisonIsExactAndCaseSensitive) {
  TCounter counter;
  TQuorvBarcode bc;
  bc.SetText("abc");
  bc.OnChange = counter.Handler();
  bc.SetText("ABC");
  bc.SetText(std::string("ABC\0", 4));
  EXPECT_EQ(counter.Calls, 2);
}

// There is no tolerance: 15.0 again fires nothing, while a change of 0.000001 fires.
TEST(Component, HeightComparesExactly) {
  TCounter counter;
  TQuorvBarcode bc;
  bc.SetHeightMM(15.0);
  bc.OnChange = counter.Handler();
  bc.SetHeightMM(15.0);
  EXPECT_EQ(counter.Calls, 0);
  bc.SetHeightMM(15.000001);
  EXPECT_EQ(counter.Calls, 1);
}

// Setting an unchanged font still fires. The stored font is a copy, so later edits to the caller's
// font do not reach it.
TEST(Component, FontAlwaysFiresAndIsCopied) {
  TCounter counter;
  TQuorvBarcode bc;
  bc.OnChange = counter.Handler();
  TFont font = bc.Font();
  bc.SetFont(font);
  EXPECT_EQ(counter.Calls, 1);
  font.Name = "Arial";
  font.Size = 14;
  bc.SetFont(font);
  EXPECT_EQ(counter.Calls, 2);
  font.Name = "Changed after";
  EXPECT_EQ(bc.Font().Name, "Arial");
  EXPECT_EQ(bc.Font().Size, 14);
}

// Once density is 0, SetDensity(5) is ignored without a call. SymbolWidth resets it to 1 silently.
// After that, both 5 and −3 store and fire, bringing the count to 3.
TEST(Component, DensityIgnoresSettingsWhileItHoldsZeroOrLess) {
  TCounter counter;
  TQuorvBarcode bc;
  bc.OnChange = counter.Handler();
  bc.SetDensity(0);
  EXPECT_EQ(bc.Density(), 0);
  EXPECT_EQ(counter.Calls, 1);
  bc.SetDensity(5);
  EXPECT_EQ(bc.Density(), 0);
  EXPECT_EQ(counter.Calls, 1);
  // Measuring repairs it, without a notification.
  bc.SetStyle(bsCode39);
  bc.SymbolWidth();
  EXPECT_EQ(bc.Density(), 1);
  EXPECT_EQ(counter.Calls, 1);
  bc.SetDensity(5);
  EXPECT_EQ(bc.Density(), 5);
  bc.SetDensity(-3);
  EXPECT_EQ(bc.Density(), -3);
  EXPECT_EQ(counter.Calls, 3);
}

TEST(Component, SettingStyleSelectsTheTable) {
  TCounter counter;
  TQuorvBarcode bc;
  bc.OnChange = counter.Handler();
  // The default style set again fires nothing.
  bc.SetStyle(bsCode39);
  EXPECT_EQ(counter.Calls, 0);
  bc.SetStyle(bsCode128C);
  EXPECT_EQ(bc.TokenLen(), 2);
  EXPECT_EQ(bc.PatternLen(), 6);
  EXPECT_EQ(bc.SymbolHigh(), 107);
  EXPECT_EQ(bc.Symbols(), Code128CSymbols.data());
  EXPECT_EQ(counter.Calls, 1);

  struct TRow {
    TBarcodeStyle Style;
    const TBarSymbol* Table;
    int TokenLen, PatternLen, High;
  };
  const TRow rows[] = {
      {bsCode39, Code39Symbols.data(), 1, 10, 43},
      {bsCode128A, Code128ASymbols.data(), 1, 6, 107},
      {bsCode128B, Code128BSymbols.data(), 1, 6, 107},
      {bsCode128C, Code128CSymbols.data(), 2, 6, 107},
      {bsCode25Interleaved, Code25InterleavedSymbols.data(), 1, 5, 12},
      {bsCodabar, CodabarSymbols.data(), 1, 8, 20},
      {bsEAN8, EANSymbols.data(), 2, 5, 33},
      {bsEAN13, EANSymbols.data(), 2, 5, 33},
      {bsUPCA, UPCASymbols.data(), 2, 5, 23},
      {bsUPCE, UPCESymbols.data(), 2, 5, 25},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Style);
    TQuorvBarcode b;
    // Starting from Code 128 C makes every row a real change, Code 39 included, so each table is
    // really selected again.
    b.SetStyle(bsCode128C);
    b.SetStyle(r.Style);
    EXPECT_EQ(b.Symbols(), r.Table);
    EXPECT_EQ(b.TokenLen(), r.TokenLen);
    EXPECT_EQ(b.PatternLen(), r.PatternLen);
    EXPECT_EQ(b.SymbolHigh(), r.High);
  }
}

// The style and its table are stored before the handler runs, so the throw leaves the new state in
// place.
TEST(Component, ExceptionFromHandlerPassesOutAfterStoring) {
  TQuorvBarcode bc;
  bc.OnChange = [](TQuorvBarcode*) { throw std::runtime_error("boom"); };
  EXPECT_THROW(bc.SetStyle(bsUPCA), std::runtime_error);
  EXPECT_EQ(bc.Style(), bsUPCA);
  EXPECT_EQ(bc.Symbols(), UPCASymbols.data());
}

// The counter is static so the local class's destructor can reach it without a capture.
TEST(Component, OwnerDestroysWhatItOwns) {
  static int destroyed = 0;
  struct TProbe : TComponent {
    using TComponent::TComponent;
    ~TProbe() override { ++destroyed; }
  };
  destroyed = 0;
  {
    TComponent owner;
    auto* bc = new TQuorvBarcode(&owner);
    bc->SetName("QuorvBarcode");
    new TProbe(&owner);
    auto* early = new TProbe(&owner);
    EXPECT_EQ(owner.ComponentCount(), 3);
    EXPECT_EQ(owner.Components(0)->Name(), "QuorvBarcode");
    // Deleting the probe removes it from the owner's list, so the owner will not delete it a
    // second time.
    delete early;  // detaches itself
    EXPECT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(destroyed, 1);
  }
  // On leaving scope, the owner deletes bc and the remaining probe. Only the probe counts,
  // bringing the total to 2.
  EXPECT_EQ(destroyed, 2);
}

}  // namespace
}  // namespace zimbrel
