#!/usr/bin/env bash
# Cross-builds tnbul for another host and runs every test there, under that
# host's emulator: qemu-user for Linux on 64-bit ARM.
#
# Usage: scripts/cross.sh aarch64
# The build goes to build-aarch64/.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-}
case "$target" in
  aarch64)
    toolchain=cmake/toolchains/aarch64-linux-gnu.cmake
    packages=(g++-aarch64-linux-gnu qemu-user googletest)
    ;;
  *)
    echo "usage: scripts/cross.sh aarch64" >&2
    exit 2
    ;;
esac
scripts/ensure_deps.sh "${packages[@]}"
build="build-$target"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
