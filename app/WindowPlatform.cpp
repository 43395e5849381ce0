/*
 * Decides which printer the engine prints to. A PDF file set on the Qt platform comes first. Next
 * comes the queue ChooseQueue kept, while it is printing or the system still lists it. Otherwise
 * the default queue is used, and SetupPrinter and ChosenQueue follow the same choice.
 */
#include "WindowPlatform.h"

#include <QPrinterInfo>

namespace zimbrel {

TPrinter* TWindowPlatform::CurrentPrinter() {
  TPrinter* standard = FQt.CurrentPrinter();
  if (auto* printer = dynamic_cast<TQtPrinter*>(standard);
      printer != nullptr && printer->IsPdfFile())
    return printer;
  if (FChosen) {
    // A queue removed since Print Setup is no longer offered; the default takes over.
    if (FChosen->Printing() || !QPrinterInfo::printerInfo(FChosen->TargetName()).isNull())
      return FChosen.get();
    // Dropping the stale queue makes ChosenQueue report the default from now on.
    FChosen.reset();
  }
  return standard;
}

TQtPrinter* TWindowPlatform::SetupPrinter() {
  return dynamic_cast<TQtPrinter*>(CurrentPrinter());
}

void TWindowPlatform::ChooseQueue(const QPrinter& setup) {
  const QPrinterInfo queue = QPrinterInfo::printerInfo(setup.printerName());
  if (queue.isNull()) return;
  auto chosen = std::make_unique<TQtPrinter>(queue);
  chosen->Printer().setPageLayout(setup.pageLayout());
  chosen->Printer().setFullPage(false);
  FChosen = std::move(chosen);
}

QString TWindowPlatform::ChosenQueue() const {
  return FChosen ? FChosen->TargetName() : QString();
}

}  // namespace zimbrel
