#!/usr/bin/env bash
# Checks the release files that scripts/dist.sh wrote into dist/: each one
# unpacked into a scratch directory runs its own demo board (the x86-64
# build natively, the aarch64 build under qemu-user, the Windows build under
# Wine) to the checked-in bulletins, and the Debian packages name their
# architecture. The Windows zip is unpacked and run as the README says.
#
# Usage: tests/hosts/dist_check.sh [dist-dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
dist=$(cd "${1:-dist}" && pwd)
scripts/ensure_deps.sh release cross-aarch64 cross-windows
source_dir=$PWD
expected="$source_dir/tests/e2e/expected/demo"
version=$(sed -n 's/^project(tnbul VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$source_dir/tests/e2e/test_lib.sh"
source "$source_dir/tests/hosts/wine.sh"

(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"

# expect_demo <dir>: the bulletins of a demo run in <dir>.
expect_demo() {
  local bulletin
  for bulletin in TOPPOST.TXT TOPCALL.TXT TOPFILE.TXT; do
    cmp -s "$1/BULLETIN/$bulletin" "$expected/$bulletin" || fail "$1: $bulletin differs"
  done
}

for target in x86_64 aarch64; do
  top="tnbul-$version-linux-$target"
  tar -C "$work" -xzf "$dist/$top.tar.gz" || { fail "no $top.tar.gz"; continue; }
  demo="$work/$top-demo"
  cp -r "$work/$top/share/doc/tnbul/examples" "$demo"
  mkdir -p "$demo/BULLETIN"
  runner=()
  [ "$target" = aarch64 ] && runner=(qemu-aarch64)
  (cd "$demo" && env -u TARNOVEL -u TN -u BBS "${runner[@]}" "$work/$top/bin/tnbul" DEMO.CFG \
    >/dev/null </dev/null) || fail "$top: the demo run failed"
  expect_demo "$demo"
  kind=$(file "$work/$top/bin/tnbul")
  grep -q "$([ "$target" = aarch64 ] && echo ARM || echo x86-64)" <<<"$kind" ||
    fail "$top: bin/tnbul is not built for $target: $kind"
done
for pair in amd64:x86-64 arm64:aarch64; do
  deb="$dist/tnbul_${version}_${pair%%:*}.deb"
  [ "$(dpkg-deb -f "$deb" Architecture 2>/dev/null)" = "${pair%%:*}" ] ||
    fail "$deb does not name ${pair%%:*}"
  contents=$(dpkg-deb -c "$deb")
  grep -q ' ./usr/bin/tnbul$' <<<"$contents" || fail "$deb holds no /usr/bin/tnbul"
  lintian --fail-on error,warning "$deb" >&2 || fail "lintian: errors or warnings in $deb"
done

# Windows, as the README tells it: the zip unpacked into C:\tnbul\ (of a Wine
# prefix of the check's own, so C:\tnbul and C:\BBS are nobody else's), the
# demo's RUN-DEMO.CMD, then the README's command prompt lines and its
# scheduled task's command, exactly as written, on a board in C:\BBS.
top="tnbul-$version-windows-x86_64"
trap 'wine_stop; rm -rf "$work"' EXIT
wine_start "$work/wine"
drive_c="$WINEPREFIX/drive_c"
[ -d "$drive_c" ] || fail "Wine made no prefix in $WINEPREFIX"
mkdir -p "$drive_c/tnbul"
unzip -q "$dist/$top.zip" -d "$drive_c/tnbul" || fail "no $top.zip"
for file in tnbul.exe tnbul-view.exe tnbul-boardwriter.exe README.md guarantees.md tnbul.txt \
  tnbul-view.txt demo/RUN-DEMO.CMD; do
  [ -s "$drive_c/tnbul/$file" ] || fail "$top.zip holds no $file at its top"
done
# tnbul.txt is the Windows manual, with the sections every host shares.
manual="$drive_c/tnbul/tnbul.txt"
for words in 'schtasks /Create' '--strict' 'TNBUL_DRIVE_C=D:\OLDBBS' "tnbul $version on Windows"; do
  grep -qF -- "$words" "$manual" || fail "tnbul.txt says nothing of $words"
done
for section in 'RUN CONFIGURATION' TEMPLATES CONDITIONS 'FILE NAMES' 'EXIT CODES' SCHEDULING; do
  grep -qx "$section"$'\r' "$manual" || fail "tnbul.txt has no section $section"
done
! grep -n -E 'cron|/srv/|/usr/|man tnbul|@[A-Z_]+@' "$manual" || fail "tnbul.txt has Linux lines"
# Double-clicked, RUN-DEMO.CMD waits for a key before its window closes:
# here the key is a line on its standard input, and pause says it waited.
shown=$(cd "$drive_c/tnbul/demo" && echo | wine cmd /c RUN-DEMO.CMD 2>&1) ||
  fail "$top: RUN-DEMO.CMD failed"
[[ "$shown" == *"exit code 0"*"ress any key"* ]] || fail "RUN-DEMO.CMD did not wait: ${shown: -300}"
expect_demo "$drive_c/tnbul/demo"

# C:\BBS: the demo board, its RunConfig under the README's name (without the
# pair whose template is missing on purpose, which --strict would report).
cp -r "$drive_c/tnbul/demo" "$drive_c/BBS"
rm -f "$drive_c/BBS/BULLETIN/"*
grep -v TOPSYSOP "$drive_c/BBS/DEMO.CFG" >"$drive_c/BBS/TOPUSERS.CFG"
# readme_block <heading>: the first ```bat block after the heading.
readme_block() {
  awk -v heading="$1" '$0 == heading { in_part = 1 } in_part && /^```bat$/ { in_block = 1; next }
    in_block && /^```$/ { exit } in_block' "$source_dir/README.md"
}
readme_block '### tnbul on Windows' | sed 's/$/\r/' >"$drive_c/readme-lines.cmd"
grep -q 'C:\\tnbul\\tnbul.exe' "$drive_c/readme-lines.cmd" || fail "the README's lines name no C:\\tnbul\\tnbul.exe"
(cd "$work" && env -u TARNOVEL -u TN -u BBS wine cmd /c 'C:\readme-lines.cmd' >/dev/null </dev/null) ||
  fail "the README's command prompt lines failed"
expect_demo "$drive_c/BBS"
# The scheduled task: schtasks runs its /TR command line, here from a file.
task=$(awk '/^schtasks \/Create/ { getline; print; exit }' "$source_dir/README.md" |
  sed -n 's/^ *\/TR "\(.*\)"$/\1/p')
[[ "$task" == *"C:\\tnbul\\tnbul.exe --strict"* ]] || fail "the README's schtasks line runs no --strict: $task"
rm -f "$drive_c/BBS/BULLETIN/"*
printf '%s\r\n' "$task" >"$drive_c/task.cmd"
(cd "$work" && env -u TARNOVEL -u TN -u BBS wine cmd /c 'C:\task.cmd' >/dev/null </dev/null) ||
  fail "the README's scheduled command failed: $task"
expect_demo "$drive_c/BBS"
grep -q "Done\." "$drive_c/BBS/tnbul.log" 2>/dev/null || fail "the scheduled command wrote no C:\\BBS\\tnbul.log"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS"
