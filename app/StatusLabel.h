#pragma once

#include <QLabel>

namespace zimbrel {

// A status line that ends in "…" where the window's edge would cut it; its tooltip then
// starts with the whole line.
class TStatusLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TStatusLabel(QWidget* parent = nullptr);

  // The line as drawn at the label's width.
  QString ShownText() const;

  // Never wider than the status bar gives it: a long line must not widen the window.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zimbrel
