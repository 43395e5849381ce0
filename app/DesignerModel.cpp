/*
 * Snaps positions to a grid, gives new objects their default place and size, and keeps the design
 * behind an undo stack. The public edits (AddObject, RemoveObject, ChangeObject, MoveObject,
 * ReorderObject, ChangeStock) check their indices and push one command each. QUndoStack::push runs
 * the command's redo() at once. Commands change FDesign only through SetObject, InsertObject,
 * TakeObject and SetStock. Each of these emits Changed with the index to select afterwards.
 * Commands keep a reference to the document and the indices they were made with, so they stay
 * correct only while the stack undoes and redoes them in order.
 */
#include "DesignerModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zimbrel {

using namespace labels;

double SnapMM(double mm, double step) {
  // A non-finite position, or a step of zero or less, is returned unchanged.
  if (!std::isfinite(mm) || step <= 0) return mm;
  // For example, 3.26 with a step of 0.5 gives 6.52, which rounds to 7 and snaps to 3.5.
  const double snapped = std::round(mm / step) * step;
  // A value such as -0.2 rounds to -0.0, which compares equal to 0, so a plain 0.0 is returned.
  return snapped == 0 ? 0.0 : snapped;  // no "-0" in the file
}

const QStringList& DesignStyleNames() {
  // Built once, on the first call; the properties panel offers the styles in this order.
  static const QStringList names{
      QStringLiteral("code128"),  QStringLiteral("ean13"),    QStringLiteral("ean8"),
      QStringLiteral("upca"),     QStringLiteral("upce"),     QStringLiteral("gs1-128"),
      QStringLiteral("itf14"),    QStringLiteral("code39"),   QStringLiteral("code128a"),
      QStringLiteral("code128b"), QStringLiteral("code128c"), QStringLiteral("itf"),
      QStringLiteral("codabar")};
  return names;
}

QString TypeCaption(TDesignObjectType type) {
  switch (type) {
    case TDesignObjectType::Barcode:
      return QStringLiteral("Barcode");
    case TDesignObjectType::Text:
      return QStringLiteral("Text");
    case TDesignObjectType::Box:
      return QStringLiteral("Box");
    case TDesignObjectType::Line:
      return QStringLiteral("Line");
    case TDesignObjectType::Image:
      return QStringLiteral("Image");
  }
  // Reached only for a value outside the enum, which gets an empty caption.
  return {};
}

TDesignObject NewDesignObject(TDesignObjectType type, const TLabelLayout& stock,
                              const QString& field) {
  TDesignObject o;
  o.Type = type;
  // A stock with no size yet falls back to a 50 × 30 mm label.
  const double w = stock.LabelWidth > 0 ? stock.LabelWidth : 50;
  const double h = stock.LabelHeight > 0 ? stock.LabelHeight : 30;
  // A field name becomes a placeholder; for example, "Name" gives "{Name}".
  const std::string fieldText =
      field.isEmpty() ? std::string() : QStringLiteral("{%1}").arg(field).toStdString();
  // New objects start inside the label's margin, where they can be seen and grabbed.
  o.X = SnapMM(std::min(3.0, w / 10));
  // With a 100 × 60 mm label, X and Y are both 3 mm; with a 20 mm wide label, X is 2 mm.
  o.Y = SnapMM(std::min(3.0, h / 10));
  switch (type) {
    case TDesignObjectType::Text:
      o.Text = fieldText.empty() ? "Text" : fieldText;
      o.Size = 10;
      break;
    case TDesignObjectType::Barcode:
      o.Style = "code128";
      o.Data = fieldText.empty() ? "12345678" : fieldText;
      o.Y = SnapMM(h / 3);
      // A barcode starts a third of the way down, a third of the label high, kept between 5 and 15
      // mm: h = 30 gives 10, h = 90 gives 15, and h = 12 gives 5.
      o.Height = SnapMM(std::clamp(h / 3, 5.0, 15.0));
      break;
    case TDesignObjectType::Box:
      // The box sits 1 mm inside every edge, so its size is the label's size less 2 mm.
      o.X = 1;
      o.Y = 1;
      o.Width = SnapMM(w - 2);
      o.Height = SnapMM(h - 2);
      o.Line = 0.2;
      break;
    case TDesignObjectType::Line:
      o.Y = SnapMM(h / 2);
      // A horizontal line keeps the same margin at both ends; for example, w = 50 and X = 3 give
      // 44 mm.
      o.Width = SnapMM(w - 2 * o.X);
      o.Height = 0;
      o.Line = 0.3;
      break;
    case TDesignObjectType::Image:
      // A square picture, a third of the label wide but at most 20 mm; w = 50 gives 16.67, which
      // snaps to 16.5.
      o.Width = SnapMM(std::min(20.0, w / 3));
      o.Height = o.Width;
      break;
  }
  return o;
}

