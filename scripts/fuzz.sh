#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs each one for a bounded
# time from its checked-in seed corpus (fuzz/corpus/<target>/). Exits
# non-zero when any target finds a crash, a hang (a run over 10 s), a leak
# or a sanitizer report; the input that did it is kept in
# build-fuzz/findings/ for a regression test. A fixed seed keeps CI runs
# repeatable; pass other seconds (and edit the seed) for longer hunts.
#
# Usage: scripts/fuzz.sh [seconds per target, default 25] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(acs_fuzz expand_fuzz text_reader_fuzz run_fuzz view_fuzz)

scripts/ensure_deps.sh build fuzzing
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTNBUL_FUZZ=ON -DTNBUL_TESTS=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]}"

findings=build-fuzz/findings
mkdir -p "$findings"
status=0
for target in "${targets[@]}"; do
  # New inputs go to a scratch directory; the checked-in seeds stay as
  # they are.
  scratch=$(mktemp -d "build-fuzz/corpus-$target.XXXXXX")
  echo "== $target: ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/fuzz/$target" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/$target-" -print_final_stats=1 \
    "$scratch" "fuzz/corpus/$target" >"build-fuzz/$target.log" 2>&1; then
    echo "FAIL: $target found a problem; its input is in $findings/:" >&2
    grep -E "ERROR|SUMMARY|Test unit written" "build-fuzz/$target.log" >&2 || tail -20 "build-fuzz/$target.log" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|DONE" "build-fuzz/$target.log" | tail -2
  fi
  rm -rf "$scratch"
done
exit "$status"
