/*
 * Shows a label in millimetre scene units: a shadow, the white paper, a margin guide and one
 * TObjectItem per object picture, all rebuilt by each SetLabel call. What the user does comes out
 * as signals carrying object indexes: a change of choice, a drag ended on mouse release, Delete
 * and arrow keys. FSetting stops the scene's selectionChanged from echoing while the view sets the
 * choice itself. Zoom either follows the window (fit) or is a fixed factor once the user zooms.
 */
#include "DesignerView.h"

#include <QGraphicsItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "DesignerModel.h"

namespace zimbrel {

namespace {

constexpr double BorderMM = 4;  // grey around the label
constexpr double MinZoom = 0.1, MaxZoom = 40;

// One object: its picture laid on the label as ink on paper (multiplied, so that white parts
// of the picture hide nothing under it), its frame when chosen or in error.
class TObjectItem : public QGraphicsItem {
 public:
  // The item's position starts at (0, 0) and the picture is drawn at BoundsMM, so pos() is only
  // the drag offset.
  TObjectItem(int index, const TObjectPicture& picture, QPointF origin, bool hollow)
      : FIndex(index), FPicture(picture), FOrigin(origin), FHollow(hollow) {
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    setCursor(Qt::SizeAllCursor);
    setToolTip(picture.Errors.join(QLatin1Char('\n')));
  }
  int Index() const { return FIndex; }
  // Grown by 0.6 mm so the error and selection frames, drawn 0.3 mm outside, are repainted with
  // the item.
  QRectF boundingRect() const override { return FPicture.BoundsMM.adjusted(-0.6, -0.6, 0.6, 0.6); }
  // An empty frame is grabbed by its edge: the objects inside it stay within reach.
  QPainterPath shape() const override {
    QPainterPath path;
    path.addRect(boundingRect());
    const QRectF inner = FPicture.BoundsMM.adjusted(1.2, 1.2, -1.2, -1.2);
    // The odd-even hole leaves a 1.8 mm ring (0.6 outside, 1.2 inside) to grab; a frame 2.4 mm or
    // less across gets no hole.
    if (FHollow && inner.isValid()) {
      path.setFillRule(Qt::OddEvenFill);
      path.addRect(inner);
    }
    return path;
  }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    if (!FPicture.Image.isNull()) {
      painter->save();
      // Multiply keeps whatever is under white pixels, since white times any colour is that
      // colour.
      painter->setCompositionMode(QPainter::CompositionMode_Multiply);
      painter->setRenderHint(QPainter::SmoothPixmapTransform);
      painter->drawImage(FPicture.BoundsMM, FPicture.Image);
      painter->restore();
    }
    const QRectF frame = FPicture.BoundsMM.adjusted(-0.3, -0.3, 0.3, 0.3);
    if (!FPicture.Errors.isEmpty()) {
      // A cosmetic pen stays two pixels wide at any zoom.
      QPen pen(QColor(0xC0, 0, 0), 0);
      pen.setCosmetic(true);
      pen.setWidth(2);
      painter->setPen(pen);
      painter->setBrush(QColor(0xC0, 0, 0, 40));
      painter->drawRect(frame);
    }
    if (isSelected()) {
      QPen pen(QColor(0x20, 0x60, 0xE0), 0, Qt::DashLine);
      pen.setCosmetic(true);
      painter->setPen(pen);
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(frame);
    }
  }

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override {
    if (change == ItemPositionChange) {
      // The object's own corner lands on the grid, wherever its ink starts.
      const QPointF offset = value.toPointF();
      // With origin x 3.2 and offset 1.1, the corner 4.3 is snapped and the item moves by that
      // snapped value minus 3.2.
      return QPointF(SnapMM(FOrigin.x() + offset.x()) - FOrigin.x(),
                     SnapMM(FOrigin.y() + offset.y()) - FOrigin.y());
    }
    return QGraphicsItem::itemChange(change, value);
  }

 private:
  int FIndex;
  TObjectPicture FPicture;
  QPointF FOrigin;
  bool FHollow;
};

}  // namespace

TDesignView::TDesignView(QWidget* parent) : QGraphicsView(parent) {
  setObjectName(QStringLiteral("DesignView"));
  FScene = new QGraphicsScene(this);
  setScene(FScene);
  setBackgroundBrush(QColor(0x90, 0x94, 0x98));
  setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  setDragMode(QGraphicsView::NoDrag);
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(320, 220);
  // Choices made with the mouse are forwarded; ones the view makes itself are not.
  connect(FScene, &QGraphicsScene::selectionChanged, this, [this] {
    if (!FSetting) SelectionFromScene();
  });
}

TDesignView::~TDesignView() {
  // The scene's items go before the scene, each one announcing a change of selection.
  FScene->disconnect(this);
  FItems.clear();
}

