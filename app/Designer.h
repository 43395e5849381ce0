// File > Design Labels...: a label of several objects (symbols, text, boxes, lines, pictures)
// drawn at scale with the first record's values, edited with undo, saved as a design file,
// previewed on its sheet and printed or exported as PDF.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <functional>
#include <vector>

#include "DesignerModel.h"
#include "DesignerPicture.h"
#include "DesignerRecords.h"
#include "DesignerSheet.h"
#include "Desktop.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace zimbrel {

class TDesignView;
class TDesignerProperties;

namespace labels {
struct TJobProgress;
}

class TDesigner : public QMainWindow {
  Q_OBJECT

 public:
  explicit TDesigner(TDesktop& desktop, QWidget* parent = nullptr);
  ~TDesigner() override;

  TDesignDocument& Document() { return FDocument; }
  // Why the design cannot be printed now, one reason a line; empty when it can.
  const QStringList& Problems() const { return FProblems; }
  const TDesignSource& Source() const { return FSource; }
  int Selected() const;

  // Reads a design file; throws with a message naming the line and column of a fault.
  void OpenDesign(const QString& fileName);
  // Writes the design whole or not at all; throws naming the file and the reason.
  void SaveDesign(const QString& fileName);
  // Where the records come from; their fields are offered and the first one is drawn.
  void SetSource(const TDesignSource& source);
  void AddObject(labels::TDesignObjectType type);
  void SelectObject(int index);

  // Writes the PDF (complete, or no file at all); false when it failed, was cancelled or the
  // design shows an error.
  bool ExportPdf(const QString& fileName);
  // The same for a ZPL II file at a thermal printer's resolution (152, 203, 300 or 600 dpi).
  bool ExportZpl(const QString& fileName, int dpi);
  bool Print();

  // Replaces the progress dialog's cancel button, for tests: false stops the job.
  std::function<bool(const labels::TJobProgress&)> ProgressHook;
  // Whether to save unsaved changes before they would be lost: Save, Discard or Cancel.
  // Tests replace the question box.
  std::function<int()> AskToSave;

  // Controls, for tests.
  TDesignView* View = nullptr;
  TDesignerProperties* Properties = nullptr;
  QComboBox* CBStock = nullptr;
  QComboBox* CBSource = nullptr;
  QLineEdit* ESourceFile = nullptr;
  QSpinBox* EStart = nullptr;
  QSpinBox* ECount = nullptr;
  QListWidget* Fields = nullptr;
  QListWidget* Objects = nullptr;
  QSpinBox* ESkip = nullptr;
  QSpinBox* ECopies = nullptr;
  QComboBox* CBPrinter = nullptr;
  QLabel* ProblemLine = nullptr;
  QMenu* RecentMenu = nullptr;

  QAction* ANew = nullptr;
  QAction* AOpen = nullptr;
  QAction* ASave = nullptr;
  QAction* ASaveAs = nullptr;
  QAction* ASheet = nullptr;
  QAction* APrint = nullptr;
  QAction* AExportPdf = nullptr;
  QAction* AExportZpl = nullptr;
  QAction* AClose = nullptr;
  QAction* AUndo = nullptr;
  QAction* ARedo = nullptr;
  QAction* ADelete = nullptr;
  QAction* AForward = nullptr;
  QAction* ABackward = nullptr;
  QAction* AAddText = nullptr;
  QAction* AAddBarcode = nullptr;
  QAction* AAddBox = nullptr;
  QAction* AAddLine = nullptr;
  QAction* AAddImage = nullptr;
  QAction* AZoomFit = nullptr;
  QAction* AZoomIn = nullptr;
  QAction* AZoomOut = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createActions();
  void createMenus();
  void createPanels();
  void DocumentChanged(int select);
  void Redraw(int select);
  void UpdateProblems();
  void UpdateTitle();
  void UpdateRecent(const QString& added);
  void SourceEdited();
  void StockChosen();
  void ShowStock();
  // False when the user keeps the unsaved changes (cancels).
  bool MaybeSave();
  bool SaveClicked();
  bool SaveAsClicked();
  void OpenClicked();
  void NewClicked();
  void ChooseImage();
  void ShowSheet();
  TDesignRun Run() const;
  QString AskFile(const QString& caption, const QString& filter, bool save);
  bool RunJob(
      const std::function<void(const std::function<bool(const labels::TJobProgress&)>&)>& job,
      const QString& what);

  TDesktop& FDesktop;
  TDesignDocument FDocument;
  TDesignSource FSource;
  labels::TFieldValues FFirst;
  QStringList FFieldNames;
  QString FSourceProblem;
  std::vector<TObjectPicture> FPictures;
  QStringList FProblems;
  bool FShowing = false;
  QStringList FRecent;
};

}  // namespace zimbrel
