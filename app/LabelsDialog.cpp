/*
 * Builds the Print Labels dialog: layout, records and sheet controls on the left, and a preview of
 * the first page on the right. Every edit restarts a short single-shot timer. Its timeout builds
 * the job and a fresh record source, renders the first page, and enables Print and Export only
 * when that worked without problems. Print and Export first force any pending preview, then run
 * the job under a progress dialog; a print queue that takes ZPL is handed to TLabelsZpl instead.
 * Settings are saved on success, before designing and on closing, and are restored in the
 * constructor before the first preview.
 */
#include "LabelsDialog.h"
#include "LabelsZpl.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "StockBox.h"

namespace zimbrel {

using namespace labels;

namespace {

// The highest preview resolution. Large pages get less, so that the image stays under
// MaxPreviewPixels.
constexpr int PreviewDpi = 100;
constexpr double MaxPreviewPixels = 4e6;
constexpr int PreviewHeight = 420;
// The extra item offered in the layout box besides the stock layouts.
const char* const CustomLayout = "Custom";
// The QSettings group that holds everything this dialog keeps.
const char* const SettingsGroup = "labelsDialog";

// A millimetre box with three decimals, from 0 up to the given maximum.
QDoubleSpinBox* MmBox(QWidget* parent, double maximum) {
  auto* box = new QDoubleSpinBox(parent);
  box->setRange(0, maximum);
  box->setDecimals(3);
  box->setSuffix(QStringLiteral(" mm"));
  return box;
}

QSpinBox* CountBox(QWidget* parent, int low, int high, int value) {
  auto* box = new QSpinBox(parent);
  box->setRange(low, high);
  box->setValue(value);
  return box;
}

}  // namespace

// Splits a value into prefix, number and digit count. For example, "ABC0042" in a style without
// data digits gives prefix "ABC", start 42 and width 4. For EAN/UPC, the first DataDigits
// characters are the number and the rest is dropped.
TSequenceStart SequenceFrom(const std::string& value, TBarcodeStyle style) {
  TSequenceStart s;
  const std::string_view v(value);
  const int data = DataDigits(style);
  std::string_view digits;
  if (data > 0) {
    // EAN/UPC: the data digits of the value, without its check digit.
    digits = v.substr(0, static_cast<std::size_t>(data));
    s.Width = data;
  } else {
    std::size_t tail = v.size();
    while (tail > 0 && v[tail - 1] >= '0' && v[tail - 1] <= '9') --tail;
    digits = v.substr(tail);
    // At most the last 15 trailing digits are kept as the number; the prefix still ends where the
    // run of digits began.
    if (digits.size() > 15) digits.remove_prefix(digits.size() - 15);
    s.Prefix = QString::fromLatin1(v.data(), static_cast<qsizetype>(tail));
    s.Width = static_cast<int>(digits.size());
  }
  long long start = 0;
  // Non-digits (possible in the EAN/UPC slice), no digits at all, or more than 18 digits make the
  // start 1. For example, "ABC" gives prefix "ABC", width 0 and start 1.
  bool ok = !digits.empty() && digits.size() <= 18;
  for (const char c : digits) {
    ok = ok && c >= '0' && c <= '9';
    start = start * 10 + (c - '0');
  }
  s.Start = ok ? start : 1;
  return s;
}

// The order matters. Controls must exist before the barcode's sequence is shown, and the restored
// settings then override count, step, layout and file. LayoutChosen sets which boxes are enabled,
// and the first preview is drawn at once rather than after the timer.
TLabelsDialog::TLabelsDialog(const TQuorvBarcode& barcode, TDesktop& desktop, QWidget* parent)
    : QDialog(parent), FBarcode(barcode), FDesktop(desktop) {
  setObjectName(QStringLiteral("LabelsDialog"));
  setWindowTitle(QStringLiteral("Print Labels"));
  createControls();
  const TSequenceStart start = SequenceFrom(barcode.Text(), barcode.Style());
  EPrefix->setText(start.Prefix);
  EStart->setText(QString::number(start.Start));
  EWidth->setValue(start.Width);
  RestoreSettings();
  LayoutChosen();
  UpdatePreview();
}

TLabelsDialog::~TLabelsDialog() {
  // The ZPL half watches the Export button; the buttons outlive this body, and the dialog is no
  // longer a TLabelsDialog when they go.
  if (Zpl != nullptr) BExport->removeEventFilter(Zpl);
}

void TLabelsDialog::createControls() {
  auto* layoutBox = new QGroupBox(QStringLiteral("Layout"), this);
  auto* layoutForm = new QFormLayout(layoutBox);
  CBLayout = new QComboBox(layoutBox);
  FillStockBox(CBLayout, {QLatin1String(CustomLayout)});
  layoutForm->addRow(QStringLiteral("&Sheet or roll:"), CBLayout);
  // A row of two controls with an "x" between them and no margins, so that it lines up with the
  // form's other fields.
  const auto pair = [layoutBox](QWidget* a, QWidget* b) {
    auto* row = new QWidget(layoutBox);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(a);
    h->addWidget(new QLabel(QStringLiteral("x"), row));
    h->addWidget(b);
    return row;
  };
  EPageW = MmBox(layoutBox, 10000);
  EPageH = MmBox(layoutBox, 10000);
  ELabelW = MmBox(layoutBox, 10000);
  ELabelH = MmBox(layoutBox, 10000);
  EColumns = CountBox(layoutBox, 1, 1000, 1);
  ERows = CountBox(layoutBox, 1, 1000, 1);
  ELeft = MmBox(layoutBox, 10000);
  ETop = MmBox(layoutBox, 10000);
  EPitchX = MmBox(layoutBox, 10000);
  EPitchY = MmBox(layoutBox, 10000);
  layoutForm->addRow(QStringLiteral("Page:"), pair(EPageW, EPageH));
  layoutForm->addRow(QStringLiteral("Label:"), pair(ELabelW, ELabelH));
  layoutForm->addRow(QStringLiteral("Columns x rows:"), pair(EColumns, ERows));
  layoutForm->addRow(QStringLiteral("First label at:"), pair(ELeft, ETop));
  layoutForm->addRow(QStringLiteral("Pitch:"), pair(EPitchX, EPitchY));

  auto* dataBox = new QGroupBox(QStringLiteral("Records"), this);
  auto* dataForm = new QFormLayout(dataBox);
  RBSequence = new QRadioButton(QStringLiteral("&Numbered from the current value"), dataBox);
  RBFile = new QRadioButton(QStringLiteral("From a &list or CSV file"), dataBox);
  RBSequence->setChecked(true);
  auto* group = new QButtonGroup(this);
  group->addButton(RBSequence);
  group->addButton(RBFile);
  EPrefix = new QLineEdit(dataBox);
  EStart = new QLineEdit(dataBox);
  ECount = CountBox(dataBox, 1, 1000000, 24);
  // Negative steps count down. The box allows 0, but OpenRecords refuses it.
  EStep = CountBox(dataBox, -1000000, 1000000, 1);
  EWidth = CountBox(dataBox, 0, 18, 0);
  EFile = new QLineEdit(dataBox);
  BBrowse = new QPushButton(QStringLiteral("&Browse..."), dataBox);
  auto* fileRow = new QWidget(dataBox);
  auto* fileLayout = new QHBoxLayout(fileRow);
  fileLayout->setContentsMargins(0, 0, 0, 0);
  fileLayout->addWidget(EFile);
  fileLayout->addWidget(BBrowse);
  CBColumn = new QComboBox(dataBox);
  CBCaptionColumn = new QComboBox(dataBox);
  dataForm->addRow(RBSequence);
  dataForm->addRow(QStringLiteral("Prefix:"), EPrefix);
  dataForm->addRow(QStringLiteral("Start:"), EStart);
  dataForm->addRow(QStringLiteral("Count:"), ECount);
  dataForm->addRow(QStringLiteral("Step:"), EStep);
  dataForm->addRow(QStringLiteral("Digits:"), EWidth);
  dataForm->addRow(RBFile);
  dataForm->addRow(QStringLiteral("File:"), fileRow);
  dataForm->addRow(QStringLiteral("CSV value column:"), CBColumn);
  dataForm->addRow(QStringLiteral("CSV caption column:"), CBCaptionColumn);

  auto* sheetBox = new QGroupBox(QStringLiteral("Sheet"), this);
  auto* sheetForm = new QFormLayout(sheetBox);
  ESkip = CountBox(sheetBox, 0, 999, 0);
  ECopies = CountBox(sheetBox, 1, MaxCopies, 1);
  sheetForm->addRow(QStringLiteral("Labels used already (s&kip):"), ESkip);
  sheetForm->addRow(QStringLiteral("&Copies of each:"), ECopies);
  CBPrinter = new QComboBox(sheetBox);
  CBPrinter->addItems(QPrinterInfo::availablePrinterNames());
  CBPrinter->setCurrentText(QPrinterInfo::defaultPrinterName());
  sheetForm->addRow(QStringLiteral("P&rinter:"), CBPrinter);

  Preview = new QLabel(this);
  Preview->setObjectName(QStringLiteral("Preview"));
  // The preview's minimum size has A4 portrait proportions at PreviewHeight pixels high.
  Preview->setMinimumSize(PreviewHeight * 210 / 297, PreviewHeight);
  Preview->setAlignment(Qt::AlignCenter);
  Problems = new QLabel(this);
  Problems->setWordWrap(true);
  Problems->setStyleSheet(QStringLiteral("color: #a00000"));

  auto* buttons = new QDialogButtonBox(this);
  BPrint = buttons->addButton(QStringLiteral("&Print"), QDialogButtonBox::ActionRole);
  BExport = buttons->addButton(QStringLiteral("Export P&DF..."), QDialogButtonBox::ActionRole);
  // The ZPL half gets the sheet form and the button box. It is made after BExport exists, which
  // the destructor depends on.
  Zpl = new TLabelsZpl(*this, FDesktop, sheetForm, buttons);
  BDesign = buttons->addButton(QStringLiteral("Desi&gn Labels..."), QDialogButtonBox::ActionRole);
  BDesign->setToolTip(QStringLiteral("Labels of several fields, texts and symbols"));
  buttons->addButton(QDialogButtonBox::Close);

  auto* left = new QVBoxLayout;
  left->addWidget(layoutBox);
  left->addWidget(dataBox);
  left->addWidget(sheetBox);
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(Preview, 1);
  right->addWidget(Problems);
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addLayout(right, 1);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addWidget(buttons);

  // A debounce: each change restarts the 150 ms timer, so a burst of edits gives one preview.
  // Errors escaping the timeout go to an error box instead of the event loop.
  FRefresh = new QTimer(this);
  FRefresh->setSingleShot(true);
  FRefresh->setInterval(150);
  connect(FRefresh, &QTimer::timeout, this,
          [this] { RunGuarded(FDesktop, this, [this] { UpdatePreview(); }); });
  connect(CBLayout, &QComboBox::currentIndexChanged, this, [this] { LayoutChosen(); });
  // Settings are saved first, so that the designer sees the same layout and records; OpenDesigner
  // may be empty.
  connect(BDesign, &QPushButton::clicked, this, [this] {
    SaveSettings();
    if (OpenDesigner) OpenDesigner();
  });
  for (QDoubleSpinBox* box : {EPageW, EPageH, ELabelW, ELabelH, ELeft, ETop, EPitchX, EPitchY})
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] { ScheduleRefresh(); });
  for (QSpinBox* box : {EColumns, ERows, ECount, EStep, EWidth, ESkip, ECopies})
    connect(box, &QSpinBox::valueChanged, this, [this] { ScheduleRefresh(); });
  for (QLineEdit* edit : {EPrefix, EStart})
    connect(edit, &QLineEdit::textChanged, this, [this] { ScheduleRefresh(); });
  // The CSV header is read again only when editing ends, not on every keystroke.
  connect(EFile, &QLineEdit::editingFinished, this, [this] { FileChosen(); });
  for (QComboBox* box : {CBColumn, CBCaptionColumn})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { ScheduleRefresh(); });
  connect(RBSequence, &QRadioButton::toggled, this, [this] { ScheduleRefresh(); });
  // Cancelling the file dialog changes nothing. A choice also switches to file records and reloads
  // the column lists.
  connect(BBrowse, &QPushButton::clicked, this, [this] {
    RunGuarded(FDesktop, this, [this] {
      QFileDialog dialog(this, QStringLiteral("Records"));
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFile);
      dialog.setNameFilters(
          {QStringLiteral("Lists and CSV files (*.txt *.csv)"), QStringLiteral("All files (*)")});
      const QString chosen = FDesktop.RunFileDialog(dialog);
      if (chosen.isEmpty()) return;
      EFile->setText(chosen);
      RBFile->setChecked(true);
      FileChosen();
    });
  });
  connect(BExport, &QPushButton::clicked, this, [this] {
    RunGuarded(FDesktop, this, [this] {
      // The preview decides before any file name is asked for.
      if (!PreviewAllows()) return;
      QFileDialog dialog(this, QStringLiteral("Export PDF"));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.setNameFilter(QStringLiteral("PDF files (*.pdf)"));
      QString chosen = FDesktop.RunFileDialog(dialog);
      if (chosen.isEmpty()) return;
      // A suffix is added only when there is none: "sheet" becomes "sheet.pdf", while "sheet.txt"
      // stays as it is.
      if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".pdf");
      if (ExportPdf(chosen)) SaveSettings();
    });
  });
  connect(BPrint, &QPushButton::clicked, this, [this] {
    RunGuarded(FDesktop, this, [this] {
      if (PreviewAllows() && Print()) SaveSettings();
    });
  });
  // Close rejects, which goes through done and so saves the settings.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<TLabelLayout> TLabelsDialog::ChosenLayout() const {
  // The item, not the edit's text: a name half typed into the search is no choice yet.
  return StockOfName(CBLayout->itemText(CBLayout->currentIndex()));
}

