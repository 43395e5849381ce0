/*
 * Edits one design object through a form whose rows change with the object's type. ShowObject
 * copies the object into FObject and fills every control while FLoading is set, so those
 * programmatic changes commit nothing. Each control's handler writes one member of FObject and
 * calls Commit. Commit emits Edited with the index, the whole changed copy and a caption for the
 * undo step. The owner is left to apply the change. The two field buttons insert a "{name}"
 * placeholder into the Data or Text edit they sit beside.
 */
#include "DesignerProperties.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "DesignerModel.h"

namespace zimbrel {

using namespace labels;

namespace {

// The default step is the snap step, so each arrow click moves by one grid step.
QDoubleSpinBox* MmBox(QWidget* parent, double low, double high, double step = SnapStepMM) {
  auto* box = new QDoubleSpinBox(parent);
  box->setRange(low, high);
  box->setDecimals(2);
  box->setSingleStep(step);
  box->setSuffix(QStringLiteral(" mm"));
  // One change per finished value, not one per key.
  box->setKeyboardTracking(false);
  return box;
}

// The field takes the spare width (stretch 1), and the button keeps its own size.
QWidget* WithButton(QWidget* parent, QWidget* field, QToolButton* button) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(field, 1);
  h->addWidget(button);
  return row;
}

QToolButton* FieldButton(QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(QStringLiteral("{ }"));
  button->setToolTip(QStringLiteral("Insert a field of the records"));
  // InstantPopup opens the menu on a click; SetFields fills the menu.
  button->setPopupMode(QToolButton::InstantPopup);
  button->setMenu(new QMenu(button));
  return button;
}

}  // namespace