namespace {

class TAddCommand : public QUndoCommand {
 public:
  // The index is the object count when the command is made, so the object is appended, and undo
  // takes it back from that same end.
  TAddCommand(TDesignDocument& doc, TDesignObject object)
      : QUndoCommand(QStringLiteral("Add %1").arg(TypeCaption(object.Type))),
        FDoc(doc),
        FObject(std::move(object)),
        FIndex(doc.Design().Objects.size()) {}
  void redo() override { FDoc.InsertObject(FIndex, FObject); }
  void undo() override { FDoc.TakeObject(FIndex); }

 private:
  TDesignDocument& FDoc;
  TDesignObject FObject;
  std::size_t FIndex;
};

class TRemoveCommand : public QUndoCommand {
 public:
  // The object is copied before redo removes it, so undo can put it back at its old place; callers
  // must pass a valid index.
  TRemoveCommand(TDesignDocument& doc, std::size_t index)
      : QUndoCommand(
            QStringLiteral("Delete %1").arg(TypeCaption(doc.Design().Objects[index].Type))),
        FDoc(doc),
        FObject(doc.Design().Objects[index]),
        FIndex(index) {}
  void redo() override { FDoc.TakeObject(FIndex); }
  void undo() override { FDoc.InsertObject(FIndex, FObject); }

 private:
  TDesignDocument& FDoc;
  TDesignObject FObject;
  std::size_t FIndex;
};

class TChangeCommand : public QUndoCommand {
 public:
  // FBefore is read when the command is made, before push runs redo and writes FAfter.
  TChangeCommand(TDesignDocument& doc, std::size_t index, TDesignObject after, const QString& what)
      : QUndoCommand(what),
        FDoc(doc),
        FIndex(index),
        FBefore(doc.Design().Objects[index]),
        FAfter(std::move(after)) {}
  void redo() override { FDoc.SetObject(FIndex, FAfter); }
  void undo() override { FDoc.SetObject(FIndex, FBefore); }

 private:
  TDesignDocument& FDoc;
  std::size_t FIndex;
  TDesignObject FBefore;
  TDesignObject FAfter;
};

class TReorderCommand : public QUndoCommand {
 public:
  TReorderCommand(TDesignDocument& doc, std::size_t from, std::size_t to)
      : QUndoCommand(to > from ? QStringLiteral("Bring Forward") : QStringLiteral("Send Backward")),
        FDoc(doc),
        FFrom(from),
        FTo(to) {}
  // After the take, later objects have shifted down, so inserting at FTo leaves the object at FTo.
  // For example, [A,B,C] from 0 to 2 gives [B,C,A]. Of the two Changed signals, the insert's comes
  // last and selects the moved object.
  void redo() override { FDoc.InsertObject(FTo, FDoc.TakeObject(FFrom)); }
  void undo() override { FDoc.InsertObject(FFrom, FDoc.TakeObject(FTo)); }

 private:
  TDesignDocument& FDoc;
  std::size_t FFrom;
  std::size_t FTo;
};

class TStockCommand : public QUndoCommand {
 public:
  // Both the stock's name and its layout are kept for each side, so undo restores the pair.
  TStockCommand(TDesignDocument& doc, std::string name, TLabelLayout stock)
      : QUndoCommand(QStringLiteral("Change Stock")),
        FDoc(doc),
        FBeforeName(doc.Design().StockName),
        FBefore(doc.Design().Stock),
        FAfterName(std::move(name)),
        FAfter(std::move(stock)) {}
  void redo() override { FDoc.SetStock(FAfterName, FAfter); }
  void undo() override { FDoc.SetStock(FBeforeName, FBefore); }

