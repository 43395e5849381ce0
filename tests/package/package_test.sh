#!/usr/bin/env bash
# Checks of the Debian package, run by CTest (label "package"). "build" makes the package
# from the build tree into WORK and unpacks it into WORK/root; the other checks read those.
# Usage: package_test.sh CHECK BUILD_DIR WORK VERSION
set -euo pipefail

check="$1"
build="$2"
work="$3"
version="$4"
root="$work/root"
app_id=example.varnok.zimbrel

fail() {
  echo "package $check: $*" >&2
  exit 1
}

deb() {
  local found=("$work"/out/zimbrel_*.deb)
  [ -f "${found[0]}" ] || fail "no package in $work/out (did package.build pass?)"
  [ "${#found[@]}" -eq 1 ] || fail "more than one package in $work/out"
  echo "${found[0]}"
}

# The package NAME built beside the program's.
sibling() {
  local found=("$work"/out/"$1"_*.deb)
  [ -f "${found[0]}" ] || fail "no package $1 in $work/out"
  echo "${found[0]}"
}

# The long options that --help lists, one per line, without the leading dashes.
help_options() {
  "$root/usr/bin/zimbrel-cli" --help | grep -oE -- '--[a-z0-9][a-z0-9-]*' | sed 's/^--//' | sort -u
}

