#include "DesignerPicture.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace zimbrel {

using namespace labels;

namespace {

// TEMPORARY stand-in for the labels' own drawing of a design until it lands: outlines and
// text only, so that the designer can be worked on.
QImage StandInLabel(const TDesign& design, const TFieldValues& values, int dpi,
                    QStringList* errors) {
  const double px = dpi / MmPerInch;
  QImage image(std::max(1, static_cast<int>(std::lround(design.Stock.LabelWidth * px))),
               std::max(1, static_cast<int>(std::lround(design.Stock.LabelHeight * px))),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  for (std::size_t i = 0; i < design.Objects.size(); ++i) {
    const TDesignObject& o = design.Objects[i];
    const std::string name = ObjectName(design, i);
    try {
      const QPointF at(o.X * px, o.Y * px);
      switch (o.Type) {
        case TDesignObjectType::Text: {
          QFont font(QString::fromStdString(o.Font));
          font.setPixelSize(std::max(1, static_cast<int>(o.Size * dpi / 72.0)));
          font.setBold(o.Bold);
          font.setItalic(o.Italic);
          p.setFont(font);
          p.setPen(QColor(QString::fromStdString(o.Color)));
          const QString text = QString::fromStdString(ExpandTemplate(o.Text, values, name));
          p.drawText(QRectF(at, QSizeF(image.width(), image.height())),
                     Qt::AlignLeft | Qt::AlignTop, text);
          break;
        }
        case TDesignObjectType::Barcode: {
          const QString data = QString::fromStdString(ExpandTemplate(o.Data, values, name));
          const double w = (o.Width > 0 ? o.Width : 40) * px;
          const double h = (o.Height > 0 ? o.Height : 10) * px;
          for (int b = 0; b < 40; b += 2)
            p.fillRect(QRectF(at.x() + b * w / 40, at.y(), w / 60, h), Qt::black);
          QFont font;
          font.setPixelSize(static_cast<int>(2.5 * px));
          p.setFont(font);
          p.setPen(Qt::black);
          if (o.ShowText) p.drawText(QPointF(at.x(), at.y() + h + 2.5 * px), data);
          break;
        }
        case TDesignObjectType::Box:
          p.setPen(QPen(Qt::black, o.Line * px));
          if (!o.Fill.empty()) p.setBrush(QColor(QString::fromStdString(o.Fill)));
          p.drawRect(QRectF(at, QSizeF(o.Width * px, o.Height * px)));
          p.setBrush(Qt::NoBrush);
          break;
        case TDesignObjectType::Line:
          p.setPen(QPen(Qt::black, o.Line * px));
          p.drawLine(at, at + QPointF(o.Width * px, o.Height * px));
          break;
        case TDesignObjectType::Image: {
          const QImage picture(QDir(QString::fromStdString(design.BaseDir))
                                   .filePath(QString::fromStdString(o.File)));
          if (picture.isNull())
            throw ELabelUsage(name + ": cannot read the image \"" + o.File + "\"");
          p.drawImage(QRectF(at, QSizeF(o.Width * px, o.Height * px)), picture);
          break;
        }
      }
    } catch (const std::exception& e) {
      if (errors != nullptr) errors->append(QString::fromStdString(e.what()));
    }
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
