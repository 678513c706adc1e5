#!/usr/bin/env bash
# A test binary under Wine, for ctest: started by wine_run (wine.sh), which
# starts it again when Wine failed to start it; its output is held in files
# and passed on when it ends.
#
# Usage: wine_program.sh <program.exe> [argument...]
set -uo pipefail
source "$(dirname "$0")/wine.sh"
held=$(mktemp -d "${TMPDIR:-/tmp}/tnbul-wine-program.XXXXXX")
trap 'rm -rf "$held"' EXIT
status=0
wine_run "$held/out" "$held/err" "$@" </dev/null || status=$?
cat "$held/out"
cat "$held/err" >&2
exit "$status"
