// The designer's label at scale: each object's real drawing, chosen with the mouse, dragged on
// the 0.5 mm grid, deleted and nudged with the keyboard. The view only reports what the user
// did; the designer turns that into undoable commands.
#pragma once

#include <QGraphicsView>
#include <vector>

#include "DesignerPicture.h"

class QGraphicsRectItem;

namespace zimbrel {

class TDesignView : public QGraphicsView {
  Q_OBJECT

 public:
  explicit TDesignView(QWidget* parent = nullptr);
  ~TDesignView() override;

  // Shows a label of a size (mm) with the objects' pictures, the object at origins[i]'s
  // position (its X and Y) for snapping, hollow[i] for a frame without fill; selected: -1 for
  // none.
  void SetLabel(double widthMM, double heightMM, const std::vector<TObjectPicture>& pictures,
                const std::vector<QPointF>& origins, const std::vector<bool>& hollow, int selected);
  void Select(int index);
  int Selected() const;

  void ZoomToFit();
  void ZoomBy(double factor);
  double Zoom() const { return FZoom; }

  // Where the object's picture is drawn now, in mm on the label (for tests).
  QRectF ObjectRectMM(int index) const;

 signals:
  void SelectionChanged(int index);
  // One or more objects were dragged by a distance in mm (already on the grid).
  void Dragged(const QList<int>& indexes, double dxMM, double dyMM);
  void DeletePressed();
  void Nudged(double dxMM, double dyMM);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void SelectionFromScene();

  QGraphicsScene* FScene = nullptr;
  QGraphicsRectItem* FPaper = nullptr;
  std::vector<QGraphicsItem*> FItems;
  double FZoom = 1;
  bool FFitOnResize = true;  // until the user zooms, the label follows the window's size
  bool FSetting = false;
};

}  // namespace zimbrel
