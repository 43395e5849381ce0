#include "DesignerPicture.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <map>

#include "DesignDrawer.h"
#include "QtCanvas.h"

namespace zimbrel {

using namespace labels;

namespace {

// TEMPORARY: the labels' own picture of a design's label replaces this once it lands.
class TStandInImages : public TDesignImages {
 public:
  std::pair<int, int> Size(const std::string& path) override {
    const QImage& image = Load(path);
    return {image.width(), image.height()};
  }
  void Draw(TCanvas& canvas, const std::string& path, const TRect& box) override {
    static_cast<TQtCanvas&>(canvas).DrawImage(box, Load(path));
  }

 private:
  const QImage& Load(const std::string& path) {
    auto found = FImages.find(path);
    if (found == FImages.end()) {
      QImage image(QString::fromStdString(path));
      if (image.isNull()) throw ELabelUsage("cannot read the picture \"" + path + "\"");
      found = FImages.emplace(path, std::move(image)).first;
    }
    return found->second;
  }
  std::map<std::string, QImage> FImages;
};

QImage StandInLabel(const TDesign& design, const TFieldValues& values, int dpi,
                    QStringList* errors) {
  TDesign one = design;
  // The label alone, as the only cell of a page of its size.
  TLabelLayout& l = one.Stock;
  l.PageWidth = l.LabelWidth;
  l.PageHeight = l.LabelHeight;
  l.Columns = l.Rows = 1;
  l.Left = l.Top = 0;
  l.PitchX = l.LabelWidth;
  l.PitchY = l.LabelHeight;
  const auto side = [dpi](double mm) {
    return static_cast<int>(std::clamp<long long>(MmToDots(mm, dpi), 1, 20000));
  };
  QImage image(side(l.LabelWidth), side(l.LabelHeight), QImage::Format_RGB32);
  image.fill(Qt::white);
  try {
    TStandInImages images;
    TDesignDrawer drawer(one, dpi, &images);
    TTextCache cache;
    TQtCanvas canvas(dpi, dpi, &cache);
    canvas.SetDevice(&image, true);
    TPlacedDesignLabel placed;
    drawer.Place(canvas, values, 0, placed);
    drawer.Draw(canvas, placed);
    canvas.End();
  } catch (const std::exception& e) {
    if (errors != nullptr) errors->append(QString::fromUtf8(e.what()));
  }
  return image;
}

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

QImage RenderWholeLabel(const TDesign& design, const TFieldValues& values, int dpi,
                        QStringList* errors) {
  return StandInLabel(design, values, dpi, errors);
}

TObjectPicture RenderObjectPicture(const TDesign& design, std::size_t index,
                                   const TFieldValues& values, int dpi) {
  TObjectPicture picture;
  TDesign alone = design;
  alone.Objects = {design.Objects[index]};
  QStringList errors;
  const QImage label = RenderWholeLabel(alone, values, dpi, &errors);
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
