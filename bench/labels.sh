#!/usr/bin/env bash
# 10,000 EAN-13 labels on a4-3x8-70x37 (417 pages): zimbrel-cli --labels to PDF against GNU
# barcode's table mode on the same values and sheet (PostScript; also shown through ps2pdf),
# timed with hyperfine, with each tool's peak memory from /usr/bin/time.
# Usage: bench/labels.sh [BUILD_DIR] [LABELS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
labels="${2:-10000}"
cli="$build/bin/zimbrel-cli"
[ -x "$cli" ] || { echo "labels.sh: build zimbrel-cli first (make bench)" >&2; exit 2; }
for tool in barcode hyperfine ps2pdf; do
  command -v "$tool" >/dev/null || { echo "labels.sh: $tool is not installed (scripts/install-deps.sh bench)" >&2; exit 2; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# Twelve-digit values; both tools add the check digit.
awk -v n="$labels" 'BEGIN { for (i = 0; i < n; i++) printf "869%09d\n", i }' > "$work/values.txt"

zimbrel_cmd="$cli --labels --layout a4-3x8-70x37 -s ean13 --batch $work/values.txt -o $work/zimbrel.pdf"
barcode_cmd="barcode -e ean13 -t 3x8 -g 70x37 -p a4 -i $work/values.txt -o $work/barcode.ps"
barcode_pdf_cmd="sh -c '$barcode_cmd && ps2pdf $work/barcode.ps $work/barcode.pdf'"

hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/times.json" \
  -n zimbrel "$zimbrel_cmd" -n barcode "$barcode_cmd" -n barcode+ps2pdf "$barcode_pdf_cmd"

python3 - "$work/times.json" <<'PY'
import json, sys
t = {r['command']: r['median'] for r in json.load(open(sys.argv[1]))['results']}
print(f"median time, zimbrel PDF / barcode PostScript: {t['zimbrel']:.3f} s / {t['barcode']:.3f} s = {t['zimbrel'] / t['barcode']:.2f}")
print(f"median time, zimbrel PDF / barcode PostScript + ps2pdf: {t['zimbrel']:.3f} s / {t['barcode+ps2pdf']:.3f} s = {t['zimbrel'] / t['barcode+ps2pdf']:.2f}")
PY

peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
echo "peak memory, zimbrel: $(peak $zimbrel_cmd) KiB"
echo "peak memory, barcode: $(peak $barcode_cmd) KiB"
size() { stat -c %s "$1"; }
echo "sizes: zimbrel.pdf $(size "$work/zimbrel.pdf") bytes, barcode.ps $(size "$work/barcode.ps") bytes, barcode.pdf $(size "$work/barcode.pdf") bytes"
echo "pages: zimbrel $(pdfinfo "$work/zimbrel.pdf" | awk '/^Pages:/ {print $2}'), barcode $(pdfinfo "$work/barcode.pdf" | awk '/^Pages:/ {print $2}')"
