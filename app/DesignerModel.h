// The designer's document: a label design edited only through commands that the undo stack
// can reverse, and the arithmetic of placing objects (snapping, defaults) that needs no widget.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUndoCommand>
#include <QUndoStack>
#include <cstddef>

#include "Design.h"

namespace zimbrel {

// The step that dragging and the arrow keys place objects on.
inline constexpr double SnapStepMM = 0.5;

// A position rounded to the nearest step.
double SnapMM(double mm, double step = SnapStepMM);

// The symbologies a barcode object can have, as the design file names them.
const QStringList& DesignStyleNames();

// A new object of a type, placed and sized for the label: a text or a barcode takes the first
// field offered (a CSV column, the list line or the sequence number).
labels::TDesignObject NewDesignObject(labels::TDesignObjectType type,
                                      const labels::TLabelLayout& stock, const QString& field);

// "Text", "Barcode", ...: the menu's name of a type.
QString TypeCaption(labels::TDesignObjectType type);

class TDesignDocument : public QObject {
  Q_OBJECT

 public:
  explicit TDesignDocument(QObject* parent = nullptr);

  const labels::TDesign& Design() const { return FDesign; }
  QUndoStack& UndoStack() { return FUndo; }
  // The file the design was opened from or last saved to; empty for a new one.
  const QString& FileName() const { return FFileName; }

  // A design read or made anew: nothing to undo, nothing unsaved.
  void Reset(labels::TDesign design, const QString& fileName);
  // After saving: the stack's current state is the file's.
  void MarkSaved(const QString& fileName);

  // The edits; each is one undoable step.
  void AddObject(const labels::TDesignObject& object);
  void RemoveObject(std::size_t index);
  void ChangeObject(std::size_t index, const labels::TDesignObject& object, const QString& what);
  // Moves by a distance, the result snapped to the grid.
  void MoveObject(std::size_t index, double dxMM, double dyMM);
  // Moves an object to another place in the drawing order (the last one is on top).
  void ReorderObject(std::size_t from, std::size_t to);
  void ChangeStock(const std::string& name, const labels::TLabelLayout& stock);

  // For the commands: changes without an undo step.
  void SetObject(std::size_t index, const labels::TDesignObject& object);
  void InsertObject(std::size_t index, const labels::TDesignObject& object);
  labels::TDesignObject TakeObject(std::size_t index);
  void SetStock(const std::string& name, const labels::TLabelLayout& stock);

 signals:
  // The design changed; index is the object to select afterwards (-1 for none).
  void Changed(int index);

 private:
  labels::TDesign FDesign;
  QUndoStack FUndo;
  QString FFileName;
};

}  // namespace zimbrel
