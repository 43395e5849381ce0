#!/usr/bin/env bash
# Installs the independent GS1 linter (npm bwip-js, pinned) into a folder of the build tree,
# once: later runs find it there and need no network.
set -euo pipefail
prefix="$1"
version=4.11.4
installed="$prefix/node_modules/bwip-js/package.json"
if [ -f "$installed" ] && grep -q "\"version\": \"$version\"" "$installed"; then
  exit 0
fi
command -v npm >/dev/null || { echo "npm is missing: scripts/install-deps.sh test installs it" >&2; exit 1; }
mkdir -p "$prefix"
npm install --prefix "$prefix" --no-audit --no-fund --no-save --ignore-scripts "bwip-js@$version" >/dev/null
