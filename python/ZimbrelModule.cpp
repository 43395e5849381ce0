// The Python module zimbrel: render() with the command line's options as keyword arguments,
// and a Barcode object with the component's main properties.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "zimbrel/Render.h"

namespace py = pybind11;

namespace {

// A str is the command line's TEXT (UTF-8, Latin-1 for the engine); bytes-like data is the
// engine's bytes as they are.
struct TData {
  // The engine's input: UTF-8 when Text is set, otherwise the caller's bytes unchanged.
  std::string Bytes;
  // Chooses between zimbrel::RenderText and zimbrel::Render when drawing.
  bool Text = false;
};

// A str is UTF-8 encoded and flagged as text; bytes, bytearray and memoryview are copied as raw
// bytes; anything else raises TypeError naming its type, e.g. "data must be str or bytes, not
// int".
TData DataFrom(const py::handle& data) {
  if (py::isinstance<py::str>(data)) {
    // Lone surrogates pass through to the Latin-1 check, which refuses them with the message.
    const py::bytes utf8 = data.attr("encode")("utf-8", "surrogatepass");
    return {std::string(utf8), true};
  }
  if (py::isinstance<py::bytes>(data)) return {std::string(data.cast<py::bytes>()), false};
  // Built-in bytes() makes the copy, so these types reach the engine in the same form as a bytes
  // object.
  if (py::isinstance<py::bytearray>(data) || py::isinstance<py::memoryview>(data))
    return {std::string(py::module_::import("builtins").attr("bytes")(data).cast<py::bytes>()),
            false};
  throw py::type_error("data must be str or bytes, not " +
                       std::string(py::str(data.get_type().attr("__name__"))));
}

// Gives the shortest text std::to_chars finds that reads back to the same double, so a height of
// 20.0 is passed as "20", not Python's "20.0".
std::string Number(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Keyword arguments as the command line's options: underscores become dashes, True is a flag,
// False and None leave the option out.
zimbrel::TRenderOptions OptionsFrom(const py::kwargs& kwargs) {
  zimbrel::TRenderOptions options;
  for (const auto& [key, value] : kwargs) {
    std::string name = py::str(key);
    for (char& c : name)
      if (c == '_') c = '-';
    // None and False are dropped first, so only True reaches the flag branch; an int such as 0 is
    // not a bool and is still passed as "0".
    if (value.is_none() || (py::isinstance<py::bool_>(value) && !value.cast<bool>())) continue;
    // True becomes a flag with an empty value, e.g. no_text=True gives ("no-text", ""); ints and
    // strings go through Python str(), e.g. density=2 gives "2".
    if (py::isinstance<py::bool_>(value))
      options.emplace_back(name, std::string());
    else if (py::isinstance<py::float_>(value))
      options.emplace_back(name, Number(value.cast<double>()));
    else
      options.emplace_back(name, std::string(py::str(value)));
  }
  return options;
}

// Draws through the engine and returns the file's bytes; warnings collected during the draw are
// raised afterwards as UserWarning, and if a warning filter turns one into an error, that error
// propagates and no bytes are returned.
py::bytes Render(const std::string& style, const py::handle& data, const std::string& format,
                 const zimbrel::TRenderOptions& options) {
  // Converted while the GIL is still held, since it calls into Python; a bad type is refused
  // before any drawing.
  const TData input = DataFrom(data);
  std::vector<std::string> warnings;
  std::string out;
  {
    const py::gil_scoped_release release;  // other Python threads run while the symbol is drawn
    // Only C++ strings are read here; input and options were copied out of Python objects
    // beforehand, so nothing needs the GIL.
    out = input.Text ? zimbrel::RenderText(style, input.Bytes, format, options, &warnings)
                     : zimbrel::Render(style, input.Bytes, format, options, &warnings);
  }
  // Stack level 2 attributes the warning to the caller's line rather than to this module.
  for (const std::string& warning : warnings)
    if (PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 2) != 0) throw py::error_already_set();
  return py::bytes(out);
}

// One symbol's settings, drawn on demand. Values are checked when drawn, by the same rules and
// with the same messages as the command line's.
struct TBarcode {
  // These member defaults match the keyword defaults of the Barcode constructor below.
  std::string Style = "code39";
  // Kept as the Python object given, str or bytes-like, so the text property returns it unchanged
  // and each draw converts it again.
  py::object Text = py::str("");
  int Density = 1;
  double Height = 20.0;
  int Rotation = 0;
  std::string Align = "center";
  bool ShowText = true;
  bool Check = true;
  bool BearerBars = true;
  std::string BarColor = "000000";
  std::string BackgroundColor = "FFFFFF";
  // An unset Font, FontSize or Dpi passes no option, leaving the command line's default in force.
  std::optional<std::string> Font;
  std::optional<int> FontSize;
  // Empty means no add-on option is passed.
  std::string AddOn;
  std::optional<int> Dpi;

  // Six options are always given with their values; flags follow only for disabled features and
  // settings only when set. The defaults give density "1", height "20", rotation "0", align
  // "center", and the two colours, and nothing else.
  zimbrel::TRenderOptions Options() const {
    zimbrel::TRenderOptions o{{"density", std::to_string(Density)},
                              {"height", Number(Height)},
                              {"rotation", std::to_string(Rotation)},
                              {"align", Align},
                              {"bar-color", BarColor},
                              {"bg-color", BackgroundColor}};
    if (!ShowText) o.emplace_back("no-text", "");
    if (!Check) o.emplace_back("no-check", "");
    if (!BearerBars) o.emplace_back("no-bearer", "");
    if (Font) o.emplace_back("font", *Font);
    if (FontSize) o.emplace_back("font-size", std::to_string(*FontSize));
    if (!AddOn.empty()) o.emplace_back("addon", AddOn);
    if (Dpi) o.emplace_back("dpi", std::to_string(*Dpi));
    return o;
  }
  // Uses the same Render as the module's render(), so values are checked and warnings raised only
  // when drawing.
  py::bytes Draw(const std::string& format) const { return Render(Style, Text, format, Options()); }
};

// Checks the value and then stores the object itself; the converted bytes are discarded, since
// each draw converts again.
void SetText(TBarcode& b, const py::object& text) {
  DataFrom(text);  // refuses what is neither text nor bytes, at once
  b.Text = text;
}

}  // namespace

