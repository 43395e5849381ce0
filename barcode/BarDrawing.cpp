// Bar drawing: every bar is a run of one-pixel pen lines, one per pixel column (or row),
// handed to the canvas a bar at a time.

#include <algorithm>
#include <climits>
#include <cstdint>

#include "CheckedMath.h"
#include "QuorvBarcode.h"

namespace zimbrel {

namespace {

using TWidths = std::array<std::uint8_t, 16>;

// Interleaved 2 of 5 pairs: the first digit's widths are the bars, the second's the spaces.
void InterleaveHalf(TWidths& work, const TWidths& a, const TWidths& b, int half) {
  // A digit pair takes two pattern positions of five elements each: half 0 is a0 b0 a1 b1 a2 and
  // half 1 is b2 a3 b3 a4 b4. With the bar/space alternation, a's widths become the bars and b's
  // the spaces.
  if (half == 0) {
    work[0] = a[0], work[1] = b[0], work[2] = a[1], work[3] = b[1], work[4] = a[2];
  } else {
    work[0] = b[2], work[1] = a[3], work[2] = b[3], work[3] = a[4], work[4] = b[4];
  }
}

}  // namespace

void TQuorvBarcode::DrawBars(TCanvas& canvas, const TRect& area, std::string_view pattern,
                             std::int32_t moduleWidth, TRect& extent) const {
  const std::size_t len = pattern.size();
  std::int64_t cursor = 0;
  switch (FRotation) {
    case br0: cursor = area.Left; break;
    case br90: cursor = area.Bottom; break;
    case br180: cursor = area.Right; break;
    case br270: cursor = area.Top; break;
  }
  const bool eanUpc = IsEANUPC();
  const bool showText = FOptions.Contains(boShowText);
  // cursor starts at the left edge for 0, the bottom for 90, the right for 180 and the top for
  // 270. step makes it grow for 0 and 270 and shrink for 90 and 180.
  const int step = (FRotation == br0 || FRotation == br270) ? 1 : -1;

  TWidths work{};
  TWidths holdA{};
  TWidths holdB{};
  std::size_t pos = 0;  // 0-based; the 1-based position is pos + 1
  while (pos < len) {
    const TBarSymbol* row = nullptr;
    std::int32_t count = 0;
    std::size_t advance = static_cast<std::size_t>(FTokenLen);
    bool firstIsBar = true;

    if (IsInterleaved()) {
      const bool even = (pos + 1) % 2 == 0;
      if (pos == 0 || pos == len - 1) {
        row = FindSymbol(pattern.substr(pos, 1));
        if (row == nullptr) break;
        work = row->Widths;
        count = row->ElementCount;
      } else if (even) {
        row = FindSymbol(pattern.substr(pos, 1));
        const TBarSymbol* second = pos + 1 < len ? FindSymbol(pattern.substr(pos + 1, 1)) : nullptr;
        if (row == nullptr || second == nullptr) break;
        holdA = row->Widths;
        holdB = second->Widths;
        InterleaveHalf(work, holdA, holdB, 0);
        count = 5;
      } else {
        // This branch uses the widths the previous step saved for this pair, so it depends on the
        // pair's first half having run just before.
        InterleaveHalf(work, holdA, holdB, 1);
        count = 5;
      }
      firstIsBar = even || pos == 0;
      advance = 1;
    } else {
      std::size_t n = TokenLengthAt(pattern, pos);
      if (pos + n > len) n = len - pos;
      row = LookupToken(pattern.substr(pos, n));
      // An unknown token stops drawing; extent then ends where the last drawn element ended.
      if (row == nullptr) break;
      work = row->Widths;
      count = row->ElementCount > 0 ? row->ElementCount : FPatternLen;
      advance = n;
    }
    // The count is capped at 16, the size of TWidths, so work is never read past its end.
    if (count > 16) count = 16;

    std::int64_t extension = 0;
    // Guard tokens (Value -1) of EAN and UPC get longer bars. With FGuardExtra 5 and text shown,
    // guards grow by 10 and digits by 0. Without text, guards grow by 5 and digits shrink by 5.
    if (eanUpc && row != nullptr) {
      const bool guard = row->Value == -1;
      if (showText) extension = guard ? 2 * static_cast<std::int64_t>(FGuardExtra) : 0;
      else extension = guard ? FGuardExtra : -static_cast<std::int64_t>(FGuardExtra);
    }

    bool bar = firstIsBar;
    for (std::int32_t i = 0; i < count; ++i, bar = !bar) {
      // A 3-module bar at 2 pixels per module is 6 pixels, drawn as 6 one-pixel lines.
      const std::int64_t pixels = static_cast<std::int64_t>(work[static_cast<std::size_t>(i)]) * moduleWidth;
      if (!bar) {
        cursor += step * pixels;
        continue;
      }
      // The bar's pixel columns (rows when turned) a call at a time: as many as keep their
      // position within int, then the first that does not raises, as it would alone.
      std::int64_t left = pixels;
      while (left > 0) {
        const std::int32_t c = CheckedInt(cursor, "bar position");
        // Stepping up from INT32_MAX - 1 leaves room 2, so the lines at INT32_MAX - 1 and
        // INT32_MAX go out in this call.
        const std::int64_t room = step > 0 ? std::int64_t{INT32_MAX} - c + 1 : std::int64_t{c} - INT32_MIN + 1;
        const int n = static_cast<int>(std::min({left, room, std::int64_t{INT32_MAX}}));
        switch (FRotation) {
          case br0:
            // The far end takes the extension: bottom at 0, right at 90, top at 180, left at 270.
            // The two numbers before n follow the cursor's direction.
            canvas.PenLines(c, area.Top, c, CheckedInt(area.Bottom + extension, "bar length"), 1, 0, n);
            break;
          case br90:
            canvas.PenLines(area.Left, c, CheckedInt(area.Right + extension, "bar length"), c, 0, -1, n);
            break;
          case br180:
            canvas.PenLines(c, CheckedInt(area.Top - extension, "bar length"), c, area.Bottom, -1, 0, n);
            break;
          case br270:
            canvas.PenLines(CheckedInt(area.Left - extension, "bar length"), c, area.Right, c, 0, 1, n);
            break;
        }
        cursor += step * static_cast<std::int64_t>(n);
        left -= n;
      }
    }
    pos += advance;
  }

  // extent is the area with its end edge moved to where the cursor stopped, past any trailing
  // space.
  extent = area;
  const std::int32_t end = CheckedInt(cursor, "bar position");
  switch (FRotation) {
    case br0: extent.Right = end; break;
    case br90: extent.Top = end; break;
    case br180: extent.Left = end; break;
    case br270: extent.Bottom = end; break;
  }
}

}  // namespace zimbrel
