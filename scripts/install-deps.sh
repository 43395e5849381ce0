#!/usr/bin/env bash
# Installs the Debian packages a build needs; packages already present are skipped.
# Usage: scripts/install-deps.sh run|test|package|bench|fuzz
set -euo pipefail

what="${1:-test}"

build_pkgs=(build-essential cmake pkg-config python3-dev pybind11-dev qt6-base-dev qt6-svg-dev libzxing-dev libcups2-dev libdeflate-dev zlib1g-dev fonts-liberation fontconfig
            libfreetype-dev libfontconfig-dev)
run_pkgs=(qt6-qpa-plugins poppler-utils)
test_pkgs=(libgtest-dev libgmock-dev libzint-dev zint zbar-tools xvfb xauth xclip xdotool imagemagick cups cups-client cups-bsd
           printer-driver-cups-pdf poppler-utils x11-utils librsvg2-bin
           lintian desktop-file-utils appstream bash-completion glabels-data fonts-dejavu-core)
# cpack's DEB generator: dpkg-shlibdeps computes Depends, file finds the binaries.
package_pkgs=(dpkg-dev file)
bench_pkgs=(libbenchmark-dev libzint-dev zint hyperfine time barcode ghostscript)
fuzz_pkgs=(clang libclang-rt-14-dev)

# The independent checkers (GS1 linter, ZPL renderer) run in Node.js from npm. A machine may
# already have a Node.js whose package carries npm itself and conflicts with Debian's npm:
# then it is used as it is.
node_pkgs=()
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then node_pkgs=(nodejs npm); fi

pkgs=("${build_pkgs[@]}")
case "$what" in
  run) pkgs+=("${run_pkgs[@]}") ;;
  test) pkgs+=("${run_pkgs[@]}" "${test_pkgs[@]}" "${node_pkgs[@]}" "${package_pkgs[@]}") ;;
  package) pkgs+=("${run_pkgs[@]}" "${package_pkgs[@]}") ;;
  bench) pkgs+=("${run_pkgs[@]}" "${bench_pkgs[@]}") ;;
  fuzz) pkgs+=("${run_pkgs[@]}" "${test_pkgs[@]}" "${fuzz_pkgs[@]}") ;;
  *) echo "usage: $0 run|test|package|bench|fuzz" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another apt or an unattended upgrade may hold the package lock: wait for it (up to ten
# minutes, as apt itself counts) instead of failing at once.
lock_wait=600
apt_get=($SUDO apt-get -o "DPkg::Lock::Timeout=$lock_wait")
if command -v fuser >/dev/null 2>&1 &&
   fuser /var/lib/dpkg/lock-frontend /var/lib/apt/lists/lock >/dev/null 2>&1; then
  echo "Another package manager holds the lock; waiting up to $((lock_wait / 60)) minutes for it..."
fi
"${apt_get[@]}" update -qq
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
