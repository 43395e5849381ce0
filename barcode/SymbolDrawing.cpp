// Symbol drawing: borders, bars, the human-readable line and the add-on, in four rotations.
#include "CheckedMath.h"
#include "QuorvBarcode.h"

namespace zimbrel {

namespace {

using I64 = std::int64_t;

// Integer division truncates toward zero, so a negative span halves toward zero, e.g. Half(-5) is
// -2. This happens when the text is wider than the room it is centred in.
I64 Half(I64 v) { return v / 2; }

// A rectangle in 64 bits, narrowed when it reaches the canvas.
struct TBox {
  // Coordinates are 64-bit so that layout sums such as Right - side or Bottom + ext cannot
  // overflow an int before ToRect or PutText checks them.
  I64 Left, Top, Right, Bottom;
  static TBox From(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
  TRect ToRect() const {
    // Each coordinate is narrowed through CheckedInt, so all layout arithmetic in Draw stays in 64
    // bits until a rectangle is handed to the canvas.
    return {CheckedInt(Left, "drawing rectangle"), CheckedInt(Top, "drawing rectangle"),
            CheckedInt(Right, "drawing rectangle"), CheckedInt(Bottom, "drawing rectangle")};
  }
};

// Takes a 1-based substring. A start of 0 or past the end gives "", and a count running past the
// end is clipped by substr. For example Piece("12345678", 5, 4) is "5678" and Piece("123", 5, 4)
// is "".
std::string Piece(const std::string& s, std::size_t from1, std::size_t count) {
  if (from1 == 0 || from1 > s.size()) return {};
  return s.substr(from1 - 1, count);
}

void PutText(TCanvas& canvas, I64 x, I64 y, const std::string& text) {
  canvas.TextOut(CheckedInt(x, "text position"), CheckedInt(y, "text position"), text);
}

}  // namespace

// Produces the human-readable line, which may differ from FCode only for GS1-128 and Code 128.
std::string TQuorvBarcode::DisplayText() const {
  // Code 128 carries control characters, which a font would draw as boxes or not at all.
  // GS1-128's working text escapes "(" in data; the line shows it as it is.
  if (FStyle == bsGS1_128) return GS1_128DisplayText();
  if (FStyle != bsCode128) return FCode;
  std::string shown = FCode;
  for (char& c : shown) {
    const auto u = static_cast<unsigned char>(c);
    // Replaces C0 controls, DEL and the 0x80–0x9F range with a space, so the length is kept:
    // "AB\x1DC" shows as "AB C".
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) c = ' ';
  }
  return shown;
}

void TQuorvBarcode::Draw(TCanvas& canvas, const TRect& rect) {
  const bool showText = FOptions.Contains(boShowText);
  const bool eanUpc = IsEANUPC();
  // The margin is used both as the gap between the outer EAN/UPC digits and the bars, and in the
  // add-on cut and depth.
  const I64 m = FMargin;

  // Step 1: layout.
  const TBox inner{static_cast<I64>(rect.Left) + 10, static_cast<I64>(rect.Top) + 10,
                   static_cast<I64>(rect.Right) - 10, static_cast<I64>(rect.Bottom) - 10};
  canvas.SetPenColor(FColorBar);
  canvas.SetPenWidth(1);
  TBox b = inner;
  // With EAN/UPC text, the bars are inset by one character width plus the margin at both ends.
  // This leaves room for the leading and trailing digits, which step 3 draws outside the bars.
  const I64 side = (showText && eanUpc) ? static_cast<I64>(FCharWidth) + m : 0;
  const std::string shown = DisplayText();
  // The height is measured even when text is hidden, because step 4 always offsets the add-on by
  // th.
  const I64 th = canvas.TextHeight(shown);
  if (showText) {
    switch (FRotation) {
      // The text band of depth th is reserved on the side where the line sits: below at 0°, right
      // at 90°, above at 180° and left at 270°.
      case br0: b = {inner.Left + side, inner.Top, inner.Right - side, inner.Bottom - th}; break;
      case br90: b = {inner.Left, inner.Top + side, inner.Right - th, inner.Bottom - side}; break;
      case br180: b = {inner.Left + side, inner.Top + th, inner.Right - side, inner.Bottom}; break;
      case br270: b = {inner.Left + th, inner.Top + side, inner.Right, inner.Bottom - side}; break;
    }
  }
  // These are the widths of the start guard and centre guard. They stay 0 unless EAN/UPC text is
  // shown, and are used only to centre digit groups between guards.
  I64 gs = 0;
  I64 gc = 0;
  if (showText && eanUpc) {
    gs = PatternWidth("SS");
    gc = PatternWidth("CC");
  }
  // The box before the add-on cut is kept, so step 4 can place the add-on against the real end of
  // the run.
  TBox full = b;
  if (FAddOnWidth != 0) {
    // The main symbol keeps M pixels after its bars (for the last digit of UPC-A); the rest of
    // the gap and the add-on are cut off.
    const I64 cut = static_cast<I64>(FAddOnWidth) + AddOnGap() - m;
    switch (FRotation) {
      case br0: b.Right -= cut; break;
      case br90: b.Top += cut; break;
      case br180: b.Left += cut; break;
      case br270: b.Bottom -= cut; break;
    }
  }

  // Step 2: main bars; B becomes the extent they reached.
  TRect reached;
  if (FStyle == bsITF14) reached = DrawITF14(canvas, b.ToRect());
  else DrawBars(canvas, b.ToRect(), FEncoded, FDensity, reached);
  // Text placement below follows the bars actually drawn, not the box they were offered.
  b = TBox::From(reached);

  // Step 3: the human-readable line.
  bool turnedFontFailed = false;
  if (showText) {
    canvas.SetTextAlign(TA_LEFT | TA_TOP);
    const I64 midX = b.Left + Half(b.Right - b.Left);
    const I64 midY = b.Top + Half(b.Bottom - b.Top);
    const I64 codeWidth = canvas.TextWidth(shown);
    if (FRotation != br0) {
      // The angle is given in tenths of a degree: 900 is 90°.
      const int angle = FRotation == br90 ? 900 : FRotation == br180 ? 1800 : 2700;
      // Only step 3 checks this flag. Step 4 still draws the add-on bars, and its digits whenever
      // showText is set.
      turnedFontFailed = !canvas.SetFontAngle(angle);
    }
    if (!turnedFontFailed) {
      if (!eanUpc) {
        const I64 w = codeWidth;
        I64 x = 0;
        I64 y = 0;
        switch (FRotation) {
          case br0:
            y = b.Bottom;
            // The unrotated line aligns within the reached bars, while the turned cases below
            // align along inner. Centred example: b.Left 10, b.Right 210 and w 80 give x = 10 +
            // Half(120) = 70.
            x = FAlignment == taLeftJustify ? b.Left
                : FAlignment == taRightJustify ? b.Right - w
                                               : b.Left + Half(b.Right - b.Left - w);
            break;
          case br90:
            x = b.Right;
            // At 90° the text runs upward. Left justify therefore starts at inner.Bottom, and
            // right justify starts at inner.Top + w so that the text ends at inner.Top.
            y = FAlignment == taLeftJustify ? inner.Bottom
                : FAlignment == taRightJustify ? inner.Top + w
                                               : inner.Bottom - Half(inner.Bottom - inner.Top - w);
            break;
          case br180:
            y = b.Top;
            // At 180° the text runs right to left, so the start point is on the right.
            x = FAlignment == taLeftJustify ? inner.Right
                : FAlignment == taRightJustify ? inner.Left + w
                                               : inner.Right - Half(inner.Right - inner.Left - w);
            break;
          case br270:
            x = b.Left;
            y = FAlignment == taLeftJustify ? inner.Top
                : FAlignment == taRightJustify ? inner.Bottom - w
                                               : inner.Top + Half(inner.Bottom - inner.Top - w);
            break;
        }
        PutText(canvas, x, y, shown);
      } else if (FStyle == bsUPCE) {
        // The whole UPC-E code is centred between the start guard and the centre guard. At 0° with
        // b 0..100, gs 6, gc 12 and w 40: x = 0 + 6 + Half(42) = 27.
        const I64 w = canvas.TextWidth(FCode);
        switch (FRotation) {
          case br0:
            PutText(canvas, b.Left + gs + Half(b.Right - b.Left - gs - gc - w), b.Bottom, FCode);
            break;
          case br90:
            PutText(canvas, b.Right, b.Bottom - gs - Half(b.Bottom - b.Top - gs - gc - w), FCode);
            break;
          case br180:
            PutText(canvas, b.Right - gs - Half(b.Right - b.Left - gs - gc - w), b.Top, FCode);
            break;
          case br270:
            PutText(canvas, b.Left, b.Top + gs + Half(b.Bottom - b.Top - gs - gc - w), FCode);
            break;
        }
      } else {
        // The digit groups are EAN-8 4+4, EAN-13 1 outside then 6+6, and otherwise UPC-A 1, 5+5
        // and 1 outside. A code shorter than these offsets gives empty pieces, which are skipped.
        std::string first, last, left, right;
        if (FStyle == bsEAN8) {
          left = Piece(FCode, 1, 4);
          right = Piece(FCode, 5, 4);
        } else if (FStyle == bsEAN13) {
          first = Piece(FCode, 1, 1);
          left = Piece(FCode, 2, 6);
          right = Piece(FCode, 8, 6);
        } else {
          first = Piece(FCode, 1, 1);
          left = Piece(FCode, 2, 5);
          right = Piece(FCode, 7, 5);
          last = Piece(FCode, 12, 1);
        }
        if (!first.empty()) {
          const I64 w = canvas.TextWidth(first);
          switch (FRotation) {
            // The first digit sits before the bars, its far edge M short of them, inside the room
            // reserved by side.
            case br0: PutText(canvas, b.Left - w - m, b.Bottom, first); break;
            case br90: PutText(canvas, b.Right, b.Bottom + w + m, first); break;
            case br180: PutText(canvas, b.Right + w + m, b.Top, first); break;
            case br270: PutText(canvas, b.Left, b.Top - w - m, first); break;
          }
        }
        if (!last.empty()) {
          switch (FRotation) {
            // The last digit starts M past the bars' end.
            case br0: PutText(canvas, b.Right + m, b.Bottom, last); break;
            case br90: PutText(canvas, b.Right, b.Top - m, last); break;
            case br180: PutText(canvas, b.Left - m, b.Top, last); break;
            case br270: PutText(canvas, b.Left, b.Bottom + m, last); break;
          }
        }
        if (!left.empty()) {
          const I64 w = canvas.TextWidth(left);
          switch (FRotation) {
            // The left group is centred between the start guard and the midpoint of the bars.
            case br0: PutText(canvas, b.Left + gs + Half(midX - b.Left - gs - w), b.Bottom, left); break;
            case br90: PutText(canvas, b.Right, b.Bottom - Half(b.Bottom - midY - w), left); break;
            case br180: PutText(canvas, b.Right - gs - Half(b.Right - midX - w), b.Top, left); break;
            case br270: PutText(canvas, b.Left, b.Top + gs + Half(midY - b.Top - w), left); break;
          }
        }
        if (!right.empty()) {
          const I64 w = canvas.TextWidth(right);
          switch (FRotation) {
            // The right group is centred between the midpoint and the end of the bars.
            case br0: PutText(canvas, midX + Half(b.Right - midX - w), b.Bottom, right); break;
            case br90: PutText(canvas, b.Right, midY - Half(midY - b.Top - w), right); break;
            case br180: PutText(canvas, midX - Half(midX - b.Left - w), b.Top, right); break;
            case br270: PutText(canvas, b.Left, midY + Half(b.Bottom - midY - w), right); break;
          }
        }
      }
    }
  }

  // Step 4: the add-on at the far end of the run, its digits above its bars.
  if (FAddOnWidth != 0) {
    const I64 a = FAddOnWidth;
    const I64 g = FGuardExtra;
    // The add-on bars reach ext beyond the main box's text edge: twice the guard extension under
    // text, otherwise the guard extension plus M.
    const I64 ext = showText ? 2 * g : g + m;
    TBox r{};
    switch (FRotation) {
      // The add-on spans the last a pixels of full. Its bar side is shortened by th to leave a
      // band for its digits, and extended by ext on the text side.
      case br0: r = {full.Right - a, full.Top + th, full.Right, full.Bottom + ext}; break;
      // The add-on ends where the run ends in every rotation, so its last bar stays inside
      // the blank border.
      case br90: r = {full.Left + th, full.Top, full.Right + ext, full.Top + a}; break;
      case br180: r = {full.Left, full.Top - ext, full.Left + a, full.Bottom - th}; break;
      case br270: r = {full.Left - ext, full.Bottom - a, full.Right - th, full.Bottom}; break;
    }
    // The scope object lives until the end of this block, covering the DrawBars call for the
    // add-on.
    const TAddOnTableScope addOnTable(*this);
    TRect unused;
    DrawBars(canvas, r.ToRect(), FAddOnEncoded, FDensity, unused);
    if (showText) {
      const I64 w = canvas.TextWidth(FAddOn);
      switch (FRotation) {
        // The add-on digits are centred along the add-on in the band of th left beside its bars.
        case br0: PutText(canvas, r.Left + Half(r.Right - r.Left - w), r.Top - th, FAddOn); break;
        case br90: PutText(canvas, r.Left - th, r.Bottom - Half(r.Bottom - r.Top - w), FAddOn); break;
        case br180: PutText(canvas, r.Right - Half(r.Right - r.Left - w), r.Bottom + th, FAddOn); break;
        case br270: PutText(canvas, r.Right + th, r.Top + Half(r.Bottom - r.Top - w), FAddOn); break;
      }
    }
  }
}

}  // namespace zimbrel
