// A PDF document written page by page as the engine draws: bars become filled rectangles on
// whole device dots, text uses the standard PDF fonts. Only the page being drawn is held in
// memory, so a document of thousands of pages costs no more than one.
#pragma once

#include <zlib.h>

#include <QIODevice>
#include <QImage>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform.h"
#include "QtCanvas.h"

namespace zimbrel::labels {

// The output refused the data.
class EPdfWrite : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Records the engine's drawing as PDF page content in device dots. Text is measured exactly
// as the bitmap canvas of the same resolution measures it, so the symbols have the bitmap's
// geometry; one-dot pen lines that continue the previous one become one rectangle.
class TPdfCanvas final : public TCanvas {
 public:
  explicit TPdfCanvas(int dpi, TTextCache* cache = nullptr);

  int DpiX() const override { return FDpi; }
  int DpiY() const override { return FDpi; }
  void SetPenColor(TColor color) override { FPenColor = color; }
  void SetPenWidth(int width) override { FPenWidth = width; }
  void SetBrushColor(TColor color) override { FBrushColor = color; }
  void SetFont(const TFont& font) override;
  // Quarter turns, as the bitmap canvas turns text.
  bool SetFontAngle(int tenthsOfDegree) override;
  void MoveTo(int x, int y) override {
    FX = x;
    FY = y;
  }
  void LineTo(int x, int y) override;
  void FillRect(const TRect& rect) override;
  void SetTextAlign(unsigned) override {}
  void TextOut(int x, int y, const std::string& text) override;
  int TextWidth(const std::string& text) override { return FMetrics.TextWidth(text); }
  int TextHeight(const std::string& text) override { return FMetrics.TextHeight(text); }

  // The page's content so far, and a fresh start for the next page.
  const std::string& Content();
  void Clear();
  // Draws image XObject number `index` of the document (TPdfDocument::AddImage) into a box.
  void DrawImage(int index, const TRect& box);

 private:
  void AddRect(long long left, long long top, long long right, long long bottom, TColor color);
  void Flush();
  void SetFill(TColor color);
  void Number(long long n);
  void Decimal(double v);

  int FDpi;
  TQtCanvas FMetrics;  // fonts and measuring only; it never draws
  TColor FPenColor = clBlack;
  int FPenWidth = 1;
  TColor FBrushColor = clWhite;
  TFont FFont;
  int FAngle = 0;         // tenths of a degree, counter-clockwise
  int FFontIndex = 0;     // one of the standard fonts
  std::string FFontSize;  // the font's size in dots, as the content writes it
  std::unordered_map<TColor, std::string> FColors;  // "r g b rg" by colour
  int FX = 0;
  int FY = 0;
  std::string FContent;
  long long FFill = -1;  // the fill colour the content has set, -1 for none yet
  bool FPending = false;
  long long FPendLeft = 0, FPendTop = 0, FPendRight = 0, FPendBottom = 0;
  TColor FPendColor = clBlack;
};

// A zlib compressor that ends with its owner.
struct TDeflater {
  explicit TDeflater(int level);
  ~TDeflater() { deflateEnd(&Z); }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
  z_stream Z{};
};

class TPdfDocument {
 public:
  // Pages of the given size in millimetres; device dots at the resolution.
  TPdfDocument(QIODevice& out, double pageWidthMM, double pageHeightMM, int dpi,
               TTextCache* cache = nullptr);

  // Starts a new page (ending the one before) and returns its canvas.
  TCanvas& NewPage();
  // Ends the last page and writes the document's tables. Throws EPdfWrite.
  void Finish();
  int Pages() const { return static_cast<int>(FPageObjects.size()); }
  // Writes a picture once (8-bit RGB, with its transparency as a soft mask) for pages to draw
  // with TPdfCanvas::DrawImage; returns its index. Throws EPdfWrite.
  int AddImage(const QImage& image);
  long long BytesWritten() const { return FOffset; }

 private:
  void EndPage();
  void Write(const std::string& bytes);
  void Write(const char* bytes, std::size_t size);
  int BeginObject();

  QIODevice& FOut;
  double FWidthPt;
  double FHeightPt;
  TPdfCanvas FCanvas;
  long long FOffset = 0;
  std::vector<long long> FObjectOffsets;  // by object number - 1
  std::vector<int> FPageObjects;
  std::vector<int> FImageObjects;
  bool FPageOpen = false;
  std::string FPagePrefix;  // sets device dots with the origin at the top-left corner
  // One compressor and one buffer for every page: pages come and go by the hundred.
  TDeflater FZip;
  std::vector<unsigned char> FPacked;
};

}  // namespace zimbrel::labels
