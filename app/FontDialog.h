// The font dialog with the effects a user expects of it: strike-out, underline and colour.
#pragma once

#include <QFontDialog>

#include "Types.h"

class QComboBox;

namespace zimbrel {

class TFontDialog : public QFontDialog {
  Q_OBJECT

 public:
  explicit TFontDialog(QWidget* parent = nullptr);

  // The text colour the dialog shows and returns; a colour outside its list is added to it.
  void SetColor(TColor color);
  TColor Color() const;

  QComboBox* ColorBox = nullptr;
};

}  // namespace zimbrel
