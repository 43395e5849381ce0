// The designer's properties panel: the chosen object's values, each change reported as the
// whole object after it, for one undoable command.
#pragma once

#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

#include "Design.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace zimbrel {

class TDesignerProperties : public QWidget {
  Q_OBJECT

 public:
  explicit TDesignerProperties(QWidget* parent = nullptr);

  // Shows an object's values (nullptr: none chosen).
  void ShowObject(int index, const labels::TDesignObject* object);
  // The fields the records bring, offered in the text and data boxes.
  void SetFields(const QStringList& fields);
  // Puts "{field}" into the text or data at the cursor, as one change.
  void InsertField(const QString& field);

  // Controls, for tests.
  QLabel* Kind = nullptr;
  QDoubleSpinBox* EX = nullptr;
  QDoubleSpinBox* EY = nullptr;
  QDoubleSpinBox* EWidth = nullptr;
  QDoubleSpinBox* EHeight = nullptr;
  QComboBox* CBRotation = nullptr;
  QComboBox* CBStyle = nullptr;
  QLineEdit* EData = nullptr;
  QDoubleSpinBox* EModule = nullptr;
  QCheckBox* CBShowText = nullptr;
  QCheckBox* CBCheck = nullptr;
  QLineEdit* EAddOn = nullptr;
  QLineEdit* EText = nullptr;
  QFontComboBox* CBFont = nullptr;
  QDoubleSpinBox* ESize = nullptr;
  QCheckBox* CBBold = nullptr;
  QCheckBox* CBItalic = nullptr;
  QComboBox* CBAlign = nullptr;
  QLineEdit* EColor = nullptr;
  QDoubleSpinBox* ELine = nullptr;
  QLineEdit* EFill = nullptr;
  QLineEdit* EFile = nullptr;

 signals:
  // The object at an index as the panel now describes it.
  void Edited(int index, const labels::TDesignObject& object, const QString& what);
  // The image file's Browse button.
  void BrowseImage();

 private:
  void Commit(const QString& what);
  void AddRow(const QString& label, QWidget* field);
  void ShowRowsFor(std::optional<labels::TDesignObjectType> type);

  QFormLayout* FForm = nullptr;
  // Every row the panel can show: its caption (nullptr for a check box) and its control.
  std::vector<std::pair<QLabel*, QWidget*>> FRows;
  QToolButton* FDataField = nullptr;
  QToolButton* FTextField = nullptr;
  QLineEdit* FLastTemplate = nullptr;
  int FIndex = -1;
  labels::TDesignObject FObject;
  bool FLoading = false;
};

}  // namespace zimbrel
