/*
 * Adds a text-colour choice to Qt's own font dialog. The constructor fills a combo box from the
 * named colour table, with each item holding its TColor as data. It puts the box and its label
 * into the group box that holds the dialog's check boxes, after the last of them, or at the end of
 * the dialog's top layout when no such group is found. SetColor and Color work through the item
 * data. Changing the item repaints the text of every line edit inside a group box, so the sample
 * shows the colour.
 */
#include "FontDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

#include "QtCanvas.h"

namespace zimbrel {

namespace {

// One combo item: the caption it shows, and the colour kept as its data.
struct TNamedColor {
  const char* Name;
  TColor Color;
};

// The window-text colour first (the component's default), then the sixteen classic colours.
const TNamedColor Colors[] = {
    {"Window Text", clWindowText},        {"Black", RGBToColor(0, 0, 0)},
    {"Maroon", RGBToColor(128, 0, 0)},    {"Green", RGBToColor(0, 128, 0)},
    {"Olive", RGBToColor(128, 128, 0)},   {"Navy", RGBToColor(0, 0, 128)},
    {"Purple", RGBToColor(128, 0, 128)},  {"Teal", RGBToColor(0, 128, 128)},
    {"Gray", RGBToColor(128, 128, 128)},  {"Silver", RGBToColor(192, 192, 192)},
    {"Red", RGBToColor(255, 0, 0)},       {"Lime", RGBToColor(0, 255, 0)},
    {"Yellow", RGBToColor(255, 255, 0)},  {"Blue", RGBToColor(0, 0, 255)},
    {"Fuchsia", RGBToColor(255, 0, 255)}, {"Aqua", RGBToColor(0, 255, 255)},
    {"White", RGBToColor(255, 255, 255)},
};

// A 12 by 12 icon of the colour. The grey outline runs from 0 to 11, so all of it stays inside the
// pixmap.
QIcon Swatch(TColor color) {
  QPixmap pixmap(12, 12);
  pixmap.fill(ToQColor(color));
  QPainter painter(&pixmap);
  painter.setPen(Qt::gray);
  painter.drawRect(0, 0, 11, 11);
  return QIcon(pixmap);
}

}  // namespace

TFontDialog::TFontDialog(QWidget* parent) : QFontDialog(parent) {
  // Qt's own dialog, which can take one more control; a desktop's dialog could not.
  setOption(QFontDialog::DontUseNativeDialog, true);

  ColorBox = new QComboBox(this);
  ColorBox->setObjectName(QStringLiteral("FontColor"));
  for (const TNamedColor& c : Colors)
    ColorBox->addItem(Swatch(c.Color), QString::fromLatin1(c.Name), QVariant::fromValue(c.Color));
  auto* label = new QLabel(QStringLiteral("&Color:"), this);
  label->setBuddy(ColorBox);

  // Into the effects box, under strike-out and underline.
  const QList<QCheckBox*> checks = findChildren<QCheckBox*>();
  // The check boxes' group is taken as the parent of the last one found; qobject_cast gives null
  // when that parent is not a group box.
  QGroupBox* effects =
      checks.isEmpty() ? nullptr : qobject_cast<QGroupBox*>(checks.last()->parentWidget());
  auto* box = effects != nullptr ? qobject_cast<QBoxLayout*>(effects->layout()) : nullptr;
  if (box != nullptr) {
    int after = -1;
    // The highest layout index among the check boxes. indexOf gives -1 for any check box outside
    // this layout, so when none is inside, the label goes first.
    for (QCheckBox* check : checks) after = std::max(after, box->indexOf(check));
    label->setParent(effects);
    ColorBox->setParent(effects);
    box->insertWidget(after + 1, label);
    box->insertWidget(after + 2, ColorBox);
  } else if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
    box->addWidget(label);
    box->addWidget(ColorBox);
  }

  // The sample shows the chosen colour too.
  connect(ColorBox, &QComboBox::currentIndexChanged, this, [this] {
    for (QGroupBox* group : findChildren<QGroupBox*>()) {
      for (QLineEdit* sample : group->findChildren<QLineEdit*>()) {
        QPalette palette = sample->palette();
        palette.setColor(QPalette::Text, ToQColor(Color()));
        sample->setPalette(palette);
      }
    }
  });
}

void TFontDialog::SetColor(TColor color) {
  // Colours are compared as stored TColor data. A colour not in the list is appended under its
  // QColor name (for example #336699) and then chosen.
  int index = ColorBox->findData(QVariant::fromValue(color));
  if (index < 0) {
    const QColor q = ToQColor(color);
    ColorBox->addItem(Swatch(color), q.name(), QVariant::fromValue(color));
    index = ColorBox->count() - 1;
  }
  ColorBox->setCurrentIndex(index);
}

TColor TFontDialog::Color() const {
  return ColorBox->currentData().value<TColor>();
}

}  // namespace zimbrel
