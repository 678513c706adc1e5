#!/usr/bin/env bash
# Builds tnbul and runs every test (unit tests and the end-to-end checks).
set -euo pipefail
cd "$(dirname "$0")/.."
# The viewer's HTML checks need a browser, tidy and python3 besides.
scripts/ensure_deps.sh chromium fonts-dejavu-core tidy python3
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
