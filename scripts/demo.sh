#!/usr/bin/env bash
# Builds tnbul and runs it. Until the demo board lands this shows the help
# screen (tnbul run without its one argument).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure_deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target tnbul
./build/tnbul || true
