// libzimbrel's entry points: the C API and the C++ functions of <zimbrel/Render.h>, over the
// command line's rendering. No exception leaves a C function.
#include <cstdlib>
#include <cstring>
#include <new>

#include "CliLibrary.h"
#include "zimbrel/Render.h"
#include "zimbrel/zimbrel.h"

namespace zimbrel {

std::string Render(std::string_view style, std::string_view data, std::string_view format,
                   const TRenderOptions& options, std::vector<std::string>* warnings) {
  return cli::RenderToMemory(style, data, format, options, warnings);
}

std::string RenderText(std::string_view style, std::string_view utf8Text, std::string_view format,
                       const TRenderOptions& options, std::vector<std::string>* warnings) {
  return cli::RenderTextToMemory(style, utf8Text, format, options, warnings);
}

std::string RenderSymbol(TQuorvBarcode& barcode, std::string_view format, int dpi) {
  return cli::RenderComponentToMemory(barcode, format, dpi);
}

}  // namespace zimbrel

namespace {

// A malloc'd copy for the caller to free with zimbrel_free; nullptr when memory ran out.
void* CopyOut(const void* data, std::size_t size, bool terminate) {
  void* copy = std::malloc(size + 1);  // never malloc(0): an empty result is still a buffer
  if (copy == nullptr) return nullptr;
  if (size > 0) std::memcpy(copy, data, size);
  if (terminate) static_cast<char*>(copy)[size] = '\0';
  return copy;
}

int Fail(int code, const char* message, char** error) {
  // When even the message copy cannot be allocated, *error stays nullptr, but the code is still
  // returned.
  if (error != nullptr) *error = static_cast<char*>(CopyOut(message, std::strlen(message), true));
  return code;
}

}  // namespace

extern "C" {

int zimbrel_render(const char* style, const char* data, size_t size, const char* format,
                   const char* options, unsigned char** out, size_t* outSize, char** error) {
  // The outputs are cleared first, so every failure path leaves a null result and a size of 0.
  if (out != nullptr) *out = nullptr;
  if (outSize != nullptr) *outSize = 0;
  if (error != nullptr) *error = nullptr;
  try {
    // Null data with a size of 0 is taken as empty data.
    if (data == nullptr && size > 0)
      return Fail(ZIMBREL_ERROR_USAGE, "no data given, but a size of it", error);
    // A null style or format counts as an empty text, and null options as the default options.
    const std::string bytes = zimbrel::cli::RenderToMemory(
        style != nullptr ? style : "", std::string_view(data != nullptr ? data : "", size),
        format != nullptr ? format : "",
        options != nullptr ? zimbrel::cli::SplitOptionString(options) : zimbrel::TRenderOptions{});
    // With out null the symbol is still rendered and *outSize still set, so a caller can learn the
    // size alone.
    if (out != nullptr) {
      *out = static_cast<unsigned char*>(CopyOut(bytes.data(), bytes.size(), false));
      if (*out == nullptr)
        return Fail(ZIMBREL_ERROR_MEMORY, "not enough memory for the result", error);
    }
    if (outSize != nullptr) *outSize = bytes.size();
    return ZIMBREL_OK;
  } catch (const zimbrel::ERenderError& e) {
    return Fail(e.Code(), e.what(), error);
  } catch (const std::bad_alloc&) {
    return Fail(ZIMBREL_ERROR_MEMORY, "not enough memory to draw the symbol", error);
  } catch (const std::exception& e) {
    return Fail(ZIMBREL_ERROR_INTERNAL, e.what(), error);
  } catch (...) {
    return Fail(ZIMBREL_ERROR_INTERNAL, "an unexpected error", error);
  }
}

void zimbrel_free(void* pointer) {
  // std::free ignores nullptr, so freeing a null result or error is harmless.
  std::free(pointer);
}

const char* zimbrel_version(void) {
  return ZIMBREL_VERSION;
}

}  // extern "C"
