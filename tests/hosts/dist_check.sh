#!/usr/bin/env bash
# Checks the release files that scripts/dist.sh wrote into dist/: each one
# unpacked into a scratch directory runs its own demo board (the x86-64
# build natively, the aarch64 build under qemu-user, the Windows build under
# Wine) to the checked-in bulletins, and the Debian packages name their
# architecture.
#
# Usage: tests/hosts/dist_check.sh [dist-dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
dist=$(cd "${1:-dist}" && pwd)
source_dir=$PWD
expected="$source_dir/tests/e2e/expected/demo"
version=$(sed -n 's/^project(tnbul VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all
source "$source_dir/tests/e2e/test_lib.sh"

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
done

top="tnbul-$version-windows-x86_64"
unzip -q "$dist/$top.zip" -d "$work" || fail "no $top.zip"
for file in tnbul.exe tnbul-view.exe tnbul-boardwriter.exe README.md tnbul.txt; do
  [ -s "$work/$top/$file" ] || fail "$top.zip holds no $file"
done
(cd "$work/$top/demo" && env -u TARNOVEL -u TN -u BBS wine cmd /c RUN-DEMO.CMD >/dev/null \
  </dev/null) || fail "$top: RUN-DEMO.CMD failed"
expect_demo "$work/$top/demo"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS"
