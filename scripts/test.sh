#!/usr/bin/env bash
# Builds tnbul and runs every test (unit tests and the end-to-end checks).
#
# Usage: scripts/test.sh [CMAKE-OPTION...]
# The options go to CMake's configure step (CI: -DTNBUL_WERROR=ON). build/ is
# configured afresh from them each time, so nothing is kept from an earlier
# configuration of it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure_deps.sh build tests viewer-checks
cmake --fresh -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
