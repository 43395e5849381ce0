#!/usr/bin/env bash
# The installed library as its users meet it, run by CTest (label "install"). "install" puts
# the build into WORK/prefix with cmake --install; the other checks use that tree only.
# Usage: install_test.sh CHECK BUILD_DIR WORK ZIMBREL_CLI DECODE_FILE SOURCE_DIR PYTHON
set -euo pipefail

check="$1"
build="$2"
work="$3"
cli="$4"
decode="$5"
source="$6"
python="$7"
prefix="$work/prefix"

fail() {
  echo "lib $check: $*" >&2
  exit 1
}

libdir() {
  local found
  found=$(dirname "$(find "$prefix" -name 'libzimbrel.so.0' -print -quit)")
  [ -n "$found" ] && [ "$found" != . ] || fail "no libzimbrel.so.0 under $prefix (did lib.install pass?)"
  echo "$found"
}

# zimbrel-cli's bytes for the same symbol, and what ZXing-cpp reads in a picture.
cli_png() { QT_QPA_PLATFORM=offscreen "$cli" -s "$1" "${@:3}" -o "$2" -- 400638133393; }
reads() { "$decode" "$1" || true; }

case "$check" in
  install)
    rm -rf "$work"
    mkdir -p "$work"
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
    lib=$(libdir)
    [ -L "$lib/libzimbrel.so" ] || fail "no development link libzimbrel.so"
    soname=$(readelf -d "$lib/libzimbrel.so.0" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [ "$soname" = libzimbrel.so.0 ] || fail "SONAME is $soname"
    # Only the API is exported: the C functions and the engine, no Qt-side or standard library code.
    exported=$(nm -D --defined-only "$lib/libzimbrel.so.0" | awk '{ print $3 }' | c++filt)
    for name in zimbrel_render zimbrel_free zimbrel_version 'zimbrel::TQuorvBarcode::GetBitmap()' 'zimbrel::RenderSymbol'; do
      grep -qF "$name" <<<"$exported" || fail "$name is not exported"
    done
    stray=$(grep -vE '^(zimbrel_|zimbrel::|typeinfo (name )?for zimbrel::|vtable for zimbrel::|VTT for zimbrel::|ZIMBREL_0$)' <<<"$exported" |
      grep -vE '^zimbrel::(cli|labels)::' || true)
    [ -z "$stray" ] || fail "exported beyond the API: $(head -n 5 <<<"$stray")"
    ! grep -qE '^zimbrel::(cli|labels)::|^zimbrel::TQt' <<<"$exported" || fail "internal names exported"
    echo "lib install: $lib/libzimbrel.so.0, $(wc -l <<<"$exported") symbols exported"
    ;;

  pkgconfig)
    lib=$(libdir)
    export PKG_CONFIG_PATH="$lib/pkgconfig"
    [ "$(pkg-config --modversion zimbrel)" = "$(awk '/^project\(Zimbrel VERSION/ { print $3 }' "$source/CMakeLists.txt")" ] ||
      fail "pkg-config --modversion says $(pkg-config --modversion zimbrel)"
    out="$work/pkgconfig"
    rm -rf "$out" && mkdir -p "$out"
    # shellcheck disable=SC2046
    cc -std=c99 -Wall -Wextra -Werror -o "$out/render" "$source/tests/lib/render.c" $(pkg-config --cflags --libs zimbrel) ||
      fail "the C program does not build with pkg-config's flags"
    LD_LIBRARY_PATH="$lib" "$out/render" ean13 400638133393 png "density=2" "$out/lib.png"
    cli_png ean13 "$out/cli.png" --density 2
    cmp "$out/lib.png" "$out/cli.png" || fail "the C API's PNG differs from zimbrel-cli's"
    [ "$(reads "$out/lib.png")" = "EAN-13:4006381333931" ] || fail "ZXing-cpp reads $(reads "$out/lib.png")"
    expected='1 unknown style "qr"; one of: code39, code128a, code128b, code128c, itf, codabar, ean8, ean13, upca, upce, code128, gs1-128, itf14 (see --help)
1 --density must be a whole number from 1 to 1000, not "0" (see --help)
1 Unknown option '"'colour'"'. (see --help)
2 cannot encode "01234567890A" as ean13'
    got=$(LD_LIBRARY_PATH="$lib" "$out/render" --errors) || fail "an error left a result behind"
    [ "$got" = "$expected" ] || fail "error messages: $got"
    echo "lib pkgconfig: a C program built with pkg-config writes zimbrel-cli's PNG, which reads back; errors as expected"
    ;;

  cmake)
    lib=$(libdir)
    out="$work/cmake"
    rm -rf "$out"
    cmake -S "$source/tests/lib/consumer" -B "$out" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
      >"$work/consumer.log" 2>&1 || { cat "$work/consumer.log" >&2; fail "find_package(Zimbrel) failed"; }
    cmake --build "$out" >>"$work/consumer.log" 2>&1 || { cat "$work/consumer.log" >&2; fail "the consumer does not build"; }
    LD_LIBRARY_PATH="$lib" "$out/consumer" "$out/component.png" || fail "the consumer failed"
    cli_png ean13 "$out/cli.png" --density 2
    cmp "$out/component.png" "$out/cli.png" || fail "the component's PNG differs from zimbrel-cli's"
    [ "$(reads "$out/component.png")" = "EAN-13:4006381333931" ] || fail "ZXing-cpp reads $(reads "$out/component.png")"
    echo "lib cmake: find_package(Zimbrel) and Zimbrel::zimbrel build a program that draws zimbrel-cli's symbol"
    ;;

  python)
    lib=$(libdir)
    module=$(find "$prefix/lib/python3/dist-packages" -name 'zimbrel*.so' -print -quit 2>/dev/null || true)
    [ -n "$module" ] || fail "no Python module under $prefix/lib/python3/dist-packages"
    cd "$source/tests/python"
    LD_LIBRARY_PATH="$lib" PYTHONPATH="$prefix/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
      ZIMBREL_CLI="$cli" ZIMBREL_DECODE="$decode" ZIMBREL_WORK="$work/python" "$python" -m unittest -v test_zimbrel 2>&1 ||
      fail "the Python tests failed"
    ;;

  *) fail "unknown check" ;;
esac