case "$check" in
  build)
    rm -rf "$work"
    mkdir -p "$work/out"
    cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
      { cat "$work/cpack.log" >&2; fail "cpack failed"; }
    for package in "$work"/out/*.deb; do dpkg -x "$package" "$root"; done
    echo "package build: $(cd "$work/out" && echo *.deb)"
    ;;

  contents)
    listing=$(dpkg-deb --contents "$(deb)" | awk '{ print $NF }' | sed 's|^\./|/|')
    missing=0
    for path in /usr/bin/zimbrel /usr/bin/zimbrel-cli \
      /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml \
      /usr/share/icons/hicolor/scalable/apps/$app_id.svg \
      /usr/share/icons/hicolor/48x48/apps/$app_id.png /usr/share/icons/hicolor/128x128/apps/$app_id.png \
      /usr/share/icons/hicolor/256x256/apps/$app_id.png \
      /usr/share/man/man1/zimbrel.1.gz /usr/share/man/man1/zimbrel-cli.1.gz \
      /usr/share/bash-completion/completions/zimbrel-cli \
      /usr/share/doc/zimbrel/copyright /usr/share/doc/zimbrel/changelog.gz; do
      grep -qxF "$path" <<<"$listing" || { echo "missing: $path" >&2; missing=1; }
    done
    # zimbrel-cli's Qt part, under the library folder where the program looks for it.
    grep -qE '^/usr/lib/([a-z0-9_-]+/)?zimbrel/zimbrel-cli-qt\.so$' <<<"$listing" ||
      { echo "missing: /usr/lib/.../zimbrel/zimbrel-cli-qt.so" >&2; missing=1; }
    [ "$missing" -eq 0 ] || fail "files missing from the package"
    # Each PNG icon is as large as the directory it sits in says, and shows a barcode that reads.
    for size in 48 128 256; do
      icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
      file "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is not $size x $size: $(file -b "$icon")"
    done
    zbarimg -q "$root/usr/share/icons/hicolor/256x256/apps/$app_id.png" 2>/dev/null | grep -qx 'EAN-8:12345670' ||
      fail "the 256-pixel icon does not read as its EAN-8 symbol"
    depends=$(dpkg-deb -f "$(deb)" Depends)
    for need in fonts-liberation poppler-utils libqt6gui6 libqt6widgets6 libcups2; do
      grep -qE "(^|, )$need( |,|$)" <<<"$depends" || fail "Depends lacks $need: $depends"
    done
    echo "package contents: every file present; Depends: $depends"
    ;;

  programs)
    # The extracted programs with the system's libraries: no path leads back to the build tree.
    out="$work/programs"
    rm -rf "$out" && mkdir -p "$out"
    cli="$root/usr/bin/zimbrel-cli"
    "$cli" -s ean13 4006381333931 -o "$out/ean13.png" --verify || fail "zimbrel-cli could not render and verify an EAN-13 PNG"
    "$cli" -s ean13 4006381333931 -o "$out/ean13.pdf" --verify || fail "zimbrel-cli could not render and verify an EAN-13 PDF"
    zbarimg -q "$out/ean13.png" 2>/dev/null | grep -qx 'EAN-13:4006381333931' || fail "zbarimg does not read the PNG"
    dynamic=$(readelf -d "$cli" "$root/usr/bin/zimbrel")
    ! grep -qE 'RPATH|RUNPATH' <<<"$dynamic" || fail "a program carries a library path"
    # The window on the offscreen platform: still up after two seconds, then asked to end.
    QT_QPA_PLATFORM=offscreen CUPS_SERVER=/nonexistent/zimbrel-cups.sock "$root/usr/bin/zimbrel" >"$out/zimbrel.log" 2>&1 &
    pid=$!
    sleep 2
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      cat "$out/zimbrel.log" >&2
      fail "zimbrel ended on its own with status $status"
    fi
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    echo "package programs: zimbrel-cli wrote and read back an EAN-13 PNG and PDF; zimbrel started"
    ;;

  window)
    # The desktop entry's StartupWMClass against the class X sees on the real main window.
    if [ -z "${ZIMBREL_XVFB_INNER:-}" ]; then
      export ZIMBREL_XVFB_INNER=1
      exec timeout -k 5 60 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash "$0" "$@"
    fi
    expected=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/$app_id.desktop")
    [ -n "$expected" ] || fail "the desktop entry has no StartupWMClass"
    QT_QPA_PLATFORM=xcb CUPS_SERVER=/nonexistent/zimbrel-cups.sock "$root/usr/bin/zimbrel" >"$work/window.log" 2>&1 &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true' EXIT
    win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Varnok Zimbrel' 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] || { cat "$work/window.log" >&2; fail "the main window did not appear"; }
    class=$(xprop -id "$win" WM_CLASS)
    echo "WM_CLASS of the main window: $class"
    grep -qF ", \"$expected\"" <<<"$class" || fail "StartupWMClass=$expected does not match $class"
    timeout 10 xdotool windowfocus --sync "$win" && timeout 10 xdotool key alt+e
    for _ in $(seq 1 40); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.25
    done
    kill -0 "$pid" 2>/dev/null && fail "zimbrel did not end on Exit"
    status=0
    wait "$pid" || status=$?
    trap - EXIT
    [ "$status" -eq 0 ] || fail "zimbrel ended with status $status"
    echo "package window: StartupWMClass matches; Exit ended the program"
    ;;

  lintian)
    # Errors fail the check, and for the Python module's package warnings too; the full report
    # is printed either way.
    status=0
    lintian --display-info --fail-on error "$(deb)" "$(sibling libzimbrel0)" "$(sibling libzimbrel-dev)" \
      >"$work/lintian.txt" 2>&1 || status=$?
    lintian --display-info --fail-on error,warning "$(sibling python3-zimbrel)" >>"$work/lintian.txt" 2>&1 || status=$?
    grep -v '^running with root privileges' "$work/lintian.txt" || true
    [ "$status" -eq 0 ] || fail "lintian reports errors, or warnings for python3-zimbrel (status $status)"
    echo "package lintian: no errors; python3-zimbrel without warnings"
    ;;

  library)
    # The library's packages beside the program's: the files each one carries, what each
    # depends on, and the extracted module drawing the extracted program's symbol.
    for pair in libzimbrel0:/usr/lib/libzimbrel.so.0 libzimbrel0:/usr/share/doc/libzimbrel0/copyright \
      libzimbrel-dev:/usr/lib/libzimbrel.so libzimbrel-dev:/usr/include/zimbrel/zimbrel.h \
      libzimbrel-dev:/usr/include/zimbrel/QuorvBarcode.h libzimbrel-dev:/usr/lib/pkgconfig/zimbrel.pc \
      libzimbrel-dev:/usr/lib/cmake/Zimbrel/ZimbrelConfig.cmake \
      libzimbrel-dev:/usr/lib/cmake/Zimbrel/ZimbrelConfigVersion.cmake \
      python3-zimbrel:/usr/share/doc/python3-zimbrel/changelog.gz; do
      package=${pair%%:*}
      # The whole listing first: grep -q leaving early would break dpkg-deb's pipe.
      listing=$(dpkg-deb --contents "$(sibling "$package")" | sed 's/ -> .*//' | awk '{ print $NF }' | sed 's|^\./|/|')
      grep -qxF "${pair#*:}" <<<"$listing" || fail "$package lacks ${pair#*:}"
    done
    listing=$(dpkg-deb --contents "$(sibling python3-zimbrel)")
    grep -qE '/usr/lib/python3/dist-packages/zimbrel\.cpython-[0-9]+-[^/]*\.so$' <<<"$listing" ||
      fail "python3-zimbrel lacks the module under /usr/lib/python3/dist-packages"
    [ "$(dpkg-deb -f "$(sibling libzimbrel0)" Package)" = libzimbrel0 ] || fail "the library's package name"
    grep -qx "libzimbrel 0 libzimbrel0 (= $version)" <<<"$(dpkg-deb -I "$(sibling libzimbrel0)" shlibs)" ||
      fail "libzimbrel0 has no shlibs line for libzimbrel.so.0"
    for need in "libzimbrel-dev:libzimbrel0 (= $version)" "python3-zimbrel:libzimbrel0 (= $version)" \
      "python3-zimbrel:python3 (>= " "libzimbrel0:libfreetype6"; do
      package=${need%%:*}
      grep -qF "${need#*:}" <<<"$(dpkg-deb -f "$(sibling "$package")" Depends)" ||
        fail "$package does not depend on ${need#*:}"
    done
    # The library draws without Qt.
    ! grep -q "libqt6" <<<"$(dpkg-deb -f "$(sibling libzimbrel0)" Depends)" ||
      fail "libzimbrel0 depends on Qt: $(dpkg-deb -f "$(sibling libzimbrel0)" Depends)"
    out="$work/library"
    rm -rf "$out" && mkdir -p "$out"
    "$root/usr/bin/zimbrel-cli" -s ean13 --density 2 400638133393 -o "$out/cli.png" || fail "zimbrel-cli could not render"
    LD_LIBRARY_PATH="$root/usr/lib" PYTHONPATH="$root/usr/lib/python3/dist-packages" python3 -c '
