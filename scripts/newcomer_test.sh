#!/usr/bin/env bash
# The suite as a newcomer meets it: a fresh clone of this checkout's commit
# at a path holding a space and "tnbul-", built and tested with the README's
# command (scripts/test.sh) with TMPDIR on a tmpfs (its path with a space
# too) and an environment of a few hundred kilobytes; then the same build's
# tests once more as an unprivileged user, for whom the root-only cases skip.
#
# Usage (as root, which mounting the tmpfs and changing user need):
#   scripts/newcomer_test.sh [user-id]      (default 65534, nobody)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
uid=${1:-65534}
if [ "$(id -u)" -ne 0 ]; then
  echo "newcomer_test.sh: needs root (it mounts a tmpfs and runs the tests as uid $uid)" >&2
  exit 1
fi
scripts/ensure_deps.sh build tests

base=$(mktemp -d "${TMPDIR:-/tmp}/tnbul-newcomer.XXXXXX")
tmpfs="$base/tmp dir"
cleanup() {
  if mountpoint -q "$tmpfs"; then umount "$tmpfs"; fi
  rm -rf "$base"
}
trap cleanup EXIT
# The unprivileged user reads the clone and the build from here.
chmod 0755 "$base"
clone="$base/a clone/tnbul-main"
mkdir -p "$(dirname "$clone")" "$tmpfs"
git clone --quiet --no-hardlinks "$repo" "$clone"
git -C "$clone" checkout --quiet --detach "$(git rev-parse HEAD)"
mount -t tmpfs -o size=1g,mode=1777 tnbul-newcomer-tmp "$tmpfs"
export TMPDIR="$tmpfs"

# A big environment, as a login with many variables has: each variable
# below the kernel's 128 KiB for one string, 400 KB in all.
filler=$(head -c 100000 /dev/zero | tr '\0' x)
for i in 1 2 3 4; do export "TNBUL_NEWCOMER_FILLER_$i=$filler"; done
echo "environment: $(env | wc -c) bytes; clone: $clone; TMPDIR: $TMPDIR ($(stat -f -c %T "$TMPDIR"))"

echo "== newcomer: scripts/test.sh in the fresh clone =="
(cd "$clone" && scripts/test.sh)

echo "== newcomer: the same build's tests as uid $uid =="
# ctest writes its logs into the build's Testing/; everything else of the
# build stays the root's, readable only.
mkdir -p "$clone/build/Testing/Temporary"
chown -R "$uid:$uid" "$clone/build/Testing"
home="$TMPDIR/home-$uid"
install -d -o "$uid" -g "$uid" "$home"
# Without SHELL, as a service account's job starts: what the tests start
# must not fall back on its login shell (nologin).
env -u SHELL HOME="$home" setpriv --reuid="$uid" --regid="$uid" --clear-groups \
  ctest --test-dir "$clone/build" --output-on-failure -j "$(nproc)"
