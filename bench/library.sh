#!/usr/bin/env bash
# The C API against the Python module for the same EAN-13 PNG, from a build tree.
# Usage: bench/library.sh BUILD_DIR [CALLS]
set -euo pipefail
build=$(cd "$1" && pwd)
calls=${2:-2000}
here=$(cd "$(dirname "$0")" && pwd)
cc -O2 -std=gnu11 -I"$here/../include" -o "$build/library_bench" "$here/library_bench.c" -L"$build/libzimbrel" -lzimbrel \
  -Wl,-rpath,"$build/libzimbrel"
"$build/library_bench" "$calls"
PYTHONPATH="$build/python" /usr/bin/python3 "$here/library_bench.py" "$calls"
