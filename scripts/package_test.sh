#!/usr/bin/env bash
# Makes the Debian package (cpack -G DEB) from the build in build/, checks
# its contents, and, when run as root, installs it, runs tnbul --version and
# the demo board from the installed files, removes it and checks that
# nothing of it is left. Used by CI (.ci/run), which runs as root.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --build "$build"
(cd "$build" && cpack -G DEB -B "$work/package" > "$work/cpack.log")
deb=$(ls "$work"/package/tnbul_*.deb)
echo "made $(basename "$deb")"
dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort \
  > "$work/contents.txt"
diff -u tests/install/expected_files.txt "$work/contents.txt"

if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the package was made and checked, but not installed"
  exit 0
fi
if dpkg-query -W -f='${Status}' tnbul 2>/dev/null | grep -q "install ok installed"; then
  echo "tnbul is installed already: leaving it alone, not installing the package" >&2
  exit 1
fi

# Container images often leave out documentation and manual pages; this
# package's own are wanted, since the demo runs from them.
dpkg --path-include='/usr/share/doc/tnbul/*' --path-include='/usr/share/man/man1/tnbul.1' \
  -i "$deb"
status=0
/usr/bin/tnbul --version || status=$?
cp -r /usr/share/doc/tnbul/examples "$work/demo"
mkdir "$work/demo/BULLETIN"
(cd "$work/demo" && unset TARNOVEL TN BBS && TERM=dumb /usr/bin/tnbul DEMO.CFG > screen.txt) ||
  status=$?
for bulletin in TOPPOST.TXT TOPCALL.TXT TOPFILE.TXT; do
  cmp "$work/demo/BULLETIN/$bulletin" "tests/e2e/expected/demo/$bulletin" || status=1
done
man -w tnbul > /dev/null || status=1
dpkg -r tnbul
while read -r file; do
  if [ -e "/$file" ]; then
    echo "left behind after removal: /$file" >&2
    status=1
  fi
done < tests/install/expected_files.txt
if dpkg-query -W -f='${Status}' tnbul 2>/dev/null | grep -q "install ok installed"; then
  echo "tnbul is still installed after dpkg -r" >&2
  status=1
fi
[ "$status" = 0 ] && echo "PASS: the package installs, runs the demo board and removes cleanly"
exit "$status"
