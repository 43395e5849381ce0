#!/usr/bin/env bash
# 10,000 EAN-13 labels on a4-3x8-70x37 at 203 dpi: zimbrel-cli --labels to ZPL (the printer's own
# barcode commands, and every label as a graphic) against the same job to PDF, timed in pairs
# with hyperfine; the ZPL file's bytes a label beyond the record's data.
# Usage: bench/zpl.sh [BUILD_DIR] [LABELS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
labels="${2:-10000}"
cli="$build/bin/zimbrel-cli"
[ -x "$cli" ] || { echo "zpl.sh: build zimbrel-cli first (make bench)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "zpl.sh: hyperfine is not installed (scripts/install-deps.sh bench)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
awk -v n="$labels" 'BEGIN { for (i = 0; i < n; i++) printf "869%09d\n", i }' > "$work/values.txt"

job="$cli --labels --layout a4-3x8-70x37 --dpi 203 -s ean13 --batch $work/values.txt"
hyperfine --warmup 1 --runs "${RUNS:-7}" --export-json "$work/times.json" \
  -n zpl "$job -o $work/labels.zpl" -n pdf "$job -o $work/labels.pdf" \
  -n zpl-graphic "$job --zpl-graphic -o $work/graphic.zpl"

python3 - "$work/times.json" "$work/labels.zpl" "$labels" <<'PY'
import json, sys
t = {r['command']: r['median'] for r in json.load(open(sys.argv[1]))['results']}
print(f"median time, ZPL / PDF: {t['zpl']:.3f} s / {t['pdf']:.3f} s = {t['zpl'] / t['pdf']:.2f} (goal: at most 0.5)")
print(f"median time, ZPL graphic / PDF: {t['zpl-graphic']:.3f} s / {t['pdf']:.3f} s = {t['zpl-graphic'] / t['pdf']:.2f}")
data = open(sys.argv[2], 'rb').read()
n = int(sys.argv[3])
# The record's data in each label: the twelve digits of ^FD.
beyond = (len(data) - 12 * n) / n
print(f"ZPL bytes a label beyond the data: {beyond:.1f} (goal: at most 150); {len(data)} bytes for {n} labels")
PY
ls -l "$work"/labels.zpl "$work"/labels.pdf "$work"/graphic.zpl | awk '{print "size: " $9 " " $5 " bytes"}'
