#!/usr/bin/env bash
# Builds tnbul and runs every test (unit tests and the end-to-end checks).
set -euo pipefail
cd "$(dirname "$0")/.."
# Besides the build's own: strace holds a run still where a test's signal
# must land mid-run, man-db and mandoc lint the manual pages, and the
# viewer's HTML checks need a browser, tidy and python3, its pager check less.
scripts/ensure_deps.sh strace man-db mandoc chromium fonts-dejavu-core tidy python3 less
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
