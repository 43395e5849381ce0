/* libzimbrel: linear barcode symbols drawn in memory, as zimbrel-cli draws them to files.
 * Plain C: usable from C, C++ and any language that calls C. */
#ifndef ZIMBREL_ZIMBREL_H
#define ZIMBREL_ZIMBREL_H

#include <stddef.h>

#if defined(__GNUC__)
#define ZIMBREL_API __attribute__((visibility("default")))
#else
#define ZIMBREL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What zimbrel_render returns. */
enum {
  ZIMBREL_OK = 0,
  ZIMBREL_ERROR_USAGE = 1,   /* a bad argument: style, format, option or value */
  ZIMBREL_ERROR_RENDER = 2,  /* the data cannot be drawn in that style, or the drawing failed */
  ZIMBREL_ERROR_MEMORY = 3,  /* not enough memory for the picture or the result */
  ZIMBREL_ERROR_INTERNAL = 4 /* anything else; the message says what */
};

/* Draws one symbol and hands back the bytes of the file
 *   zimbrel-cli --style STYLE [options] -o out.FORMAT DATA
 * would write.
 *   style    the style as zimbrel-cli names it ("ean13", "code128", ...); NULL: zimbrel-cli's
 *            default style.
 *   data     the bytes to encode, size of them (any byte, NUL included); NULL only with size 0.
 *   format   "png", "bmp", "svg" or "zpl" (PDF is made by the zimbrel-cli program).
 *   options  NULL, or "key=value;key=value;flag" with zimbrel-cli's long option names without
 *            the dashes: "density=2;rotation=90;no-text;font=Liberation Sans". A backslash
 *            takes the next character as it is (write \; for a ";" in a value).
 * On success returns ZIMBREL_OK and sets *out to a buffer of *outSize bytes, which the caller
 * frees with zimbrel_free. Otherwise returns one of the ZIMBREL_ERROR_ codes, leaves *out NULL
 * and *outSize 0, and sets *error (when error is not NULL) to a message worded as zimbrel-cli
 * words it, without the program's name, which the caller frees with zimbrel_free.
 * Any of out, outSize and error may be NULL: that result is not handed back.
 * Safe to call from many threads at once. */
ZIMBREL_API int zimbrel_render(const char* style, const char* data, size_t size, const char* format,
                               const char* options, unsigned char** out, size_t* outSize,
                               char** error);

/* Frees a buffer or a message from zimbrel_render; NULL is ignored. */
ZIMBREL_API void zimbrel_free(void* pointer);

/* The library's version, "MAJOR.MINOR.PATCH"; a static string. */
ZIMBREL_API const char* zimbrel_version(void);

#ifdef __cplusplus
}
#endif

#endif