import sys, zimbrel
sys.stdout.buffer.write(zimbrel.render("ean13", "400638133393", density=2))' >"$out/python.png" ||
      fail "the packaged module could not render"
    cmp "$out/cli.png" "$out/python.png" || fail "the packaged module's PNG differs from the packaged zimbrel-cli's"
    zbarimg -q "$out/python.png" 2>/dev/null | grep -qx 'EAN-13:4006381333931' || fail "zbarimg does not read the module's PNG"
    echo "package library: libzimbrel0, libzimbrel-dev and python3-zimbrel carry their files; the module draws zimbrel-cli's symbol"
    ;;

  metadata)
    entry="$root/usr/share/applications/$app_id.desktop"
    desktop-file-validate "$entry" || fail "desktop-file-validate"
    # The entry starts a program of the package and shows an icon of it.
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -x "$root/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not a program of the package"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon has no scalable icon"
    appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
    # Every manual page formats without a warning.
    for page in "$root"/usr/share/man/man1/*.1.gz; do
      warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
      [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    done
    echo "package metadata: desktop entry, AppStream metadata and manual pages are valid"
    ;;

  manpage)
    # Every long option of --help has an entry of its own in the manual page: a tag line after
    # .TP ("\-\-name" in roff), not merely a mention in an example.
    page=$(zcat "$root/usr/share/man/man1/zimbrel-cli.1.gz" | awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' |
      sed 's/\\-/-/g; s/\\f[BIRP]//g')
    undocumented=()
    while read -r option; do
      grep -qE -- "--$option([^a-z0-9-]|$)" <<<"$page" || undocumented+=("--$option")
    done < <(help_options)
    [ "${#undocumented[@]}" -eq 0 ] || fail "options of --help missing from zimbrel-cli(1): ${undocumented[*]}"
    echo "package manpage: all $(help_options | wc -l) long options of --help have an entry in zimbrel-cli(1)"
    ;;

  version)
    # One version everywhere: the build's, the package's, --version, the manual pages, the
    # AppStream release, the changelog and the about box of the installed program.
    [ "$(dpkg-deb -f "$(deb)" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$(deb)" Version), not $version"
    [[ "$(basename "$(deb)")" == "zimbrel_${version}_"*.deb ]] || fail "file name $(basename "$(deb)")"
    [ "$("$root/usr/bin/zimbrel-cli" --version)" = "zimbrel-cli $version" ] ||
      fail "--version says $("$root/usr/bin/zimbrel-cli" --version)"
    release=$(grep -oE '<release [^>]*version="[^"]*"' "$root/usr/share/metainfo/$app_id.metainfo.xml" | head -n 1 |
      sed 's/.*version="\([^"]*\)"/\1/')
    [ "$release" = "$version" ] || fail "the newest AppStream release is $release"
    for page in zimbrel zimbrel-cli; do
      zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .*\"Zimbrel $version\"" || fail "$page(1) has another version"
    done
    zcat "$root/usr/share/doc/zimbrel/changelog.gz" | head -n 1 | grep -qF "zimbrel ($version)" ||
      fail "the changelog's newest entry is not $version: add one to dist/changelog"
    # The about box shows the version from a UTF-16 string literal of the program.
    utf16=$(printf '%s' "$version" | sed 's/./&\\x00/g')
    LC_ALL=C grep -qaP "$utf16" "$root/usr/bin/zimbrel" || fail "the about box of zimbrel does not carry $version"
    # And one web-site address: the package's home page is the one the program opens.
    homepage=$(dpkg-deb -f "$(deb)" Homepage)
    [ -n "$homepage" ] || fail "the package has no Homepage"
    grep -qF "<url type=\"homepage\">$homepage</url>" "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
      fail "the AppStream home page is not $homepage"
    LC_ALL=C grep -qaF "$homepage" "$root/usr/bin/zimbrel" || fail "zimbrel does not open $homepage"
    echo "package version: $version everywhere; home page $homepage"
    ;;

  completion)
    # The completion as bash runs it, with the extracted zimbrel-cli first on the PATH.
    rm -rf "$work/completion" && mkdir -p "$work/completion"
    PATH="$root/usr/bin:$PATH" bash --norc --noprofile -c '
      set -u
      source /usr/share/bash-completion/bash_completion
      source "$1/usr/share/bash-completion/completions/zimbrel-cli"
      cd "$2" && touch a.png b.txt && mkdir sub
      complete_line() {
        COMP_WORDS=("$@"); COMP_CWORD=$(( $# - 1 )); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        COMPREPLY=(); _zimbrel_cli zimbrel-cli "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
        printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "
      }
      expect() { local want=$1; shift; local got; got=$(complete_line "$@"); [ "$got" = "$want" ] ||
        { echo "completing \"$*\": expected [$want], got [$got]" >&2; exit 1; }; }
      expect "--style " zimbrel-cli --sty
      expect "--no-bearer --no-check --no-text " zimbrel-cli --no-
      expect "ean13 ean8 " zimbrel-cli -s ea
      expect "codabar code128 code128a code128b code128c code39 " zimbrel-cli --style c
      expect "a.png sub " zimbrel-cli -o ""
      expect "sub " zimbrel-cli --out-dir ""
      expect "pdf png " zimbrel-cli --format p
      expect "180 " zimbrel-cli --rotation 1
      expect "roll-100x150 roll-100x50 roll-101.6x152.4 roll-50x25 roll-57x32 roll-62x29 " zimbrel-cli --layout r
      expect " " zimbrel-cli --layout n  # nothing: the heading "name" is not a layout
    ' bash "$root" "$work/completion" || fail "bash completion"
    echo "package completion: options, styles, values and files complete"
    ;;

  *) fail "unknown check" ;;
esac
