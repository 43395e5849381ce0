#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <functional>

class QUrl;

namespace zimbrel {

// A picture that opens something when clicked.
class TClickImage : public QLabel {
  Q_OBJECT

public:
  using QLabel::QLabel;

signals:
  void Clicked();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  bool FPressed = false;
};

// The about box: the program's picture, which opens the maker's web site. Closing it only
// hides it, so the next "&About" shows the same box.
class Tabout : public QWidget {
  Q_OBJECT

public:
  explicit Tabout(QWidget* parent = nullptr);

  // 200 x 141 pixels in 16 colours: the name and a barcode drawn by the engine itself.
  static QImage MakePicture();

  void Image1Click();

  TClickImage* Image1 = nullptr;
  // How an address is handed to the desktop; tests put their own here.
  std::function<void(const QUrl&)> OpenUrl;

protected:
  // Escape closes the box, as it closes a dialog.
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace zimbrel
