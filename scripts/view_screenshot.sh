#!/usr/bin/env bash
# Remakes the README's picture of the demo bulletin as HTML: builds tnbul and
# the viewer, runs the demo board, turns BULLETIN/TOPPOST.TXT into a page with
# tnbul-view --html and takes a screenshot of it in headless Chromium (the
# same helper the HTML checks use).
#
# Usage: scripts/view_screenshot.sh [PNG]   (default doc/demo-bulletin.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-doc/demo-bulletin.png}
scripts/ensure_deps.sh build viewer-checks
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tnbul tnbul-view demo >/dev/null
(cd build/demo && env -u TARNOVEL -u TN -u BBS ../tnbul DEMO.CFG >/dev/null)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source tests/e2e/chromium.sh
bulletin=build/demo/BULLETIN/TOPPOST.TXT
build/tnbul-view --html --title "Top posters" "$bulletin" >"$work/demo.html"
# 80 cells of 16px DejaVu Sans Mono and the page's 16px margins; rows of 19px.
rows=$(build/tnbul-view --text "$bulletin" | wc -l)
chromium_shot "$work/demo.html" "$out" 818 $((rows * 19 + 32))
echo "wrote $out"
