/*
 * An integer spin box whose line-edit text is the value itself. Value parses the text on each
 * call. SetValue and stepBy write clamped text, while validate admits any digits and signs, so an
 * out-of-range number can stand while the user types. Typed text is clamped only in focusOutEvent,
 * and only when the focus leaves for something other than a popup or another window.
 */
#include "SpinEdit.h"

#include <QFocusEvent>
#include <QLineEdit>

#include <algorithm>

namespace zimbrel {

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setKeyboardTracking(true);
  // Connected to the line edit, so Changed fires for SetText as well as for typing.
  connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinEdit::Changed);
}

void TSpinEdit::SetRange(int minValue, int maxValue) {
  FMinValue = minValue;
  // A maximum below the minimum collapses the range: SetRange(5, 2) gives 5 to 5.
  FMaxValue = std::max(minValue, maxValue);
}

int TSpinEdit::Value() const {
  bool ok = false;
  const int value = Text().toInt(&ok, 10);
  // Text that does not parse, such as "", "-" or a number too long for int, reads as the minimum.
  return ok ? value : FMinValue;
}

void TSpinEdit::SetValue(int value) { SetText(QString::number(Bounded(value))); }

QString TSpinEdit::Text() const { return lineEdit()->text(); }

void TSpinEdit::SetText(const QString& text) { lineEdit()->setText(text); }

// Taking long long lets stepBy add steps to INT_MAX without overflowing before the clamp.
int TSpinEdit::Bounded(long long value) const {
  return static_cast<int>(std::clamp<long long>(value, FMinValue, FMaxValue));
}

void TSpinEdit::stepBy(int steps) {
  SetText(QString::number(Bounded(static_cast<long long>(Value()) + steps)));
}

QValidator::State TSpinEdit::validate(QString& input, int& /*pos*/) const {
  for (const QChar c : input) {
    const char16_t u = c.unicode();
    if (!((u >= u'0' && u <= u'9') || u == u'-' || u == u'+')) return QValidator::Invalid;
  }
  return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
  return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  QAbstractSpinBox::focusOutEvent(event);
  // A message box, a menu or another program taking over leaves the control focused within
  // its window: the typed value stays until the user really moves on.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  const int value = Value();
  // Only an out-of-range value is rewritten, so in-range text such as "+7" is left exactly as
  // typed.
  if (Bounded(value) != value) SetValue(value);
}

}  // namespace zimbrel
