/*
 * Works out, before anything is printed, where a barcode symbol will land on a printer page and
 * whether it fits. PageOf reads a QPrinter's resolution, printable area and page name into a
 * TPageInfo. PlanPrint copies the barcode's settings onto a scratch component that prints onto a
 * recording canvas at the page's resolution, then records the symbol's rectangle, module and size.
 * PlanText, PlanCause and PlanRefusal only read that plan, to give a summary line, the value to
 * change first, and a message for the user. The barcode passed in is const and is not touched; the
 * scratch component and its platform live only inside PlanPrint.
 */
#include "PrintPlan.h"

#include <QPageLayout>

#include "SvgCanvas.h"

namespace zimbrel {

namespace {

// A printer that prints onto a recording canvas: the engine measures and draws as on paper,
// and nothing leaves the program.
class TMeasuringPrinter final : public TPrinter {
 public:
  explicit TMeasuringPrinter(int dpi) : FCanvas(dpi) {}
  // The recording is cleared at each document start, so a second print through the same printer
  // does not keep the first one's drawing.
  void BeginDoc() override { FCanvas.Clear(); }
  void EndDoc() override {}
  TCanvas& Canvas() override { return FCanvas; }

 private:
  TSvgCanvas FCanvas;
};

// The platform handed to the scratch barcode: screen queries and bitmaps work at 96 dpi, while the
// printer it hands out records at the page's resolution.
class TMeasuringPlatform final : public TPlatform {
 public:
  explicit TMeasuringPlatform(int dpi) : FPrinter(dpi) {}
  int ScreenDpiX() const override { return 96; }
  int ScreenDpiY() const override { return 96; }
  std::unique_ptr<TBitmap> NewBitmap() override { return std::make_unique<TSvgBitmap>(96); }
  TPrinter* CurrentPrinter() override { return &FPrinter; }

