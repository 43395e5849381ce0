#pragma once

#include <QImage>
#include <QMainWindow>

#include <memory>

#include "Desktop.h"
#include "QtPlatform.h"
#include "QuorvBarcode.h"
#include "ValueNotes.h"
#include "WindowPlatform.h"
#include "WindowSettings.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QColorDialog;
class QFileDialog;
class QFontDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSettings;

namespace zimbrel {

class Tabout;
class TFontDialog;
class TFormPrint;
class TDesigner;
class TSpinEdit;

// The main window: every control writes one property of the window's barcode, and every
// change of the barcode redraws the preview.
class TFormMain : public QMainWindow {
  Q_OBJECT

public:
  explicit TFormMain(TDesktop desktop = TDesktop::Standard(), QWidget* parent = nullptr);
  ~TFormMain() override;

  TQuorvBarcode& QuorvBarcode() { return *FQuorvBarcode; }
  TQtPlatform& Platform() { return FPlatform; }
  // What the barcode draws and prints on: the platform, with the Print Setup choice.
  TWindowPlatform& WindowPlatform() { return FWindowPlatform; }
  // The dialogs and boxes the window runs; replaceable at any time.
  TDesktop& Desktop() { return FDesktop; }
  // The box "&About" shows; not owned.
  void SetAboutBox(Tabout* about) { FAbout = about; }

  // The preview's picture, as saved and copied; empty while the settings give no picture.
  const QImage& Picture() const { return FPictureImage; }
  // Why the current settings have no symbol to save, copy or print; empty when they have.
  const QString& SymbolProblem() const { return FSymbolProblem; }
  // How many times the preview was redrawn.
  int RefreshCount() const { return FRefreshCount; }
  // The label designer, once File > Design Labels... has opened it.
  TDesigner* Designer() const { return FDesigner; }

  // Handlers, named after their control and event.
  void FormCreate();
  void BarcodeChange();
  void EValueChange();
  void EAddOnChange();
  void SEDensityChange();
  void yukseklikChange();
  void CBShowValueClick();
  void CBCheckCRCClick();
  void RGRotationClick();
  void RGStyleClick();
  void RBLeftClick();
  void BSaveClick();
  void Save2Click();
  void Button2Click();
  void SAve1Click();
  void BFontClick();
  void Font1Click();
  void BKColorClick();
  void Color1Click();
  void BBarColorClick();
  void BarColor1Click();
  void Button1Click();
  void Print1Click();
  void ExportPdf1Click();
  void PrintSetup1Click();
  void PrintLabels1Click();
  void DesignLabels1Click();
  void Exit1Click();
  void About1Click();
  void WebSite1Click();
  void ResetDefaults1Click();

  // Controls.
  QLineEdit* EValue = nullptr;
  QLineEdit* EAddOn = nullptr;
  TSpinEdit* SEDensity = nullptr;
  TSpinEdit* yukseklik = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QCheckBox* CBShowValue = nullptr;
  QCheckBox* CBCheckCRC = nullptr;
  QGroupBox* RGRotation = nullptr;
  QButtonGroup* RGRotationItems = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* RBLeft = nullptr;
  QRadioButton* RBRight = nullptr;
  QRadioButton* RBCenter = nullptr;
  QGroupBox* RGStyle = nullptr;
  QButtonGroup* RGStyleItems = nullptr;
  QFrame* Panel1 = nullptr;
  QScrollArea* ImageScroll = nullptr;  // scrolls a symbol larger than the panel
  QLabel* Image = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* BSave = nullptr;
  QPushButton* BFont = nullptr;
  QPushButton* BKColor = nullptr;
  QPushButton* BBarColor = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button3 = nullptr;
  // Whether the preview scans, under the settings area.
  QLabel* ScanLine = nullptr;

  QAction* SAve1 = nullptr;
  QAction* Save2 = nullptr;
  QAction* Print1 = nullptr;
  QAction* ExportPdf1 = nullptr;
  QAction* PrintSetup1 = nullptr;
  QAction* PrintLabels1 = nullptr;
  QAction* DesignLabels1 = nullptr;
  QAction* Exit1 = nullptr;
  QAction* Font1 = nullptr;
  QAction* Color1 = nullptr;
  QAction* BarColor1 = nullptr;
  QAction* About1 = nullptr;
  QAction* WebSite1 = nullptr;
  QAction* ResetDefaults1 = nullptr;
  QAction* GS1Strict1 = nullptr;

protected:
  // Tab enters a group of radio buttons at its checked item and leaves it with the next Tab,
  // as desktops do; the arrow keys move within the group.
  bool focusNextPrevChild(bool next) override;

private:
  void createControls();
  void createMenus();
  void createComponent();
  void connectHandlers();
  void setTabOrders();

  // A slot that runs the handler under the window's exception guard; its error box is
  // captioned with what the control that fired does.
  template <class... Args, class F>
  auto Guard(F handler) {
    return [this, handler](Args... args) {
      RunGuarded(FDesktop, this, [&] { handler(args...); }, ErrorCaption(sender()));
    };
  }
  // "Save", "Print", ...; empty (the program's name) for the settings' controls.
  QString ErrorCaption(const QObject* control) const;

  void SavePreview();
  void CopyPreview();
  void ChooseFont();
  void ChooseColor(bool bars);
  void PrintPreview();
  void UpdateScanLine();
  void ShowNoSymbol(const QString& reason);
  // Raises with the reason when the current settings give no symbol.
  void RequireSymbol(const QString& action) const;
  // Lets the dialog show and check what its values would print on the current printer.
  void PlanOn(TFormPrint& dialog, TQtPrinter* printer);
  TValueInput CurrentValue() const;
  // The status line's text, with what the value field did to a text too long for it.
  void SetScanLine(const QString& line, const QString& tip);

  // The settings kept between runs: shown in the controls, read from them, written.
  void ApplySettings(const TWindowSettings& settings);
  TWindowSettings CurrentSettings() const;
  void StoreSettings();

  QColorDialog& ColorDlg();
  TFontDialog& FontDlg();
  QFileDialog& SaveDlg();
  QFileDialog& PdfDlg();

  TDesktop FDesktop;
  TQtPlatform FPlatform;
  TWindowPlatform FWindowPlatform{FPlatform};
  std::unique_ptr<TQuorvBarcode> FQuorvBarcode;
  std::unique_ptr<TBitmap> FPicture;
  QImage FPictureImage;
  QString FSymbolProblem;
  int FRefreshCount = 0;
  Tabout* FAbout = nullptr;
  TDesigner* FDesigner = nullptr;  // made on first use, a child of the window
  QColorDialog* FColorDlg = nullptr;
  TFontDialog* FFontDlg = nullptr;
  QFileDialog* FSaveDlg = nullptr;
  QFileDialog* FPdfDlg = nullptr;
  std::unique_ptr<QSettings> FSettings;
  bool FApplyingSettings = false;
  QString FSaveFolder;
  QString FPdfFolder;
};

}  // namespace zimbrel