TDesignerProperties::TDesignerProperties(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DesignerProperties"));
  auto* outer = new QVBoxLayout(this);
  FForm = new QFormLayout;
  outer->addLayout(FForm);
  outer->addStretch(1);
  FForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  Kind =
      new QLabel(QStringLiteral("Nothing chosen: add an object or click one on the label."), this);
  Kind->setWordWrap(true);
  // Kind is row 0 of the form; ShowRowsFor removes rows from 1 upward, so this caption always
  // stays.
  FForm->addRow(Kind);

  // Positions may be negative or far off the label; sizes start at 0.
  EX = MmBox(this, -1000, 1000);
  EY = MmBox(this, -1000, 1000);
  EWidth = MmBox(this, 0, 2000);
  EHeight = MmBox(this, 0, 2000);
  CBRotation = new QComboBox(this);
  // Each item's data holds the angle, so ShowObject can find the object's rotation with findData.
  for (int angle : {0, 90, 180, 270}) CBRotation->addItem(QStringLiteral("%1°").arg(angle), angle);
  CBStyle = new QComboBox(this);
  CBStyle->addItems(DesignStyleNames());
  EData = new QLineEdit(this);
  FDataField = FieldButton(this);
  EModule = MmBox(this, 0, 10, 0.01);
  EModule->setDecimals(3);
  // The minimum, 0, shows as "Automatic"; the handler turns it into no module value.
  EModule->setSpecialValueText(QStringLiteral("Automatic"));
  CBShowText = new QCheckBox(QStringLiteral("Human-readable text"), this);
  CBCheck = new QCheckBox(QStringLiteral("Add check characters"), this);
  EAddOn = new QLineEdit(this);
  EText = new QLineEdit(this);
  FTextField = FieldButton(this);
  CBFont = new QFontComboBox(this);
  ESize = new QDoubleSpinBox(this);
  ESize->setRange(1, 300);
  ESize->setSuffix(QStringLiteral(" pt"));
  ESize->setKeyboardTracking(false);
  CBBold = new QCheckBox(QStringLiteral("Bold"), this);
  CBItalic = new QCheckBox(QStringLiteral("Italic"), this);
  auto* styleRow = new QWidget(this);
  auto* styleLayout = new QHBoxLayout(styleRow);
  styleLayout->setContentsMargins(0, 0, 0, 0);
  styleLayout->addWidget(CBBold);
  styleLayout->addWidget(CBItalic);
  styleLayout->addStretch();
  CBAlign = new QComboBox(this);
  CBAlign->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
  EColor = new QLineEdit(this);
  EColor->setPlaceholderText(QStringLiteral("#000000"));
  ELine = MmBox(this, 0, 50, 0.1);
  EFill = new QLineEdit(this);
  EFill->setPlaceholderText(QStringLiteral("none"));
  EFile = new QLineEdit(this);
  auto* browse = new QToolButton(this);
  browse->setText(QStringLiteral("..."));
  browse->setToolTip(QStringLiteral("Choose a PNG or SVG picture"));

  // AddRow only records the rows, in this order; nothing enters the form until ShowRowsFor picks
  // the rows for a type.
  AddRow(QStringLiteral("X:"), EX);
  AddRow(QStringLiteral("Y:"), EY);
  AddRow(QStringLiteral("Width:"), EWidth);
  AddRow(QStringLiteral("Height:"), EHeight);
  AddRow(QStringLiteral("Rotation:"), CBRotation);
  AddRow(QStringLiteral("Style:"), CBStyle);
  AddRow(QStringLiteral("Data:"), WithButton(this, EData, FDataField));
  AddRow(QStringLiteral("Module:"), EModule);
  AddRow(QString(), CBShowText);
  AddRow(QString(), CBCheck);
  AddRow(QStringLiteral("Add-on:"), EAddOn);
  AddRow(QStringLiteral("Text:"), WithButton(this, EText, FTextField));
  AddRow(QStringLiteral("Font:"), CBFont);
  AddRow(QStringLiteral("Size:"), ESize);
  AddRow(QString(), styleRow);
  AddRow(QStringLiteral("Align:"), CBAlign);
  AddRow(QStringLiteral("Line:"), ELine);
  AddRow(QStringLiteral("Fill:"), EFill);
  AddRow(QStringLiteral("File:"), WithButton(this, EFile, browse));
  AddRow(QStringLiteral("Colour:"), EColor);

  // A pointer to a member lets one lambda serve every numeric field. FLoading keeps ShowObject's
  // setValue calls from committing. X and Y share the caption "Move".
  const auto onValue = [this](QDoubleSpinBox* box, const QString& what, double TDesignObject::*m) {
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, what, m](double v) {
      if (FLoading) return;
      FObject.*m = v;
      Commit(what);
    });
  };
  onValue(EX, QStringLiteral("Move"), &TDesignObject::X);
  onValue(EY, QStringLiteral("Move"), &TDesignObject::Y);
  onValue(EWidth, QStringLiteral("Change Width"), &TDesignObject::Width);
  onValue(EHeight, QStringLiteral("Change Height"), &TDesignObject::Height);
  onValue(ESize, QStringLiteral("Change Size"), &TDesignObject::Size);
  onValue(ELine, QStringLiteral("Change Line"), &TDesignObject::Line);
  connect(EModule, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (FLoading) return;
    // 0 means automatic and is stored as no value; anything above 0 becomes an explicit module
    // width.
    FObject.ModuleMM = v > 0 ? std::optional<double>(v) : std::nullopt;
    Commit(QStringLiteral("Change Module"));
  });
  const auto onText = [this](QLineEdit* edit, const QString& what, std::string TDesignObject::*m) {
    // editingFinished also fires on Enter or focus loss with unchanged text. The comparison below
    // keeps that from making an empty undo step. The FIndex check covers focus leaving after the
    // selection has been cleared.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, what, m] {
      if (FLoading || FIndex < 0) return;
      const std::string now = edit->text().toStdString();
      if (FObject.*m == now) return;
      FObject.*m = now;
      Commit(what);
    });
  };
  onText(EData, QStringLiteral("Change Data"), &TDesignObject::Data);
  onText(EAddOn, QStringLiteral("Change Add-on"), &TDesignObject::AddOn);
  onText(EText, QStringLiteral("Change Text"), &TDesignObject::Text);
  onText(EColor, QStringLiteral("Change Colour"), &TDesignObject::Color);
  onText(EFill, QStringLiteral("Change Fill"), &TDesignObject::Fill);
  onText(EFile, QStringLiteral("Change Picture"), &TDesignObject::File);
  const auto onCheck = [this](QCheckBox* box, const QString& what, bool TDesignObject::*m) {
    connect(box, &QCheckBox::toggled, this, [this, what, m](bool on) {
      if (FLoading) return;
      FObject.*m = on;
      Commit(what);
    });
  };
  onCheck(CBShowText, QStringLiteral("Change Text Line"), &TDesignObject::ShowText);
  onCheck(CBCheck, QStringLiteral("Change Check Characters"), &TDesignObject::Check);
  onCheck(CBBold, QStringLiteral("Change Bold"), &TDesignObject::Bold);
  onCheck(CBItalic, QStringLiteral("Change Italic"), &TDesignObject::Italic);
  // activated fires only when the user picks an item, never on setCurrentIndex, so these combo
  // handlers need no FLoading check.
  connect(CBRotation, &QComboBox::activated, this, [this] {
    FObject.Rotation = CBRotation->currentData().toInt();
    Commit(QStringLiteral("Rotate"));
  });
  connect(CBStyle, &QComboBox::activated, this, [this] {
    FObject.Style = CBStyle->currentText().toStdString();
    Commit(QStringLiteral("Change Style"));
  });
  connect(CBAlign, &QComboBox::activated, this, [this](int i) {
    // The item's position becomes the alignment, so the Left, Center, Right order must match
    // TTextAlign's order.
    FObject.Align = static_cast<TTextAlign>(i);
    Commit(QStringLiteral("Change Alignment"));
  });
  // currentFontChanged also fires on setCurrentFont in ShowObject, hence the FLoading check.
  connect(CBFont, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
    if (FLoading) return;
    FObject.Font = font.family().toStdString();
    Commit(QStringLiteral("Change Font"));
  });
  connect(browse, &QToolButton::clicked, this, &TDesignerProperties::BrowseImage);
  for (QToolButton* button : {FDataField, FTextField}) {
    QLineEdit* edit = button == FDataField ? EData : EText;
    connect(button->menu(), &QMenu::triggered, this, [this, edit](QAction* action) {
      // The chosen menu decides the target: the edit beside its button receives the field.
      FLastTemplate = edit;
      InsertField(action->data().toString());
    });
  }
  // The panel starts with nothing chosen: only Kind's row is shown.
  ShowObject(-1, nullptr);
}

