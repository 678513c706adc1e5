#!/usr/bin/env bash
# A staged install (DESTDIR, prefix /usr): the installed files are exactly
# the list in expected_files.txt, the installed tnbul answers --version, the
# manual page lints clean (man --warnings, and mandoc -T lint where mandoc is
# installed), and the demo board runs from the installed examples to the
# checked-in bulletins.
#
# Usage: staged_install_test.sh <build-dir> <source-dir> [emulator...]
# In a cross build the emulator (qemu-user) runs the installed program.
set -euo pipefail

build_dir=$1
source_dir=$2
shift 2
emulator=("$@")
here="$source_dir/tests/install"
source "$source_dir/tests/e2e/test_lib.sh"
work=$(new_workdir install-test)
trap 'rm -rf "$work"' EXIT

# What "cmake --install" runs, but with its list of installed files
# (install_manifest.txt) written here: the suite may run from a build it
# may only read, as CI's run as an unprivileged user does.
manifest_dir="$work" awk '
  /^file\(WRITE ".*\/\$\{CMAKE_INSTALL_MANIFEST\}"$/ {
    print "file(WRITE \"" ENVIRON["manifest_dir"] "/${CMAKE_INSTALL_MANIFEST}\""; found = 1; next
  }
  { print }
  END { exit !found }' "$build_dir/cmake_install.cmake" >"$work/cmake_install.cmake" ||
  fail "no install_manifest.txt line in $build_dir/cmake_install.cmake"
DESTDIR="$work/stage" cmake -DCMAKE_INSTALL_PREFIX=/usr -P "$work/cmake_install.cmake" \
  >"$work/install.log"

(cd "$work/stage" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort) \
  > "$work/files.txt"
if ! diff -u "$here/expected_files.txt" "$work/files.txt" >&2; then
  fail "the installed files differ from expected_files.txt (- expected, + installed)"
fi

tnbul="$work/stage/usr/bin/tnbul"
run_tnbul() { "${emulator[@]}" "$tnbul" "$@"; }
version=$(run_tnbul --version) || fail "tnbul --version exited with $?"
if ! [[ "$version" =~ ^tnbul\ [0-9]+\.[0-9]+\.[0-9]+\ \(TNBUL\ v1\.00\)$ ]]; then
  fail "tnbul --version said: $version"
fi

# Each manual page, compressed as installed: written by hand, its header
# must name the version built; it formats and lints without a warning.
project_version=${version#tnbul }
project_version=${project_version%% *}
for name in tnbul tnbul-view tnbul-boardwriter; do
  page="$work/stage/usr/share/man/man1/$name.1.gz"
  title=$(echo "$name" | tr 'a-z' 'A-Z')
  zcat "$page" | grep -q "^\.TH $title 1 [0-9-]* \"tnbul $project_version\"" ||
    fail "$name.1's .TH line does not name tnbul $project_version"
  if command -v man > /dev/null; then
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" > "$work/man.txt" 2> "$work/man.err" ||
      fail "man exited with $? on $name.1"
    if [ -s "$work/man.err" ]; then
      fail "man --warnings on $name.1:"
      cat "$work/man.err" >&2
    fi
    grep -q "EXIT STATUS" "$work/man.txt" || fail "the formatted $name.1 has no EXIT STATUS section"
  fi
  if command -v mandoc > /dev/null; then
    mandoc -T lint -W warning "$page" >&2 || fail "mandoc -T lint found warnings in $name.1"
  fi
done
command -v man > /dev/null || echo "note: man is not installed; the manuals were not formatted"
command -v mandoc > /dev/null || echo "note: mandoc is not installed; only man --warnings was run"

# The board writer's --help names the description format, which is installed.
"${emulator[@]}" "$work/stage/usr/bin/tnbul-boardwriter" --help | grep -q "FORMAT.md in share/doc/tnbul/" ||
  fail "tnbul-boardwriter --help does not point at the installed FORMAT.md"
[ -s "$work/stage/usr/share/doc/tnbul/FORMAT.md" ] || fail "FORMAT.md is not installed"

# The demo board from the installed examples, in a directory of its own.
# BULLETIN/ comes with the examples, empty.
cp -r "$work/stage/usr/share/doc/tnbul/examples" "$work/demo"
status=0
(cd "$work/demo" && unset TARNOVEL TN BBS && TERM=dumb run_tnbul DEMO.CFG > screen.txt) ||
  status=$?
[ "$status" = 0 ] || fail "the demo run from the installed files exited with $status"
for bulletin in TOPPOST.TXT TOPCALL.TXT TOPFILE.TXT; do
  cmp -s "$work/demo/BULLETIN/$bulletin" "$source_dir/tests/e2e/expected/demo/$bulletin" ||
    fail "BULLETIN/$bulletin of the installed demo differs from tests/e2e/expected/demo"
done

# The viewer beside it shows an installed bulletin.
shown=$("${emulator[@]}" "$work/stage/usr/bin/tnbul-view" --text "$work/demo/BULLETIN/TOPPOST.TXT") ||
  fail "the installed tnbul-view exited with $?"
[[ "$shown" == *"TOP POSTERS"* && "$shown" != *"|15"* ]] ||
  fail "the installed tnbul-view did not show TOPPOST.TXT: ${shown:0:200}"

if [ "$failures" != 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "PASS: staged install file list, tnbul --version, manual lint, installed demo run, viewer"
