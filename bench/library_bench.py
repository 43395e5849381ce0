"""One zimbrel.render call for an EAN-13 PNG, timed over many calls: min, median and max in
microseconds, the same symbol as library_bench.c. Usage: library_bench.py CALLS"""
import statistics
import sys
import time

import zimbrel

calls = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
for _ in range(20):  # the first calls start Qt and measure the font
    zimbrel.render("ean13", "400638133393", density=2)
times = []
for _ in range(calls):
    t0 = time.perf_counter_ns()
    zimbrel.render("ean13", "400638133393", density=2)
    times.append((time.perf_counter_ns() - t0) / 1e3)
print(f"Python zimbrel.render EAN-13 PNG: min {min(times):.1f} us, median {statistics.median(times):.1f} us, "
      f"max {max(times):.1f} us over {calls} calls")
