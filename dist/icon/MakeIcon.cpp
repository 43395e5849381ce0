// Build step: turns the bars of a symbol that zimbrel-cli drew as SVG into the application's
// icon, a white label holding those bars, as a scalable SVG and as PNG files of given sizes.
// The bars are the program's own drawing; this only places them on the label.
//
// Usage: zimbrel_make_icon BARS.svg ICON.svg [SIZE:FILE.png ...]
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The icon's geometry on a 256-unit square; the PNG sizes scale it.
constexpr double Unit = 256;
const QRectF Label(12, 44, 232, 168);
constexpr double LabelRadius = 22;
constexpr double LabelStroke = 8;
const QRectF BarArea(38, 70, 180, 116);
const QColor LabelColour(0xff, 0xff, 0xff);
const QColor EdgeColour(0x2b, 0x3a, 0x4f);
const QColor BarColour(0x10, 0x14, 0x1a);

struct TBar {
  double X, Y, W, H;
};

struct TBars {
  std::vector<TBar> Bars;
  QRectF Box;       // the bars' bounding box in the source's units (its pixels)
  int Modules = 0;  // the narrowest bar's width divides the box into this many modules
};

// Reads every rectangle drawn in another colour than the first one, which is the background.
bool ReadBars(const QString& fileName, TBars& out) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QXmlStreamReader xml(&file);
  QString background;
  double narrowest = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement() || xml.name() != QLatin1String("rect")) continue;
    const auto a = xml.attributes();
    const QString fill = a.value(QLatin1String("fill")).toString();
    const TBar bar{a.value(QLatin1String("x")).toDouble(), a.value(QLatin1String("y")).toDouble(),
                   a.value(QLatin1String("width")).toDouble(),
                   a.value(QLatin1String("height")).toDouble()};
    if (background.isEmpty()) {
      background = fill;
      continue;
    }
    if (fill == background || bar.W <= 0 || bar.H <= 0) continue;
    out.Bars.push_back(bar);
    out.Box = out.Box.united(QRectF(bar.X, bar.Y, bar.W, bar.H));
    if (narrowest == 0 || bar.W < narrowest) narrowest = bar.W;
  }
  if (xml.hasError() || out.Bars.empty()) return false;
  out.Modules = static_cast<int>(std::lround(out.Box.width() / narrowest));
  return true;
}

// Where the bars go on a square of `size` pixels. Where a module gets a pixel or more, it gets
// a whole number of them so that the bars stay sharp; a small icon scales them smoothly.
QRectF BarTarget(const TBars& bars, double size) {
  const double scale = size / Unit;
  QRectF area(BarArea.x() * scale, BarArea.y() * scale, BarArea.width() * scale,
              BarArea.height() * scale);
  const double perModule = area.width() / bars.Modules;
  if (perModule < 1) return area;
  const double width = std::floor(perModule) * bars.Modules;
  const double left = std::round(area.x() + (area.width() - width) / 2);
  return QRectF(left, std::round(area.y()), width, std::round(area.height()));
}

QString Number(double v) {
  return QString::number(v, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

bool WriteSvg(const TBars& bars, const QString& fileName) {
  const QRectF target = BarTarget(bars, Unit);
  const double sx = target.width() / bars.Box.width();
  const double sy = target.height() / bars.Box.height();
  QString svg =
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"256\" height=\"256\" "
          "viewBox=\"0 0 256 256\">\n"
          "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\" stroke=\"%7\" "
          "stroke-width=\"%8\"/>\n<g fill=\"%9\">\n")
          .arg(Number(Label.x()), Number(Label.y()), Number(Label.width()), Number(Label.height()),
               Number(LabelRadius), LabelColour.name(), EdgeColour.name(), Number(LabelStroke),
               BarColour.name());
  for (const TBar& b : bars.Bars) {
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"/>\n")
               .arg(Number(target.x() + (b.X - bars.Box.x()) * sx),
                    Number(target.y() + (b.Y - bars.Box.y()) * sy), Number(b.W * sx),
                    Number(b.H * sy));
  }
  svg += QStringLiteral("</g>\n</svg>\n");
  QFile file(fileName);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(svg.toUtf8()) >= 0 &&
         file.flush();
}

bool WritePng(const TBars& bars, int size, const QString& fileName) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = size / Unit;
    const double stroke = std::max(1.0, LabelStroke * scale);
    QPainterPath label;
    label.addRoundedRect(
        QRectF(Label.x() * scale, Label.y() * scale, Label.width() * scale, Label.height() * scale),
        LabelRadius * scale, LabelRadius * scale);
    painter.fillPath(label, LabelColour);
    painter.strokePath(label, QPen(EdgeColour, stroke));

    const QRectF target = BarTarget(bars, size);
    const double sx = target.width() / bars.Box.width();
    const double sy = target.height() / bars.Box.height();
    for (const TBar& b : bars.Bars) {
      painter.fillRect(
          QRectF(target.x() + (b.X - bars.Box.x()) * sx, target.y() + (b.Y - bars.Box.y()) * sy,
                 b.W * sx, std::round(b.H * sy)),
          BarColour);
    }
  }
  return image.save(fileName, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: zimbrel_make_icon BARS.svg ICON.svg [SIZE:FILE.png ...]\n");
    return 2;
  }
  TBars bars;
  if (!ReadBars(args[1], bars)) {
    std::fprintf(stderr, "zimbrel_make_icon: no bars in %s\n", qPrintable(args[1]));
    return 1;
  }
  if (!WriteSvg(bars, args[2])) {
    std::fprintf(stderr, "zimbrel_make_icon: cannot write %s\n", qPrintable(args[2]));
    return 1;
  }
  for (int i = 3; i < args.size(); ++i) {
    const qsizetype colon = args[i].indexOf(QLatin1Char(':'));
    bool ok = false;
    const int size = colon > 0 ? args[i].left(colon).toInt(&ok) : 0;
    if (!ok || size < 16 || size > 1024 || !WritePng(bars, size, args[i].mid(colon + 1))) {
      std::fprintf(stderr, "zimbrel_make_icon: cannot write %s\n", qPrintable(args[i]));
      return 1;
    }
  }
  return 0;
}
