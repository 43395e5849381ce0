/* A C program over libzimbrel, built with pkg-config against an installed tree:
 *   render STYLE DATA FORMAT OPTIONS OUT   writes the symbol to OUT
 *   render --errors                        prints each error case's code and message */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zimbrel/zimbrel.h>

/* Prints each case's code and message as "CODE MESSAGE" for a script to compare. It returns 1 as
   soon as a failing call leaves out set or size non-zero. */
static int Errors(void) {
  static const struct {
    const char *style, *data, *format, *options;
  } cases[] = {
      {"qr", "012345678905", "png", NULL},
      {"ean13", "012345678905", "png", "density=0"},
      {"ean13", "012345678905", "png", "colour=red"},
      {"ean13", "01234567890A", "png", NULL},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    unsigned char* out = NULL;
    /* size starts at 1, so the check below proves that the call cleared it. */
    size_t size = 1;
    char* error = NULL;
    const int code = zimbrel_render(cases[i].style, cases[i].data, strlen(cases[i].data),
                                    cases[i].format, cases[i].options, &out, &size, &error);
    /* A null error prints as "(none)". */
    printf("%d %s\n", code, error != NULL ? error : "(none)");
    if (out != NULL || size != 0) return 1;
    zimbrel_free(error);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--errors") == 0) return Errors();
  if (argc != 6) {
    fprintf(stderr, "usage: render STYLE DATA FORMAT OPTIONS OUT | render --errors\n");
    return 2;
  }
  unsigned char* out = NULL;
  size_t size = 0;
  char* error = NULL;
  /* An empty OPTIONS argument is passed as NULL, so "" on the command line means no options. */
  const int code = zimbrel_render(argv[1], argv[2], strlen(argv[2]), argv[3],
                                  argv[4][0] ? argv[4] : NULL, &out, &size, &error);
  if (code != ZIMBREL_OK) {
    fprintf(stderr, "render: %s (%d)\n", error, code);
    zimbrel_free(error);
    return 1;
  }
  FILE* file = fopen(argv[5], "wb");
  /* written is true only if the file opened and every byte went out. A failing fclose also makes
     the exit code 1. */
  const int written = file != NULL && fwrite(out, 1, size, file) == size;
  if (file != NULL && fclose(file) != 0) return 1;
  zimbrel_free(out);
  printf("libzimbrel %s: %zu bytes\n", zimbrel_version(), size);
  return written ? 0 : 1;
}
