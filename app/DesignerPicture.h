// What the designer shows of one object: its drawing for a record, where its ink lies on the
// label, and why it cannot be printed. Drawn by the same code as the labels, so the designer
// shows the real symbols.
#pragma once

#include <QImage>
#include <QRectF>
#include <QStringList>
#include <cstddef>

#include "Design.h"

namespace zimbrel {

struct TObjectPicture {
  QImage Image;     // the object alone, cut to its extent; null when nothing shows
  QRectF BoundsMM;  // where Image lies on the label
  QStringList Errors;
};

// The object at an index of the design, drawn for a record at a resolution.
TObjectPicture RenderObjectPicture(const labels::TDesign& design, std::size_t index,
                                   const labels::TFieldValues& values, int dpi);

}  // namespace zimbrel
