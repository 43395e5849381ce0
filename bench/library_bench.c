/* One zimbrel_render call for an EAN-13 PNG, timed over many calls: min, median and max in
 * microseconds. Usage: library_bench CALLS */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <zimbrel/zimbrel.h>

static int Compare(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  const int calls = argc > 1 ? atoi(argv[1]) : 2000;
  if (calls < 1) return 2;
  double* times = malloc(sizeof(double) * (size_t)calls);
  if (times == NULL) return 1;
  for (int i = -20; i < calls; ++i) { /* the first calls start Qt and measure the font */
    struct timespec t0, t1;
    unsigned char* out = NULL;
    size_t size = 0;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    if (zimbrel_render("ean13", "400638133393", 12, "png", "density=2", &out, &size, NULL) !=
        ZIMBREL_OK)
      return 1;
    clock_gettime(CLOCK_MONOTONIC, &t1);
    zimbrel_free(out);
    if (i >= 0)
      times[i] = (double)(t1.tv_sec - t0.tv_sec) * 1e6 + (double)(t1.tv_nsec - t0.tv_nsec) / 1e3;
  }
  qsort(times, (size_t)calls, sizeof(double), Compare);
  printf("C zimbrel_render   EAN-13 PNG: min %.1f us, median %.1f us, max %.1f us over %d calls\n",
         times[0], times[calls / 2], times[calls - 1], calls);
  free(times);
  return 0;
}
