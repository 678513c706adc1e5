#!/usr/bin/env bash
# tnbul-view under memory limits (ulimit -v, ulimit -d) and hostile names:
# a 10 MB bulletin of colour changes is shown in every form in the memory
# the viewer needs to start at all plus a small budget, identical to its
# unlimited output; at every limit from there down to that floor a run ends
# either so or with exit 1 and "out of memory", never by a signal. The floor
# is measured here, on this machine and build. A missing file whose name
# carries escape sequences is named with "?" for them.
#
# Usage: view_limits_test.sh <tnbul-binary> <source-dir> <build-dir>
# Exits 77 (skipped) when no floor can be found (a sanitizer's runtime
# reserves more address space than any limit allows), and under an emulator.
set -euo pipefail

source_dir=$2
build_dir=$(cd "$3" && pwd)
viewer="$build_dir/tnbul-view"
source "$source_dir/tests/e2e/test_lib.sh"
if [ "${TNBUL_UNDER_EMULATOR:-}" = 1 ]; then
  # The limits would be the emulator's, whose own allocations they starve.
  echo "SKIP: under an emulator the memory limits bind the emulator, not the viewer"
  exit 77
fi
work=$(new_workdir e2e-view-limits)
trap 'rm -rf "$work"' EXIT

# Memory beyond the floor that a run of any length may use: the 16 KiB read
# piece, the output of one piece (about 400 KB in HTML), 25 open rows, and
# the allocator's own slack. A viewer that held the file (10 MB) or its page
# (60 MB of HTML) could not fit.
budget_kib=8192

# 128,000 lines of 20 colour changes, each before one letter: 10.5 MB.
perl -e 'my $l = ""; $l .= sprintf("|%02d%s", $_ % 16, chr(65 + $_)) for 0 .. 19;
         print "$l\r\n" x 128000' >"$work/colours.bul"
printf '|09small\r\n' >"$work/small.bul"

# run_limited <kind -v|-d> <KiB> <viewer args...>: the viewer's stdout in
# $work/out, its stderr in $work/err, its exit code in $status.
run_limited() {
  local kind=$1 kib=$2
  shift 2
  status=0
  (ulimit "$kind" "$kib" && exec "$viewer" "$@") >"$work/out" 2>"$work/err" || status=$?
}

# The least limit (KiB, to 64 KiB) at which the small bulletin is shown.
floor_of() {
  local kind=$1 low=64 high=$((512 * 1024)) mid
  run_limited "$kind" "$high" --text "$work/small.bul"
  [ "$status" = 0 ] || return 1
  while ((high - low > 64)); do
    mid=$(((low + high) / 2))
    run_limited "$kind" "$mid" --text "$work/small.bul"
    if [ "$status" = 0 ]; then high=$mid; else low=$mid; fi
  done
  echo "$high"
}

for form in html ansi text; do
  "$viewer" "--$form" "$work/colours.bul" | sha256sum >"$work/expected.$form"
done

# check_run <what>: the run gave the unlimited output, or ended 1 saying so.
check_run() {
  local what=$1 form=$2
  if [ "$status" = 0 ]; then
    whole=$((whole + 1))
    sha256sum <"$work/out" | cmp -s - "$work/expected.$form" || fail "$what: exit 0 with other output"
  elif [ "$status" = 1 ]; then
    out_of_memory=$((out_of_memory + 1))
    grep -qx 'tnbul-view: out of memory' "$work/err" || fail "$what: exit 1 with: $(head -c 200 "$work/err")"
  else
    fail "$what: exit $status (a signal?): $(head -c 200 "$work/err")"
  fi
}

checked=0
whole=0
out_of_memory=0
for kind in -v -d; do
  if ! floor=$(floor_of "$kind"); then
    echo "SKIP: ulimit $kind: not even the small bulletin shows under 512 MiB (a sanitizer build?)"
    continue
  fi
  checked=$((checked + 1))
  echo "ulimit $kind: the viewer starts from $floor KiB"
  # Bounded memory: the whole bulletin in every form at floor + budget.
  for form in html ansi text; do
    run_limited "$kind" $((floor + budget_kib)) "--$form" "$work/colours.bul"
    [ "$status" = 0 ] || fail "ulimit $kind $((floor + budget_kib)) --$form: exit $status: $(head -c 200 "$work/err")"
    check_run "ulimit $kind $((floor + budget_kib)) --$form" "$form"
  done
  # From the floor up to there, every run ends cleanly one way or the other.
  for ((kib = floor; kib < floor + budget_kib; kib += budget_kib / 16)); do
    run_limited "$kind" "$kib" --html "$work/colours.bul"
    check_run "ulimit $kind $kib --html" html
  done
done
# The figures a sysop tried, where this machine's floor leaves room for them.
for case in "-v 32768 html" "-v 16384 ansi" "-d 40755 html"; do
  read -r kind kib form <<<"$case"
  run_limited "$kind" "$kib" --text "$work/small.bul"
  if [ "$status" != 0 ]; then
    echo "SKIP: ulimit $kind $kib: the viewer does not start at all on this machine"
    continue
  fi
  run_limited "$kind" "$kib" "--$form" "$work/colours.bul"
  check_run "ulimit $kind $kib --$form" "$form"
done
echo "$whole runs shown whole, $out_of_memory ended out of memory"
if [ "$checked" = 0 ]; then
  echo "SKIP: no memory floor could be measured"
  exit 77
fi

# A name that would set a terminal's title and clear it, and C1 controls.
name=$'\e]0;PWNED\a\e[2J\xc2\x9b31m\x9d.TXT'
status=0
"$viewer" "$work/$name" >/dev/null 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "a missing file: exit $status"
[ "$(cat "$work/err")" = "tnbul-view: $work/?]0;PWNED??[2J?31m?.TXT: No such file or directory" ] ||
  fail "the name is not shown printably: $(cat -v "$work/err")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS: the viewer in bounded memory, never killed by a limit; names shown printably"