void TDesignerProperties::AddRow(const QString& label, QWidget* field) {
  // Rows without a caption (the check boxes and the bold/italic row) are later added spanning the
  // whole form.
  QLabel* caption = label.isEmpty() ? nullptr : new QLabel(label, this);
  FRows.push_back({caption, field});
}

void TDesignerProperties::ShowRowsFor(std::optional<TDesignObjectType> type) {
  // Only the rows of the type are in the form: hidden rows would still take their room.
  while (FForm->rowCount() > 1) {
    // The row's layout items are ours to delete; the widgets stay for the next object.
    const QFormLayout::TakeRowResult taken = FForm->takeRow(1);
    delete taken.labelItem;
    delete taken.fieldItem;
  }
  // Widgets taken out of the form remain children of this panel, so each is hidden first and only
  // the rows chosen below are shown again.
  for (const auto& [caption, field] : FRows) {
    if (caption != nullptr) caption->hide();
    field->hide();
  }
  if (!type) return;
  const bool barcode = *type == TDesignObjectType::Barcode;
  const bool text = *type == TDesignObjectType::Text;
  const bool shape = *type == TDesignObjectType::Box || *type == TDesignObjectType::Line;
  const bool image = *type == TDesignObjectType::Image;
  const auto shown = [&](QWidget* w) {
    // A row matches its control or the control's container. For example, the Data row is EData's
    // parent from WithButton, and the bold/italic row is CBBold's parent, so CBItalic appears with
    // it.
    const auto is = [w](QWidget* control) { return w == control || w == control->parentWidget(); };
    if (is(EX) || is(EY) || is(EWidth)) return true;
    // A text's height follows its font, so it has no height row.
    if (is(EHeight)) return !text;
    if (is(CBRotation)) return barcode || text || image;
    if (is(CBStyle) || is(EData) || is(EModule) || is(CBShowText) || is(CBCheck) || is(EAddOn))
      return barcode;
    if (is(EText) || is(CBFont) || is(ESize) || is(CBBold) || is(CBAlign)) return text;
    if (is(ELine)) return shape;
    if (is(EFill)) return *type == TDesignObjectType::Box;
    if (is(EFile)) return image;
    // Every type except a picture has a colour.
    if (is(EColor)) return !image;
    return false;
  };
  for (const auto& [caption, field] : FRows) {
    if (!shown(field)) continue;
    if (caption != nullptr) {
      FForm->addRow(caption, field);
      caption->show();
    } else {
      FForm->addRow(field);
    }
    field->show();
  }
}

