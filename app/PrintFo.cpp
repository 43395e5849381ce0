/*
 * Collects the symbol's left and top offsets and module width in millimetres as locale-formatted
 * text. The constructor builds a fixed-size layout, centres it on the primary screen and sets the
 * defaults, which each programmatic show copies into the edits. With a planner set, every
 * keystroke re-parses the three edits and shows the planner's answer, and the dialog grows to fit
 * it. OK parses the fields in order, stopping at the first bad one, then asks the planner again
 * and closes only when it raises no refusal.
 */
#include "PrintFo.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <utility>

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

// The dialog's height without the planner's lines, and the buttons' top then.
constexpr int BaseHeight = 148;
// These match the literals in the constructor (height 148) and createControls (button y 119);
// LayOutPlan adds the plan's height to both, so they must change together.
constexpr int ButtonTop = 119;
constexpr int PlanTop = 113;
// Used as both the plan's left edge and the gap taken from the frame's right edge: with Bevel1's
// right edge at 223, the plan is 223 + 1 - 9 = 215 wide.
constexpr int PlanSideMargin = 9;
// The planner's text wraps to about three lines at most; reserving them keeps the buttons
// still while the user types.
constexpr int PlanLines = 3;

// A hint after the refusal of a text that holds the other common decimal separator.
QString SeparatorHint(const QString& text) {
  // With a point locale, "12,5" holds a comma, so this returns "The decimal separator is a point,
  // as in 12.5."; a text without the other separator returns empty and Accept shows its message
  // alone.
  const QLocale locale;
  const QString separator = locale.decimalPoint();
  const QString other = separator == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
  if (!text.contains(other)) return {};
  const QString name = separator == QLatin1String(".")   ? QStringLiteral("a point")
                       : separator == QLatin1String(",") ? QStringLiteral("a comma")
                                                         : QStringLiteral("\"%1\"").arg(separator);
  return QStringLiteral("The decimal separator is %1, as in %2.").arg(name, locale.toString(12.5, 'f', 1));
}

}  // namespace

