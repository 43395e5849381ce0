#include "DesignerSheet.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "DesignerPicture.h"

namespace zimbrel {

using namespace labels;

namespace {

constexpr int SheetDpi = 60;
constexpr int SheetHeight = 560;

}  // namespace

// TEMPORARY: the labels' own page preview of a design replaces this drawing when it lands.
QImage PreviewDesignPage(const TDesignRun& run, int page, int dpi, int* pages,
                         QStringList* errors) {
  const TLabelLayout& l = run.Design.Stock;
  ValidateLayout(l);
  const long long records =
      run.Source.Kind == TDesignSourceKind::Sequence ? run.Source.Count : 1;
  const long long labelsTotal = run.Skip + records * run.Copies;
  const int perPage = l.LabelsPerPage();
  const int count = static_cast<int>(std::max<long long>(1, (labelsTotal + perPage - 1) / perPage));
  if (pages != nullptr) *pages = count;
  page = std::clamp(page, 0, count - 1);
  const double px = dpi / MmPerInch;
  QImage image(static_cast<int>(std::lround(l.PageWidth * px)),
               static_cast<int>(std::lround(l.PageHeight * px)), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  const TFieldValues first = FirstRecord(run.Source);
  const QImage label = RenderWholeLabel(run.Design, first, dpi, errors);
  for (int cell = 0; cell < perPage; ++cell) {
    const long long n = static_cast<long long>(page) * perPage + cell;
    const QRectF r(l.CellLeft(cell) * px, l.CellTop(cell) * px, l.LabelWidth * px,
                   l.LabelHeight * px);
    if (n < run.Skip) {
      p.fillRect(r, QBrush(QColor(0xB0, 0xB0, 0xB0), Qt::BDiagPattern));
    } else if (n < labelsTotal) {
      p.drawImage(r, label);
    }
    p.setPen(QColor(0xC8, 0xC8, 0xC8));
    p.drawRect(r);
  }
  return image;
}

void ExportDesignPdf(const TDesignRun&, const QString&, const TProgress&) {
  throw ELabelUsage("exporting a design is not ready yet");
}

void PrintDesign(const TDesignRun&, const QString&, const TProgress&) {
  throw ELabelUsage("printing a design is not ready yet");
}

TDesignerSheet::TDesignerSheet(TDesignRun run, TDesktop& desktop, QWidget* parent)
    : QDialog(parent), FRun(std::move(run)), FDesktop(desktop) {
  setObjectName(QStringLiteral("DesignerSheet"));
  setWindowTitle(QStringLiteral("Sheet Preview"));
  Picture = new QLabel(this);
  Picture->setAlignment(Qt::AlignCenter);
  Picture->setMinimumSize(SheetHeight * 210 / 297, SheetHeight);
  Picture->setStyleSheet(QStringLiteral("background: #909498"));
  PageLine = new QLabel(this);
  PageLine->setAlignment(Qt::AlignCenter);
  Problems = new QLabel(this);
  Problems->setWordWrap(true);
  Problems->setStyleSheet(QStringLiteral("color: #a00000"));
  BPrevious = new QPushButton(QStringLiteral("< &Previous"), this);
  BNext = new QPushButton(QStringLiteral("&Next >"), this);
  auto* nav = new QHBoxLayout;
  nav->addWidget(BPrevious);
  nav->addWidget(PageLine, 1);
  nav->addWidget(BNext);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  auto* v = new QVBoxLayout(this);
  v->addWidget(Picture, 1);
  v->addLayout(nav);
  v->addWidget(Problems);
  v->addWidget(buttons);
  connect(BPrevious, &QPushButton::clicked, this, [this] { ShowPage(FPage - 1); });
  connect(BNext, &QPushButton::clicked, this, [this] { ShowPage(FPage + 1); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  ShowPage(0);
}

void TDesignerSheet::ShowPage(int page) {
  QStringList errors;
  try {
    FImage = PreviewDesignPage(FRun, std::max(0, page), SheetDpi, &FPages, &errors);
    FPage = std::clamp(page, 0, FPages - 1);
  } catch (const std::exception& e) {
    errors.append(QString::fromUtf8(e.what()));
    FImage = QImage();
  }
  PageLine->setText(QStringLiteral("Page %1 of %2").arg(FPage + 1).arg(FPages));
  BPrevious->setEnabled(FPage > 0);
  BNext->setEnabled(FPage + 1 < FPages);
  errors.removeDuplicates();
  Problems->setText(errors.mid(0, 3).join(QLatin1Char('\n')));
  Picture->setPixmap(FImage.isNull() ? QPixmap()
                                     : QPixmap::fromImage(FImage.scaled(
                                           Picture->minimumSize(), Qt::KeepAspectRatio,
                                           Qt::SmoothTransformation)));
}

}  // namespace zimbrel
