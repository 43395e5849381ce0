#include "PrintFo.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <cmath>

namespace zimbrel {

namespace {

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(geometry);
  FitCaption(label);
  return label;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, const QRect& geometry) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(geometry);
  return edit;
}

// Room for the planner's line between the rows and the buttons.
constexpr int PlanHeight = 48;

}  // namespace

TFormPrint::TFormPrint(QWidget* parent, TDesktop desktop) : QDialog(parent), FDesktop(std::move(desktop)) {
  setObjectName(QStringLiteral("FormPrint"));
  setWindowTitle(QStringLiteral("Print infomation"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(FormFont());
  setFixedSize(231, 148);
  createControls();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  FormCreate();
}

void TFormPrint::createControls() {
  auto* bevel = new QFrame(this);
  bevel->setObjectName(QStringLiteral("Bevel1"));
  bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  bevel->setGeometry(7, 7, 217, 102);

  NewLabel(this, "Label1", QStringLiteral("Left"), {45, 22, 18, 13});
  ELeft = NewEdit(this, "ELeft", {71, 19, 71, 21});
  NewLabel(this, "Label2", QStringLiteral("in millimeters"), {160, 22, 58, 13});
  NewLabel(this, "Label3", QStringLiteral("Top"), {44, 48, 19, 13});
  ETop = NewEdit(this, "ETop", {71, 45, 71, 21});
  NewLabel(this, "Label4", QStringLiteral("in millimeters"), {160, 48, 58, 13});
  NewLabel(this, "Label5", QStringLiteral("Bar Width"), {18, 74, 47, 13});
  EWidth = NewEdit(this, "EWidth", {71, 71, 71, 21});
  NewLabel(this, "Label6", QStringLiteral("in millimeters"), {160, 74, 58, 13});

  BOK = new QPushButton(QStringLiteral("&Print"), this);
  BOK->setObjectName(QStringLiteral("BOK"));
  BOK->setGeometry(43, 119, 69, 23);
  BOK->setDefault(true);
  BCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  BCancel->setObjectName(QStringLiteral("BCancel"));
  BCancel->setGeometry(121, 119, 69, 23);

  setTabOrder(ELeft, ETop);
  setTabOrder(ETop, EWidth);
  setTabOrder(EWidth, BOK);
  setTabOrder(BOK, BCancel);

  LPlan = new QLabel(this);
  LPlan->setObjectName(QStringLiteral("LPlan"));
  LPlan->setGeometry(9, 113, 213, PlanHeight - 4);
  LPlan->setWordWrap(true);
  LPlan->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LPlan->hide();
  for (QLineEdit* edit : {ELeft, ETop, EWidth}) connect(edit, &QLineEdit::textChanged, this, [this] { UpdatePlan(); });

  connect(BOK, &QPushButton::clicked, this, [this] { RunGuarded(FDesktop, this, [this] { BOKClick(); }); });
  connect(BCancel, &QPushButton::clicked, this, [this] { RunGuarded(FDesktop, this, [this] { BCancelClick(); }); });
}

void TFormPrint::SetPlanner(TPlanner planner) {
  const bool had = static_cast<bool>(FPlanner);
  FPlanner = std::move(planner);
  if (!had && FPlanner) {
    setFixedSize(width(), height() + PlanHeight);
    for (QPushButton* button : {BOK, BCancel}) button->move(button->x(), button->y() + PlanHeight);
    LPlan->show();
  }
  UpdatePlan();
}

void TFormPrint::SetActionCaption(const QString& caption) { BOK->setText(caption); }

void TFormPrint::UpdatePlan() {
  if (!FPlanner) return;
  double left = 0;
  double top = 0;
  double width = 0;
  try {
    if (!ParseNumber(ELeft->text(), left) || !ParseNumber(ETop->text(), top) || !ParseNumber(EWidth->text(), width)) {
      LPlan->setText(QStringLiteral("Enter the distances and the bar width as numbers."));
      return;
    }
    const TPlanAnswer answer = FPlanner(left, top, width);
    LPlan->setText(answer.Refusal.isEmpty() ? answer.Text : answer.Text + QStringLiteral("\nOff the page: not printed."));
    LPlan->setToolTip(answer.Refusal);
  } catch (const std::exception& e) {
    LPlan->setText(QString::fromUtf8(e.what()));
  }
}

void TFormPrint::FormCreate() {
  LeftMM = 10.0;
  TopMM = 10.0;
  WidthMM = 0.2;
}

void TFormPrint::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFormPrint::FormShow() {
  ELeft->setText(FormatNumber(LeftMM));
  ETop->setText(FormatNumber(TopMM));
  EWidth->setText(FormatNumber(WidthMM));
  ELeft->setFocus(Qt::OtherFocusReason);
}

QString TFormPrint::FormatNumber(double value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', 2);
}

bool TFormPrint::ParseNumber(const QString& text, double& value) {
  QLocale locale;
  const QString separator = locale.decimalPoint();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c >= u'0' && c <= u'9') continue;
    if (text.mid(i, separator.size()) == separator) {
      i += separator.size() - 1;
      continue;
    }
    return false;
  }
  locale.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double result = locale.toDouble(text, &ok);
  // A number too large for a double must not become infinity unseen.
  if (!ok || !std::isfinite(result))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
  value = result;
  return true;
}

bool TFormPrint::Accept(QLineEdit* edit, double& field, const QString& message) {
  if (ParseNumber(edit->text(), field)) return true;
  FDesktop.ShowError(this, QStringLiteral("Error"), message);
  edit->setFocus(Qt::OtherFocusReason);
  return false;
}

void TFormPrint::BOKClick() {
  if (!Accept(ELeft, LeftMM, QStringLiteral("Left Error"))) return;
  if (!Accept(ETop, TopMM, QStringLiteral("Top Error"))) return;
  if (!Accept(EWidth, WidthMM, QStringLiteral("Bar Width Error"))) return;
  if (FPlanner) {
    const QString refusal = FPlanner(LeftMM, TopMM, WidthMM).Refusal;
    if (!refusal.isEmpty()) {
      FDesktop.ShowError(this, QStringLiteral("Error"), refusal);
      ELeft->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  accept();
}

void TFormPrint::BCancelClick() { reject(); }

}  // namespace zimbrel
