#!/usr/bin/env bash
# 10,000 EAN-13 values to BMP files: zimbrel-cli --batch against zint --batch, each timed
# with hyperfine over several runs, then each tool's peak memory from /usr/bin/time.
# Usage: bench/batch.sh [BUILD_DIR] [LINES]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
lines="${2:-10000}"
cli="$build/bin/zimbrel-cli"
[ -x "$cli" ] || { echo "batch.sh: build zimbrel-cli first (make bench)" >&2; exit 2; }
command -v zint >/dev/null || { echo "batch.sh: zint is not installed (scripts/install-deps.sh bench)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "batch.sh: hyperfine is not installed" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# Twelve-digit values; both tools add the check digit.
awk -v n="$lines" 'BEGIN { for (i = 0; i < n; i++) printf "869%09d\n", i }' > "$work/values.txt"
mkdir -p "$work/zimbrel" "$work/zint"

zimbrel_cmd="$cli --batch $work/values.txt --out-dir $work/zimbrel --format bmp -s ean13 -d 2 -H 20"
# zint: one file per line, named from the line number; scale 1 draws two pixels per module.
zint_cmd="zint --batch -b 13 --filetype=BMP --scale=1 --height=38 -i $work/values.txt -o $work/zint/~~~~~~.bmp"

hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/times.json" \
  -n zimbrel "$zimbrel_cmd" -n zint "$zint_cmd"

ratio="$(python3 -c "
import json; r = json.load(open('$work/times.json'))['results']
t = {x['command']: x['median'] for x in r}
print(f\"{t['zimbrel']:.3f} s / {t['zint']:.3f} s = {t['zimbrel'] / t['zint']:.2f}\")")"
echo "median time, zimbrel / zint: $ratio"

peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
echo "peak memory, zimbrel: $(peak $zimbrel_cmd) KiB"
echo "peak memory, zint:    $(peak $zint_cmd) KiB"
echo "files: zimbrel $(ls "$work/zimbrel" | wc -l), zint $(ls "$work/zint" | wc -l)"
