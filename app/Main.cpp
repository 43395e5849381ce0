/*
 * Builds the main window of a barcode editor by hand: fixed-geometry controls, menus, tab order,
 * the TQuorvBarcode component, then signal connections, and finally FormCreate and any stored
 * settings. Handlers pass each edit to the component, whose OnChange calls BarcodeChange. That
 * redraws the preview, stores the settings and runs the built-in scan check to fill the status
 * line. FSymbolProblem, set when no symbol could be drawn, makes save, copy, print and PDF export
 * refuse through RequireSymbol. File, font and colour dialogs are made on first use and kept.
 */
#include "Main.h"

#include "Designer.h"
#include "LabelsDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Contrast.h"
#include "FontDialog.h"
#include "PrintFo.h"
#include "PrintPlan.h"
#include "QtBitmap.h"
#include "QtCanvas.h"
#include "ScanCheck.h"
#include "SpinEdit.h"
#include "StatusLabel.h"
#include "SymbolFile.h"
#include "hakkinda.h"

namespace zimbrel {

namespace {

// The central widget has this fixed size; the window follows it through the layout's fixed size
// constraint.
constexpr int ClientWidth = 765;
constexpr int ClientHeight = 528;
// PDF pages are written at a printer's resolution, so the bars land on whole dots.
constexpr int PdfDpi = 600;

// Each item's id is its index, and RGRotationClick casts that id straight to TBarcodeRotation, so
// this order must follow that enumeration.
const char* const RotationItems[] = {"0", "90", "180", "270"};
// Button ids are indices that RGStyleClick casts to TBarcodeStyle, so the order must match that
// enumeration; the assertion below checks only the count.
const char* const StyleItems[] = {"Code 39",  "Code 128 A", "Code 128 B", "Code 128 C", "Code 25 Inter",
                                  "Codabar",  "EAN 8",      "EAN 13",     "UPC A",      "UPC E",
                                  "Code 128", "GS1-128",    "ITF-14"};
static_assert(std::size(StyleItems) == BarcodeStyleCount);
// The ten styles of the original form keep their places in two columns of five; the styles
// of shipping labels continue the same two columns below them.
constexpr int ClassicStyleCount = bsUPCE + 1;
// With ten classic styles this gives 5 rows. The 3 further styles need (3 + 1) / 2 = 2 more rows,
// so StyleRows is 7.
constexpr int ClassicStyleRows = ClassicStyleCount / 2;
constexpr int StyleRows = ClassicStyleRows + (BarcodeStyleCount - ClassicStyleCount + 1) / 2;
// The settings' frame; the style box ends clear of its bottom line.
const QRect SettingsFrame{13, 10, 744, 124};
// QRect's bottom() is top + height - 1 = 133, so the height is 133 - 16 = 117. The box then spans
// y 13 to 129, four pixels above the frame's bottom line.
const QRect StyleBox{506, 13, 236, SettingsFrame.bottom() - 3 - 13};

QLabel* NewLabel(QWidget* parent, const char* name, const char* text, const QRect& geometry,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(geometry);
  label->setAlignment(alignment);
  FitCaption(label);
  return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption, const QRect& geometry) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(geometry);
  button->setAutoDefault(false);
  return button;
}

QFrame* NewBevel(QWidget* parent, const char* name, int shadow, const QRect& geometry) {
  auto* bevel = new QFrame(parent);
  bevel->setObjectName(QString::fromLatin1(name));
  bevel->setFrameStyle(shadow);
  bevel->setGeometry(geometry);
  return bevel;
}

// A captioned box of radio buttons laid out column by column, each item's id its index.
QButtonGroup* NewRadioGroup(QGroupBox* box, const char* const* items, int count, int columns) {
  auto* group = new QButtonGroup(box);
  group->setExclusive(true);
  // The row count is rounded up. The four rotations in one column give 4 rows; 5 items in 2
  // columns would give 3.
  const int rows = (count + columns - 1) / columns;
  // Below the caption, which sits in the frame's top line, and clear of the other three.
  const int top = box->fontMetrics().height() + 2;
  const int left = 8;
  const int rowHeight = (box->height() - top - 5) / rows;
  const int columnWidth = (box->width() - left - 5) / columns;
  for (int i = 0; i < count; ++i) {
    auto* item = new QRadioButton(QString::fromLatin1(items[i]), box);
    item->setObjectName(box->objectName() + QString::number(i));
    // Items fill column by column: item i goes to column i / rows and row i % rows.
    item->setGeometry(left + (i / rows) * columnWidth, top + (i % rows) * rowHeight, columnWidth, rowHeight);
    group->addButton(item, i);
  }
  return group;
}

// The styles on a two-column grid: the ten classic ones column by column, the rest row by
// row below them, every row the same height.
QButtonGroup* NewStyleGroup(QGroupBox* box) {
  auto* group = new QButtonGroup(box);
  group->setExclusive(true);
  const int top = box->fontMetrics().height() + 2;
  const int left = 8;
  // Every row shares one height, so the shipping-label rows line up with the classic ones.
  const int rowHeight = (box->height() - top - 4) / StyleRows;
  const int columnWidth = (box->width() - left - 5) / 2;
  for (int i = 0; i < BarcodeStyleCount; ++i) {
    const bool classic = i < ClassicStyleCount;
    // With ten classic styles, Code 128 (i = 10) lands in column 0, row 5, GS1-128 (11) in column
    // 1, row 5, and ITF-14 (12) in column 0, row 6.
    const int column = classic ? i / ClassicStyleRows : (i - ClassicStyleCount) % 2;
    const int row = classic ? i % ClassicStyleRows : ClassicStyleRows + (i - ClassicStyleCount) / 2;
    auto* item = new QRadioButton(QString::fromLatin1(StyleItems[i]), box);
    item->setObjectName(box->objectName() + QString::number(i));
    item->setGeometry(left + column * columnWidth, top + row * rowHeight, columnWidth, rowHeight);
    group->addButton(item, i);
  }
  return group;
}

// Captions sit in the frame's top line, as desktops draw group boxes, not above it.
const char GroupBoxStyle[] =
    "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px; padding: 0 2px; }";

// Only these two styles enable the add-on field, and only for them does the scan check look for an
// add-on.
bool TakesAddOn(TBarcodeStyle style) { return style == bsEAN13 || style == bsUPCA; }

// The group an exclusive radio button belongs to: its button group, else its parent (where
// automatic exclusivity applies); nullptr for any other widget.
const QObject* RadioGroupOf(const QWidget* widget) {
  const auto* radio = qobject_cast<const QRadioButton*>(widget);
  if (radio == nullptr) return nullptr;
  // An explicit button group takes precedence over grouping by parent.
  if (radio->group() != nullptr) return radio->group();
  return radio->autoExclusive() ? radio->parentWidget() : nullptr;
}

QAbstractButton* CheckedIn(const QObject* group) {
  if (const auto* buttons = qobject_cast<const QButtonGroup*>(group)) return buttons->checkedButton();
  // Only direct children without a button group count, matching how automatic exclusivity groups
  // radio buttons by parent.
  for (QRadioButton* radio : group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
    if (radio->isChecked() && radio->group() == nullptr) return radio;
  return nullptr;
}

QString WithDefaultSuffix(const QString& fileName, const QString& suffix) {
  // A name that already has a suffix, or that ends in '/', is kept as it is. Otherwise "sym" with
  // "png" becomes "sym.png".
  if (!QFileInfo(fileName).suffix().isEmpty() || fileName.endsWith(QLatin1Char('/'))) return fileName;
  return fileName + QLatin1Char('.') + suffix;
}

QFont DialogFont(const TFont& font) {
  QFont result(QString::fromLatin1(font.Name.data(), static_cast<qsizetype>(font.Name.size())));
  // The dialog lists installed faces only; it opens on the one that is drawn for the name.
  result.setFamily(QFontInfo(result).family());
  // A size of 0 or less falls back to a default TFont's size.
  result.setPointSize(font.Size > 0 ? font.Size : TFont{}.Size);
  result.setBold((font.Style & fsBold) != 0);
  result.setItalic((font.Style & fsItalic) != 0);
  result.setUnderline((font.Style & fsUnderline) != 0);
  result.setStrikeOut((font.Style & fsStrikeOut) != 0);
  return result;
}

// The chosen font over the current one: what the dialog does not offer (colour, character
// set) stays as it was.
TFont ComponentFont(const QFont& chosen, const TFont& current, int screenDpi) {
  const QString family = chosen.family();
  // TFont keeps its name as Latin-1 bytes, so a family name that Latin-1 can't hold is refused
  // before any field changes.
  for (const QChar c : family) {
    if (c.unicode() > 0xFF)
      throw EBarcodeError(QStringLiteral("The font \"%1\" can't be used: its name has characters outside Latin-1")
                              .arg(family)
                              .toStdString());
  }
  TFont font = current;
  const QByteArray name = family.toLatin1();
  font.Name.assign(name.constData(), static_cast<std::size_t>(name.size()));
  // The size is taken from whole points, else rounded fractional points, else pixels converted at
  // the screen's resolution: 16 px at 96 dpi gives 12 pt. If none of these is positive, the
  // current size stays.
  if (chosen.pointSize() > 0) font.Size = chosen.pointSize();
  else if (chosen.pointSizeF() > 0) font.Size = static_cast<int>(std::lround(chosen.pointSizeF()));
  else if (chosen.pixelSize() > 0) font.Size = static_cast<int>(std::lround(chosen.pixelSize() * 72.0 / screenDpi));
  // The height is in screen pixels: 9 pt at 96 dpi gives lround(12.0) = 12.
  font.Height = static_cast<int>(std::lround(font.Size * screenDpi / 72.0));
  // The style is rebuilt from the four flags alone; any other style bit in the current font is
  // dropped.
  font.Style = (chosen.bold() ? fsBold : 0u) | (chosen.italic() ? fsItalic : 0u) |
               (chosen.underline() ? fsUnderline : 0u) | (chosen.strikeOut() ? fsStrikeOut : 0u);
  return font;
}

// "Can't find printer", with the reason when the print service itself is not running.
QString NoPrinterMessage() {
  // An empty answer means there is no specific reason to add.
  const QString problem = PrintServiceProblem();
  return problem.isEmpty() ? QStringLiteral("Can't find printer") : QStringLiteral("Can't find printer: ") + problem;
}

}  // namespace

// The order matters: the controls exist before menus, tab order and connections refer to them.
// FormCreate runs only once everything is wired, and stored settings are applied last so they
// override the built-in defaults.
TFormMain::TFormMain(TDesktop desktop, QWidget* parent) : QMainWindow(parent), FDesktop(std::move(desktop)) {
  setObjectName(QStringLiteral("FormMain"));
  setWindowTitle(QStringLiteral("Varnok Zimbrel"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFont(FormFont());
  createControls();
  createMenus();
  setTabOrders();
  createComponent();
  connectHandlers();

  statusBar()->setSizeGripEnabled(false);
  // With a fixed size constraint, adjustSize fixes the window to its content, so the user can't
  // resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
  // The window is centred on the primary screen's available area when there is one.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  RunGuarded(FDesktop, this, [this] { FormCreate(); });
  // Without OpenSettings, FSettings stays null and StoreSettings never writes anything.
  if (FDesktop.OpenSettings) {
    RunGuarded(FDesktop, this, [this] {
      FSettings = FDesktop.OpenSettings();
      ApplySettings(LoadWindowSettings(*FSettings));
    });
  }
}

TFormMain::~TFormMain() {
  // Nothing may redraw into a window that is going away.
  if (FQuorvBarcode) FQuorvBarcode->OnChange = nullptr;
}

void TFormMain::createControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("Client"));
  client->setFixedSize(ClientWidth, ClientHeight);
  setCentralWidget(client);

  // Down to the preview, for the rows of shipping-label styles under the ten.
  NewBevel(client, "Bevel1", QFrame::Panel | QFrame::Raised, SettingsFrame);
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  NewLabel(client, "Label1", "Barcode Value", {70, 23, 70, 13}, right);
  // This initial value matches the text createComponent gives the barcode, and FormCreate pushes
  // it again.
  EValue = new QLineEdit(QStringLiteral("8690504511113"), client);
  EValue->setObjectName(QStringLiteral("EValue"));
  EValue->setGeometry(155, 19, 198, 21);

  NewLabel(client, "Label3", "Addon (UPC A, EAN 13)", {25, 49, 115, 13}, right);
  EAddOn = new QLineEdit(client);
  EAddOn->setObjectName(QStringLiteral("EAddOn"));
  EAddOn->setGeometry(155, 45, 55, 21);
  EAddOn->setMaxLength(5);
  // FormCreate enables the field, and RGStyleClick later, according to TakesAddOn for the current
  // style.
  EAddOn->setEnabled(false);

  NewLabel(client, "Label2", "Density", {107, 77, 35, 13});
  SEDensity = new TSpinEdit(client);
  SEDensity->setObjectName(QStringLiteral("SEDensity"));
  SEDensity->setGeometry(155, 71, 57, 22);
  // The range is 1 to 20, starting at 2. CurrentSettings clamps to this range before storing.
  SEDensity->SetRange(1, 20);
  SEDensity->SetValue(2);

  NewLabel(client, "Label4", "Height", {111, 100, 31, 13});
  yukseklik = new TSpinEdit(client);
  yukseklik->setObjectName(QStringLiteral("yukseklik"));
  yukseklik->setGeometry(155, 97, 57, 22);
  // The height runs from 10 to 200 and starts at 15, the same height createComponent gives the
  // component in millimetres.
  yukseklik->SetRange(10, 200);
  yukseklik->SetValue(15);

  GroupBox2 = new QGroupBox(client);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(222, 66, 127, 54);
  CBShowValue = new QCheckBox(QStringLiteral("Show Text"), GroupBox2);
  CBShowValue->setObjectName(QStringLiteral("CBShowValue"));
  CBShowValue->setGeometry(11, 11, 86, 15);
  CBShowValue->setChecked(true);
  CBCheckCRC = new QCheckBox(QStringLiteral("CRC Check"), GroupBox2);
  CBCheckCRC->setObjectName(QStringLiteral("CBCheckCRC"));
  CBCheckCRC->setGeometry(11, 33, 78, 16);
  CBCheckCRC->setChecked(true);

  RGRotation = new QGroupBox(QStringLiteral("Rotate"), client);
  RGRotation->setObjectName(QStringLiteral("RGRotation"));
  RGRotation->setGeometry(359, 12, 61, 107);
  RGRotationItems = NewRadioGroup(RGRotation, RotationItems, static_cast<int>(std::size(RotationItems)), 1);
  // No signals are connected yet, so checking the default items here calls no handler.
  RGRotationItems->button(br0)->setChecked(true);

  GroupBox1 = new QGroupBox(QStringLiteral("Align"), client);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(427, 12, 72, 106);
  RBLeft = new QRadioButton(QStringLiteral("Left"), GroupBox1);
  RBLeft->setObjectName(QStringLiteral("RBLeft"));
  RBLeft->setGeometry(11, 19, 57, 15);
  RBRight = new QRadioButton(QStringLiteral("Right"), GroupBox1);
  RBRight->setObjectName(QStringLiteral("RBRight"));
  RBRight->setGeometry(11, 48, 49, 16);
  RBCenter = new QRadioButton(QStringLiteral("Center"), GroupBox1);
  RBCenter->setObjectName(QStringLiteral("RBCenter"));
  RBCenter->setGeometry(12, 78, 53, 16);
  RBCenter->setChecked(true);

  RGStyle = new QGroupBox(QStringLiteral("Barcode Type"), client);
  RGStyle->setObjectName(QStringLiteral("RGStyle"));
  RGStyle->setGeometry(StyleBox);
  RGStyleItems = NewStyleGroup(RGStyle);
  // EAN 13 is preselected, in line with the style createComponent sets.
  RGStyleItems->button(bsEAN13)->setChecked(true);

  // Panel1: one lowered border, the same on every side, around the preview.
  Panel1 = NewBevel(client, "Panel1", QFrame::Panel | QFrame::Sunken, {10, 136, 745, 335});
  // A symbol larger than the panel scrolls inside it; the panel keeps its place and size.
  ImageScroll = new QScrollArea(Panel1);
  ImageScroll->setObjectName(QStringLiteral("ImageScroll"));
  ImageScroll->setGeometry(4, 4, 737, 327);
  ImageScroll->setFrameShape(QFrame::NoFrame);
  // A resizable widget fills the viewport when the symbol is smaller, centred by the label's
  // alignment, and scrolls when it is larger.
  ImageScroll->setWidgetResizable(true);
  ImageScroll->setFocusPolicy(Qt::NoFocus);
  // The label has no parent here; setWidget below reparents it to the scroll area.
  Image = new QLabel;
  Image->setObjectName(QStringLiteral("Image"));
  Image->setAlignment(Qt::AlignCenter);
  Image->setScaledContents(false);
  ImageScroll->setWidget(Image);

  NewBevel(client, "Bevel2", QFrame::Box | QFrame::Sunken, {10, 479, 745, 40});
  // The row centred in its frame, the same gap between every two buttons.
  const struct {
    QPushButton** Button;
    const char* Name;
    const char* Caption;
    int Width;
  } row[] = {{&Button2, "Button2", "&Clipboard", 75}, {&BSave, "BSave", "&Save", 71},
             {&BFont, "BFont", "Fo&nt", 71},          {&BKColor, "BKColor", "C&olor", 71},
             {&BBarColor, "BBarColor", "&Bar color", 71}, {&Button1, "Button1", "&Print", 71},
             {&Button3, "Button3", "&Exit", 71}};
  constexpr int Gap = 7;
  // Starting at -Gap counts one gap fewer than buttons: 75 + 6 × 71 + 6 × 7 = 543. The row then
  // starts at x = 10 + (745 - 543) / 2 = 111.
  int rowWidth = -Gap;
  for (const auto& b : row) rowWidth += b.Width + Gap;
  int x = 10 + (745 - rowWidth) / 2;
  for (const auto& b : row) {
    *b.Button = NewButton(client, b.Name, b.Caption, {x, 489, b.Width, 23});
    x += b.Width + Gap;
  }

  // The same style sheet goes on every group box, so all captions sit in the frame line alike.
  for (QGroupBox* box : {GroupBox2, RGRotation, GroupBox1, RGStyle}) box->setStyleSheet(QLatin1String(GroupBoxStyle));

  ScanLine = new TStatusLabel(this);
  ScanLine->setObjectName(QStringLiteral("ScanLine"));
  ScanLine->setContentsMargins(6, 2, 6, 2);
  statusBar()->addWidget(ScanLine, 1);
}

void TFormMain::createMenus() {
  const auto addItem = [](QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  // The File menu, in its order; a new item goes in here.
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("File1"));
  SAve1 = addItem(file, "SAve1", "&Copy Clipboard");
  Save2 = addItem(file, "Save2", "&Save");
  Save2->setShortcut(QKeySequence::Save);
  Print1 = addItem(file, "Print1", "&Print");
  Print1->setShortcut(QKeySequence::Print);
  PrintSetup1 = addItem(file, "PrintSetup1", "Print Set&up...");
  ExportPdf1 = addItem(file, "ExportPdf1", "Export P&DF...");
  PrintLabels1 = addItem(file, "PrintLabels1", "Print &Labels...");
  DesignLabels1 = addItem(file, "DesignLabels1", "Desi&gn Labels...");
  file->addSeparator()->setObjectName(QStringLiteral("N1"));
  Exit1 = addItem(file, "Exit1", "&Exit");
  Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* properties = menuBar()->addMenu(QStringLiteral("Prope&rties"));
  properties->setObjectName(QStringLiteral("Properties1"));
  Font1 = addItem(properties, "Font1", "&Font");
  Color1 = addItem(properties, "Color1", "&Color");
  BarColor1 = addItem(properties, "BarColor1", "&Bar Color");
  properties->addSeparator();
  // GS1 lets an element's companion stand in another symbol of the same label, so a missing
  // one is only a warning unless the user asks for every symbol to be whole on its own.
  GS1Strict1 = addItem(properties, "GS1Strict1", "Strict &GS1 Checks");
  GS1Strict1->setCheckable(true);
  GS1Strict1->setStatusTip(QStringLiteral(
      "GS1-128: refuse data that lacks an element another one needs, such as (02) without (37)"));
  properties->addSeparator();
  ResetDefaults1 = addItem(properties, "ResetDefaults1", "&Reset to Defaults");

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("Help1"));
  About1 = addItem(help, "About1", "&About");
  About1->setShortcut(QKeySequence(Qt::Key_F1));
  WebSite1 = addItem(help, "WebSite1", "Varnok &Web Site");
}