 private:
  TDesignDocument& FDoc;
  std::string FBeforeName;
  TLabelLayout FBefore;
  std::string FAfterName;
  TLabelLayout FAfter;
};

}  // namespace

TDesignDocument::TDesignDocument(QObject* parent) : QObject(parent) {}

void TDesignDocument::Reset(TDesign design, const QString& fileName) {
  // The old commands are deleted before the design is replaced, because their indices refer to the
  // previous design.
  FUndo.clear();
  FDesign = std::move(design);
  FFileName = fileName;
  FUndo.setClean();
  // -1: a fresh design starts with nothing selected.
  emit Changed(-1);
}

void TDesignDocument::MarkSaved(const QString& fileName) {
  FFileName = fileName;
  // The clean state now matches the file; undoing past it makes the design unsaved again.
  FUndo.setClean();
}

void TDesignDocument::AddObject(const TDesignObject& object) {
  FUndo.push(new TAddCommand(*this, object));
}

void TDesignDocument::RemoveObject(std::size_t index) {
  // An index out of range is ignored, and no step is pushed.
  if (index < FDesign.Objects.size()) FUndo.push(new TRemoveCommand(*this, index));
}

void TDesignDocument::ChangeObject(std::size_t index, const TDesignObject& object,
                                   const QString& what) {
  if (index < FDesign.Objects.size()) FUndo.push(new TChangeCommand(*this, index, object, what));
}

void TDesignDocument::MoveObject(std::size_t index, double dxMM, double dyMM) {
  if (index >= FDesign.Objects.size()) return;
  TDesignObject moved = FDesign.Objects[index];
  // The sum is snapped, so a drag always lands on the grid. For example, X = 3 with dx = 0.2 gives
  // 3.2, which snaps back to 3.0.
  moved.X = SnapMM(moved.X + dxMM);
  moved.Y = SnapMM(moved.Y + dyMM);
  if (moved.X == FDesign.Objects[index].X && moved.Y == FDesign.Objects[index].Y) {
    emit Changed(static_cast<int>(index));  // put a dragged picture back on its place
    return;
  }
  FUndo.push(new TChangeCommand(*this, index, moved,
                                QStringLiteral("Move %1").arg(TypeCaption(moved.Type))));
}

void TDesignDocument::ReorderObject(std::size_t from, std::size_t to) {
  const std::size_t n = FDesign.Objects.size();
  // Nothing happens unless both indices are in range and differ.
  if (from < n && to < n && from != to) FUndo.push(new TReorderCommand(*this, from, to));
}

void TDesignDocument::ChangeStock(const std::string& name, const TLabelLayout& stock) {
  FUndo.push(new TStockCommand(*this, name, stock));
}

void TDesignDocument::SetObject(std::size_t index, const TDesignObject& object) {
  // No bounds check: only commands call this, with indices the public edits have already
  // validated.
  FDesign.Objects[index] = object;
  emit Changed(static_cast<int>(index));
}

void TDesignDocument::InsertObject(std::size_t index, const TDesignObject& object) {
  FDesign.Objects.insert(FDesign.Objects.begin() + static_cast<std::ptrdiff_t>(index), object);
  emit Changed(static_cast<int>(index));
}

TDesignObject TDesignDocument::TakeObject(std::size_t index) {
  TDesignObject taken = std::move(FDesign.Objects[index]);
  FDesign.Objects.erase(FDesign.Objects.begin() + static_cast<std::ptrdiff_t>(index));
  emit Changed(
      FDesign.Objects.empty() ? -1 : static_cast<int>(std::min(index, FDesign.Objects.size() - 1)));
  return taken;
}

void TDesignDocument::SetStock(const std::string& name, const TLabelLayout& stock) {
  FDesign.StockName = name;
  FDesign.Stock = stock;
  // -1 clears the selection, since a stock change concerns no single object.
  emit Changed(-1);
}

}  // namespace zimbrel
