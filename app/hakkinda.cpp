/*
 * Builds the about box around one picture made at construction and shown in a clickable label.
 * MakePicture paints a title band, a Code 128 symbol drawn by the barcode engine on a platform of
 * its own, and a version line. It then reduces the result to the sixteen classic colours. A
 * finished left click goes from TClickImage's Clicked signal through RunGuarded to Image1Click,
 * which calls the OpenUrl hook taken from the desktop.
 */
#include "hakkinda.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include "Desktop.h"
#include "QtPlatform.h"
#include "QuorvBarcode.h"

namespace zimbrel {

namespace {

constexpr int PictureWidth = 200;
constexpr int PictureHeight = 141;

// The sixteen colours of the classic palette.
QVector<QRgb> SixteenColours() {
  return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
          qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
          qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
          qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QImage BarcodePicture() {
  TQtPlatform platform;
  TQuorvBarcode barcode;
  barcode.SetPlatform(&platform);
  barcode.SetStyle(bsCode128B);
  barcode.SetText("ZIMBREL");
  barcode.SetHeightMM(22);
  // The check character is the symbol's own; as text it would show in the reading.
  barcode.SetOptions(TBarcodeOptions{boShowText});
  TFont font;
  font.Name = "Liberation Sans";
  font.Size = 8;
  barcode.SetFont(font);
  std::unique_ptr<TBitmap> bitmap = barcode.GetBitmap();
  // copy() gives the image pixel data of its own before the bitmap is destroyed at return.
  return BitmapImage(*bitmap).copy();
}

}  // namespace

void TClickImage::mousePressEvent(QMouseEvent* event) {
  FPressed = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void TClickImage::mouseReleaseEvent(QMouseEvent* event) {
  // The press and the release must both use the left button, and the release must land inside the
  // label, so dragging off before letting go cancels the click. Clicked is emitted only after
  // QLabel has handled the release.
  const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  FPressed = false;
  QLabel::mouseReleaseEvent(event);
  if (click) emit Clicked();
}

Tabout::Tabout(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("about"));
  setWindowTitle(QStringLiteral("Varnok Zimbrel"));
  setFont(FormFont());
  // The box never keeps the program running once the main window has closed.
  setAttribute(Qt::WA_QuitOnClose, false);

  Image1 = new TClickImage(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image1->setPixmap(QPixmap::fromImage(MakePicture()));
  Image1->setCursor(Qt::PointingHandCursor);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Image1);

  // 202 x 142 is the client area of a 210 x 169 box with a standard frame.
  resize(202, 142);
  move(352, 170);

  OpenUrl = TDesktop::Standard().OpenUrl;
  // Without a web browser the desktop's answer is an error box, not silence.
  connect(Image1, &TClickImage::Clicked, this,
          [this] { RunGuarded(TDesktop::Standard(), this, [this] { Image1Click(); }, QStringLiteral("Web Site")); });
}

void Tabout::keyPressEvent(QKeyEvent* event) {
  // Only a bare Escape closes the box; with a modifier held, the key goes on to QWidget like any
  // other key.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Tabout::Image1Click() {
  // An empty hook makes the click do nothing.
  if (OpenUrl) OpenUrl(WebSiteAddress());
}

QImage Tabout::MakePicture() {
  QImage canvas(PictureWidth, PictureHeight, QImage::Format_RGB32);
  canvas.fill(QColor(255, 255, 255));
  {
    QPainter painter(&canvas);
    painter.setPen(QColor(0, 0, 128));
    painter.drawRect(0, 0, PictureWidth - 1, PictureHeight - 1);
    painter.fillRect(1, 1, PictureWidth - 2, 30, QColor(0, 0, 128));

    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(17);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(QRect(1, 1, PictureWidth - 2, 30), Qt::AlignCenter, QStringLiteral("Varnok Zimbrel"));

    const QImage symbol = BarcodePicture();
    // The symbol is centred across: a 150-pixel symbol starts at (200 - 150) / 2 = 25. Row 38 lies
    // below the band, which covers rows 1 to 30.
    painter.drawImage((PictureWidth - symbol.width()) / 2, 38, symbol);

    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(10);
    painter.setFont(small);
    painter.setPen(QColor(128, 128, 128));
    // The version line takes rows 123 to 136, above the frame's bottom row 140.
    painter.drawText(QRect(1, PictureHeight - 18, PictureWidth - 2, 14), Qt::AlignCenter,
                     QStringLiteral("Version %1").arg(QStringLiteral(ZIMBREL_VERSION)));
  }
  // ThresholdDither maps each pixel to one palette colour with no dither pattern, so anti-aliased
  // edges turn into solid colours rather than speckles.
  return canvas.convertToFormat(QImage::Format_Indexed8, SixteenColours(), Qt::ThresholdDither);
}

}  // namespace zimbrel
