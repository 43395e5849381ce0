/*
 * Turns one text into a barcode file through a single reused component and raster platform. Render
 * hands the bytes to the component, picks the writer for the format, and maps engine errors to
 * exit code 1 and file errors to exit code 3. The raster and SVG writers set the platform to pixel
 * or vector drawing and to its resolution before asking for a bitmap, then check that the engine
 * drew a symbol. The ZPL writer widens the density for one call and restores it even when an
 * exception escapes. Every writer ends in Store, which either hands the bytes to a capture string
 * or writes the whole file.
 */
#include "CoreRender.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "Design.h"
#include "Explain.h"
#include "ImageFiles.h"
#include "PlatformErrors.h"
#include "RasterBitmap.h"
#include "SafeFile.h"
#include "SvgCanvas.h"
#include "ZplSymbol.h"

namespace zimbrel::cli {

// For "-", stdout's buffer is flushed first so that text already printed through stdio comes out
// before the bytes written straight to the descriptor. Only the file case reports DiskFull, the
// flag a batch stops on.
TCoreOutcome SaveWhole(const std::string& fileName, const std::string& data, bool durable, bool refuseLinks) {
  if (fileName == "-") {
    std::fflush(stdout);
    const std::string problem = WriteToDescriptor(STDOUT_FILENO, data);
    if (problem.empty()) return {};
    return {CoreExitOutput, "cannot write to standard output: " + problem};
  }
  const std::string problem = WriteFile(fileName, data, durable, refuseLinks);
  if (problem.empty()) return {};
  return {CoreExitOutput, "cannot write \"" + fileName + "\": " + problem, DiskFull(problem)};
}

// FArgs keeps a reference, so args must outlive the renderer. Options start empty and gain
// ShowText and CheckCRC only when asked. The font keeps the component's own name or size unless
// the arguments give one.
TCoreRenderer::TCoreRenderer(const TCliArgs& args) : FArgs(args) {
  FBarcode.SetPlatform(&FPlatform);
  FBarcode.SetStyle(args.Style);
  FBarcode.SetAddOn(args.AddOn);
  FBarcode.SetDensity(args.Density);
  FBarcode.SetHeightMM(args.HeightMM);
  FBarcode.SetRotation(args.Rotation);
  FBarcode.SetAlignment(args.Alignment);
  TBarcodeOptions set;
  if (args.ShowText) set = set.With(boShowText);
  if (args.Check) set = set.With(boCheckCRC);
  FBarcode.SetOptions(set);
  FBarcode.SetColorBar(args.BarColor);
  FBarcode.SetColorBK(args.BackgroundColor);
  TFont font = FBarcode.Font();
  if (args.FontFamily) font.Name = *args.FontFamily;
  if (args.FontSize) font.Size = *args.FontSize;
  FBarcode.SetFont(font);
  FBarcode.SetBarWidthMM(args.BarWidthMM);
  FBarcode.SetBearerBars(args.BearerBars);
  FBarcode.SetGS1Strict(args.GS1Strict);
}

namespace {

// The text is shown as printable UTF-8 and the engine's reason as printable Latin-1. An empty
// reason ends the message at the style name.
TCoreOutcome CannotEncodeAs(const std::string& text, TBarcodeStyle style, const std::string& reason) {
  std::string message = "cannot encode \"" + PrintableUtf8(text) + "\" as " + labels::StyleName(style);
  if (!reason.empty()) message += ": " + PrintableLatin1(reason);
  return {CoreExitFailed, message};
}

}  // namespace

TCoreOutcome TCoreRenderer::CannotEncode(const std::string& text, const std::string& reason) const {
  return CannotEncodeAs(text, FArgs.Style, reason);
}

// Runs the engine's steps in order: prepare, then refuse unencodable content or a wrong check
// character, then encode. It returns true only when the encoding is non-empty and its pattern has
// a positive width. encoded is filled even when the width test then fails.
bool TCoreRenderer::Encodable(std::string& encoded) {
  FBarcode.PrepareText();
  if (FBarcode.HoldsUnencodable() || !FBarcode.VerifyCheckChar()) return false;
  encoded = FBarcode.EncodeText();
  return !encoded.empty() && FBarcode.PatternWidth(encoded) > 0;
}

// The engine draws no symbol for a refused text, and also for one whose symbol has no size.
TCoreOutcome TCoreRenderer::NotDrawn(const std::string& text) {
  // The encoding steps are run again only to tell a refusal, with its reason, apart from a symbol
  // that encoded but has no size.
  std::string encoded;
  if (!Encodable(encoded)) return CannotEncode(text, FBarcode.LastRefusal());
  std::string message = "\"";
  message += PrintableUtf8(text);
  message += "\" gives a symbol with no size at this height and resolution";
  return {CoreExitFailed, message};
}

TCoreOutcome TCoreRenderer::Explain(const std::string& text, const std::optional<std::string>& bytes,
                                    std::string& lines) {
  // No bytes means the text could not be put into the component's byte form, which is reported as
  // a refusal with no reason. lines is left as it was on any failure.
  if (!bytes) return CannotEncode(text);
  try {
    FBarcode.SetText(*bytes);
    std::string encoded;
    if (!Encodable(encoded)) return CannotEncode(text, FBarcode.LastRefusal());
    // Three lines: the text with escapes, the tokens of the main symbol, and the tokens of the
    // add-on.
    lines = "text: " + ExplainText(FBarcode.Code()) + "\ntokens: " + ExplainTokens(FBarcode.NamedTokens(encoded)) +
            "\naddon: " + ExplainTokens(FBarcode.SplitTokens(FBarcode.AddOnEncoded())) + "\n";
  } catch (const EBarcodeError& e) {
    return {CoreExitFailed, e.what()};
  }
  return {};
}

std::string TCoreRenderer::ExplainLastRendering() const {
  // Reads what the last Render left in the component, so it only describes a text after that text
  // has been rendered.
  return "text: " + ExplainText(FBarcode.Code()) + "\ntokens: " + ExplainTokens(FBarcode.NamedTokens(FBarcode.Encoded())) +
         "\naddon: " + ExplainTokens(FBarcode.SplitTokens(FBarcode.AddOnEncoded())) + "\n";
}

TCoreOutcome TCoreRenderer::Render(const std::string& text, const std::optional<std::string>& bytes,
                                   const std::string& fileName, TArgsFormat format) {
  // Pdf and None are not drawn here and fall through to a usage outcome. Exceptions other than the
  // two caught below leave Render.
  if (!bytes) return CannotEncode(text);
  try {
    FBarcode.SetText(*bytes);
    switch (format) {
      case TArgsFormat::Bmp:
      case TArgsFormat::Png: return WriteRaster(text, fileName, format);
      case TArgsFormat::Svg: return WriteSvg(text, fileName);
      case TArgsFormat::Zpl: return WriteZpl(text, fileName);
      case TArgsFormat::Pdf:
      case TArgsFormat::None: break;
    }
    return {CoreExitUsage, "no output format"};
  } catch (const EFileError& e) {
    return {CoreExitOutput, e.what()};
  } catch (const EBarcodeError& e) {
    return {CoreExitFailed, e.what()};
  }
}

TCoreOutcome TCoreRenderer::WriteRaster(const std::string& text, const std::string& fileName, TArgsFormat format) {
  // The vector flag and the resolution must be set before GetBitmap, because the platform draws
  // with them.
  FPlatform.SetVector(false);
  FPlatform.SetDpi(FArgs.EffectiveDpi(format));
  std::unique_ptr<TBitmap> bitmap = FBarcode.GetBitmap();
  // Checked before the bitmap is read, so a text that drew nothing is explained rather than saved
  // as an empty picture.
  if (!FBarcode.LastRenderingDrewSymbol()) return NotDrawn(text);
  const TRasterPicture& picture = BitmapPicture(*bitmap);
  const std::string encoded = format == TArgsFormat::Bmp ? EncodeBmp(picture) : EncodePng(picture);
  // An empty encoding is reported as an output failure, exit code 3, and nothing is stored.
  if (encoded.empty())
    return {CoreExitOutput, std::string("cannot encode the picture as ") + (format == TArgsFormat::Bmp ? "BMP" : "PNG")};
  return Store(fileName, encoded);
}

TCoreOutcome TCoreRenderer::WriteSvg(const std::string& text, const std::string& fileName) {
  FPlatform.SetVector(true);
  FPlatform.SetDpi(FArgs.EffectiveDpi(TArgsFormat::Svg));
  std::unique_ptr<TBitmap> bitmap = FBarcode.GetBitmap();
  if (!FBarcode.LastRenderingDrewSymbol()) return NotDrawn(text);
  // The vector platform's bitmap is expected to be a TSvgBitmap; its drawing is serialised as SVG.
  return Store(fileName, zimbrel::WriteSvg(dynamic_cast<TSvgBitmap&>(*bitmap)));
}

TCoreOutcome TCoreRenderer::Store(const std::string& fileName, std::string data) {
  // data is taken by value so that it can be moved into the capture string without a copy.
  if (FCapture == nullptr) return SaveWhole(fileName, data, FDurable, FRefuseLinks);
  *FCapture = std::move(data);
  return {};
}

TCoreOutcome TCoreRenderer::WriteZpl(const std::string& text, const std::string& fileName) {
  // The module the PDF has at this resolution: the density plus the bar width in dots.
  const int dpi = FArgs.EffectiveDpi(TArgsFormat::Zpl);
  const std::int32_t density = FBarcode.Density();
  // Example: a bar width of 0.5 mm at 203 dpi gives 0.5 × 203 / 25.4 ≈ 3.996, which rounds to 4
  // dots added to the density.
  FBarcode.SetDensity(density + static_cast<std::int32_t>(std::lround(FArgs.BarWidthMM * dpi / 25.4)));
  labels::TZplSettings settings;
  settings.Graphic = FArgs.ZplGraphic;
  // When a capture is set, notes are collected for the caller; otherwise they go to standard error
  // with the program's name.
  settings.Note = [this](const std::string& note) {
    if (FNotes != nullptr) FNotes->push_back(note);
    else std::fprintf(stderr, "zimbrel-cli: %s\n", note.c_str());
  };
  std::string zpl;
  try {
    zpl = labels::SymbolZpl(FBarcode, dpi, settings);
  } catch (...) {
    FBarcode.SetDensity(density);
    throw;
  }
  // The density is restored before the empty check, so NotDrawn sees the density the user set.
  FBarcode.SetDensity(density);
  if (zpl.empty()) return NotDrawn(text);
  // Uncaptured standard output is written with stdio here rather than through Store; a short write
  // or a failed flush reports errno.
  if (fileName == "-" && FCapture == nullptr) {
    if (std::fwrite(zpl.data(), 1, zpl.size(), stdout) != zpl.size() || std::fflush(stdout) != 0)
      return {CoreExitOutput, std::string("cannot write standard output: ") + std::strerror(errno)};
    return {};
  }
  return Store(fileName, zpl);
}

}  // namespace zimbrel::cli
