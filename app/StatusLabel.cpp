/*
 * A QLabel that draws its text cut at the right with an ellipsis to fit its contents width.
 * ShownText computes that text, and both painting and the tooltip use it. The size hints report
 * zero width, so a long line never asks the layout for room.
 */
#include "StatusLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace zimbrel {

TStatusLabel::TStatusLabel(QWidget* parent) : QLabel(parent) {}

QString TStatusLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize TStatusLabel::minimumSizeHint() const {
  return {0, QLabel::minimumSizeHint().height()};
}

QSize TStatusLabel::sizeHint() const {
  return {0, QLabel::sizeHint().height()};
}

bool TStatusLabel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const QString shown = ShownText();
    QString tip = toolTip();
    // When the line is cut, the whole line leads the tooltip, followed after a blank line by any
    // tooltip that was set.
    if (shown != text()) tip = tip.isEmpty() ? text() : text() + QStringLiteral("\n\n") + tip;
    if (tip.isEmpty()) {
      QToolTip::hideText();
      // With nothing to show, an open tip is hidden and the event is ignored, yet still reported
      // as handled, so QLabel shows nothing.
      event->ignore();
    } else {
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
    }
    return true;
  }
  return QLabel::event(event);
}

void TStatusLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(contentsRect(), static_cast<int>(alignment()), ShownText());
}

}  // namespace zimbrel
