#!/usr/bin/env bash
# Builds tnbul and runs every test (unit tests and the end-to-end checks).
#
# Usage: scripts/test.sh [CMAKE-OPTION...]
# The options go to CMake's configure step (CI: -DTNBUL_WERROR=ON). build/'s
# cache goes first, so no option is kept from an earlier configuration of it;
# its objects stay (not cmake --fresh, which removes them too).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure_deps.sh build tests viewer-checks
rm -f build/CMakeCache.txt
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
