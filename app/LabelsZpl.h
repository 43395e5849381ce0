// The Print Labels dialog's thermal-printer half: the labels as a ZPL II file, or as one raw
// job to a queue that takes ZPL, at the printer's resolution (read from the queue, or chosen).
#pragma once

#include <QObject>
#include <QString>

#include "Desktop.h"
#include "LabelJob.h"
#include "ZplWriter.h"

class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QPushButton;

namespace zimbrel {

class TLabelsDialog;

// The resolution a queue's make and model names ("... 300dpi"), or 0.
int ResolutionInMakeAndModel(const QString& makeAndModel);

class TLabelsZpl : public QObject {
  Q_OBJECT

 public:
  // Adds its controls to the dialog's form and button box.
  TLabelsZpl(TLabelsDialog& dialog, TDesktop& desktop, QFormLayout* form,
             QDialogButtonBox* buttons);

  // Whether a queue is a ZPL printer by its make and model.
  bool TakesZpl(const QString& queue) const;
  // The resolution for a job: the chosen one, or else the queue's, or else 203 dpi.
  int Dpi(const QString& queue) const;
  // Writes the ZPL file (complete, or no file at all); false when it failed or was cancelled.
  bool ExportZpl(const QString& fileName);
  // Sends the labels to the queue as one raw ZPL job.
  bool PrintZpl(const QString& queue);

  QComboBox* CBDpi = nullptr;  // "From the printer", then 152, 203, 300 and 600 dpi
  QPushButton* BSave = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Run(const QString& what, int dpi,
           const std::function<labels::TJobResult(const labels::TLabelJob&, labels::TRecordSource&,
                                                  const labels::TZplSettings&,
                                                  const labels::TJobCallbacks&)>& job);

  TLabelsDialog& FDialog;
  TDesktop& FDesktop;
};

}  // namespace zimbrel
