#!/usr/bin/env bash
# Builds tnbul and the bundled demo board, then runs tnbul on it. The
# bulletins land in build/demo/BULLETIN/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure_deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target tnbul demo
cd build/demo
# The demo's RunConfig names its board directory itself (line 2).
env -u TARNOVEL -u TN -u BBS ../tnbul DEMO.CFG
echo "Bulletins written to build/demo/BULLETIN/:"
ls -l BULLETIN