// A stock layout disables the ten measurement boxes and copies its numbers into them, so they show
// what will print. FFilling keeps those ten setValue calls from each restarting the timer, and one
// refresh follows. Custom re-enables the boxes with their last values.
void TLabelsDialog::LayoutChosen() {
  const std::optional<TLabelLayout> l = ChosenLayout();
  for (QWidget* w : std::initializer_list<QWidget*>{EPageW, EPageH, ELabelW, ELabelH, EColumns,
                                                    ERows, ELeft, ETop, EPitchX, EPitchY})
    w->setEnabled(!l);
  if (l) {
    FFilling = true;
    EPageW->setValue(l->PageWidth);
    EPageH->setValue(l->PageHeight);
    ELabelW->setValue(l->LabelWidth);
    ELabelH->setValue(l->LabelHeight);
    EColumns->setValue(l->Columns);
    ERows->setValue(l->Rows);
    ELeft->setValue(l->Left);
    ETop->setValue(l->Top);
    EPitchX->setValue(l->PitchX);
    EPitchY->setValue(l->PitchY);
    FFilling = false;
  }
  ScheduleRefresh();
}

// Decided by suffix alone, ignoring case: "a.CSV" is CSV, while "a.txt" or a name without a suffix
// is a list.
bool TLabelsDialog::IsCsv() const {
  return QFileInfo(EFile->text()).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0;
}

