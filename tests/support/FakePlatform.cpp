/*
 * Gives fake canvases fixed, test-set font metrics, and gives each new bitmap the platform's
 * metrics and size log.
 */
#include "FakePlatform.h"

namespace zimbrel::test {

int TFakeCanvas::TextWidth(const std::string& text) {
  int w = 0;
  // With the default metrics, "XAB" measures 7 + 6 + 6 = 19.
  for (char c : text) w += c == 'X' ? CharWidthX : CharWidthOther;
  return w;
}

int TFakeCanvas::TextHeight(const std::string&) { return Height; }

std::unique_ptr<TBitmap> TFakePlatform::NewBitmap() {
  auto bitmap = std::make_unique<TFakeBitmap>(FDpi);
  bitmap->Fake().CharWidthX = CharWidthX;
  bitmap->Fake().CharWidthOther = CharWidthOther;
  bitmap->Fake().Height = Height;
  // Points into the returned bitmap, so it dangles once the caller frees it.
  LastCanvas = &bitmap->Fake();
  bitmap->SizeLog = &SizesSet;
  return bitmap;
}

}  // namespace zimbrel::test
