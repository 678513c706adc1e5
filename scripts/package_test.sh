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
scripts/ensure_deps.sh build packaging

cmake --build "$build"
(cd "$build" && cpack -G DEB -B "$work/package" > "$work/cpack.log")
deb=$(ls "$work"/package/tnbul_*.deb)
echo "made $(basename "$deb")"
dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort \
  > "$work/contents.txt"
diff -u tests/install/expected_files.txt "$work/contents.txt"
# Debian's own checks of the package: no error and no warning.
lintian --fail-on error,warning "$deb"
echo "lintian: no error, no warning"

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
dpkg --path-include='/usr/share/doc/tnbul/*' --path-include='/usr/share/man/man1/tnbul*' \
  -i "$deb"
status=0
/usr/bin/tnbul --version || status=$?

# The demo exactly as the README runs it, in a home of its own.
demo_line=$(grep -m1 '^cp -r /usr/share/doc/tnbul/examples ' README.md)
mkdir "$work/home"
(export HOME="$work/home" && unset TARNOVEL TN BBS && eval "$demo_line" > "$work/screen.txt") ||
  { echo "the README's demo line failed: $demo_line" >&2; status=1; }
for bulletin in TOPPOST.TXT TOPCALL.TXT TOPFILE.TXT; do
  cmp "$work/home/tnbul-demo/BULLETIN/$bulletin" "tests/e2e/expected/demo/$bulletin" || status=1
done
for page in tnbul tnbul-view tnbul-boardwriter; do man -w "$page" > /dev/null || status=1; done

# The installed scheduling examples. The crontab's command, run with no
# environment but the crontab's own (and what cron always sets), on a copy
# of the demo board in place of /srv/bbs: a clean --strict run prints
# nothing; the demo's own RunConfig, which names a template that is not
# there, and one whose condition ranks nobody print the transcript (exit
# 10, through the "|| echo"), and the last keeps the bulletins.
examples=/usr/share/doc/tnbul/examples
grep -q -- '--strict' "$examples/tnbul.crontab" || { echo "tnbul.crontab runs no --strict" >&2; status=1; }
board="$work/home/tnbul-demo"
cron_env=(SHELL=/bin/sh HOME="$work/home" LOGNAME=root)
while IFS= read -r line; do
  case "$line" in
    PATH=* | TARNOVEL=*) cron_env+=("${line//\/srv\/bbs/$board}") ;;
  esac
done < "$examples/tnbul.crontab"
job=$(grep -m1 -E '^[0-9*]' "$examples/tnbul.crontab" | cut -d' ' -f6- | sed "s|/srv/bbs|$board|g")
grep -v TOPSYSOP "$board/DEMO.CFG" > "$board/RUN.CFG"
out=$(env -i "${cron_env[@]}" /bin/sh -c "$job") || { echo "the crontab job failed" >&2; status=1; }
[ -z "$out" ] || { echo "a clean --strict run from the crontab printed: ${out:0:300}" >&2; status=1; }
cp "$board/DEMO.CFG" "$board/RUN.CFG"
out=$(env -i "${cron_env[@]}" /bin/sh -c "$job")
[[ "$out" == *"Done."*"--strict: 1 template(s) not found"* ]] ||
  { echo "a --strict run that skips a template did not say so: ${out:0:300}" >&2; status=1; }
# S without a number is never met.
sed -i '1s/.*/S\r/' "$board/RUN.CFG"
before=$(md5sum "$board"/BULLETIN/*.TXT)
out=$(env -i "${cron_env[@]}" /bin/sh -c "$job")
[[ "$out" == *"--strict: no user met the inclusion condition"* ]] ||
  { echo "a --strict run that ranks nobody did not say so: ${out:0:300}" >&2; status=1; }
[ "$(md5sum "$board"/BULLETIN/*.TXT)" = "$before" ] ||
  { echo "a --strict run that ranks nobody replaced bulletins" >&2; status=1; }
# The systemd units: systemd-analyze verify loads them as systemd would
# (unknown settings, a command that is not there).
for unit in tnbul.service tnbul.timer tnbul-mail@.service; do
  grep -q . "$examples/$unit" || status=1
done
grep -q -- '--strict' "$examples/tnbul.service" || { echo "tnbul.service runs no --strict" >&2; status=1; }
grep -q '^Environment=TARNOVEL=' "$examples/tnbul.service" || status=1
grep -q '^Environment=PATH=' "$examples/tnbul.service" || status=1
(cd "$examples" && systemd-analyze verify tnbul.service tnbul.timer tnbul-mail@.service) ||
  { echo "systemd-analyze verify failed on the installed units" >&2; status=1; }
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