// Rebuilds both column lists from the header. The caption list starts with "(none)", so caption
// item i is CSV column i and value item i is column i + 1. A header that cannot be read is shown
// as a problem until the next preview replaces it. Both lists are enabled only for CSV.
void TLabelsDialog::FileChosen() {
  CBColumn->clear();
  CBCaptionColumn->clear();
  CBCaptionColumn->addItem(QStringLiteral("(none)"));
  if (IsCsv()) {
    std::ifstream in(QFile::encodeName(EFile->text()).toStdString(), std::ios::binary);
    try {
      TCsvSource csv(in, "1", std::nullopt);
      for (const std::string& name : csv.Header()) {
        CBColumn->addItem(QString::fromUtf8(name));
        CBCaptionColumn->addItem(QString::fromUtf8(name));
      }
    } catch (const std::exception& e) {
      Problems->setText(QString::fromUtf8(e.what()));
    }
  }
  CBColumn->setEnabled(IsCsv());
  CBCaptionColumn->setEnabled(IsCsv());
  ScheduleRefresh();
}

void TLabelsDialog::ScheduleRefresh() {
  if (!FFilling) FRefresh->start();
}

// A stock layout is taken whole; Custom reads the ten boxes. The look always comes from the
// window's barcode. ValidateJob throws on a layout that does not work.
TLabelJob TLabelsDialog::Job() const {
  TLabelJob job;
  if (const std::optional<TLabelLayout> named = ChosenLayout()) {
    job.Layout = *named;
  } else {
    TLabelLayout& l = job.Layout;
    l.PageWidth = EPageW->value();
    l.PageHeight = EPageH->value();
    l.LabelWidth = ELabelW->value();
    l.LabelHeight = ELabelH->value();
    l.Columns = EColumns->value();
    l.Rows = ERows->value();
    l.Left = ELeft->value();
    l.Top = ETop->value();
    l.PitchX = EPitchX->value();
    l.PitchY = EPitchY->value();
  }
  TLabelLook& look = job.Look;
  look.Style = FBarcode.Style();
  look.AddOn = FBarcode.AddOn();
  look.Options = FBarcode.Options();
  look.Font = FBarcode.Font();
  look.BarColor = FBarcode.ColorBar();
  look.BackgroundColor = FBarcode.ColorBK();
  look.BearerBars = FBarcode.BearerBars();
  look.GS1Strict = FBarcode.GS1Strict();
  job.Skip = ESkip->value();
  job.Copies = ECopies->value();
  ValidateJob(job);
  return job;
}

