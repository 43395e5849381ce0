#pragma once

#include <QDialog>

#include <functional>
#include <stdexcept>

#include "Desktop.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zimbrel {

// A text that holds only number characters but is no number.
class EConvertError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Where the symbol goes on the page and how wide its module is, in millimetres.
class TFormPrint : public QDialog {
  Q_OBJECT

public:
  explicit TFormPrint(QWidget* parent = nullptr, TDesktop desktop = TDesktop::Standard());

  // What the three values would print: a line for the user and, when the print can't be
  // made (the symbol off the page), why.
  enum TField { fNone, fLeft, fTop, fWidth };
  struct TPlanAnswer {
    QString Text;
    QString Refusal;
    TField Cause = fNone;  // the value to change first when refused
  };
  using TPlanner = std::function<TPlanAnswer(double leftMM, double topMM, double widthMM)>;
  // With a planner the dialog shows, live, what reaches the paper under the three rows, and
  // refuses values that would not print.
  void SetPlanner(TPlanner planner);
  // The caption of the button that closes the dialog with OK ("&Print", "&Export").
  void SetActionCaption(const QString& caption);

  double LeftMM = 0;
  double TopMM = 0;
  double WidthMM = 0;

  // True with the number stored in value; false, value unchanged, when the text holds a
  // character other than a digit or the locale's decimal separator. Raises EConvertError
  // when the text is made of those characters but is no finite number.
  static bool ParseNumber(const QString& text, double& value);
  // "0.00" with the locale's decimal separator and no thousands separator.
  static QString FormatNumber(double value);

  void FormCreate();
  void FormShow();
  void BOKClick();
  void BCancelClick();

  QLineEdit* ELeft = nullptr;
  QLineEdit* ETop = nullptr;
  QLineEdit* EWidth = nullptr;
  QPushButton* BOK = nullptr;
  QPushButton* BCancel = nullptr;
  // The planner's line and, below it, the warning when the values would not print; both
  // hidden without a planner.
  QLabel* LPlan = nullptr;
  QLabel* LWarning = nullptr;
  QFrame* Bevel1 = nullptr;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void createControls();
  bool Accept(QLineEdit* edit, double& field, const QString& message);
  void UpdatePlan();
  // Gives the planner's lines the height their text needs, the buttons below them.
  void LayOutPlan();
  QLineEdit* EditFor(TField field) const;

  TDesktop FDesktop;
  TPlanner FPlanner;
};

}  // namespace zimbrel
