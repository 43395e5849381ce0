/*
 * Provides a main window for designing one label. A central view draws each object as a picture
 * rendered for the first record. A left dock chooses stock, record source, skip, copies and
 * printer, and a right dock edits the selected object. Every edit goes through FDocument, whose
 * undo stack holds the steps; its Changed signal leads to DocumentChanged, which rebuilds the
 * pictures, the object list and the problem line. FShowing stops the view and the list from
 * echoing a selection back while the window itself sets them. Printing and exporting run through
 * RunJob, which refuses while any problem is shown.
 */
#include "Designer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "DesignerProperties.h"
#include "DesignerSheet.h"
#include "DesignerView.h"
#include "LabelJob.h"
#include "StockBox.h"
#include "SymbolFile.h"

namespace zimbrel {

using namespace labels;

namespace {

// The designer draws its objects at about a label printer's resolution: sharp when zoomed.
constexpr int DrawDpi = 300;
// The recent-designs list keeps at most this many files; the oldest drop off the end.
constexpr int MaxRecent = 8;
const char* const RecentKey = "designer/recentDesigns";
// The name must be one that FindLayout knows, because NewDesign dereferences its result without a
// check.
const char* const DefaultStock = "a4-3x8-70x37";

// Builds one line for the object list: the type caption, then style and data for a barcode, the
// text for a text object, the size for boxes and lines, or the file name for an image. For
// example, a box gives "20 x 0.2 mm".
QString ObjectSummary(const TDesignObject& o) {
  QString what;
  switch (o.Type) {
    case TDesignObjectType::Barcode:
      what = QString::fromStdString(o.Style + " " + o.Data);
      break;
    case TDesignObjectType::Text:
      what = QString::fromStdString(o.Text);
      break;
    case TDesignObjectType::Box:
    case TDesignObjectType::Line:
      what = QStringLiteral("%1 x %2 mm").arg(o.Width).arg(o.Height);
      break;
    case TDesignObjectType::Image:
      what = QString::fromStdString(o.File);
      break;
  }
  return QStringLiteral("%1: %2").arg(TypeCaption(o.Type), what);
}

TDesign NewDesign() {
  TDesign design;
  design.StockName = DefaultStock;
  design.Stock = *FindLayout(DefaultStock);
  return design;
}

}  // namespace

TDesigner::TDesigner(TDesktop& desktop, QWidget* parent) : QMainWindow(parent), FDesktop(desktop) {
  setObjectName(QStringLiteral("Designer"));
  // Closing only hides the window; the object and its document live on.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // MaybeSave asks through this member callable. It returns the button chosen, with Save as the
  // default.
  AskToSave = [this] {
    return QMessageBox::question(
        this, QStringLiteral("Design Labels"),
        QStringLiteral("The design has changes that are not saved. Save them?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  };
  View = new TDesignView(this);
  ProblemLine = new QLabel(this);
  ProblemLine->setObjectName(QStringLiteral("Problems"));
  ProblemLine->setWordWrap(true);
  ProblemLine->setStyleSheet(QStringLiteral("color: #a00000; padding: 4px"));
  auto* central = new QWidget(this);
  auto* v = new QVBoxLayout(central);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(View, 1);
  v->addWidget(ProblemLine);
  setCentralWidget(central);
  // The actions must exist before createMenus adds them, and ADelete and Properties must exist
  // before the connections below use them.
  createActions();
  createMenus();
  createPanels();

  connect(&FDocument, &TDesignDocument::Changed, this,
          [this](int select) { DocumentChanged(select); });
  connect(&FDocument.UndoStack(), &QUndoStack::cleanChanged, this, [this] { UpdateTitle(); });
  connect(View, &TDesignView::SelectionChanged, this, [this](int index) {
    // While FShowing is set, the window itself is moving the view's selection, so the echo is
    // ignored.
    if (!FShowing) SelectObject(index);
  });
  connect(View, &TDesignView::Dragged, this, [this](const QList<int>& moved, double dx, double dy) {
    // Several objects dragged together become one undo macro, so a single Undo puts them all back.
    // A single object's move is already one command.
    if (moved.size() > 1) FDocument.UndoStack().beginMacro(QStringLiteral("Move Objects"));
    for (int index : moved) FDocument.MoveObject(static_cast<std::size_t>(index), dx, dy);
    if (moved.size() > 1) FDocument.UndoStack().endMacro();
  });
  connect(View, &TDesignView::DeletePressed, ADelete, &QAction::trigger);
  connect(View, &TDesignView::Nudged, this, [this](double dx, double dy) {
    // A nudge moves only the selected object and does nothing when none is selected.
    if (Selected() >= 0) FDocument.MoveObject(static_cast<std::size_t>(Selected()), dx, dy);
  });
  connect(Properties, &TDesignerProperties::Edited, this,
          [this](int index, const TDesignObject& object, const QString& what) {
            FDocument.ChangeObject(static_cast<std::size_t>(index), object, what);
          });
  connect(Properties, &TDesignerProperties::BrowseImage, this,
          [this] { RunGuarded(FDesktop, this, [this] { ChooseImage(); }); });

  resize(1180, 760);
  // Starts untitled with the default stock. SetSource reads the default source and redraws.
  // UpdateRecent with an empty name only loads the list.
  FDocument.Reset(NewDesign(), QString());
  SetSource(FSource);
  UpdateRecent(QString());
}

TDesigner::~TDesigner() = default;

void TDesigner::createActions() {
  // An empty key sequence, the default, leaves the action without a shortcut.
  const auto make = [this](const char* name, const QString& text, QKeySequence key = {}) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) action->setShortcut(key);
    return action;
  };
  // Connects an action so that its handler always runs inside RunGuarded.
  const auto guard = [this](QAction* action, const std::function<void()>& handler) {
    connect(action, &QAction::triggered, this,
            [this, handler] { RunGuarded(FDesktop, this, handler); });
  };
  ANew = make("New", QStringLiteral("&New"), QKeySequence::New);
  AOpen = make("Open", QStringLiteral("&Open..."), QKeySequence::Open);
  ASave = make("Save", QStringLiteral("&Save"), QKeySequence::Save);
  ASaveAs = make("SaveAs", QStringLiteral("Save &As..."), QKeySequence::SaveAs);
  ASheet = make("Sheet", QStringLiteral("S&heet Preview..."));
  APrint = make("Print", QStringLiteral("&Print"), QKeySequence::Print);
  AExportPdf = make("ExportPdf", QStringLiteral("Export P&DF..."));
  AExportZpl = make("ExportZpl", QStringLiteral("Export &ZPL..."));
  AClose = make("Close", QStringLiteral("&Close"), QKeySequence::Close);
  // The undo and redo actions come from the stack, so their text and enabled state follow it.
  AUndo = FDocument.UndoStack().createUndoAction(this, QStringLiteral("&Undo"));
  AUndo->setShortcut(QKeySequence::Undo);
  AUndo->setObjectName(QStringLiteral("Undo"));
  ARedo = FDocument.UndoStack().createRedoAction(this, QStringLiteral("&Redo"));
  ARedo->setShortcut(QKeySequence::Redo);
  ARedo->setObjectName(QStringLiteral("Redo"));
  ADelete = make("Delete", QStringLiteral("&Delete"));
  AForward = make("Forward", QStringLiteral("Bring &Forward"),
                  QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
  ABackward = make("Backward", QStringLiteral("Send &Backward"),
                   QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
  AAddText =
      make("AddText", QStringLiteral("&Text"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
  AAddBarcode = make("AddBarcode", QStringLiteral("&Barcode"),
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B));
  AAddBox = make("AddBox", QStringLiteral("Bo&x"));
  AAddLine = make("AddLine", QStringLiteral("&Line"));
  AAddImage = make("AddImage", QStringLiteral("&Image..."));
  AZoomFit = make("ZoomFit", QStringLiteral("Zoom to &Fit"), QKeySequence(Qt::CTRL | Qt::Key_0));
  AZoomIn = make("ZoomIn", QStringLiteral("Zoom &In"), QKeySequence::ZoomIn);
  AZoomOut = make("ZoomOut", QStringLiteral("Zoom &Out"), QKeySequence::ZoomOut);

  guard(ANew, [this] { NewClicked(); });
  guard(AOpen, [this] { OpenClicked(); });
  guard(ASave, [this] { SaveClicked(); });
  guard(ASaveAs, [this] { SaveAsClicked(); });
  guard(ASheet, [this] { ShowSheet(); });
  guard(APrint, [this] { Print(); });
  guard(AExportPdf, [this] {
    QString chosen =
        AskFile(QStringLiteral("Export PDF"), QStringLiteral("PDF files (*.pdf)"), true);
    if (chosen.isEmpty()) return;
    // A suffix is added only when none was typed: "labels" becomes "labels.pdf", but "labels.v2"
    // is kept.
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".pdf");
    ExportPdf(chosen);
  });
  guard(AExportZpl, [this] {
    QString chosen =
        AskFile(QStringLiteral("Export ZPL"), QStringLiteral("ZPL files (*.zpl)"), true);
    if (chosen.isEmpty()) return;
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".zpl");
    const QStringList resolutions{QStringLiteral("152 dpi"), QStringLiteral("203 dpi"),
                                  QStringLiteral("300 dpi"), QStringLiteral("600 dpi")};
    bool ok = false;
    const QString dpi = QInputDialog::getItem(this, QStringLiteral("Export ZPL"),
                                              QStringLiteral("The thermal printer's resolution:"),
                                              resolutions, 1, false, &ok);
    // The resolution is the first word of the chosen item, so "203 dpi" gives 203. Item 1 (203) is
    // the default. Cancel leaves ok false, and nothing is exported.
    if (ok) ExportZpl(chosen, dpi.section(QLatin1Char(' '), 0, 0).toInt());
  });
  // Close is not wrapped in guard: close() reaches closeEvent, which runs MaybeSave inside
  // RunGuarded itself.
  connect(AClose, &QAction::triggered, this, &QWidget::close);
  guard(ADelete, [this] {
    if (Selected() >= 0) FDocument.RemoveObject(static_cast<std::size_t>(Selected()));
  });
  guard(AForward, [this] {
    const int i = Selected();
    // Later objects are drawn on top, so moving the object one index up brings it forward.
    if (i >= 0)
      FDocument.ReorderObject(static_cast<std::size_t>(i), static_cast<std::size_t>(i + 1));
  });
  guard(ABackward, [this] {
    const int i = Selected();
    // The object at index 0 is already at the bottom.
    if (i > 0)
      FDocument.ReorderObject(static_cast<std::size_t>(i), static_cast<std::size_t>(i - 1));
  });
  guard(AAddText, [this] { AddObject(TDesignObjectType::Text); });
  guard(AAddBarcode, [this] { AddObject(TDesignObjectType::Barcode); });
  guard(AAddBox, [this] { AddObject(TDesignObjectType::Box); });
  guard(AAddLine, [this] { AddObject(TDesignObjectType::Line); });
  guard(AAddImage, [this] {
    const QString file =
        AskFile(QStringLiteral("Image"), QStringLiteral("Pictures (*.png *.svg)"), false);
    if (file.isEmpty()) return;
    // The picture path is stored absolute, the same way OpenDesign turns saved names absolute.
    TDesignObject o = NewDesignObject(TDesignObjectType::Image, FDocument.Design().Stock, {});
    o.File = QFileInfo(file).absoluteFilePath().toStdString();
    FDocument.AddObject(o);
  });
  connect(AZoomFit, &QAction::triggered, View, &TDesignView::ZoomToFit);
  // The factors 1.25 and 0.8 are inverse, so zooming in and then out returns to the same scale.
  connect(AZoomIn, &QAction::triggered, View, [this] { View->ZoomBy(1.25); });
  connect(AZoomOut, &QAction::triggered, View, [this] { View->ZoomBy(0.8); });
}

void TDesigner::createMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(ANew);
  file->addAction(AOpen);
  RecentMenu = file->addMenu(QStringLiteral("Open &Recent"));
  RecentMenu->setObjectName(QStringLiteral("RecentMenu"));
  file->addAction(ASave);
  file->addAction(ASaveAs);
  file->addSeparator();
  file->addAction(ASheet);
  file->addAction(APrint);
  file->addAction(AExportPdf);
  file->addAction(AExportZpl);
  file->addSeparator();
  file->addAction(AClose);
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->addAction(AUndo);
  edit->addAction(ARedo);
  edit->addSeparator();
  edit->addAction(ADelete);
  edit->addAction(AForward);
  edit->addAction(ABackward);
  QMenu* insert = menuBar()->addMenu(QStringLiteral("&Insert"));
  for (QAction* a : {AAddText, AAddBarcode, AAddBox, AAddLine, AAddImage}) insert->addAction(a);
  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  for (QAction* a : {AZoomFit, AZoomIn, AZoomOut}) view->addAction(a);

  QToolBar* bar = addToolBar(QStringLiteral("Design"));
  bar->setObjectName(QStringLiteral("DesignToolBar"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->setMovable(false);
  for (QAction* a : {AOpen, ASave}) bar->addAction(a);
  bar->addSeparator();
  // The menu's items name the step ("Undo Move Barcode"); the toolbar keeps short words.
  QUndoStack* stack = &FDocument.UndoStack();
  // The toolbar has its own short-named actions. canUndoChanged and canRedoChanged fire only on a
  // change, so the initial disabled state is set by hand.
  QAction* undo = bar->addAction(QStringLiteral("Undo"), stack, &QUndoStack::undo);
  QAction* redo = bar->addAction(QStringLiteral("Redo"), stack, &QUndoStack::redo);
  undo->setEnabled(false);
  redo->setEnabled(false);
  connect(stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
  connect(stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
  bar->addSeparator();
  bar->addWidget(new QLabel(QStringLiteral(" Add: "), bar));
  for (QAction* a : {AAddText, AAddBarcode, AAddBox, AAddLine, AAddImage}) bar->addAction(a);
  bar->addSeparator();
  bar->addAction(ADelete);
  bar->addSeparator();
  bar->addAction(AZoomFit);
  bar->addSeparator();
  for (QAction* a : {ASheet, APrint, AExportPdf}) bar->addAction(a);
}

void TDesigner::createPanels() {
  auto* left = new QWidget(this);
  auto* form = new QFormLayout(left);
  CBStock = new QComboBox(left);
  CBStock->setObjectName(QStringLiteral("Stock"));
  FillStockBox(CBStock);
  form->addRow(QStringLiteral("&Stock:"), CBStock);

  CBSource = new QComboBox(left);
  // The item order must follow TDesignSourceKind, because SetSource and SourceEdited cast between
  // the index and the kind.
  CBSource->addItems({QStringLiteral("Numbers ({seq})"), QStringLiteral("List file ({record})"),
                      QStringLiteral("CSV file (its columns)")});
  form->addRow(QStringLiteral("&Records:"), CBSource);
  ESourceFile = new QLineEdit(left);
  auto* browse = new QPushButton(QStringLiteral("&Browse..."), left);
  auto* fileRow = new QWidget(left);
  auto* fileLayout = new QHBoxLayout(fileRow);
  fileLayout->setContentsMargins(0, 0, 0, 0);
  fileLayout->addWidget(ESourceFile, 1);
  fileLayout->addWidget(browse);
  form->addRow(QStringLiteral("File:"), fileRow);
  EStart = new QSpinBox(left);
  // SetSource clamps source values into these ranges before showing them.
  EStart->setRange(0, 999999999);
  EStart->setValue(1);
  ECount = new QSpinBox(left);
  ECount->setRange(1, 1000000);
  ECount->setValue(24);
  form->addRow(QStringLiteral("Start:"), EStart);
  form->addRow(QStringLiteral("Count:"), ECount);
  Fields = new QListWidget(left);
  Fields->setObjectName(QStringLiteral("Fields"));
  Fields->setToolTip(
      QStringLiteral("Double-click a field to put it into the chosen text or barcode"));
  Fields->setMaximumHeight(90);
  form->addRow(QStringLiteral("Fields:"), Fields);
  ESkip = new QSpinBox(left);
  ESkip->setRange(0, 999);
  ECopies = new QSpinBox(left);
  ECopies->setRange(1, MaxCopies);
  form->addRow(QStringLiteral("S&kip labels:"), ESkip);
  form->addRow(QStringLiteral("&Copies:"), ECopies);
  CBPrinter = new QComboBox(left);
  CBPrinter->addItems(QPrinterInfo::availablePrinterNames());
  CBPrinter->setCurrentText(QPrinterInfo::defaultPrinterName());
  form->addRow(QStringLiteral("P&rinter:"), CBPrinter);
  Objects = new QListWidget(left);
  Objects->setObjectName(QStringLiteral("Objects"));
  form->addRow(new QLabel(QStringLiteral("Objects (the last is on top):"), left));
  form->addRow(Objects);

  auto* leftDock = new QDockWidget(QStringLiteral("Label"), this);
  leftDock->setObjectName(QStringLiteral("LabelDock"));
  leftDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  left->setMaximumWidth(330);
  leftDock->setWidget(left);
  addDockWidget(Qt::LeftDockWidgetArea, leftDock);

  Properties = new TDesignerProperties(this);
  auto* rightDock = new QDockWidget(QStringLiteral("Properties"), this);
  rightDock->setObjectName(QStringLiteral("PropertiesDock"));
  rightDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  rightDock->setWidget(Properties);
  rightDock->setMinimumWidth(270);
  addDockWidget(Qt::RightDockWidgetArea, rightDock);

  // currentIndexChanged also fires on programmatic changes; ShowStock blocks the combo's signals,
  // so only a user's choice reaches StockChosen.
  connect(CBStock, &QComboBox::currentIndexChanged, this,
          [this] { RunGuarded(FDesktop, this, [this] { StockChosen(); }); });
  // activated fires only on a user choice, so the browse handler calls SourceEdited itself after
  // setCurrentIndex.
  connect(CBSource, &QComboBox::activated, this, [this] { SourceEdited(); });
  connect(ESourceFile, &QLineEdit::editingFinished, this, [this] { SourceEdited(); });
  // Every step of a spin box re-reads the source; SetSource blocks these signals while it fills
  // the widgets.
  connect(EStart, &QSpinBox::valueChanged, this, [this] { SourceEdited(); });
  connect(ECount, &QSpinBox::valueChanged, this, [this] { SourceEdited(); });
  connect(browse, &QPushButton::clicked, this, [this] {
    RunGuarded(FDesktop, this, [this] {
      const QString file = AskFile(QStringLiteral("Records"),
                                   QStringLiteral("CSV and list files (*.csv *.txt)"), false);
      if (file.isEmpty()) return;
      ESourceFile->setText(file);
      CBSource->setCurrentIndex(
          QFileInfo(file).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0 ? 2
                                                                                            : 1);
      SourceEdited();
    });
  });
  connect(Fields, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { Properties->InsertField(item->text()); });
  connect(Objects, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!FShowing) SelectObject(row);
  });
  // The skip value affects only the problem check, not the pictures.
  connect(ESkip, &QSpinBox::valueChanged, this, [this] { UpdateProblems(); });
}

int TDesigner::Selected() const {
  return View->Selected();
}

// Keeps the view, the object list, the properties panel and the actions in step. An index of -1 or
// one out of range clears the properties panel. Forward is enabled only below the last object,
// because the last one is already on top.
void TDesigner::SelectObject(int index) {
  FShowing = true;
  View->Select(index);
  Objects->setCurrentRow(index);
  const auto& objects = FDocument.Design().Objects;
  Properties->ShowObject(index, index >= 0 && index < static_cast<int>(objects.size())
                                    ? &objects[static_cast<std::size_t>(index)]
                                    : nullptr);
  ADelete->setEnabled(index >= 0);
  AForward->setEnabled(index >= 0 && index + 1 < static_cast<int>(objects.size()));
  ABackward->setEnabled(index > 0);
  FShowing = false;
}

void TDesigner::DocumentChanged(int select) {
  ShowStock();
  Redraw(select);
  UpdateTitle();
}

// Rebuilds every picture from scratch at DrawDpi, filling templates from FFirst, so the canvas
// shows the first record's values. hollow marks boxes without a fill.
void TDesigner::Redraw(int select) {
  const TDesign& design = FDocument.Design();
  FPictures.clear();
  std::vector<QPointF> origins;
  std::vector<bool> hollow;
  for (std::size_t i = 0; i < design.Objects.size(); ++i) {
    const TDesignObject& o = design.Objects[i];
    FPictures.push_back(RenderObjectPicture(design, i, FFirst, DrawDpi));
    origins.emplace_back(o.X, o.Y);
    hollow.push_back(o.Type == TDesignObjectType::Box && o.Fill.empty());
  }
  // Both SetLabel and clearing the list can emit selection signals with other indices, so FShowing
  // covers both.
  FShowing = true;
  View->SetLabel(design.Stock.LabelWidth, design.Stock.LabelHeight, FPictures, origins, hollow,
                 select);
  Objects->clear();
  for (std::size_t i = 0; i < design.Objects.size(); ++i) {
    auto* item = new QListWidgetItem(ObjectSummary(design.Objects[i]), Objects);
    // Objects whose picture reports errors are shown in dark red, with the errors in the tooltip.
    if (!FPictures[i].Errors.isEmpty()) {
      item->setForeground(QColor(0xA0, 0, 0));
      item->setToolTip(FPictures[i].Errors.join(QLatin1Char('\n')));
    }
  }
  FShowing = false;
  SelectObject(select);
  UpdateProblems();
}

// Collects the problems in order: source, empty label, each object's errors, then skip. For a
// sheet of 24 labels, a skip of 24 or more adds "The sheet has 24 labels; skip fewer."
void TDesigner::UpdateProblems() {
  FProblems.clear();
  if (!FSourceProblem.isEmpty()) FProblems.append(FSourceProblem);
  if (FDocument.Design().Objects.empty())
    FProblems.append(QStringLiteral("The label has no objects."));
  for (const TObjectPicture& p : FPictures) FProblems.append(p.Errors);
  if (ESkip->value() >= FDocument.Design().Stock.LabelsPerPage())
    FProblems.append(QStringLiteral("The sheet has %1 labels; skip fewer.")
                         .arg(FDocument.Design().Stock.LabelsPerPage()));
  const bool ok = FProblems.isEmpty();
  // Nothing prints that the designer shows as an error.
  for (QAction* a : {APrint, AExportPdf, AExportZpl}) {
    a->setEnabled(ok);
    a->setToolTip(
        ok ? a->text().remove(QLatin1Char('&'))
           : QStringLiteral("Not while the design shows an error: %1").arg(FProblems.first()));
  }
  // Shows at most three problems; five problems show three lines plus "... and 2 more".
  QStringList shown = FProblems.mid(0, 3);
  if (FProblems.size() > 3)
    shown.append(QStringLiteral("... and %1 more").arg(FProblems.size() - 3));
  ProblemLine->setText(shown.join(QLatin1Char('\n')));
  ProblemLine->setVisible(!ok);
}

void TDesigner::UpdateTitle() {
  const QString name = FDocument.FileName().isEmpty() ? QStringLiteral("untitled")
                                                      : QFileInfo(FDocument.FileName()).fileName();
  // Qt replaces [*] with an asterisk while windowModified is true, which here means the undo stack
  // is not clean.
  setWindowTitle(QStringLiteral("Design Labels - %1[*]").arg(name));
  setWindowModified(!FDocument.UndoStack().isClean());
}

void TDesigner::ShowStock() {
  const TDesign& d = FDocument.Design();
  // A design without a stock name shows its label size in millimetres instead.
  const QString name = d.StockName.empty()
                           ? QStringLiteral("%1 x %2 mm")
                                 .arg(QString::fromStdString(FormatMm(d.Stock.LabelWidth)),
                                      QString::fromStdString(FormatMm(d.Stock.LabelHeight)))
                           : QString::fromStdString(d.StockName);
  // Blocking the combo's signals keeps this display update from being taken as a stock choice.
  const QSignalBlocker block(CBStock);
  const int found = CBStock->findText(name, Qt::MatchFixedString);
  // MatchFixedString compares without case. The edit text is set even when no item matches.
  if (found >= 0) CBStock->setCurrentIndex(found);
  CBStock->setEditText(name);
}

void TDesigner::StockChosen() {
  const QString name = CBStock->itemText(CBStock->currentIndex());
  // Choosing the current stock again makes no undo step, and a name that StockOfName cannot
  // resolve is ignored.
  if (name.toStdString() == FDocument.Design().StockName) return;
  const std::optional<TLabelLayout> layout = StockOfName(name);
  if (!layout) return;
  FDocument.ChangeStock(name.toStdString(), *layout);
}

void TDesigner::SetSource(const TDesignSource& source) {
  FSource = source;
  {
    // The blockers stop the widgets from calling SourceEdited, which would call back into
    // SetSource.
    const QSignalBlocker b1(CBSource), b2(ESourceFile), b3(EStart), b4(ECount);
    CBSource->setCurrentIndex(static_cast<int>(source.Kind));
    ESourceFile->setText(source.File);
    // Values beyond the spin boxes' ranges are clamped to fit; a Start of 5,000,000,000 shows as
    // 999999999.
    EStart->setValue(static_cast<int>(std::clamp<long long>(source.Start, 0, EStart->maximum())));
    ECount->setValue(static_cast<int>(std::clamp<long long>(source.Count, 1, ECount->maximum())));
  }
  const bool file = source.Kind != TDesignSourceKind::Sequence;
  ESourceFile->setEnabled(file);
  EStart->setEnabled(!file);
  ECount->setEnabled(!file);
  FSourceProblem.clear();
  FFieldNames.clear();
  FFirst = {};
  // Read errors become FSourceProblem instead of escaping. If SourceFields succeeds but
  // FirstRecord throws, the field names stay and FFirst stays empty.
  try {
    FFieldNames = SourceFields(source);
    FFirst = FirstRecord(source);
    if (FFirst.Values.empty()) FSourceProblem = QStringLiteral("The records file has no record.");
  } catch (const std::exception& e) {
    FSourceProblem = QString::fromUtf8(e.what());
  }
  Fields->clear();
  Fields->addItems(FFieldNames);
  Properties->SetFields(FFieldNames);
  // Redraws because templates expand against the new FFirst.
  Redraw(Selected());
}

void TDesigner::SourceEdited() {
  TDesignSource s = FSource;
  // Relies on the combo's item order matching TDesignSourceKind.
  s.Kind = static_cast<TDesignSourceKind>(CBSource->currentIndex());
  s.File = ESourceFile->text();
  s.Start = EStart->value();
  s.Count = ECount->value();
  SetSource(s);
}

void TDesigner::AddObject(TDesignObjectType type) {
  // The first field name, or an empty string when there is none, is passed on to NewDesignObject.
  FDocument.AddObject(NewDesignObject(type, FDocument.Design().Stock,
                                      FFieldNames.isEmpty() ? QString() : FFieldNames.first()));
  View->setFocus();
}

void TDesigner::OpenDesign(const QString& fileName) {
  TDesign design = LoadDesign(QFile::encodeName(fileName).toStdString());
  // Pictures by their full names while the design is edited: undo never sees a name that
  // was relative to another folder. Saving writes them relative again.
  const QDir base(QString::fromStdString(design.BaseDir));
  for (TDesignObject& o : design.Objects)
    if (o.Type == TDesignObjectType::Image && !o.File.empty())
      o.File = base.absoluteFilePath(QString::fromStdString(o.File)).toStdString();
  // The document keeps the absolute file name, so the recent list matches the same file however it
  // was reached.
  FDocument.Reset(std::move(design), QFileInfo(fileName).absoluteFilePath());
  UpdateRecent(FDocument.FileName());
  View->ZoomToFit();
}

void TDesigner::SaveDesign(const QString& fileName) {
  // Works on a copy, so the relative picture names are written to the file but never enter the
  // document.
  TDesign design = FDocument.Design();
  const QDir folder(QFileInfo(fileName).absolutePath());
  // Pictures are named relative to the design, so that a folder moved whole keeps them.
  for (TDesignObject& o : design.Objects) {
    if (o.Type != TDesignObjectType::Image || o.File.empty()) continue;
    o.File = folder.relativeFilePath(QString::fromStdString(o.File)).toStdString();
  }
  const std::string json = SerializeDesign(design);
  WriteWholeFile(fileName, QByteArray::fromStdString(json), QStringLiteral("design"));
  // Marked saved only once WriteWholeFile has returned.
  FDocument.MarkSaved(QFileInfo(fileName).absoluteFilePath());
  UpdateRecent(FDocument.FileName());
  UpdateTitle();
}

// Opens in the current design's folder when it has one. An empty result is treated as cancelled by
// every caller.
QString TDesigner::AskFile(const QString& caption, const QString& filter, bool save) {
  QFileDialog dialog(this, caption);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters({filter, QStringLiteral("All files (*)")});
  if (!FDocument.FileName().isEmpty())
    dialog.setDirectory(QFileInfo(FDocument.FileName()).absolutePath());
  return FDesktop.RunFileDialog(dialog);
}

// Returns true when the caller may go on: nothing to save, saved, or discarded. Returns false on
// Cancel, or when Save As was cancelled.
bool TDesigner::MaybeSave() {
  if (FDocument.UndoStack().isClean()) return true;
  switch (AskToSave()) {
    case QMessageBox::Save:
      return SaveClicked();
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

bool TDesigner::SaveClicked() {
  // An untitled design goes through Save As, whose false on cancel also stops MaybeSave.
  if (FDocument.FileName().isEmpty()) return SaveAsClicked();
  SaveDesign(FDocument.FileName());
  return true;
}

bool TDesigner::SaveAsClicked() {
  QString chosen =
      AskFile(QStringLiteral("Save Design"), QStringLiteral("Label designs (*.json)"), true);
  if (chosen.isEmpty()) return false;
  if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".json");
  SaveDesign(chosen);
  return true;
}

void TDesigner::OpenClicked() {
  if (!MaybeSave()) return;
  const QString chosen =
      AskFile(QStringLiteral("Open Design"), QStringLiteral("Label designs (*.json)"), false);
  if (!chosen.isEmpty()) OpenDesign(chosen);
}

void TDesigner::NewClicked() {
  if (!MaybeSave()) return;
  // A new design keeps the current record source, skip and copies.
  FDocument.Reset(NewDesign(), QString());
}

void TDesigner::ChooseImage() {
  const int index = Selected();
  if (index < 0) return;
  const QString file =
      AskFile(QStringLiteral("Image"), QStringLiteral("Pictures (*.png *.svg)"), false);
  if (file.isEmpty()) return;
  // Copies the object and changes only its file, so the change is one undo step named "Change
  // Picture".
  TDesignObject o = FDocument.Design().Objects[static_cast<std::size_t>(index)];
  o.File = QFileInfo(file).absoluteFilePath().toStdString();
  FDocument.ChangeObject(static_cast<std::size_t>(index), o, QStringLiteral("Change Picture"));
}

void TDesigner::UpdateRecent(const QString& added) {
  // Without settings (as in tests that give none) the list lasts as long as the window.
  const std::unique_ptr<QSettings> settings =
      FDesktop.OpenSettings ? FDesktop.OpenSettings() : nullptr;
  // Reads the list from settings when they exist, and otherwise from FRecent.
  QStringList recent = settings != nullptr
                           ? settings->value(QLatin1String(RecentKey)).toStringList()
                           : FRecent;
  if (!added.isEmpty()) {
    // Removing and then prepending moves a file to the top without duplicates: [a, b, c] with b
    // added gives [b, a, c].
    recent.removeAll(added);
    recent.prepend(added);
    while (recent.size() > MaxRecent) recent.removeLast();
    if (settings != nullptr) settings->setValue(QLatin1String(RecentKey), recent);
  }
  FRecent = recent;
  RecentMenu->clear();
  for (const QString& file : recent) {
    QAction* a = RecentMenu->addAction(QDir::toNativeSeparators(file));
    a->setData(file);
    // Each action captures its file by value and opens it only if MaybeSave agrees.
    connect(a, &QAction::triggered, this, [this, file] {
      RunGuarded(FDesktop, this, [this, file] {
        if (MaybeSave()) OpenDesign(file);
      });
    });
  }
  RecentMenu->setEnabled(!recent.isEmpty());
}

void TDesigner::closeEvent(QCloseEvent* event) {
  bool close = false;
  // close becomes true only when MaybeSave runs to the end and returns true; otherwise the close
  // is ignored.
  RunGuarded(FDesktop, this, [this, &close] { close = MaybeSave(); });
  if (close)
    event->accept();
  else
    event->ignore();
}

void TDesigner::ShowSheet() {
  // The sheet preview gets a snapshot of the run as it is now.
  TDesignerSheet sheet(Run(), FDesktop, this);
  FDesktop.RunModal(sheet);
}

TDesignRun TDesigner::Run() const {
  // Bundles the design, the source, the skip and the copies as they are at this moment.
  return {FDocument.Design(), FSource, ESkip->value(), ECopies->value()};
}

bool TDesigner::RunJob(
    const std::function<void(const std::function<bool(const TJobProgress&)>&)>& job,
    const QString& what) {
  // Checked again here, because RunJob can be called without the disabled actions.
  if (!FProblems.isEmpty()) {
    FDesktop.ShowError(this, windowTitle(),
                       QStringLiteral("%1 is not possible while the design shows an error: %2")
                           .arg(what, FProblems.first()));
    return false;
  }
  // A range of 0 to 0 shows a busy indicator, and the dialog appears only if the job takes longer
  // than 300 ms.
  QProgressDialog progress(what, QStringLiteral("Cancel"), 0, 0, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(300);
  // Returning false asks the job to stop. ProgressHook, when set, replaces the dialog completely.
  // The label updates and events run at records 0, 20, 40 and so on, but the cancel state is
  // checked on every call.
  const auto onProgress = [this, &progress, &what](const TJobProgress& p) {
    if (ProgressHook) return ProgressHook(p);
    if (p.Records % 20 == 0) {
      progress.setLabelText(
          QStringLiteral("%1: %2 labels, %3 pages").arg(what).arg(p.Labels).arg(p.Pages));
      QApplication::processEvents();
    }
    return !progress.wasCanceled();
  };
  try {
    job(onProgress);
  } catch (const ELabelCancelled&) {
    statusBar()->showMessage(QStringLiteral("Cancelled: nothing was written or printed."), 8000);
    return false;
  } catch (const std::exception& e) {
    FDesktop.ShowError(this, windowTitle(), QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

bool TDesigner::ExportPdf(const QString& fileName) {
  const bool done = RunJob(
      [&](const std::function<bool(const TJobProgress&)>& progress) {
        ExportRunPdf(Run(), fileName, progress);
      },
      QStringLiteral("Exporting"));
  if (done) statusBar()->showMessage(QStringLiteral("Exported %1").arg(fileName), 8000);
  return done;
}

bool TDesigner::ExportZpl(const QString& fileName, int dpi) {
  const bool done = RunJob(
      [&](const std::function<bool(const TJobProgress&)>& progress) {
        ExportRunZpl(Run(), fileName, dpi, progress);
      },
      QStringLiteral("Exporting"));
  if (done) statusBar()->showMessage(QStringLiteral("Exported %1").arg(fileName), 8000);
  return done;
}

bool TDesigner::Print() {
  return RunJob(
      [&](const std::function<bool(const TJobProgress&)>& progress) {
        // Prints to the printer chosen in the combo at the time the job starts.
        PrintRun(Run(), CBPrinter->currentText(), progress);
      },
      QStringLiteral("Printing"));
}

}  // namespace zimbrel