 private:
  TMeasuringPrinter FPrinter;
};

// Fixed-point millimetres for messages: Mm(40.37) gives "40.4", and Mm(0.381, 3) gives "0.381".
QString Mm(double mm, int decimals = 1) {
  return QString::number(mm, 'f', decimals);
}

}  // namespace

// Printable is the printable area converted to whole device pixels, which is what the symbol
// rectangle is compared against; PrintableMM is kept only for messages. PageName may be empty, and
// PlanRefusal then says "printer's".
TPageInfo PageOf(QPrinter& printer) {
  TPageInfo page;
  page.DpiX = printer.logicalDpiX();
  page.DpiY = printer.logicalDpiY();
  page.Printable = printer.pageRect(QPrinter::DevicePixel).toRect().size();
  page.PrintableMM = printer.pageRect(QPrinter::Millimeter).size();
  page.PageName = printer.pageLayout().pageSize().name();
  return page;
}

// Each property goes through its setter; the platform is not copied, so the target keeps its own
// until it is set separately.
void CopySettings(const TQuorvBarcode& from, TQuorvBarcode& to) {
  to.SetStyle(from.Style());
  to.SetText(from.Text());
  to.SetAddOn(from.AddOn());
  to.SetHeightMM(from.HeightMM());
  to.SetColorBar(from.ColorBar());
  to.SetColorBK(from.ColorBK());
  to.SetFont(from.Font());
  to.SetDensity(from.Density());
  to.SetBarWidthMM(from.BarWidthMM());
  to.SetOptions(from.Options());
  to.SetRotation(from.Rotation());
  to.SetAlignment(from.Alignment());
}

TPrintPlan PlanPrint(const TQuorvBarcode& barcode, const TPageInfo& page, double leftMM,
                     double topMM, double widthMM) {
  TPrintPlan plan;
  // Rotation 0 or 180 runs the bars horizontally, so the module is counted in X dots; 90 or 270
  // uses the Y resolution. For example, a 600 × 1200 dpi page at 90 degrees plans at 1200 dpi.
  const bool across = barcode.Rotation() == br0 || barcode.Rotation() == br180;
  plan.Dpi = across ? page.DpiX : page.DpiY;
  plan.Across = across;
  plan.BarWidthMM = widthMM;
  // The recording canvas has one resolution; printers have square dots.
  TMeasuringPlatform platform(plan.Dpi);
  TQuorvBarcode scratch;
  CopySettings(barcode, scratch);
  // The requested width replaces the copied one, so a width can be tried before it is put on the
  // real barcode.
  scratch.SetBarWidthMM(widthMM);
  // This must come after CopySettings, which leaves the platform alone; without it the scratch
  // would print through whatever platform it defaults to.
  scratch.SetPlatform(&platform);
  plan.Symbol = scratch.PrintBarcode(leftMM, topMM);
  // Read straight after PrintBarcode, because it describes the last rendering.
  plan.HasSymbol = scratch.LastRenderingDrewSymbol();
  // The printed module is the margin's half: the engine sets both for the page.
  plan.ModuleDots = scratch.Margin() / 2;
  // Taken from the barcode's setting, not measured from the print.
  plan.DensityDots = barcode.Density();
  // Without a symbol, SymbolMM stays empty and Fits stays false; PlanCause and PlanRefusal test
  // HasSymbol first.
  if (!plan.HasSymbol) return plan;
  // Dots per millimetre on each axis: 600 dpi / 25.4 ≈ 23.62, so a rectangle 954 dots wide is
  // about 40.4 mm.
  const double dpmmX = page.DpiX / 25.4;
  const double dpmmY = page.DpiY / 25.4;
  plan.SymbolMM = QSizeF((plan.Symbol.Right - plan.Symbol.Left) / dpmmX,
                         (plan.Symbol.Bottom - plan.Symbol.Top) / dpmmY);
  // Every edge must lie within 0 to the printable size; a symbol that ends exactly on the edge
  // still fits.
  plan.Fits = plan.Symbol.Left >= 0 && plan.Symbol.Top >= 0 &&
              plan.Symbol.Right <= page.Printable.width() &&
              plan.Symbol.Bottom <= page.Printable.height();
  return plan;
}

QString PlanText(const TPrintPlan& plan) {
  // A default plan has Dpi 0; returning early also keeps the module conversion from dividing by
  // zero.
  if (plan.Dpi <= 0) return {};
  // The module in millimetres is dots × 25.4 / dpi: 9 dots at 600 dpi gives 0.381 mm.
  QString text = QStringLiteral("module %1 mm = %2 dots at %3 dpi: Density %4 + %5 mm")
                     .arg(Mm(plan.ModuleDots * 25.4 / plan.Dpi, 3))
                     .arg(plan.ModuleDots)
                     .arg(plan.Dpi)
                     .arg(plan.DensityDots)
                     .arg(QString::number(plan.BarWidthMM, 'f', 2));
  if (plan.HasSymbol)
    text += QStringLiteral("; symbol %1 \u00d7 %2 mm")
                .arg(Mm(plan.SymbolMM.width()), Mm(plan.SymbolMM.height()));
  else
    text += QStringLiteral("; the value gives no symbol");
  return text;
}

// The checks run in order. A symbol larger than the printable area along the bars' run cannot be
// placed by any distance, so the bar width comes first. After that, a symbol off the right or left
// edge blames the left distance, and one off the bottom or top blames the top distance.
TPlanCause PlanCause(const TPrintPlan& plan, const TPageInfo& page) {
  if (!plan.HasSymbol || plan.Fits) return TPlanCause::None;
  const int width = plan.Symbol.Right - plan.Symbol.Left;
  const int height = plan.Symbol.Bottom - plan.Symbol.Top;
  if (plan.Across ? width > page.Printable.width() : height > page.Printable.height()) return TPlanCause::BarWidth;
  if (plan.Symbol.Right > page.Printable.width() || plan.Symbol.Left < 0) return TPlanCause::Left;
  if (plan.Symbol.Bottom > page.Printable.height() || plan.Symbol.Top < 0) return TPlanCause::Top;
  return TPlanCause::Left;
}

QString PlanRefusal(const TPrintPlan& plan, const TPageInfo& page, double leftMM, double topMM) {
  if (!plan.HasSymbol || plan.Fits) return {};
  // Wholly means the rectangle starts past the right or bottom edge, or ends before the left or
  // top one. For example, Left 5000 on a printable width of 4800 is wholly outside; Left 4500 with
  // Right 5200 is only partly outside.
  const bool wholly = plan.Symbol.Left >= page.Printable.width() ||
                      plan.Symbol.Top >= page.Printable.height() || plan.Symbol.Right <= 0 ||
                      plan.Symbol.Bottom <= 0;
  return QStringLiteral(
             "The symbol, %1 \u00d7 %2 mm at %3, %4 mm, would fall %5 outside the printable area "
             "of the "
             "%6 page (%7 \u00d7 %8 mm). Make the bar width or the distances smaller.")
      .arg(Mm(plan.SymbolMM.width()), Mm(plan.SymbolMM.height()), Mm(leftMM), Mm(topMM),
           wholly ? QStringLiteral("wholly") : QStringLiteral("partly"),
           page.PageName.isEmpty() ? QStringLiteral("printer's") : page.PageName,
           Mm(page.PrintableMM.width()), Mm(page.PrintableMM.height()));
}

}  // namespace zimbrel
