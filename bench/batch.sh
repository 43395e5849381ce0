#!/usr/bin/env bash
# 10,000 EAN-13 values to BMP and to PNG files: zimbrel-cli --batch against zint --batch, into
# a fresh folder and over the files of the previous run, each pair timed with hyperfine in one
# run (so every figure is a ratio from one run); then each tool's peak memory from
# /usr/bin/time, and one call for one PNG against one zint call.
# Usage: bench/batch.sh [BUILD_DIR] [LINES]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-bench}" && pwd)"
lines="${2:-10000}"
cli="$build/bin/zimbrel-cli"
[ -x "$cli" ] || { echo "batch.sh: build zimbrel-cli first (make bench)" >&2; exit 2; }
command -v zint >/dev/null || { echo "batch.sh: zint is not installed (scripts/install-deps.sh bench)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "batch.sh: hyperfine is not installed" >&2; exit 2; }

# In memory when the system offers it: the files' way to the disk is the same for both
# tools, and on a shared machine it is most of the noise.
tmp="${BENCH_TMP:-$([ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")}"
work="$(mktemp -d "$tmp/zimbrel-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
runs="${RUNS:-5}"

# Twelve-digit values; both tools add the check digit.
awk -v n="$lines" 'BEGIN { for (i = 0; i < n; i++) printf "869%09d\n", i }' > "$work/values.txt"

ratio() {  # the median of the first command over the second's, from hyperfine's JSON
  python3 -c "
import json; r = json.load(open('$1'))['results']
t = {x['command']: x['median'] for x in r}
print(f\"{t['zimbrel']:.3f} s / {t['zint']:.3f} s = {t['zimbrel'] / t['zint']:.2f}\")"
}

for format in bmp png; do
  FORMAT="$(echo $format | tr a-z A-Z)"
  # zint: one file per line, named from the line number; scale 1 draws two pixels per module.
  zimbrel_cmd="$cli --batch $work/values.txt --out-dir $work/zimbrel --format $format -s ean13 -d 2 -H 20"
  zint_cmd="zint --batch -b 13 --filetype=$FORMAT --scale=1 --height=38 -i $work/values.txt -o $work/zint/~~~~~~.$format"
  hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/fresh.json" \
    --prepare "rm -rf $work/zimbrel $work/zint; mkdir -p $work/zimbrel $work/zint" \
    -n zimbrel "$zimbrel_cmd" -n zint "$zint_cmd" >/dev/null
  echo "goal 2, $FORMAT into a fresh folder, zimbrel / zint (at most 0.5): $(ratio "$work/fresh.json")"
  mkdir -p "$work/zimbrel" "$work/zint"
  hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/over.json" \
    -n zimbrel "$zimbrel_cmd" -n zint "$zint_cmd" >/dev/null
  echo "goal 2, $FORMAT over existing files, zimbrel / zint (at most 0.9): $(ratio "$work/over.json")"
  echo "files: zimbrel $(ls "$work/zimbrel" | wc -l), zint $(ls "$work/zint" | wc -l)"
  peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
  echo "peak memory, $FORMAT: zimbrel $(peak $zimbrel_cmd) KiB, zint $(peak $zint_cmd) KiB (goal: under 65536 KiB)"
  rm -rf "$work/zimbrel" "$work/zint"
done

# Peak memory stays flat with the number of lines.
awk -v n="$((lines * 3))" 'BEGIN { for (i = 0; i < n; i++) printf "869%09d\n", i }' > "$work/more.txt"
mkdir -p "$work/more"
echo "peak memory, $((lines * 3)) PNG lines: $(/usr/bin/time -f '%M' "$cli" --batch "$work/more.txt" --out-dir "$work/more" \
  -s ean13 -d 2 2>&1 >/dev/null | tail -1) KiB"
rm -rf "$work/more"

# One call for one symbol: what a script pays that calls the program once per label.
cd "$work"
hyperfine --style none --warmup 3 --runs "$((runs * 4))" --export-json "$work/one.json" \
  -n zimbrel "$cli -s ean13 -d 2 869050451111 -o one.png" -n zint "zint -b 13 --scale=1 -d 869050451111 -o z.png" >/dev/null
echo "goal 3, one call for one EAN-13 PNG, zimbrel / zint (at most 6): $(ratio "$work/one.json")"
hyperfine --style none --warmup 3 --runs "$((runs * 4))" --export-json "$work/version.json" \
  -n zimbrel "$cli --version" -n zint "zint --version" >/dev/null
echo "one call for --version, zimbrel / zint: $(ratio "$work/version.json")"
