#!/usr/bin/env bash
# Makes sure the Debian packages of the named groups (scripts/debian-packages.txt;
# "build" when none is named, "all" for every group) are there: installs them
# when run as root, otherwise prints the one apt-get line that does.
#
# Usage: scripts/ensure_deps.sh [--list] [GROUP...]
#   --list   prints the groups' packages, one a line, and installs nothing
set -euo pipefail
list_file="$(dirname "$0")/debian-packages.txt"
list_only=false
if [ "${1:-}" = --list ]; then
  list_only=true
  shift
fi
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(build)

packages=()
for group in "${groups[@]}"; do
  if [ "$group" = all ]; then
    line=$(sed -n 's/^[a-z0-9-]*://p' "$list_file")
  else
    line=$(sed -n "s/^$group://p" "$list_file")
    [ -n "$line" ] || { echo "ensure_deps.sh: no group $group in $list_file" >&2; exit 2; }
  fi
  read -r -d '' -a found <<<"$line" || true
  packages+=("${found[@]}")
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')
if $list_only; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
if [ "$(id -u)" -eq 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
