#include "DesignerPicture.h"

#include <algorithm>
#include <cmath>

#include "DesignJob.h"

namespace zimbrel {

using namespace labels;

namespace {

// The smallest rectangle holding every pixel that is not white.
QRect InkBounds(const QImage& image) {
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((line[x] & 0xFFFFFF) == 0xFFFFFF) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

TObjectPicture RenderObjectPicture(const TDesign& design, std::size_t index,
                                   const TFieldValues& values, int dpi) {
  TObjectPicture picture;
  TDesign alone = design;
  alone.Objects = {design.Objects[index]};
  QStringList errors;
  const QImage label = RenderDesignLabel(alone, values, dpi, &errors);
  // Messages name the object by its place in the whole design, not in the one-object copy.
  const QString wrongName = QString::fromStdString(ObjectName(alone, 0));
  const QString rightName = QString::fromStdString(ObjectName(design, index));
  for (QString& e : errors) e.replace(wrongName, rightName);
  picture.Errors = errors;
  const double px = dpi / MmPerInch;
  const TDesignObject& o = design.Objects[index];
  QRect ink = label.isNull() ? QRect() : InkBounds(label.convertToFormat(QImage::Format_RGB32));
  if (o.Type == TDesignObjectType::Box || o.Type == TDesignObjectType::Line ||
      o.Type == TDesignObjectType::Image) {
    // Their own extent counts even where it leaves no ink (a hairline, a white picture).
    const QRect declared(static_cast<int>(std::floor(o.X * px)),
                         static_cast<int>(std::floor(o.Y * px)),
                         std::max(1, static_cast<int>(std::ceil(o.Width * px))),
                         std::max(1, static_cast<int>(std::ceil(o.Height * px))));
    ink = ink.isNull() ? declared : ink.united(declared);
    ink = ink.intersected(label.rect());
  }
  if (ink.isEmpty()) {
    // Nothing drawn: a handle at the object's corner, so that it can still be chosen.
    picture.BoundsMM = QRectF(o.X, o.Y, 3, 3);
    return picture;
  }
  picture.Image = label.copy(ink);
  picture.BoundsMM = QRectF(ink.x() / px, ink.y() / px, ink.width() / px, ink.height() / px);
  return picture;
}

}  // namespace zimbrel
