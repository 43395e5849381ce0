#pragma once

// A platform for engine tests: every canvas call is recorded, and the font has fixed
// metrics ("X" 7 pixels wide, every other character 6, text height 15 at any resolution
// unless set otherwise), so exact pixel positions can be reproduced.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform.h"

namespace zimbrel::test {

struct TLine {
  int X1, Y1, X2, Y2;
  friend bool operator==(const TLine&, const TLine&) = default;
};

struct TTextCall {
  int X, Y;
  std::string Text;
  int Angle;  // tenths of a degree
};

class TFakeCanvas : public TCanvas {
public:
  TFakeCanvas(int dpiX, int dpiY) : FDpiX(dpiX), FDpiY(dpiY) {}

  int DpiX() const override { return FDpiX; }
  int DpiY() const override { return FDpiY; }
  void SetPenColor(TColor color) override { PenColor = color; }
  void SetPenWidth(int width) override { PenWidth = width; }
  void SetBrushColor(TColor color) override { BrushColor = color; }
  void SetFont(const TFont& font) override {
    Font = font;
    Angle = 0;
    ++FontSets;
  }
  bool SetFontAngle(int tenths) override {
    if (FailTurnedFont) return false;
    Angle = tenths;
    return true;
  }
  void MoveTo(int x, int y) override { FPenX = x, FPenY = y; }
  void LineTo(int x, int y) override {
    Lines.push_back({FPenX, FPenY, x, y});
    FPenX = x, FPenY = y;
  }
  void FillRect(const TRect& rect) override { Fills.push_back(rect); }
  void SetTextAlign(unsigned flags) override { TextAlign = flags; }
  void TextOut(int x, int y, const std::string& text) override {
    Texts.push_back({x, y, text, Angle});
  }
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;

  // Metrics, changeable by a test.
  int CharWidthX = 7;
  int CharWidthOther = 6;
  int Height = 15;
  bool FailTurnedFont = false;

  // Recorded state.
  TColor PenColor = 0;
  int PenWidth = 0;
  TColor BrushColor = 0;
  TFont Font;
  int Angle = 0;
  int FontSets = 0;
  unsigned TextAlign = 0xFFFF;
  std::vector<TLine> Lines;
  std::vector<TRect> Fills;
  std::vector<TTextCall> Texts;

private:
  int FDpiX;
  int FDpiY;
  int FPenX = 0;
  int FPenY = 0;
};

class TFakeBitmap : public TBitmap {
public:
  explicit TFakeBitmap(int dpi) : FCanvas(dpi, dpi) {}
  TCanvas& Canvas() override { return FCanvas; }
  TFakeCanvas& Fake() { return FCanvas; }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void SetSize(int width, int height) override {
    FWidth = width, FHeight = height;
    ++SizeSets;
    if (SizeLog) SizeLog->emplace_back(width, height);
  }
  int SizeSets = 0;
  std::vector<std::pair<int, int>>* SizeLog = nullptr;  // outlives the bitmap

private:
  TFakeCanvas FCanvas;
  int FWidth = 0;
  int FHeight = 0;
};

class TFakePrinter : public TPrinter {
public:
  TFakePrinter(int dpiX, int dpiY) : FCanvas(dpiX, dpiY) {}
  void BeginDoc() override {
    ++Begun;
    InDoc = true;
  }
  void EndDoc() override {
    ++Ended;
    InDoc = false;
  }
  TCanvas& Canvas() override { return FCanvas; }
  TFakeCanvas& Fake() { return FCanvas; }
  int Begun = 0;
  int Ended = 0;
  bool InDoc = false;

private:
  TFakeCanvas FCanvas;
};

class TFakePlatform : public TPlatform {
public:
  explicit TFakePlatform(int screenDpi = 96) : FDpi(screenDpi) {}
  int ScreenDpiX() const override { return FDpi; }
  int ScreenDpiY() const override { return FDpi; }
  std::unique_ptr<TBitmap> NewBitmap() override;
  TPrinter* CurrentPrinter() override { return Printer.get(); }

  // The canvas of the last bitmap made, with the metrics below applied to each new one.
  // It dies with its bitmap; SizesSet outlives them all.
  TFakeCanvas* LastCanvas = nullptr;
  std::vector<std::pair<int, int>> SizesSet;
  int CharWidthX = 7;
  int CharWidthOther = 6;
  int Height = 15;
  std::unique_ptr<TFakePrinter> Printer;

private:
  int FDpi;
};

}  // namespace zimbrel::test