// FStream is replaced on each call, so an earlier source that reads a file must not be used after
// another call.
std::unique_ptr<TRecordSource> TLabelsDialog::OpenRecords() {
  FStream.reset();
  if (RBSequence->isChecked()) {
    TSequence s;
    bool ok = false;
    // Surrounding spaces are allowed: " 42 " gives 42, while "4a" or an empty start throws.
    s.Start = EStart->text().trimmed().toLongLong(&ok);
    if (!ok)
      throw ELabelUsage("the start of the numbers must be a whole number, not \"" +
                        EStart->text().toStdString() + "\"");
    s.Count = ECount->value();
    s.Step = EStep->value();
    if (s.Step == 0) throw ELabelUsage("the step must not be 0");
    s.Width = EWidth->value();
    // Each character up to U+00FF becomes one byte. For example, "é" becomes 0xE9, and anything
    // above U+00FF refuses the whole prefix.
    const std::optional<std::string> prefix = [](const QString& t) -> std::optional<std::string> {
      std::string out;
      for (const QChar c : t) {
        if (c.unicode() > 0xFF) return std::nullopt;
        out += static_cast<char>(c.unicode());
      }
      return out;
    }(EPrefix->text());
    if (!prefix) throw ELabelUsage("the prefix has a character outside Latin-1");
    s.Prefix = *prefix;
    return std::make_unique<TSequenceSource>(s, FBarcode.Style());
  }
  if (EFile->text().isEmpty()) throw ELabelUsage("choose a list or CSV file");
  auto file = std::make_unique<std::ifstream>(QFile::encodeName(EFile->text()).toStdString(),
                                              std::ios::binary);
  // A file that cannot be opened throws here, before any source is made from it.
  if (!*file) throw ELabelUsage("cannot read \"" + EFile->text().toStdString() + "\"");
  FStream = std::move(file);
  if (!IsCsv()) return std::make_unique<TListSource>(*FStream);
  // Columns are passed as 1-based numbers. With the header a,b,c, choosing "b" as value gives "2",
  // and choosing "c" as caption (item 3 after "(none)") gives "3".
  const std::optional<std::string> caption =
      CBCaptionColumn->currentIndex() > 0
          ? std::optional<std::string>(std::to_string(CBCaptionColumn->currentIndex()))
          : std::nullopt;
  return std::make_unique<TCsvSource>(*FStream, std::to_string(CBColumn->currentIndex() + 1),
                                      caption);
}

