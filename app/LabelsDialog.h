// File > Print Labels...: the window's symbol on a sheet or roll of labels, numbered from the
// current value or read from a list or CSV file, printed or exported as PDF.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <istream>
#include <memory>

#include "Desktop.h"
#include "LabelJob.h"
#include "QuorvBarcode.h"

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace zimbrel {

class TLabelsZpl;

// The sequence a window's value starts: its digits (the data digits for EAN/UPC) after a
// prefix of other characters.
struct TSequenceStart {
  QString Prefix;
  long long Start = 1;
  int Width = 0;
};
TSequenceStart SequenceFrom(const std::string& value, TBarcodeStyle style);

class TLabelsDialog : public QDialog {
  Q_OBJECT

 public:
  // The labels carry the barcode's style, text options, font and colours.
  TLabelsDialog(const TQuorvBarcode& barcode, TDesktop& desktop, QWidget* parent = nullptr);
  ~TLabelsDialog() override;

  // The job as the controls describe it; throws labels::ELabelUsage for numbers that do not
  // make a layout.
  labels::TLabelJob Job() const;
  // A fresh reading of the chosen records; the stream behind it lives in the dialog.
  std::unique_ptr<labels::TRecordSource> OpenRecords();
  // Redraws the preview of the first page now.
  void UpdatePreview();
  const QImage& PreviewImage() const { return FPreview; }

  // Writes the PDF (complete, or no file at all); false when it failed or was cancelled.
  bool ExportPdf(const QString& fileName);
  bool Print();

  // Replaces the progress dialog's cancel button, for tests: false stops the job.
  std::function<bool(const labels::TJobProgress&)> ProgressHook;

  // Controls, for tests.
  QComboBox* CBLayout = nullptr;
  QDoubleSpinBox* EPageW = nullptr;
  QDoubleSpinBox* EPageH = nullptr;
  QDoubleSpinBox* ELabelW = nullptr;
  QDoubleSpinBox* ELabelH = nullptr;
  QSpinBox* EColumns = nullptr;
  QSpinBox* ERows = nullptr;
  QDoubleSpinBox* ELeft = nullptr;
  QDoubleSpinBox* ETop = nullptr;
  QDoubleSpinBox* EPitchX = nullptr;
  QDoubleSpinBox* EPitchY = nullptr;
  QRadioButton* RBSequence = nullptr;
  QRadioButton* RBFile = nullptr;
  QLineEdit* EPrefix = nullptr;
  QLineEdit* EStart = nullptr;
  QSpinBox* ECount = nullptr;
  QSpinBox* EStep = nullptr;
  QSpinBox* EWidth = nullptr;
  QLineEdit* EFile = nullptr;
  QPushButton* BBrowse = nullptr;
  QComboBox* CBColumn = nullptr;
  QComboBox* CBCaptionColumn = nullptr;
  QSpinBox* ESkip = nullptr;
  QSpinBox* ECopies = nullptr;
  QComboBox* CBPrinter = nullptr;  // the system's print queues, the default one first chosen
  QLabel* Preview = nullptr;
  QLabel* Problems = nullptr;
  QPushButton* BPrint = nullptr;
  QPushButton* BExport = nullptr;
  // ZPL for thermal printers: its file, and raw jobs to queues that take it.
  TLabelsZpl* Zpl = nullptr;

 private:
  friend class TLabelsZpl;
  void createControls();
  void LayoutChosen();
  void FileChosen();
  void ScheduleRefresh();
  bool IsCsv() const;
  // Runs a job under a progress dialog; false when it failed or was cancelled.
  bool RunJob(const std::function<labels::TJobResult(labels::TRecordSource&,
                                                     const labels::TJobCallbacks&)>& job,
              const QString& what);

  const TQuorvBarcode& FBarcode;
  TDesktop& FDesktop;
  QTimer* FRefresh = nullptr;
  QImage FPreview;
  std::unique_ptr<std::istream> FStream;
  bool FFilling = false;  // the controls are being set from a built-in layout
};

}  // namespace zimbrel
