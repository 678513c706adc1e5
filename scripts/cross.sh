#!/usr/bin/env bash
# Cross-builds tnbul for another host and runs every test there, under that
# host's emulator: qemu-user for Linux on 64-bit ARM, Wine for Windows.
#
# Usage: scripts/cross.sh [--programs] aarch64|windows
# The build goes to build-aarch64/ or build-windows/. --programs builds only
# what a release ships (the programs, their manuals, the demo board) and runs
# no test: scripts/dist.sh packs these builds, so that a CI run that tested
# them does not build them again.
set -euo pipefail
cd "$(dirname "$0")/.."
programs_only=false
if [ "${1:-}" = --programs ]; then
  programs_only=true
  shift
fi
target=${1:-}
case "$target" in
  aarch64) toolchain=cmake/toolchains/aarch64-linux-gnu.cmake ;;
  windows) toolchain=cmake/toolchains/x86_64-w64-mingw32.cmake ;;
  *)
    echo "usage: scripts/cross.sh [--programs] aarch64|windows" >&2
    exit 2
    ;;
esac
scripts/ensure_deps.sh build "cross-$target"
build="build-$target"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTNBUL_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain"
if [ "$target" = windows ]; then
  # The build writes the demo board with the Windows board writer, and the
  # tests run under Wine.
  source tests/hosts/wine.sh
  wine_start
  trap wine_stop EXIT
fi
if $programs_only; then
  cmake --build "$build" --target release
  exit 0
fi
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