// Any error from Job, OpenRecords or the rendering becomes a problem and clears the image. That in
// turn disables Print and Export.
void TLabelsDialog::UpdatePreview() {
  QStringList problems;
  QStringList warnings;
  try {
    const TLabelJob job = Job();
    std::unique_ptr<TRecordSource> records = OpenRecords();
    // At most a few million pixels, whatever the page size.
    const double squareInches =
        job.Layout.PageWidth * job.Layout.PageHeight / (MmPerInch * MmPerInch);
    const int dpi =
        std::clamp(static_cast<int>(std::sqrt(MaxPreviewPixels / squareInches)), 1, PreviewDpi);
    FPreview = PreviewFirstPage(job, *records, dpi, &problems, &warnings);
  } catch (const std::exception& e) {
    problems.append(QString::fromUtf8(e.what()));
    FPreview = QImage();
  }
  // A warning (a GS1 element whose companion may be on another symbol) still allows printing.
  QStringList shown = problems;
  for (const QString& w : warnings) shown.append(QStringLiteral("Warning: ") + w);
  // At most three lines are shown, problems before warnings.
  Problems->setText(shown.mid(0, 3).join(QLatin1Char('\n')));
  // Nothing is printed or exported that the preview has just refused.
  const bool ok = !FPreview.isNull() && problems.isEmpty();
  for (QPushButton* button : {BPrint, BExport}) {
    button->setEnabled(ok);
    button->setToolTip(ok ? QString()
                          : QStringLiteral("Not while the preview shows an error: %1")
                                .arg(problems.value(0)));
  }
  if (FPreview.isNull()) {
    Preview->setPixmap(QPixmap());
    return;
  }
  // Scaled to the label's minimum size, keeping the page's proportions.
  Preview->setPixmap(QPixmap::fromImage(
      FPreview.scaled(Preview->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Errors from OpenRecords are not caught here; they reach the caller, which is RunGuarded in the
// button handlers. The bar's range is the record count for a sequence; 0 for a file, whose length
// is unknown, gives a busy bar.
bool TLabelsDialog::RunJob(
    const std::function<TJobResult(TRecordSource&, const TJobCallbacks&)>& job,
    const QString& what) {
  std::unique_ptr<TRecordSource> records = OpenRecords();
  QProgressDialog progress(what, QStringLiteral("Cancel"), 0,
                           RBSequence->isChecked() ? ECount->value() : 0, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(300);
  TJobCallbacks callbacks;
  // ProgressHook replaces the whole callback when set. Otherwise the dialog is updated every 20
  // records, and processEvents lets a click on Cancel be seen. Returning false stops the job.
  callbacks.Progress = [this, &progress, &what](const TJobProgress& p) {
    if (ProgressHook) return ProgressHook(p);
    if (p.Records % 20 == 0) {
      if (progress.maximum() > 0)
        progress.setValue(static_cast<int>(std::min<long long>(p.Records, progress.maximum())));
      progress.setLabelText(
          QStringLiteral("%1: %2 labels, %3 pages").arg(what).arg(p.Labels).arg(p.Pages));
      QApplication::processEvents();
    }
    return !progress.wasCanceled();
  };
  QStringList skipped;
  callbacks.Skipped = [&skipped](const std::string& message) {
    skipped.append(QString::fromStdString(message));
  };
  try {
    job(*records, callbacks);
  } catch (const ELabelCancelled&) {
    Problems->setText(QStringLiteral("Cancelled: nothing was written or printed."));
    return false;
  } catch (const std::exception& e) {
    FDesktop.ShowError(this, windowTitle(), QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

// Job runs before RunJob, so a layout error from it propagates to the caller instead of returning
// false.
bool TLabelsDialog::ExportPdf(const QString& fileName) {
  const TLabelJob job = Job();
  return RunJob(
      [&](TRecordSource& records, const TJobCallbacks& callbacks) {
        return ExportLabelsPdf(job, records, fileName, callbacks);
      },
      QStringLiteral("Exporting"));
}

// A ZPL queue is left entirely to the ZPL half; the job is built only for other printers.
bool TLabelsDialog::Print() {
  if (Zpl->TakesZpl(CBPrinter->currentText())) return Zpl->PrintZpl(CBPrinter->currentText());
  const TLabelJob job = Job();
  return RunJob(
      [&](TRecordSource& records, const TJobCallbacks& callbacks) {
        return PrintLabels(job, records, CBPrinter->currentText(), callbacks);
      },
      QStringLiteral("Printing"));
}

}  // namespace zimbrel

namespace zimbrel {

// A pending refresh is run now, so that the last edits are judged; the answer is the enabled state
// UpdatePreview gave to Print.
bool TLabelsDialog::PreviewAllows() {
  if (FRefresh->isActive()) {
    FRefresh->stop();
    UpdatePreview();
  }
  return BPrint->isEnabled();
}

// Every way of closing passes here, so the settings are kept whichever button ends the dialog.
void TLabelsDialog::done(int result) {
  SaveSettings();
  QDialog::done(result);
}

// The geometry is written only for Custom, because a stock layout is found again by name. Columns
// are kept by name, with an empty caption for "(none)". Prefix, start, digits, copies and printer
// are not kept; they come from the barcode and the defaults each time.
void TLabelsDialog::SaveSettings() const {
  if (!FDesktop.OpenSettings) return;
  const std::unique_ptr<QSettings> kept = FDesktop.OpenSettings();
  QSettings& settings = *kept;
  settings.beginGroup(QLatin1String(SettingsGroup));
  settings.setValue(QStringLiteral("layout"), CBLayout->itemText(CBLayout->currentIndex()));
  if (!ChosenLayout()) {
    settings.setValue(QStringLiteral("page"), QSizeF(EPageW->value(), EPageH->value()));
    settings.setValue(QStringLiteral("label"), QSizeF(ELabelW->value(), ELabelH->value()));
    settings.setValue(QStringLiteral("grid"), QSize(EColumns->value(), ERows->value()));
    settings.setValue(QStringLiteral("origin"), QPointF(ELeft->value(), ETop->value()));
    settings.setValue(QStringLiteral("pitch"), QPointF(EPitchX->value(), EPitchY->value()));
  }
  settings.setValue(QStringLiteral("source"),
                    RBFile->isChecked() ? QStringLiteral("file") : QStringLiteral("sequence"));
  settings.setValue(QStringLiteral("count"), ECount->value());
  settings.setValue(QStringLiteral("step"), EStep->value());
  settings.setValue(QStringLiteral("file"), EFile->text());
  settings.setValue(QStringLiteral("valueColumn"), CBColumn->currentText());
  settings.setValue(QStringLiteral("captionColumn"),
                    CBCaptionColumn->currentIndex() > 0 ? CBCaptionColumn->currentText() : QString());
  settings.setValue(QStringLiteral("skip"), ESkip->value());
}

// Nothing is restored until a save has written "layout". Geometry is read only when the restored
// layout is Custom, and the spin boxes clamp missing or out-of-range values. FileChosen refills
// the column lists before their names are looked up. Count and step keep their current values when
// absent.
void TLabelsDialog::RestoreSettings() {
  if (!FDesktop.OpenSettings) return;
  const std::unique_ptr<QSettings> kept = FDesktop.OpenSettings();
  QSettings& settings = *kept;
  settings.beginGroup(QLatin1String(SettingsGroup));
  if (!settings.contains(QStringLiteral("layout"))) return;
  // A layout that is gone (a catalogue no longer installed) leaves the first one chosen.
  const int layout = CBLayout->findText(settings.value(QStringLiteral("layout")).toString());
  if (layout >= 0) CBLayout->setCurrentIndex(layout);
  if (!ChosenLayout()) {
    const QSizeF page = settings.value(QStringLiteral("page")).toSizeF();
    const QSizeF label = settings.value(QStringLiteral("label")).toSizeF();
    const QSize grid = settings.value(QStringLiteral("grid")).toSize();
    const QPointF origin = settings.value(QStringLiteral("origin")).toPointF();
    const QPointF pitch = settings.value(QStringLiteral("pitch")).toPointF();
    FFilling = true;
    EPageW->setValue(page.width());
    EPageH->setValue(page.height());
    ELabelW->setValue(label.width());
    ELabelH->setValue(label.height());
    EColumns->setValue(grid.width());
    ERows->setValue(grid.height());
    ELeft->setValue(origin.x());
    ETop->setValue(origin.y());
    EPitchX->setValue(pitch.x());
    EPitchY->setValue(pitch.y());
    FFilling = false;
  }
  ECount->setValue(settings.value(QStringLiteral("count"), ECount->value()).toInt());
  EStep->setValue(settings.value(QStringLiteral("step"), EStep->value()).toInt());
  ESkip->setValue(settings.value(QStringLiteral("skip"), 0).toInt());
  EFile->setText(settings.value(QStringLiteral("file")).toString());
  if (!EFile->text().isEmpty()) FileChosen();
  const auto choose = [](QComboBox* box, const QString& name) {
    const int i = box->findText(name);
    if (!name.isEmpty() && i >= 0) box->setCurrentIndex(i);
  };
  choose(CBColumn, settings.value(QStringLiteral("valueColumn")).toString());
  choose(CBCaptionColumn, settings.value(QStringLiteral("captionColumn")).toString());
  // The source comes last, after the file and its columns are in place.
  if (settings.value(QStringLiteral("source")).toString() == QLatin1String("file"))
    RBFile->setChecked(true);
}

}  // namespace zimbrel
