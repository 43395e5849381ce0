#!/usr/bin/env bash
# Installs the independent ZPL renderer that the ZPL tests read labels back with, into a
# folder of the build tree (never the source tree), at a pinned version.
#   zpl-renderer.sh DIR     DIR/node_modules/zpl-renderer-js afterwards
set -euo pipefail
version=3.4.0
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
dir=$1
mkdir -p "$dir"
installed="$dir/node_modules/zpl-renderer-js/package.json"
if [ -f "$installed" ] && grep -q "\"version\": \"$version\"" "$installed"; then
  exit 0
fi
for tool in node npm; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "$tool is missing (scripts/install-deps.sh test installs it)" >&2
    exit 1
  }
done
cd "$dir"
[ -f package.json ] || echo '{"private": true}' >package.json
npm install --no-audit --no-fund --no-save --ignore-scripts "zpl-renderer-js@$version" >npm.log 2>&1 || {
  cat npm.log >&2
  exit 1
}