void TDesignerProperties::ShowObject(int index, const TDesignObject* object) {
  // A null object means no selection, whatever index is passed.
  FIndex = object != nullptr ? index : -1;
  const bool any = FIndex >= 0;
  if (!any) {
    ShowRowsFor(std::nullopt);
    Kind->setText(QStringLiteral("Nothing chosen: add an object or click one on the label."));
    return;
  }
  FLoading = true;
  FObject = *object;
  const TDesignObject& o = *object;
  // The number is 1-based; for example, index 0 of a text reads "Text 1".
  Kind->setText(QStringLiteral("<b>%1</b> %2").arg(TypeCaption(o.Type)).arg(index + 1));
  ShowRowsFor(o.Type);
  EX->setValue(o.X);
  EY->setValue(o.Y);
  EWidth->setValue(o.Width);
  EHeight->setValue(o.Height);
  // For barcodes and texts, a width of 0 shows as "Automatic"; other types show plain 0.
  EWidth->setSpecialValueText(o.Type == TDesignObjectType::Barcode ||
                                      o.Type == TDesignObjectType::Text
                                  ? QStringLiteral("Automatic")
                                  : QString());
  // A rotation missing from the list makes findData return -1, so 0° is shown.
  CBRotation->setCurrentIndex(std::max(0, CBRotation->findData(o.Rotation)));
  const int style = CBStyle->findText(QString::fromStdString(o.Style));
  // A non-empty style that is not in the list is added, so that setCurrentText can select it; an
  // empty style is not added.
  if (style < 0 && !o.Style.empty()) CBStyle->addItem(QString::fromStdString(o.Style));
  CBStyle->setCurrentText(QString::fromStdString(o.Style));
  EData->setText(QString::fromStdString(o.Data));
  EModule->setValue(o.ModuleMM.value_or(0));
  CBShowText->setChecked(o.ShowText);
  CBCheck->setChecked(o.Check);
  EAddOn->setText(QString::fromStdString(o.AddOn));
  EText->setText(QString::fromStdString(o.Text));
  CBFont->setCurrentFont(QFont(QString::fromStdString(o.Font)));
  ESize->setValue(o.Size);
  CBBold->setChecked(o.Bold);
  CBItalic->setChecked(o.Italic);
  CBAlign->setCurrentIndex(static_cast<int>(o.Align));
  EColor->setText(QString::fromStdString(o.Color));
  ELine->setValue(o.Line);
  EFill->setText(QString::fromStdString(o.Fill));
  EFile->setText(QString::fromStdString(o.File));
  // Until a field button is used, fields go into a barcode's Data edit or else into the Text edit.
  FLastTemplate = o.Type == TDesignObjectType::Barcode ? EData : EText;
  FLoading = false;
}

// The item shows the field in braces; its data keeps the bare name that InsertField wraps.
void TDesignerProperties::SetFields(const QStringList& fields) {
  for (QToolButton* button : {FDataField, FTextField}) {
    QMenu* menu = button->menu();
    menu->clear();
    for (const QString& field : fields) {
      QAction* action = menu->addAction(QStringLiteral("{%1}").arg(field));
      action->setData(field);
    }
    // With no fields, both buttons are disabled and their menus are empty.
    button->setEnabled(!fields.isEmpty());
  }
}

void TDesignerProperties::InsertField(const QString& field) {
  // Nothing chosen, or no edit to receive the field: the request is ignored.
  if (FIndex < 0 || FLastTemplate == nullptr) return;
  QString name = field;
  // Braces in a column's name would end the field early; such a column cannot be a field.
  if (name.contains(QLatin1Char('{')) || name.contains(QLatin1Char('}'))) return;
  FLastTemplate->insert(QStringLiteral("{%1}").arg(name));
  // QLineEdit::insert puts the placeholder at the cursor. Emitting editingFinished then runs the
  // edit's onText handler, so the insertion is committed as one step.
  emit FLastTemplate->editingFinished();
}

void TDesignerProperties::Commit(const QString& what) {
  // With nothing chosen there is no object to change; otherwise the whole edited copy is sent.
  if (FIndex < 0) return;
  emit Edited(FIndex, FObject, what);
}

}  // namespace zimbrel