PYBIND11_MODULE(zimbrel, m) {
  m.doc() =
      "Linear barcode symbols as PNG, BMP, SVG or ZPL bytes, drawn as zimbrel-cli draws them.";
  m.attr("__version__") = zimbrel_version();
  // The engine's ERenderError becomes zimbrel.Error, derived from ValueError, so callers catching
  // ValueError also catch it.
  py::register_exception<zimbrel::ERenderError>(m, "Error", PyExc_ValueError);

  // Keyword arguments become options through OptionsFrom; the format defaults to "png".
  m.def(
      "render",
      [](const std::string& style, const py::object& data, const std::string& format,
         const py::kwargs& options) { return Render(style, data, format, OptionsFrom(options)); },
      py::arg("style"), py::arg("data"), py::arg("format") = "png",
      "render(style, data, format='png', **options) -> bytes\n\n"
      "The bytes of the file `zimbrel-cli --style STYLE [options] -o out.FORMAT DATA` writes.\n"
      "data is str (encoded as Latin-1) or bytes; options are zimbrel-cli's long options with\n"
      "underscores for dashes and True for a flag: render('ean13', '012345678905', density=2,\n"
      "no_text=True). Raises zimbrel.Error with zimbrel-cli's message.");

  py::class_<TBarcode>(m, "Barcode", "One symbol's settings; png(), svg() and bmp() draw it.")
      .def(py::init([](const std::string& style, const py::object& text, int density, double height,
                       int rotation, const std::string& align, bool showText, bool check,
                       bool bearerBars, const std::string& barColor, const std::string& bgColor,
                       std::optional<std::string> font, std::optional<int> fontSize,
                       const std::string& addOn, std::optional<int> dpi) {
             // Every field is overwritten from the arguments, so the py::arg defaults below, not
             // the member initialisers, are what Barcode() gives Python callers.
             TBarcode b;
             b.Style = style;
             // A value that is neither text nor bytes is refused here with the same TypeError as
             // the text property.
             SetText(b, text);
             b.Density = density, b.Height = height, b.Rotation = rotation, b.Align = align;
             b.ShowText = showText, b.Check = check, b.BearerBars = bearerBars;
             b.BarColor = barColor, b.BackgroundColor = bgColor, b.Font = std::move(font),
             b.FontSize = fontSize;
             b.AddOn = addOn, b.Dpi = dpi;
             return b;
           }),
           py::arg("style") = "code39", py::arg("text") = "", py::kw_only(), py::arg("density") = 1,
           py::arg("height") = 20.0, py::arg("rotation") = 0, py::arg("align") = "center",
           py::arg("show_text") = true, py::arg("check") = true, py::arg("bearer_bars") = true,
           py::arg("bar_color") = "000000", py::arg("bg_color") = "FFFFFF",
           py::arg("font") = py::none(), py::arg("font_size") = py::none(), py::arg("add_on") = "",
           py::arg("dpi") = py::none())
      .def_readwrite("style", &TBarcode::Style)
      .def_property(
          "text", [](const TBarcode& b) { return b.Text; }, &SetText)
      .def_readwrite("density", &TBarcode::Density, "module width in pixels")
      .def_readwrite("height", &TBarcode::Height, "bar height in millimetres")
      .def_readwrite("rotation", &TBarcode::Rotation,
                     "quarter turns counter-clockwise: 0, 90, 180 or 270")
      .def_readwrite("align", &TBarcode::Align, "the text's alignment: left, center or right")
      .def_readwrite("show_text", &TBarcode::ShowText)
      .def_readwrite("check", &TBarcode::Check, "verify or complete the check character")
      .def_readwrite("bearer_bars", &TBarcode::BearerBars, "itf14: the frame of bearer bars")
      .def_readwrite("bar_color", &TBarcode::BarColor, "RRGGBB")
      .def_readwrite("bg_color", &TBarcode::BackgroundColor, "RRGGBB")
      .def_readwrite("font", &TBarcode::Font, "font family; None: the command line's default")
      .def_readwrite("font_size", &TBarcode::FontSize, "points; None: the command line's default")
      .def_readwrite("add_on", &TBarcode::AddOn, "two or five digits, for ean13 and upca")
      .def_readwrite("dpi", &TBarcode::Dpi, "resolution; None: the command line's default")
      .def("png", [](const TBarcode& b) { return b.Draw("png"); })
      .def("svg", [](const TBarcode& b) { return b.Draw("svg"); })
      .def("bmp", [](const TBarcode& b) { return b.Draw("bmp"); })
      .def("render", &TBarcode::Draw, py::arg("format") = "png")
      .def("_repr_png_", [](const TBarcode& b) { return b.Draw("png"); })
      .def("__repr__", [](const TBarcode& b) {
        // Shows only the style and text, e.g. Barcode('ean13', '012345678905'); other settings are
        // left out.
        return "Barcode(" + std::string(py::repr(py::str(b.Style))) + ", " +
               std::string(py::repr(b.Text)) + ")";
      });
}