void TDesignView::SetLabel(double widthMM, double heightMM,
                           const std::vector<TObjectPicture>& pictures,
                           const std::vector<QPointF>& origins, const std::vector<bool>& hollow,
                           int selected) {
  FSetting = true;
  // Read before clear(), which deletes the old paper item FPaper points to.
  const bool newSize = FPaper == nullptr || FPaper->rect().size() != QSizeF(widthMM, heightMM);
  FScene->clear();
  FItems.clear();
  // A 4 mm border on each side: a 50 x 30 label gives the rect (-4, -4, 58, 38).
  FScene->setSceneRect(-BorderMM, -BorderMM, widthMM + 2 * BorderMM, heightMM + 2 * BorderMM);
  auto* shadow =
      FScene->addRect(QRectF(0.6, 0.6, widthMM, heightMM), Qt::NoPen, QColor(0, 0, 0, 70));
  shadow->setZValue(-3);
  FPaper = FScene->addRect(QRectF(0, 0, widthMM, heightMM), Qt::NoPen, Qt::white);
  FPaper->setZValue(-2);
  // The margin that labels keep free, as a faint guide.
  QPen guide(QColor(0xA0, 0xC0, 0xE0), 0, Qt::DashLine);
  guide.setCosmetic(true);
  auto* margin = FScene->addRect(QRectF(1, 1, widthMM - 2, heightMM - 2), guide);
  margin->setZValue(-1);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // `origins` needs an entry per picture; `hollow` may be shorter, and a missing entry counts as
    // filled.
    auto* item = new TObjectItem(static_cast<int>(i), pictures[i], origins[i],
                                 i < hollow.size() && hollow[i]);
    // Later objects sit above earlier ones; the shadow, paper and margin have negative z and stay
    // below all of them.
    item->setZValue(static_cast<double>(i));
    FScene->addItem(item);
    FItems.push_back(item);
  }
  if (selected >= 0 && selected < static_cast<int>(FItems.size()))
    FItems[static_cast<std::size_t>(selected)]->setSelected(true);
  FSetting = false;
  // Refit only for a new label size and while the user has not zoomed, so redrawing after an edit
  // keeps their view.
  if (newSize && FFitOnResize) ZoomToFit();
}

// FSetting silences the scene's signal, so exactly one SelectionChanged goes out, after the choice
// is complete.
void TDesignView::Select(int index) {
  FSetting = true;
  FScene->clearSelection();
  if (index >= 0 && index < static_cast<int>(FItems.size()))
    FItems[static_cast<std::size_t>(index)]->setSelected(true);
  FSetting = false;
  emit SelectionChanged(Selected());
}

int TDesignView::Selected() const {
  // Scans from the end: with several chosen, the topmost one, by z, wins.
  for (std::size_t i = FItems.size(); i-- > 0;)
    if (FItems[i]->isSelected()) return static_cast<int>(i);
  return -1;
}

void TDesignView::SelectionFromScene() {
  emit SelectionChanged(Selected());
}

QRectF TDesignView::ObjectRectMM(int index) const {
  if (index < 0 || index >= static_cast<int>(FItems.size())) return {};
  const auto* item = static_cast<const TObjectItem*>(FItems[static_cast<std::size_t>(index)]);
  // Removes the 0.6 mm margin and adds the drag offset held in pos().
  return item->boundingRect().adjusted(0.6, 0.6, -0.6, -0.6).translated(item->pos());
}

void TDesignView::ZoomToFit() {
  if (FPaper == nullptr) return;
  FFitOnResize = true;
  fitInView(FScene->sceneRect(), Qt::KeepAspectRatio);
  // The fitted horizontal scale divided by pixels per mm: at 96 dpi (3.78 px/mm), a scale of 7.56
  // gives FZoom 2.
  FZoom = transform().m11() / (logicalDpiX() / 25.4);
}

void TDesignView::ZoomBy(double factor) {
  const double pxPerMm = logicalDpiX() / 25.4;
  FZoom = std::clamp(FZoom * factor, MinZoom, MaxZoom);
  FFitOnResize = false;
  // Replaces the whole transform with a uniform scale, clamped to 0.1 to 40; Ctrl+wheel uses 1.25
  // and 0.8, which undo each other.
  setTransform(QTransform::fromScale(FZoom * pxPerMm, FZoom * pxPerMm));
}

void TDesignView::keyPressEvent(QKeyEvent* event) {
  // Shift moves five grid steps at once.
  const double step = (event->modifiers() & Qt::ShiftModifier) ? 5 * SnapStepMM : SnapStepMM;
  switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      // Delete and Backspace are both taken here and never reach the base view.
      emit DeletePressed();
      return;
    case Qt::Key_Left:
      emit Nudged(-step, 0);
      return;
    case Qt::Key_Right:
      emit Nudged(step, 0);
      return;
    case Qt::Key_Up:
      emit Nudged(0, -step);
      return;
    case Qt::Key_Down:
      emit Nudged(0, step);
      return;
    default:
      QGraphicsView::keyPressEvent(event);
  }
}

void TDesignView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    ZoomBy(event->angleDelta().y() > 0 ? 1.25 : 0.8);
    return;
  }
  QGraphicsView::wheelEvent(event);
}

void TDesignView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  if (FFitOnResize) ZoomToFit();
}

void TDesignView::mouseReleaseEvent(QMouseEvent* event) {
  QGraphicsView::mouseReleaseEvent(event);
  QList<int> moved;
  QPointF offset;
  for (QGraphicsItem* item : FItems) {
    // Only dragged items have left (0, 0); they all move together, so the first one's offset
    // stands for all.
    if (item->pos() == QPointF()) continue;
    if (moved.isEmpty()) offset = item->pos();
    moved.append(static_cast<TObjectItem*>(item)->Index());
  }
  // The drag ends as one command; the document redraws the objects in their new places.
  if (!moved.isEmpty()) emit Dragged(moved, offset.x(), offset.y());
}

}  // namespace zimbrel
