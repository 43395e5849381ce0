/*
 * Adds ZPL output to the labels dialog: a resolution combo box goes into the dialog's form and a
 * Save ZPL button into its button box. An event filter keeps that button enabled exactly when the
 * dialog's PDF export button is. Saving a file and printing to a queue both go through Run, which
 * copies the dialog's job, sets its resolution and hands a job function to the dialog's RunJob.
 * Notes the ZPL writer reports are collected and shown in the dialog's problems field once the job
 * is done. Dpi picks the resolution that Run receives.
 */
#include "LabelsZpl.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "LabelsDialog.h"

namespace zimbrel {

using namespace zimbrel::labels;

// Finds the first three digits followed by "dpi", in any case and with optional spaces between
// them. For example, "Label 300 DPI" gives 300. No match, or a number IsZplDpi rejects, gives 0,
// which callers read as "none named".
int ResolutionInMakeAndModel(const QString& makeAndModel) {
  static const QRegularExpression dpi(QStringLiteral("(\\d{3})\\s*dpi"),
                                      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = dpi.match(makeAndModel);
  const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
  return IsZplDpi(n) ? n : 0;
}

TLabelsZpl::TLabelsZpl(TLabelsDialog& dialog, TDesktop& desktop, QFormLayout* form,
                       QDialogButtonBox* buttons)
    : QObject(&dialog), FDialog(dialog), FDesktop(desktop) {
  // The first item's data is 0, which Dpi reads as "no choice made"; every other item carries its
  // resolution as its data.
  CBDpi = new QComboBox(&dialog);
  CBDpi->addItem(QStringLiteral("From the printer"), 0);
  for (const int dpi : {152, 203, 300, 600}) CBDpi->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
  CBDpi->setToolTip(QStringLiteral(
      "The resolution of a thermal printer that takes ZPL: the queue's when it names "
      "one, else 203 dpi"));
  form->addRow(QStringLiteral("&ZPL printer resolution:"), CBDpi);
  BSave = buttons->addButton(QStringLiteral("Save &ZPL..."), QDialogButtonBox::ActionRole);
  // Saving ZPL is possible exactly when exporting the PDF is.
  BSave->setEnabled(dialog.BExport->isEnabled());
  // The filter catches later enable changes of the export button; the line above copies its state
  // at the start.
  dialog.BExport->installEventFilter(this);
  connect(BSave, &QPushButton::clicked, this, [this] {
    RunGuarded(FDesktop, &FDialog, [this] {
      QFileDialog dialog(&FDialog, QStringLiteral("Save ZPL"));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.setNameFilter(QStringLiteral("ZPL files (*.zpl)"));
      // An empty name means the file dialog was cancelled, and nothing is written.
      QString chosen = FDesktop.RunFileDialog(dialog);
      if (chosen.isEmpty()) return;
      // Only a name with no suffix gets one: "labels" becomes "labels.zpl", while "labels.txt" is
      // kept as typed.
      if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".zpl");
      ExportZpl(chosen);
    });
  });
}

bool TLabelsZpl::eventFilter(QObject* watched, QEvent* event) {
  // Only the export button's EnabledChange is acted on. The base result is returned, so the event
  // is not consumed and the button still handles it.
  if (watched == FDialog.BExport && event->type() == QEvent::EnabledChange)
    BSave->setEnabled(FDialog.BExport->isEnabled());
  return QObject::eventFilter(watched, event);
}

bool TLabelsZpl::TakesZpl(const QString& queue) const {
  // An empty queue name answers false without consulting QueueTakesZpl.
  return !queue.isEmpty() && QueueTakesZpl(queue);
}

int TLabelsZpl::Dpi(const QString& queue) const {
  // A nonzero item is the user's choice and wins over anything the queue says.
  if (const int chosen = CBDpi->currentData().toInt(); chosen != 0) return chosen;
  // Only a thermal printer's own resolution counts: an office printer's says nothing of one.
  const std::string makeAndModel = queue.isEmpty() ? std::string() : QueueMakeAndModel(queue);
  // A queue whose make and model is not a ZPL printer's gives 0 even if it names a resolution, so
  // the default is used.
  const int fromQueue = IsZplMakeAndModel(makeAndModel)
                            ? ResolutionInMakeAndModel(QString::fromStdString(makeAndModel))
                            : 0;
  return fromQueue != 0 ? fromQueue : DefaultZplDpi;
}

bool TLabelsZpl::Run(
    const QString& what, int dpi,
    const std::function<TJobResult(const TLabelJob&, TRecordSource&, const TZplSettings&,
                                   const TJobCallbacks&)>& job) {
  // This is a copy of the dialog's job, so the resolution is set only for this run.
  TLabelJob labels = FDialog.Job();
  labels.Dpi = dpi;
  QStringList notes;
  TZplSettings settings;
  // The callback appends to a local list, which is read after RunJob returns.
  settings.Note = [&notes](const std::string& note) { notes.append(QString::fromStdString(note)); };
  const bool done = FDialog.RunJob(
      [&](TRecordSource& records, const TJobCallbacks& callbacks) {
        return job(labels, records, settings, callbacks);
      },
      what);
  // What was sent as a graphic, or does not fit a 4-inch head, is worth a look; it is no error.
  if (done && !notes.isEmpty()) FDialog.Problems->setText(notes.join(QLatin1Char('\n')));
  return done;
}

bool TLabelsZpl::ExportZpl(const QString& fileName) {
  // The dialog's selected printer decides the resolution here too, so a ZPL queue's own resolution
  // also applies to a saved file.
  return Run(QStringLiteral("Saving ZPL"), Dpi(FDialog.CBPrinter->currentText()),
             [&](const TLabelJob& job, TRecordSource& records, const TZplSettings& settings,
                 const TJobCallbacks& callbacks) {
               return ExportLabelsZpl(job, records, fileName, settings, callbacks);
             });
}

bool TLabelsZpl::PrintZpl(const QString& queue) {
  return Run(QStringLiteral("Printing"), Dpi(queue),
             [&](const TLabelJob& job, TRecordSource& records, const TZplSettings& settings,
                 const TJobCallbacks& callbacks) {
               return PrintLabelsZpl(job, records, queue, true, settings, callbacks);
             });
}

}  // namespace zimbrel