TFormPrint::TFormPrint(QWidget* parent, TDesktop desktop) : QDialog(parent), FDesktop(std::move(desktop)) {
  setObjectName(QStringLiteral("FormPrint"));
  setWindowTitle(QStringLiteral("Print infomation"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(FormFont());
  setFixedSize(231, 148);
  createControls();
  // Centred only after createControls, which may have widened the dialog.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  FormCreate();
}

void TFormPrint::createControls() {
  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(7, 7, 217, 102);

  NewLabel(this, "Label1", QStringLiteral("Left"), {45, 22, 18, 13});
  ELeft = NewEdit(this, "ELeft", {71, 19, 71, 21});
  NewLabel(this, "Label3", QStringLiteral("Top"), {44, 48, 19, 13});
  ETop = NewEdit(this, "ETop", {71, 45, 71, 21});
  NewLabel(this, "Label5", QStringLiteral("Bar Width"), {18, 74, 47, 13});
  EWidth = NewEdit(this, "EWidth", {71, 71, 71, 21});
  // The unit sits close to its edit, so that its text stays inside the frame; a face wider
  // than the design's widens the frame and the dialog rather than cutting it.
  int unitsRight = 0;
  for (const auto& [name, top] : {std::pair{"Label2", 22}, {"Label4", 48}, {"Label6", 74}}) {
    const QLabel* unit = NewLabel(this, name, QStringLiteral("in millimeters"), {148, top, 58, 13});
    unitsRight = std::max(unitsRight, unit->geometry().right());
  }
  // The frame's inner right edge less a 3 px margin; a unit ending 6 px past it widens both Bevel1
  // and the dialog by 6.
  const int frameRight = Bevel1->geometry().right() - Bevel1->frameWidth() - 3;
  if (unitsRight > frameRight) {
    const int extra = unitsRight - frameRight;
    Bevel1->resize(Bevel1->width() + extra, Bevel1->height());
    setFixedSize(width() + extra, height());
  }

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
  LPlan->setWordWrap(true);
  LPlan->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // LPlan stays hidden until SetPlanner gets a non-empty planner, and LWarning until an answer
  // carries a refusal.
  LPlan->hide();
  LWarning = new QLabel(QStringLiteral("Off the page: not printed."), this);
  LWarning->setObjectName(QStringLiteral("LWarning"));
  LWarning->setWordWrap(true);
  LWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont bold = LWarning->font();
  bold.setBold(true);
  LWarning->setFont(bold);
  LWarning->hide();
  // Every keystroke in any of the three edits re-runs the planner and the layout.
  for (QLineEdit* edit : {ELeft, ETop, EWidth}) connect(edit, &QLineEdit::textChanged, this, [this] { UpdatePlan(); });

  // A value that is no number is the same kind of mistake as a refused character.
  connect(BOK, &QPushButton::clicked, this,
          [this] { RunGuarded(FDesktop, this, [this] { BOKClick(); }, QStringLiteral("Error")); });
  connect(BCancel, &QPushButton::clicked, this, [this] { RunGuarded(FDesktop, this, [this] { BCancelClick(); }); });
}

void TFormPrint::SetPlanner(TPlanner planner) {
  FPlanner = std::move(planner);
  LPlan->setVisible(static_cast<bool>(FPlanner));
  UpdatePlan();
}

void TFormPrint::LayOutPlan() {
  int below = 0;
  if (FPlanner) {
    const int width = Bevel1->geometry().right() + 1 - PlanSideMargin;
    const int lineHeight = LPlan->fontMetrics().lineSpacing();
    // At least three lines tall, so the buttons move only when the text needs more than PlanLines
    // lines.
    const int planHeight = std::max(LPlan->heightForWidth(width), PlanLines * lineHeight);
    LPlan->setGeometry(PlanSideMargin, PlanTop, width, planHeight);
    const int warningHeight = std::max(LWarning->heightForWidth(width), LWarning->fontMetrics().lineSpacing());
    LWarning->setGeometry(PlanSideMargin, PlanTop + planHeight + 2, width, warningHeight);
    // Room for both whether or not the warning shows, so the buttons never jump.
    below = planHeight + 2 + warningHeight + 6;
  }
  // Without a planner, below is 0, so the buttons return to 119 and the height to 148.
  for (QPushButton* button : {BOK, BCancel}) button->move(button->x(), ButtonTop + below);
  setFixedSize(width(), BaseHeight + below);
}

void TFormPrint::SetActionCaption(const QString& caption) { BOK->setText(caption); }

void TFormPrint::UpdatePlan() {
  if (!FPlanner) return;
  double left = 0;
  double top = 0;
  double width = 0;
  try {
    // A text with a foreign character gives the hint; a text of digits and separators that is no
    // number, such as "" or "1.2.3", throws and its message takes the plan's place.
    if (!ParseNumber(ELeft->text(), left) || !ParseNumber(ETop->text(), top) || !ParseNumber(EWidth->text(), width)) {
      LPlan->setText(QStringLiteral("Enter the distances and the bar width as numbers."));
      LWarning->hide();
    } else {
      const TPlanAnswer answer = FPlanner(left, top, width);
      LPlan->setText(answer.Text);
      // The refusal is also the tooltip of both labels, so a long reason can be read in full.
      LPlan->setToolTip(answer.Refusal);
      LWarning->setToolTip(answer.Refusal);
      LWarning->setVisible(!answer.Refusal.isEmpty());
    }
  } catch (const std::exception& e) {
    LPlan->setText(QString::fromUtf8(e.what()));
    LWarning->hide();
  }
  LayOutPlan();
}

void TFormPrint::FormCreate() {
  // Stored as numbers; FormShow formats them, so they appear as "10.00" and "0.20" in the current
  // locale.
  LeftMM = 10.0;
  TopMM = 10.0;
  WidthMM = 0.2;
}

void TFormPrint::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows, such as a restore by the window system, leave the user's typing untouched.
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
  // 1234.5 becomes "1234.50", never "1,234.50", which ParseNumber would refuse.
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', 2);
}

bool TFormPrint::ParseNumber(const QString& text, double& value) {
  QLocale locale;
  const QString separator = locale.decimalPoint();
  // Only digits and the whole separator pass, so a minus sign, spaces or an exponent make this
  // return false.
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

QLineEdit* TFormPrint::EditFor(TField field) const {
  switch (field) {
    case fTop:
      return ETop;
    case fWidth:
      return EWidth;
    case fNone:
    case fLeft:
      break;
  }
  // fNone and fLeft both fall through to ELeft.
  return ELeft;
}

bool TFormPrint::Accept(QLineEdit* edit, double& field, const QString& message) {
  // The field is written only on success, but fields accepted earlier keep their new values even
  // when a later one fails.
  if (ParseNumber(edit->text(), field)) return true;
  const QString hint = SeparatorHint(edit->text());
  FDesktop.ShowError(this, QStringLiteral("Error"), hint.isEmpty() ? message : message + QLatin1Char('\n') + hint);
  edit->setFocus(Qt::OtherFocusReason);
  return false;
}

void TFormPrint::BOKClick() {
  // Each failure shows its own message, focuses its edit and stops, so at most one error box
  // appears.
  if (!Accept(ELeft, LeftMM, QStringLiteral("Left Error"))) return;
  if (!Accept(ETop, TopMM, QStringLiteral("Top Error"))) return;
  if (!Accept(EWidth, WidthMM, QStringLiteral("Bar Width Error"))) return;
  if (FPlanner) {
    // Asked again with the stored values, because the live plan may be stale or have shown only a
    // parse message.
    const TPlanAnswer answer = FPlanner(LeftMM, TopMM, WidthMM);
    if (!answer.Refusal.isEmpty()) {
      FDesktop.ShowError(this, QStringLiteral("Off the Page"), answer.Refusal);
      EditFor(answer.Cause)->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  accept();
}

void TFormPrint::BCancelClick() { reject(); }

}  // namespace zimbrel
