#!/usr/bin/env bash
# Cross-builds tnbul for another host and runs every test there, under that
# host's emulator: qemu-user for Linux on 64-bit ARM, Wine for Windows.
#
# Usage: scripts/cross.sh aarch64|windows
# The build goes to build-aarch64/ or build-windows/.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-}
case "$target" in
  aarch64)
    toolchain=cmake/toolchains/aarch64-linux-gnu.cmake
    packages=(g++-aarch64-linux-gnu qemu-user googletest)
    ;;
  windows)
    toolchain=cmake/toolchains/x86_64-w64-mingw32.cmake
    packages=(g++-mingw-w64-x86-64-posix wine wine64 googletest)
    ;;
  *)
    echo "usage: scripts/cross.sh aarch64|windows" >&2
    exit 2
    ;;
esac
scripts/ensure_deps.sh "${packages[@]}"
build="build-$target"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTNBUL_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain"
if [ "$target" = windows ]; then
  export WINEDEBUG=-all
  # One Wine server for the whole build and test run, started here with its
  # output away from ctest's pipes (Wine's services would hold them open):
  # the prefix is made once, and each later start takes a fraction of a
  # second.
  wineserver -p >/dev/null 2>&1 </dev/null || true  # one may be running already
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
  trap 'wineserver -k || true' EXIT
fi
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
