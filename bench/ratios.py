#!/usr/bin/env python3
"""Goal 1 and goal 4 from zimbrel_bench's JSON: every ratio from the one run.

Usage: bench/ratios.py BENCH.json
"""
import json
import sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
# Medians when repetitions were asked for, else the single figures.
cpu = {}
for r in runs:
    if r.get("run_type") == "aggregate" and r.get("aggregate_name") != "median":
        continue
    cpu[r["run_name"] if "run_name" in r else r["name"]] = r["cpu_time"] / (1000.0 if r["time_unit"] == "ns" else 1.0)

print("GetBitmap / libzint, one after the other, not paired (goal 1 is zimbrel_pairs' table); d1 also with our text off (libzint draws no text at d1)")
print(f"{'symbol/density/rotation':28} {'zimbrel us':>10} {'libzint us':>10} {'ratio':>6} {'text off':>9}")
worst = 0.0
for name in sorted(k[len("Zimbrel/"):] for k in cpu if k.startswith("Zimbrel/")):
    ours = cpu[f"Zimbrel/{name}"]
    zint = cpu.get(f"Zint/{name}")
    off = cpu.get(f"ZimbrelNoText/{name}")
    ratio = f"{ours / zint:6.2f}" if zint else "     -"
    off_ratio = f"{off / zint:9.2f}" if zint and off else "        -"
    if zint and "/d8/" not in name:
        worst = max(worst, ours / zint)
    print(f"{name:28} {ours:10.2f} {zint if zint else float('nan'):10.2f} {ratio} {off_ratio}")
print(f"worst ratio, density 1 and 2, text shown: {worst:.2f}")

print("\ngoal 4: growth")
for rot in ("r0", "r90"):
    a, b, c = (cpu.get(f"Zimbrel/Code128B_{n}/d1/{rot}") for n in (20, 200, 1000))
    if a and b and c:
        print(f"Code 128 B d1 {rot}: 20 -> 200 -> 1000 characters: {a:.1f} -> {b:.1f} -> {c:.1f} us "
              f"(x{b / a:.1f}, x{c / a:.1f}; per character beyond 20: {(c - a) / 980 * 1000:.0f} ns)")
    d2, d8 = cpu.get(f"Zimbrel/EAN13/d2/{rot}"), cpu.get(f"Zimbrel/EAN13/d8/{rot}")
    z2, z8 = cpu.get(f"Zint/EAN13/d2/{rot}"), cpu.get(f"Zint/EAN13/d8/{rot}")
    if d2 and d8:
        print(f"EAN-13 {rot}: density 2 -> 8 (16 x the pixels): {d2:.1f} -> {d8:.1f} us (x{d8 / d2:.1f}); "
              f"libzint {z2:.1f} -> {z8:.1f} us (x{z8 / z2:.1f}); ratio at d8 {d8 / z8:.2f}")