void TFormMain::setTabOrders() {
  // The chain lists every radio button of both groups. focusNextPrevChild then lets Tab skip from
  // a group's checked button past the rest of its group.
  QList<QWidget*> chain{EValue, EAddOn, SEDensity};
  for (QAbstractButton* item : RGRotationItems->buttons()) chain << item;
  chain << RBLeft << RBRight << RBCenter;
  for (QAbstractButton* item : RGStyleItems->buttons()) chain << item;
  chain << CBShowValue << CBCheckCRC << yukseklik << BSave << BFont << BKColor << BBarColor << Button1 << Button2
        << Button3;
  // setTabOrder links each neighbouring pair in turn, producing one chain from EValue to Button3.
  for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void TFormMain::createComponent() {
  FQuorvBarcode = std::make_unique<TQuorvBarcode>();
  TQuorvBarcode& barcode = *FQuorvBarcode;
  barcode.SetName("QuorvBarcode");
  barcode.SetPlatform(&FWindowPlatform);
  barcode.SetStyle(bsEAN13);
  barcode.SetText("8690504511113");
  barcode.SetHeightMM(15);
  TFont font;
  font.Name = "Times New Roman";
  font.Size = 9;
  // A size of 9 with a height of 12 is what ComponentFont's formula gives for 9 pt at 96 dpi.
  font.Height = 12;
  font.Color = clWindowText;
  font.Style = 0;
  font.Charset = ANSI_CHARSET;
  barcode.SetFont(font);
  barcode.SetBarWidthMM(0.2);
  // Assigned last, so that setting up fires nothing.
  barcode.OnChange = [this](TQuorvBarcode*) { BarcodeChange(); };
}

void TFormMain::connectHandlers() {
  connect(EValue, &QLineEdit::textChanged, this, Guard([this] { EValueChange(); }));
  connect(EAddOn, &QLineEdit::textChanged, this, Guard([this] { EAddOnChange(); }));
  connect(SEDensity, &TSpinEdit::Changed, this, Guard([this] { SEDensityChange(); }));
  connect(yukseklik, &TSpinEdit::Changed, this, Guard([this] { yukseklikChange(); }));
  connect(CBShowValue, &QCheckBox::toggled, this, Guard([this] { CBShowValueClick(); }));
  connect(CBCheckCRC, &QCheckBox::toggled, this, Guard([this] { CBCheckCRCClick(); }));
  // Only the item that becomes selected reports: choosing the selected item again fires
  // nothing.
  connect(RGRotationItems, &QButtonGroup::idToggled, this,
          Guard<int, bool>([this](int, bool on) { if (on) RGRotationClick(); }));
  connect(RGStyleItems, &QButtonGroup::idToggled, this,
          Guard<int, bool>([this](int, bool on) { if (on) RGStyleClick(); }));
  for (QRadioButton* rb : {RBLeft, RBRight, RBCenter})
    connect(rb, &QRadioButton::toggled, this, Guard<bool>([this](bool on) { if (on) RBLeftClick(); }));

  connect(Button2, &QPushButton::clicked, this, Guard([this] { Button2Click(); }));
  connect(BSave, &QPushButton::clicked, this, Guard([this] { BSaveClick(); }));
  connect(BFont, &QPushButton::clicked, this, Guard([this] { BFontClick(); }));
  connect(BKColor, &QPushButton::clicked, this, Guard([this] { BKColorClick(); }));
  connect(BBarColor, &QPushButton::clicked, this, Guard([this] { BBarColorClick(); }));
  connect(Button1, &QPushButton::clicked, this, Guard([this] { Button1Click(); }));
  connect(Button3, &QPushButton::clicked, this, Guard([this] { Exit1Click(); }));

  connect(SAve1, &QAction::triggered, this, Guard([this] { SAve1Click(); }));
  connect(Save2, &QAction::triggered, this, Guard([this] { Save2Click(); }));
  connect(Print1, &QAction::triggered, this, Guard([this] { Print1Click(); }));
  connect(ExportPdf1, &QAction::triggered, this, Guard([this] { ExportPdf1Click(); }));
  connect(PrintSetup1, &QAction::triggered, this, Guard([this] { PrintSetup1Click(); }));
  connect(PrintLabels1, &QAction::triggered, this, Guard([this] { PrintLabels1Click(); }));
  connect(DesignLabels1, &QAction::triggered, this, Guard([this] { DesignLabels1Click(); }));
  connect(Exit1, &QAction::triggered, this, Guard([this] { Exit1Click(); }));
  connect(Font1, &QAction::triggered, this, Guard([this] { Font1Click(); }));
  connect(Color1, &QAction::triggered, this, Guard([this] { Color1Click(); }));
  connect(BarColor1, &QAction::triggered, this, Guard([this] { BarColor1Click(); }));
  connect(About1, &QAction::triggered, this, Guard([this] { About1Click(); }));
  connect(WebSite1, &QAction::triggered, this, Guard([this] { WebSite1Click(); }));
  connect(ResetDefaults1, &QAction::triggered, this, Guard([this] { ResetDefaults1Click(); }));
  // Strict GS1 checking goes straight to the component; CurrentSettings reads it back from there.
  connect(GS1Strict1, &QAction::toggled, this, Guard<bool>([this](bool on) { QuorvBarcode().SetGS1Strict(on); }));
}

// Maps a control, button or menu action alike, to the caption of what it does. A null or unlisted
// control gives an empty string.
QString TFormMain::ErrorCaption(const QObject* control) const {
  const struct {
    std::initializer_list<const QObject*> Controls;
    const char* Caption;
  } captions[] = {
      {{BSave, Save2}, "Save"},
      {{Button2, SAve1}, "Copy to Clipboard"},
      {{Button1, Print1}, "Print"},
      {{ExportPdf1}, "Export PDF"},
      {{PrintSetup1}, "Print Setup"},
      {{PrintLabels1}, "Print Labels"},
      {{BFont, Font1}, "Font"},
      {{BKColor, Color1}, "Background Color"},
      {{BBarColor, BarColor1}, "Bar Color"},
      {{WebSite1}, "Web Site"},
      {{ResetDefaults1}, "Reset to Defaults"},
  };
  if (control == nullptr) return {};
  for (const auto& entry : captions)
    if (std::find(entry.Controls.begin(), entry.Controls.end(), control) != entry.Controls.end())
      return QString::fromLatin1(entry.Caption);
  return {};
}

bool TFormMain::focusNextPrevChild(bool next) {
  QWidget* from = QApplication::focusWidget();
  // Focus outside this window, or none at all, is left to the default handling.
  if (from == nullptr || !isAncestorOf(from)) return QMainWindow::focusNextPrevChild(next);
  const QObject* fromGroup = RadioGroupOf(from);
  QWidget* w = from;
  // The walk is bounded at 1000 steps and stops when the chain comes back to where it started;
  // either way the default handling takes over.
  for (int i = 0; i < 1000; ++i) {
    w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    if (w == from) break;
    // Only visible, enabled widgets of this window that take Tab focus themselves, without a focus
    // proxy, are candidates.
    if (!isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || w->focusProxy() != nullptr ||
        (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
      continue;
    const QObject* group = RadioGroupOf(w);
    // The rest of the group focus is leaving is skipped, so one Tab leaves the whole group.
    if (group != nullptr && group == fromGroup) continue;
    QWidget* target = w;
    if (group != nullptr) {
      // Entering a group lands on its checked button when that button is enabled, otherwise on the
      // first button the walk met.
      if (QAbstractButton* checked = CheckedIn(group); checked != nullptr && checked->isEnabled()) target = checked;
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return QMainWindow::focusNextPrevChild(next);
}

void TFormMain::FormCreate() {
  QuorvBarcode().SetText(EngineText(EValue->text()));
  // The density box and the add-on field start in line with what they show: the box's 2
  // is the density drawn, and EAN 13 takes an add-on from the start.
  QuorvBarcode().SetDensity(SEDensity->Value());
  EAddOn->setEnabled(TakesAddOn(QuorvBarcode().Style()));
  // The first preview is drawn explicitly here, whether or not the setters above fired OnChange.
  BarcodeChange();
}

void TFormMain::BarcodeChange() {
  ++FRefreshCount;
  // Settings are stored before drawing, so a value that can't be drawn is still kept.
  StoreSettings();
  std::unique_ptr<TBitmap> bitmap;
  try {
    bitmap = QuorvBarcode().GetBitmap();
  } catch (const EBarcodeError& e) {
    // A value too large to draw is reported where the user is typing, not in a box per
    // keystroke, and the previous symbol goes: it is not the current value's.
    ShowNoSymbol(QString::fromUtf8(e.what()));
    return;
  }
  // The bitmap and its image are replaced together. Save, copy and the scan check read
  // FPictureImage, so they always see the symbol shown.
  const QImage image = BitmapImage(*bitmap);
  Image->setPixmap(QPixmap::fromImage(image));
  FPicture = std::move(bitmap);
  FPictureImage = image;
  // The scan line is updated only after a successful draw; a failed draw set its own line in
  // ShowNoSymbol.
  UpdateScanLine();
}

void TFormMain::ShowNoSymbol(const QString& reason) {
  FPicture.reset();
  FPictureImage = QImage();
  Image->setPixmap(QPixmap());
  Image->setText(QStringLiteral("No symbol for the current value"));
  // A non-empty problem makes RequireSymbol refuse save, copy, print and export until a later draw
  // succeeds.
  FSymbolProblem = reason;
  SetScanLine(QStringLiteral("No symbol: %1").arg(reason), reason);
}

void TFormMain::SetScanLine(const QString& line, const QString& tip) {
  // The field cuts a longer paste without a word; the user must learn that what is drawn
  // is not all they pasted.
  if (EValue->text().size() >= EValue->maxLength()) {
    const QString cut = QStringLiteral("Value cut to %1 characters, the field's limit")
                            .arg(QLocale(QLocale::English).toString(EValue->maxLength()));
    ScanLine->setText(cut + QStringLiteral("; ") + line);
    ScanLine->setToolTip(tip.isEmpty() ? cut : cut + QLatin1Char('\n') + tip);
    return;
  }
  ScanLine->setText(line);
  ScanLine->setToolTip(tip);
}

TValueInput TFormMain::CurrentValue() const {
  TValueInput input;
  input.Style = FQuorvBarcode->Style();
  // The style's name is the radio button's caption, and is empty if no button has that id.
  const QAbstractButton* item = RGStyleItems->button(input.Style);
  input.StyleName = item != nullptr ? item->text() : QString();
  input.Text = EValue->text();
  input.AddOn = EAddOn->text();
  input.Options = FQuorvBarcode->Options();
  input.GS1Strict = FQuorvBarcode->GS1Strict();
  return input;
}

void TFormMain::UpdateScanLine() {
  TQuorvBarcode& barcode = QuorvBarcode();
  const TValueNotes notes = ExplainValue(CurrentValue());
  // A draw without an exception can still produce no symbol. ExplainValue's problem is used when
  // there is one, otherwise a generic reason naming the style.
  if (!barcode.LastRenderingDrewSymbol()) {
    const QString style = CurrentValue().StyleName;
    const QString why = notes.Problem.isEmpty() ? QStringLiteral("the value can't be encoded as %1").arg(style) : notes.Problem;
    FSymbolProblem = why;
    SetScanLine(QStringLiteral("Does not scan: %1").arg(why),
                QStringLiteral("The value can't be encoded as %1: %2").arg(style, why));
    return;
  }
  FSymbolProblem.clear();
  const TScanExpectation expected = barcode.ExpectedScan();
  // The reader is asked for an add-on only when the style takes one and the component expects one.
  const TScanResult result = ScanImage(FPictureImage, TakesAddOn(barcode.Style()) && !expected.AddOn.empty());
  QStringList said = notes.Notes;
  // The built-in reader sees an ideal picture; a scanner sees the colours' contrast.
  const QString contrast = ContrastWarning(GradeContrast(ToQColor(barcode.ColorBar()), ToQColor(barcode.ColorBK())));
  // A contrast warning goes first among the notes, prefixed with "but" so it reads on from the
  // scan result.
  if (!contrast.isEmpty()) said.prepend(QStringLiteral("but ") + contrast);
  QString line = ScanStatusText(result, expected);
  // The notes follow an em dash on one line, separated by semicolons; the tooltip lists them one
  // per line.
  if (!said.isEmpty()) line += QStringLiteral(" \u2014 ") + said.join(QStringLiteral("; "));
  SetScanLine(line, said.isEmpty() ? QString() : said.join(QLatin1Char('\n')));
}

void TFormMain::RequireSymbol(const QString& action) const {
  // action names the refused step in the message, for example "Nothing to print: ...".
  if (!FSymbolProblem.isEmpty())
    throw EBarcodeError(QStringLiteral("Nothing to %1: the current value has no symbol (%2).").arg(action, FSymbolProblem).toStdString());
}

void TFormMain::EValueChange() { QuorvBarcode().SetText(EngineText(EValue->text())); }

void TFormMain::EAddOnChange() { QuorvBarcode().SetAddOn(EngineText(EAddOn->text())); }

void TFormMain::SEDensityChange() {
  // An empty field, as while retyping, leaves the component's value as it was.
  if (!SEDensity->Text().isEmpty()) QuorvBarcode().SetDensity(SEDensity->Value());
}

void TFormMain::yukseklikChange() {
  if (!yukseklik->Text().isEmpty()) QuorvBarcode().SetHeightMM(static_cast<double>(yukseklik->Value()));
}

void TFormMain::CBShowValueClick() {
  const TBarcodeOptions options = QuorvBarcode().Options();
  // Only the show-text flag changes; the other options are kept.
  QuorvBarcode().SetOptions(CBShowValue->isChecked() ? options.With(boShowText) : options.Without(boShowText));
}

void TFormMain::CBCheckCRCClick() {
  const TBarcodeOptions options = QuorvBarcode().Options();
  QuorvBarcode().SetOptions(CBCheckCRC->isChecked() ? options.With(boCheckCRC) : options.Without(boCheckCRC));
}

void TFormMain::RGRotationClick() {
  const int index = RGRotationItems->checkedId();
  // Only ids inside the enumeration's range are passed on.
  if (index >= br0 && index <= br270) QuorvBarcode().SetRotation(static_cast<TBarcodeRotation>(index));
}

void TFormMain::RGStyleClick() {
  const int index = RGStyleItems->checkedId();
  // checkedId() is -1 when no button is checked, and then nothing changes.
  if (index < 0 || index >= BarcodeStyleCount) return;
  QuorvBarcode().SetStyle(static_cast<TBarcodeStyle>(index));
  EAddOn->setEnabled(TakesAddOn(QuorvBarcode().Style()));
  // GS1 element strings have a syntax of their own, and one escape.
  EValue->setToolTip(QuorvBarcode().Style() == bsGS1_128
                         ? QStringLiteral("Element strings such as (01)09501101530003(17)251231(10)ABC.\n"
                                          "Write \\( for a \"(\" in data and \\\\ for a backslash.")
                         : QString());
}

void TFormMain::RBLeftClick() {
  // Exactly one of the three is checked after a toggle to on; anything but left or right means
  // centre.
  if (RBLeft->isChecked()) QuorvBarcode().SetAlignment(taLeftJustify);
  else if (RBRight->isChecked()) QuorvBarcode().SetAlignment(taRightJustify);
  else QuorvBarcode().SetAlignment(taCenter);
}

// Each button and its menu item share one action.
void TFormMain::BSaveClick() { SavePreview(); }
void TFormMain::Save2Click() { SavePreview(); }
void TFormMain::Button2Click() { CopyPreview(); }
void TFormMain::SAve1Click() { CopyPreview(); }
void TFormMain::BFontClick() { ChooseFont(); }
void TFormMain::Font1Click() { ChooseFont(); }
void TFormMain::BKColorClick() { ChooseColor(false); }
void TFormMain::Color1Click() { ChooseColor(false); }
void TFormMain::BBarColorClick() { ChooseColor(true); }
void TFormMain::BarColor1Click() { ChooseColor(true); }
void TFormMain::Button1Click() { PrintPreview(); }
void TFormMain::Print1Click() { PrintPreview(); }

void TFormMain::SavePreview() {
  // The check runs before the file dialog, so there is no dialog when there is nothing to save.
  RequireSymbol(QStringLiteral("save"));
  QFileDialog& dialog = SaveDlg();
  const QString chosen = FDesktop.RunFileDialog(dialog);
  if (chosen.isEmpty()) return;
  // A name without an extension takes the chosen filter's, else bmp.
  QString suffix = FilterSuffix(dialog.selectedNameFilter());
  if (suffix.isEmpty()) suffix = QStringLiteral("bmp");
  // The folder is remembered and stored before writing, even if the save then fails.
  FSaveFolder = QFileInfo(chosen).absolutePath();
  StoreSettings();
  SaveSymbol(QuorvBarcode(), FPlatform, FPictureImage, WithDefaultSuffix(chosen, suffix));
}

void TFormMain::CopyPreview() {
  RequireSymbol(QStringLiteral("copy"));
  // A symbol problem was ruled out above; this guards the case where no picture has been made yet.
  if (FPictureImage.isNull()) throw EBarcodeError("There is no picture to copy yet");
  QGuiApplication::clipboard()->setImage(FPictureImage, QClipboard::Clipboard);
}

void TFormMain::ChooseFont() {
  TFontDialog& dialog = FontDlg();
  const QFont shown = DialogFont(QuorvBarcode().Font());
  // The dialog opens on the current font and colour.
  dialog.setCurrentFont(shown);
  dialog.SetColor(QuorvBarcode().Font().Color);
  std::optional<QFont> chosen = FDesktop.RunFontDialog(dialog);
  if (!chosen) return;
  // The dialog shows the face drawn for the name ("Liberation Serif" for "Times New Roman");
  // the same face confirmed keeps the name the user chose.
  if (chosen->family() == shown.family()) {
    const std::string& name = QuorvBarcode().Font().Name;
    chosen->setFamily(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  }
  // ComponentFont throws for a family outside Latin-1, and then the component's font is left
  // unchanged.
  TFont font = ComponentFont(*chosen, QuorvBarcode().Font(), FPlatform.ScreenDpiY());
  // The colour comes from the dialog, not from the current font, since ComponentFont keeps the old
  // one.
  font.Color = dialog.Color();
  QuorvBarcode().SetFont(font);
}

void TFormMain::ChooseColor(bool bars) {
  QColorDialog& dialog = ColorDlg();
  dialog.setWindowTitle(bars ? QStringLiteral("Bar Color") : QStringLiteral("Background Color"));
  dialog.setCurrentColor(ToQColor(bars ? QuorvBarcode().ColorBar() : QuorvBarcode().ColorBK()));
  const std::optional<QColor> chosen = FDesktop.RunColorDialog(dialog);
  // Cancelling, or an invalid colour, changes nothing.
  if (!chosen || !chosen->isValid()) return;
  const QColor rgb = chosen->toRgb();
  // Only red, green and blue are carried into TColor; any alpha is dropped.
  const TColor color = RGBToColor(static_cast<unsigned>(rgb.red()), static_cast<unsigned>(rgb.green()),
                                  static_cast<unsigned>(rgb.blue()));
  if (bars) QuorvBarcode().SetColorBar(color);
  else QuorvBarcode().SetColorBK(color);
}

void TFormMain::PlanOn(TFormPrint& dialog, TQtPrinter* printer) {
  // Without a Qt printer, the dialog gets no planner.
  if (printer == nullptr) return;
  const TPageInfo page = PageOf(printer->Printer());
  // The page is captured once when the dialog opens. Each call plans the print for the given
  // margins and width and returns the plan's text, any refusal, and which field to blame.
  dialog.SetPlanner([this, page](double left, double top, double width) {
    const TPrintPlan plan = PlanPrint(QuorvBarcode(), page, left, top, width);
    const TPlanCause cause = PlanCause(plan, page);
    // A cause of Top blames the top field and BarWidth the width field; any other cause blames the
    // left field.
    const TFormPrint::TField field = cause == TPlanCause::Top        ? TFormPrint::fTop
                                     : cause == TPlanCause::BarWidth ? TFormPrint::fWidth
                                                                     : TFormPrint::fLeft;
    return TFormPrint::TPlanAnswer{PlanText(plan), PlanRefusal(plan, page, left, top), field};
  });
}

void TFormMain::PrintPreview() {
  RequireSymbol(QStringLiteral("print"));
  TFormPrint dialog(this, FDesktop);
  // The module width is kept from the last print, across runs too.
  dialog.WidthMM = QuorvBarcode().BarWidthMM();
  PlanOn(dialog, dynamic_cast<TQtPrinter*>(FWindowPlatform.CurrentPrinter()));
  if (FDesktop.RunModal(dialog) != QDialog::Accepted) return;
  // The width is kept even if the print is refused below, so it is remembered for the next
  // attempt.
  QuorvBarcode().SetBarWidthMM(dialog.WidthMM);
  // Checked again: setting the width, or anything done while the dialog was open, can leave no
  // symbol.
  RequireSymbol(QStringLiteral("print"));
  if (FWindowPlatform.CurrentPrinter() == nullptr) throw EPrinterError(NoPrinterMessage().toStdString());
  // The plan is checked only for a Qt printer; any other printer prints without it.
  if (auto* printer = dynamic_cast<TQtPrinter*>(FWindowPlatform.CurrentPrinter())) {
    // The page may have changed while the dialog was open.
    const TPageInfo page = PageOf(printer->Printer());
    const QString refusal = PlanRefusal(PlanPrint(QuorvBarcode(), page, dialog.LeftMM, dialog.TopMM, dialog.WidthMM),
                                        page, dialog.LeftMM, dialog.TopMM);
    if (!refusal.isEmpty()) throw EBarcodeError(refusal.toStdString());
  }
  QuorvBarcode().PrintBarcode(dialog.LeftMM, dialog.TopMM);
}

void TFormMain::ExportPdf1Click() {
  RequireSymbol(QStringLiteral("export"));
  TFormPrint dialog(this, FDesktop);
  dialog.SetActionCaption(QStringLiteral("&Export"));
  dialog.WidthMM = QuorvBarcode().BarWidthMM();
  {
    // The page the PDF file will have, to plan on; no file is written.
    TQtPrinter page(QStringLiteral("export.pdf"), PdfDpi);
    PlanOn(dialog, &page);
    // The scope ends the planning page before the file dialog opens.
    if (FDesktop.RunModal(dialog) != QDialog::Accepted) return;
  }
  const QString chosen = FDesktop.RunFileDialog(PdfDlg());
  if (chosen.isEmpty()) return;
  // The width is applied only after a file is chosen, so cancelling either dialog keeps the old
  // width.
  QuorvBarcode().SetBarWidthMM(dialog.WidthMM);
  FPdfFolder = QFileInfo(chosen).absolutePath();
  StoreSettings();
  RequireSymbol(QStringLiteral("export"));
  ExportSymbolPdf(QuorvBarcode(), FPlatform, WithDefaultSuffix(chosen, QStringLiteral("pdf")), dialog.LeftMM,
                  dialog.TopMM);
}

void TFormMain::PrintSetup1Click() {
  TQtPrinter* current = FWindowPlatform.SetupPrinter();
  // No printer, or a printer that writes a PDF file, has nothing to set up.
  if (current == nullptr || current->IsPdfFile()) throw EPrinterError(NoPrinterMessage().toStdString());
  // The dialog edits a copy of the current printer's name and layout; ChooseQueue takes the result
  // only when the dialog is accepted.
  QPrinter setup(QPrinter::HighResolution);
  setup.setPrinterName(current->Printer().printerName());
  setup.setPageLayout(current->Printer().pageLayout());
  QPrintDialog dialog(&setup, this);
  dialog.setObjectName(QStringLiteral("PrintSetupDlg"));
  dialog.setWindowTitle(QStringLiteral("Print Setup"));
  dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
  if (FDesktop.RunModal(dialog) != QDialog::Accepted) return;
  FWindowPlatform.ChooseQueue(setup);
}

void TFormMain::PrintLabels1Click() {
  TLabelsDialog dialog(QuorvBarcode(), FDesktop, this);
  // The callback refers to the dialog on this stack frame, which lives only while RunModal runs.
  // It closes the labels dialog before opening the designer.
  dialog.OpenDesigner = [this, &dialog] {
    dialog.reject();
    DesignLabels1Click();
  };
  FDesktop.RunModal(dialog);
}

void TFormMain::DesignLabels1Click() {
  // One designer, a window of its own beside the main window.
  if (FDesigner == nullptr) {
    FDesigner = new TDesigner(FDesktop, this);
    FDesigner->setWindowFlag(Qt::Window);
  }
  FDesigner->show();
  FDesigner->raise();
  FDesigner->activateWindow();
}

void TFormMain::Exit1Click() {
  // The designer asks first about a design with unsaved changes; Cancel keeps everything open.
  if (FDesigner != nullptr && FDesigner->isVisible() && !FDesigner->close()) return;
  QCoreApplication::quit();
}

void TFormMain::About1Click() {
  // Without an about window, the menu item does nothing.
  if (FAbout == nullptr) return;
  FAbout->show();
  FAbout->raise();
  FAbout->activateWindow();
}

void TFormMain::WebSite1Click() {
  // OpenUrl is optional; without it the item does nothing.
  if (FDesktop.OpenUrl) FDesktop.OpenUrl(WebSiteAddress());
}

void TFormMain::ResetDefaults1Click() {
  // Every other setting takes TWindowSettings' default value.
  TWindowSettings defaults;
  // Where files go is not a look to reset.
  defaults.SaveFolder = FSaveFolder;
  defaults.PdfFolder = FPdfFolder;
  ApplySettings(defaults);
}

void TFormMain::ApplySettings(const TWindowSettings& s) {
  {
    // One write when all is shown, not one per control.
    FApplyingSettings = true;
    // The guard clears the flag when the block ends, even if a control throws.
    struct TDone {
      bool& Flag;
      ~TDone() { Flag = false; }
    } done{FApplyingSettings};
    // s.Style and s.Rotation must be valid button ids, since button() returns null for any other
    // id.
    RGStyleItems->button(s.Style)->setChecked(true);
    EValue->setText(s.Value);
    EAddOn->setText(s.AddOn);
    SEDensity->SetValue(s.Density);
    yukseklik->SetValue(s.Height);
    CBShowValue->setChecked(s.ShowText);
    CBCheckCRC->setChecked(s.CheckCRC);
    GS1Strict1->setChecked(s.GS1Strict);
    RGRotationItems->button(s.Rotation)->setChecked(true);
    (s.Alignment == taLeftJustify ? RBLeft : s.Alignment == taRightJustify ? RBRight : RBCenter)->setChecked(true);
    QuorvBarcode().SetFont(s.Font);
    QuorvBarcode().SetColorBar(s.BarColor);
    QuorvBarcode().SetColorBK(s.BackgroundColor);
    QuorvBarcode().SetBarWidthMM(s.BarWidthMM);
    FSaveFolder = s.SaveFolder;
    FPdfFolder = s.PdfFolder;
    // A dialog that already exists is moved to the folder now; one made later picks the folder up
    // when it is created.
    if (FSaveDlg != nullptr && !FSaveFolder.isEmpty()) FSaveDlg->setDirectory(FSaveFolder);
    if (FPdfDlg != nullptr && !FPdfFolder.isEmpty()) FPdfDlg->setDirectory(FPdfFolder);
  }
  // The single store happens after the flag is cleared, so it is not suppressed.
  StoreSettings();
}

TWindowSettings TFormMain::CurrentSettings() const {
  TWindowSettings s;
  const TQuorvBarcode& barcode = *FQuorvBarcode;
  s.Style = barcode.Style();
  s.Value = EValue->text();
  s.AddOn = EAddOn->text();
  // Clamping keeps a value typed outside the spin box's range out of the stored settings.
  s.Density = std::clamp(SEDensity->Value(), SEDensity->MinValue(), SEDensity->MaxValue());
  s.Height = std::clamp(yukseklik->Value(), yukseklik->MinValue(), yukseklik->MaxValue());
  s.ShowText = CBShowValue->isChecked();
  s.CheckCRC = CBCheckCRC->isChecked();
  s.GS1Strict = barcode.GS1Strict();
  s.Rotation = barcode.Rotation();
  s.Alignment = barcode.Alignment();
  s.Font = barcode.Font();
  s.BarColor = barcode.ColorBar();
  s.BackgroundColor = barcode.ColorBK();
  s.BarWidthMM = barcode.BarWidthMM();
  s.SaveFolder = FSaveFolder;
  s.PdfFolder = FPdfFolder;
  return s;
}

void TFormMain::StoreSettings() {
  // Nothing is written when there is no settings store, or while ApplySettings is filling the
  // controls.
  if (FSettings == nullptr || FApplyingSettings) return;
  StoreWindowSettings(*FSettings, CurrentSettings());
}

// Each dialog below is made on first use, parented to the window, and kept for reuse.
QColorDialog& TFormMain::ColorDlg() {
  if (FColorDlg == nullptr) {
    FColorDlg = new QColorDialog(this);
    FColorDlg->setObjectName(QStringLiteral("ColorDlg"));
  }
  return *FColorDlg;
}

TFontDialog& TFormMain::FontDlg() {
  if (FFontDlg == nullptr) {
    FFontDlg = new TFontDialog(this);
    FFontDlg->setObjectName(QStringLiteral("FontDlg"));
    // Only scalable fonts are offered.
    FFontDlg->setOption(QFontDialog::ScalableFonts, true);
  }
  return *FFontDlg;
}

QFileDialog& TFormMain::SaveDlg() {
  if (FSaveDlg == nullptr) {
    FSaveDlg = new QFileDialog(this, QStringLiteral("Save As"));
    FSaveDlg->setObjectName(QStringLiteral("SaveDlg"));
    FSaveDlg->setAcceptMode(QFileDialog::AcceptSave);
    FSaveDlg->setFileMode(QFileDialog::AnyFile);
    // bmp is the suffix until a filter is chosen; the connection below switches it to the chosen
    // type's suffix.
    FSaveDlg->setDefaultSuffix(QStringLiteral("bmp"));
    FSaveDlg->setNameFilters(SymbolFileFilters());
    if (!FSaveFolder.isEmpty()) FSaveDlg->setDirectory(FSaveFolder);
    // A name typed without an extension takes the chosen type's, not always bmp's: the dialog
    // adds its default suffix before the window sees the name.
    connect(FSaveDlg, &QFileDialog::filterSelected, FSaveDlg, [dialog = FSaveDlg](const QString& filter) {
      const QString suffix = FilterSuffix(filter);
      dialog->setDefaultSuffix(suffix.isEmpty() ? QStringLiteral("bmp") : suffix);
    });
  }
  return *FSaveDlg;
}

QFileDialog& TFormMain::PdfDlg() {
  if (FPdfDlg == nullptr) {
    FPdfDlg = new QFileDialog(this, QStringLiteral("Export PDF"));
    FPdfDlg->setObjectName(QStringLiteral("PdfDlg"));
    FPdfDlg->setAcceptMode(QFileDialog::AcceptSave);
    FPdfDlg->setFileMode(QFileDialog::AnyFile);
    FPdfDlg->setDefaultSuffix(QStringLiteral("pdf"));
    // The PDF filter comes first, so it is selected by default.
    FPdfDlg->setNameFilters({QStringLiteral("PDF files (*.pdf)"), QStringLiteral("All files (*.*)")});
    if (!FPdfFolder.isEmpty()) FPdfDlg->setDirectory(FPdfFolder);
  }
  return *FPdfDlg;
}

}  // namespace zimbrel
