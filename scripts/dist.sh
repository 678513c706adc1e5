#!/usr/bin/env bash
# Builds the release files of tnbul, the viewer and the board writer for
# the three targets into dist/, named with the project's version:
#
#   tnbul-VERSION-linux-x86_64.tar.gz   tnbul_VERSION_amd64.deb
#   tnbul-VERSION-linux-aarch64.tar.gz  tnbul_VERSION_arm64.deb
#   tnbul-VERSION-windows-x86_64.zip
#   SHA256SUMS
#
# Each tarball holds bin/, share/man/man1/ and share/doc/tnbul/ (the README
# and the demo board under examples/), as `cmake --install` lays them out;
# the zip holds, with no folder at the top, the three .exe files, the
# README with guarantees.md, the manuals as text (tnbul's for Windows) and the demo board with
# a RUN-DEMO.CMD. The builds are
# Release builds without the tests (scripts/test.sh and scripts/cross.sh
# test the same sources), in build-dist-*/.
#
# Usage: scripts/dist.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure_deps.sh g++-aarch64-linux-gnu qemu-user g++-mingw-w64-x86-64-posix wine wine64 \
  zip unzip file dpkg-dev man-db
version=$(sed -n 's/^project(tnbul VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
dist="$PWD/dist"
rm -rf "$dist"
mkdir -p "$dist"
export WINEDEBUG=-all

build() {  # build <name> [cmake options...]
  local name=$1
  shift
  cmake -S . -B "build-dist-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTNBUL_TESTS=OFF \
    -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s "$@" \
    >/dev/null
  cmake --build "build-dist-$name"
}

# linux <name> <deb architecture> [cmake options...]: tarball and package.
linux() {
  local name=$1 architecture=$2
  shift 2
  build "linux-$name" "$@"
  local top="tnbul-$version-linux-$name"
  local stage="build-dist-linux-$name/stage/$top"
  rm -rf "build-dist-linux-$name/stage"
  cmake --install "build-dist-linux-$name" --prefix "$PWD/$stage" >/dev/null
  tar -C "build-dist-linux-$name/stage" --owner=0 --group=0 -czf "$dist/$top.tar.gz" "$top"
  (cd "build-dist-linux-$name" && cpack -G DEB >/dev/null)
  cp "build-dist-linux-$name/tnbul_${version}_$architecture.deb" "$dist/"
}

linux x86_64 amd64
linux aarch64 arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake

# Windows: text files with CR LF line ends, as Windows tools expect.
# Wine's services start with the first program and keep its output open:
# started here, away from the build's pipes (the demo board is written
# under Wine).
wineserver -p >/dev/null 2>&1 </dev/null || true
wine cmd /c exit >/dev/null 2>&1 </dev/null || true
trap 'wineserver -k || true' EXIT
build windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
top="tnbul-$version-windows-x86_64"
stage="build-dist-windows/stage/$top"
rm -rf build-dist-windows/stage
mkdir -p "$stage/demo/BOARD" "$stage/demo/TEMPLATES" "$stage/demo/BULLETIN"
cp build-dist-windows/tnbul.exe build-dist-windows/tnbul-view.exe \
  build-dist-windows/tnbul-boardwriter.exe "$stage/"
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }
crlf README.md "$stage/README.md"
crlf doc/guarantees.md "$stage/guarantees.md"
# The viewer's manual as text; tnbul's own is the Windows text (drive
# letters, Task Scheduler), with the sections that are the same on every
# host (RunConfig, templates, conditions) taken from the manual page.
man_text() { LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$1" 2>/dev/null | col -bx; }
man_text doc/tnbul-view.1 >"$stage/tnbul-view.txt.lf"
man_text doc/tnbul.1 | awk '/^RUN CONFIGURATION$/ { keep = 1 } /^FILE NAMES$/ { keep = 0 } keep' \
  >"$stage/portable.txt"
grep -q '^CONDITIONS$' "$stage/portable.txt" || { echo "no CONDITIONS in tnbul.1" >&2; exit 1; }
awk -v version="$version" -v portable="$stage/portable.txt" '
  /^@PORTABLE_SECTIONS@$/ { while ((getline line < portable) > 0) print line; next }
  { gsub(/@VERSION@/, version); print }' doc/tnbul-windows.txt >"$stage/tnbul.txt.lf"
for page in tnbul tnbul-view; do
  crlf "$stage/$page.txt.lf" "$stage/$page.txt"
  rm "$stage/$page.txt.lf"
done
rm "$stage/portable.txt"
cp demo/DEMO.CFG demo/TEMPLATES/*.TPL "$stage/demo/" 2>/dev/null
mv "$stage"/demo/*.TPL "$stage/demo/TEMPLATES/"
crlf demo/board.txt "$stage/demo/board.txt"
cp build-dist-windows/demo/BOARD/*.DAT "$stage/demo/BOARD/"
# Double-clicked, its window would close with the run: it waits for a key
# (pause) and keeps tnbul's exit code.
printf '%s\r\n' '@echo off' 'rem Runs tnbul on the demo board; the bulletins land in BULLETIN\.' \
  'cd /d "%~dp0"' '"%~dp0..\tnbul.exe" DEMO.CFG' 'set status=%ERRORLEVEL%' \
  'echo.' 'echo tnbul ended with exit code %status%; the bulletins are in %~dp0BULLETIN\' \
  'pause' 'exit /b %status%' >"$stage/demo/RUN-DEMO.CMD"
# No folder at the top: unpacked into C:\tnbul\, tnbul.exe is C:\tnbul\tnbul.exe.
(cd "$stage" && rm -f "$dist/$top.zip" && zip -qrX "$dist/$top.zip" .)

(cd "$dist" && sha256sum -- *.tar.gz *.deb *.zip >SHA256SUMS)
echo "Release files in dist/:"
ls -l "$dist"
