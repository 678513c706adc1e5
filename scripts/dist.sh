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
# a RUN-DEMO.CMD. The programs are those CI tests, stripped as they are
# installed (RelWithDebInfo builds, as the tests'): the x86-64 one in
# build-dist-linux-x86_64/, without the tests, and the cross builds of
# scripts/cross.sh in build-aarch64/ and build-windows/, which a CI run has
# built and tested already.
#
# Usage: scripts/dist.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure_deps.sh build release
version=$(sed -n 's/^project(tnbul VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
dist="$PWD/dist"
rm -rf "$dist"
mkdir -p "$dist"

# linux <build directory> <name> <deb architecture>: tarball and package.
linux() {
  local build=$1 name=$2 architecture=$3
  local top="tnbul-$version-linux-$name"
  local stage="$build/stage/$top"
  rm -rf "$build/stage" "$build/package"
  cmake --install "$build" --prefix "$PWD/$stage" --strip >/dev/null
  tar -C "$build/stage" --owner=0 --group=0 -czf "$dist/$top.tar.gz" "$top"
  (cd "$build" && cpack -G DEB -B "$PWD/package" >/dev/null)
  cp "$build/package/tnbul_${version}_$architecture.deb" "$dist/"
}

cmake -S . -B build-dist-linux-x86_64 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTNBUL_TESTS=OFF \
  >/dev/null
cmake --build build-dist-linux-x86_64
linux build-dist-linux-x86_64 x86_64 amd64
scripts/cross.sh --programs aarch64
linux build-aarch64 aarch64 arm64

# Windows: text files with CR LF line ends, as Windows tools expect.
scripts/cross.sh --programs windows
top="tnbul-$version-windows-x86_64"
stage="build-windows/stage/$top"
rm -rf build-windows/stage
mkdir -p "$stage/demo/BOARD" "$stage/demo/TEMPLATES" "$stage/demo/BULLETIN"
cmake --install build-windows --prefix "$PWD/build-windows/stage/install" --strip >/dev/null
cp build-windows/stage/install/bin/tnbul.exe build-windows/stage/install/bin/tnbul-view.exe \
  build-windows/stage/install/bin/tnbul-boardwriter.exe "$stage/"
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
cp build-windows/demo/BOARD/*.DAT "$stage/demo/BOARD/"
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
