#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds from its committed seed corpus.
# Findings are written to fuzz/out/<target>/ and fail the run.
set -euo pipefail
build="${1:-build-fuzz}"
seconds="${2:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
status=0
for target in "$build"/bin/fuzz_*; do
  name="$(basename "$target")"
  corpus="$root/fuzz/corpus/${name#fuzz_}"
  work="$root/fuzz/out/$name"
  mkdir -p "$work/corpus"
  echo "== $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" "$corpus" 2>&1 | tail -25; then
    status=1
  fi
done
exit $status
