#!/usr/bin/env bash
# 10,000 labels of a five-object design (two symbols, two texts, a box) on a4-3x8-70x37 from a
# CSV file into one PDF, against today's one-symbol labels job on the same CSV and sheet, timed
# with hyperfine; peak memory from /usr/bin/time at 10,000 and at ten times as many labels.
# Usage: bench/designs.sh [BUILD_DIR] [LABELS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
labels="${2:-10000}"
cli="$build/bin/zimbrel-cli"
[ -x "$cli" ] || { echo "designs.sh: build zimbrel-cli first (make bench)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "designs.sh: hyperfine is not installed (scripts/install-deps.sh bench)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

records() {
  awk -v n="$1" 'BEGIN {
    print "name,gtin,lot,price"
    for (i = 0; i < n; i++) {
      d = sprintf("869%09d", i); s = 0
      for (k = 1; k <= 12; k++) s += substr(d, k, 1) * (k % 2 ? 1 : 3)
      printf "Article %d,%s%d,L%06d-%c,%.2f EUR\n", i, d, (10 - s % 10) % 10, i, 65 + i % 26, 3 + (i % 97) * 0.25
    }
  }'
}
records "$labels" > "$work/data.csv"
records $((labels * 10)) > "$work/data10.csv"
cat > "$work/five.json" <<'JSON'
{"stock": "a4-3x8-70x37",
 "objects": [
  {"type": "box", "x": 1, "y": 1, "width": 68, "height": 35, "line": 0.2},
  {"type": "text", "x": 4, "y": 2.5, "text": "{name}", "size": 9, "bold": true},
  {"type": "barcode", "x": 3, "y": 7.5, "height": 15, "width": 40, "style": "ean13", "data": "{gtin}"},
  {"type": "barcode", "x": 3, "y": 24, "height": 7, "width": 62, "style": "code128", "data": "{lot}", "text": false},
  {"type": "text", "x": 4, "y": 31.5, "text": "Lot {lot}  {price}", "size": 7}]}
JSON

design_cmd="$cli --labels --design $work/five.json --csv $work/data.csv -o $work/design.pdf"
single_cmd="$cli --labels --layout a4-3x8-70x37 -s ean13 --csv $work/data.csv --column gtin -o $work/single.pdf"

hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/times.json" \
  -n design "$design_cmd" -n one-symbol "$single_cmd"

python3 - "$work/times.json" <<'PY'
import json, sys
r = {x['command']: x for x in json.load(open(sys.argv[1]))['results']}
d, s = r['design'], r['one-symbol']
print(f"design: min {d['min']:.3f} s, median {d['median']:.3f} s, max {d['max']:.3f} s")
print(f"one symbol: min {s['min']:.3f} s, median {s['median']:.3f} s, max {s['max']:.3f} s")
print(f"median time, design / one-symbol job: {d['median'] / s['median']:.2f} (goal: at most 2)")
PY

peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
echo "peak memory, design, $labels labels: $(peak $design_cmd) KiB"
echo "peak memory, design, $((labels * 10)) labels: $(peak "$cli" --labels --design "$work/five.json" --csv "$work/data10.csv" -o "$work/design10.pdf") KiB"
echo "pages: $(pdfinfo "$work/design.pdf" | awk '/^Pages:/ {print $2}'), size $(stat -c %s "$work/design.pdf") bytes"
