#!/usr/bin/env bash
# The file-level costs of a run, each against a yardstick timed the same way
# and interleaved with it:
#   long line    a template of one 1 GiB line (cut to 255 characters, the
#                rest skipped) against cat of the same file;
#   bulletins    1,000 and 4,000 bulletins into one directory, new (each
#                name looked up among the bulletins already written) and
#                replaced; the time per bulletin should not grow with the
#                count;
#   big dir      a template found in another case spelling in a directory
#                of 300,000 entries (the directory read one entry at a
#                time), against the same template spelled exactly; peak
#                resident memory shows that no listing is held.
# Prints median wall time, its ratio to the yardstick and the largest peak
# resident memory (tnbul-timed, bench/timed.cc).
#
# Usage: bench/files.sh [BUILD_DIR]        (default: build)
# Environment: BENCH_RUNS (default 5) runs per case,
#              BENCH_WORK=DIR keeps the files in DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
runs=${BENCH_RUNS:-5}

source bench/common.sh
bench_setup files

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
maximum() { sort -n | tail -n 1; }
ms() { awk -v us="$1" 'BEGIN {printf "%.1f", us / 1000}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
mib() { awk -v kb="$1" 'BEGIN {printf "%.2f", kb / 1024}'; }

# One board of 100 users; each case has its directory below $work.
dir=$work/run
mkdir -p "$dir/DATA" "$dir/OUT" "$dir/BIG"
printf '[system]\nLevelRatio[255] = 0\n' >"$dir/board.txt"
"$boardwriter" --random-users 100 --seed 1 "$dir/board.txt" "$dir/DATA" >/dev/null
printf '~PN01 ~PP01\r\n' >"$dir/T.TPL"

report() {  # name yardstick-file tnbul-file
  local y t
  y=$(cut -d' ' -f1 "$2" | median)
  t=$(cut -d' ' -f1 "$3" | median)
  printf '%-28s %10s %10s %7s %9s\n' "$1" "$(ms "$y")" "$(ms "$t")" "$(ratio "$t" "$y")" \
    "$(mib "$(cut -d' ' -f2 "$3" | maximum)")"
}
printf '%-28s %10s %10s %7s %9s\n' case "yardstick" "tnbul ms" ratio "peak MiB"

# --- long line: 1 GiB without a line end until the last bytes ---
head -c $((1024 * 1024 * 1024)) /dev/zero | tr '\0' 'a' >"$dir/LONG.TPL"
printf '\r\n~PN01\r\n' >>"$dir/LONG.TPL"
printf '%s\r\n' 'S0' 'DATA\' 'LONG.TPL OUT\LONG.TXT' >"$dir/LONG.CFG"
# Written back and in the page cache before the first timed run.
sync
cat "$dir/LONG.TPL" >/dev/null
(cd "$dir" && "$tnbul" LONG.CFG >/dev/null)
: >"$work/y" && : >"$work/t"
for ((i = 0; i < runs; i++)); do
  timed "$dir" /dev/null cat LONG.TPL >>"$work/y"
  timed "$dir" /dev/null "$tnbul" LONG.CFG >>"$work/t"
done
report "long line (cat)" "$work/y" "$work/t"
rm -f "$dir/LONG.TPL"

# --- bulletins: n new ones into one directory, then the same replaced ---
# The yardstick is the same run with one bulletin, per bulletin.
for n in 1000 4000; do
  {
    printf '%s\r\n' 'S0' 'DATA\'
    for ((b = 0; b < n; b++)); do printf 'T.TPL OUT\\B%05d.TXT\r\n' "$b"; done
  } >"$dir/MANY.CFG"
  : >"$work/new" && : >"$work/again"
  for ((i = 0; i < runs; i++)); do
    rm -rf "$dir/OUT" && mkdir "$dir/OUT"
    timed "$dir" /dev/null "$tnbul" MANY.CFG >>"$work/new"
    timed "$dir" /dev/null "$tnbul" MANY.CFG >>"$work/again"
  done
  for kind in new again; do
    us=$(cut -d' ' -f1 "$work/$kind" | median)
    printf '%-28s %10s %10s %7s %9s\n' "$n bulletins, $kind" - "$(ms "$us")" \
      "$(awk -v us="$us" -v n="$n" 'BEGIN {printf "%.3f", us / n / 1000}')ms/b" \
      "$(mib "$(cut -d' ' -f2 "$work/$kind" | maximum)")"
  done
done

# --- big dir: 300,000 entries, the template among them ---
(cd "$dir/BIG" && seq -f 'FILLER%06g.TXT' 1 300000 | xargs touch)
# RunConfig names are upper case: X.TPL is found by its exact spelling,
# T.TPL only by reading the directory for t.tpl.
cp "$dir/T.TPL" "$dir/BIG/X.TPL"
cp "$dir/T.TPL" "$dir/BIG/t.tpl"
printf '%s\r\n' 'S0' 'DATA\' 'BIG\X.TPL OUT\BIG.TXT' >"$dir/EXACT.CFG"
printf '%s\r\n' 'S0' 'DATA\' 'BIG\T.TPL OUT\BIG.TXT' >"$dir/CASE.CFG"
sync
: >"$work/y" && : >"$work/t"
for ((i = 0; i < runs; i++)); do
  timed "$dir" /dev/null "$tnbul" EXACT.CFG >>"$work/y"
  timed "$dir" /dev/null "$tnbul" CASE.CFG >>"$work/t"
done
report "big dir (exact spelling)" "$work/y" "$work/t"
