#pragma once

#include <QAbstractSpinBox>

namespace zimbrel {

// An integer box with arrows whose text is what the user typed: a value outside the range
// is kept (and reported) while the user types, and goes back to the nearest bound only when
// the focus moves to another control of the window.
class TSpinEdit : public QAbstractSpinBox {
  Q_OBJECT

public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  int MinValue() const { return FMinValue; }
  int MaxValue() const { return FMaxValue; }
  void SetRange(int minValue, int maxValue);

  // The text read as an integer; a text that is none (empty, a lone sign, too long) reads
  // as the minimum.
  int Value() const;
  // Shows the value, brought into the range.
  void SetValue(int value);
  QString Text() const;
  void SetText(const QString& text);

  void stepBy(int steps) override;
  // Digits and signs only, as typed; no range check here.
  QValidator::State validate(QString& input, int& pos) const override;

signals:
  // Every change of the text, typed or set.
  void Changed();

protected:
  StepEnabled stepEnabled() const override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  int Bounded(long long value) const;

  int FMinValue = 0;
  int FMaxValue = 100;
};

}  // namespace zimbrel
