#!/usr/bin/env bash
# tnbul --json on the demo board, read back with python3's json module: every
# place of the document against the same run's bulletin of all nine tables
# (name, real name and value as the bulletin shows them), standard output
# holding the document alone with "-", the bulletins unchanged by --json,
# --since USERS.DAT itself ranking nobody, and the failures of a bulletin.
#
# Usage: json_tables_test.sh <tnbul-binary> <source-dir> <build-dir>
set -euo pipefail

tnbul=$1
source_dir=$2
build_dir=$3

source "$source_dir/tests/e2e/test_lib.sh"
work=$(new_workdir e2e-json)
trap 'rm -rf "$work"' EXIT
copy_demo "$work" "$build_dir/tnbul-boardwriter"
cd "$work"

# One line per place of every table: table, place, name, real name and the
# field that is the table's own value (R A B are ratios).
{
  for t in P C R D U K J A B; do
    for p in $(seq -w 1 50); do printf '%s|%s|~%sN%s|~%sM%s|~%s%s%s\r\n' "$t" "$p" "$t" "$p" "$t" "$p" "$t" "$t" "$p"; done
  done
} >TEMPLATES/ALL.TPL
printf 's20 & CA\r\nBOARD\\\r\nTEMPLATES\\ALL.TPL BULLETIN\\ALL.TXT\r\n' >ALL.CFG

"$tnbul" ALL.CFG >plain.txt || fail "the plain run ended with $?"
cp BULLETIN/ALL.TXT plain-all.txt

code=0
"$tnbul" --json TOP.JSON ALL.CFG >screen.txt || code=$?
[ "$code" = 0 ] || fail "--json TOP.JSON ended with $code"
cmp -s BULLETIN/ALL.TXT plain-all.txt || fail "--json changed the bulletin"
grep -q '^Created: TOP.JSON$' screen.txt || fail "no Created line for the JSON: $(cat screen.txt)"
leftover=$(temporary_files .)
[ -z "$leftover" ] || fail "a temporary file was left: $leftover"

# The document's places as the bulletin's lines, and its head.
python3 - TOP.JSON BULLETIN/ALL.TXT <<'EOF' || fail "the document does not match the bulletin"
import json, sys
with open(sys.argv[1], "rb") as f:
    doc = json.loads(f.read().decode("utf-8"))
assert doc["format"] == 1, doc["format"]
assert doc["inclusion"] == "s20 & CA", doc["inclusion"]
assert doc["users"] == {"read": 48, "ranked": 40, "excluded": 3}, doc["users"]
assert doc["period"] is None
assert [t["letter"] for t in doc["tables"]] == list("PCRDUKJAB")
from_json = []
for t in doc["tables"]:
    places = [p["place"] for p in t["places"]]
    assert places == sorted(places) and len(set(places)) == len(places), places
    for p in t["places"]:
        if t["ratio"]:
            assert p["text"] == "%.2f" % p["number"] and round(p["number"] * 100) == p["value"], p
            shown = p["text"]
        else:
            shown = str(p["value"])
        from_json.append("%s|%02d|%s|%s|%s" % (t["letter"], p["place"], p["name"], p["real_name"], shown))
with open(sys.argv[2], "rb") as f:
    lines = f.read().decode("cp437").split("\r\n")[:-1]
# The bulletin's empty places show <none>; the document leaves them out.
from_bulletin = [l for l in lines if l.split("|")[2] != "<none>"]
if from_json != from_bulletin:
    for a, b in zip(from_json, from_bulletin):
        if a != b:
            print("json %r\nbulletin %r" % (a, b), file=sys.stderr)
            break
    print(len(from_json), len(from_bulletin), file=sys.stderr)
    sys.exit(1)
assert len(from_json) > 100, len(from_json)
EOF

# "-": standard output holds the document alone, the screen goes to
# standard error.
code=0
"$tnbul" --json - ALL.CFG >stdout.json 2>stderr.txt || code=$?
[ "$code" = 0 ] || fail "--json - ended with $code"
diff <(grep -v '"made"' TOP.JSON) <(grep -v '"made"' stdout.json) >/dev/null ||
  fail "--json - wrote something else than the file: $(head -c 300 stdout.json)"
grep -q '^Done\.$' stderr.txt || fail "the screen is not on standard error: $(cat stderr.txt)"

# A RunConfig without pair lines: the document alone, no bulletin.
printf 's20 & CA\r\nBOARD\\\r\n' >TABLES.CFG
rm -f BULLETIN/*
code=0
"$tnbul" --json ALONE.JSON TABLES.CFG >alone.txt || code=$?
[ "$code" = 0 ] || fail "--json with no pairs ended with $code"
cmp -s <(grep -v '"made"' ALONE.JSON) <(grep -v '"made"' TOP.JSON) || fail "the document alone differs"
[ -z "$(ls BULLETIN)" ] || fail "a run without pairs wrote $(ls BULLETIN)"

# OLDFILE equal to USERS.DAT: a period in which nothing grew.
"$tnbul" --since BOARD/USERS.DAT --json - ALL.CFG 2>/dev/null | python3 -c '
import json, sys
doc = json.load(sys.stdin)
assert doc["period"]["since"] == "BOARD/USERS.DAT" and doc["period"]["baseline_records"] == 48, doc["period"]
assert all(t["places"] == [] for t in doc["tables"]), doc["tables"]
' || fail "--since USERS.DAT ranked somebody"
grep -v '|<none>|<none>|0' BULLETIN/ALL.TXT | grep -v '|<none>|<none>|0.00' | grep -q . &&
  fail "--since USERS.DAT: a bulletin place is not empty: $(grep -v '<none>' BULLETIN/ALL.TXT | head -3)"

# Failures stop the run as a bulletin's: never over a board file, a
# directory that is not there.
cp BOARD/USERS.DAT users-before
code=0
"$tnbul" --json board/users.dat ALL.CFG >refused.txt || code=$?
[ "$code" = 5 ] || fail "--json over USERS.DAT ended with $code"
grep -q "Won't write board/users.dat: it is BOARD" refused.txt || fail "no refusal: $(cat refused.txt)"
cmp -s BOARD/USERS.DAT users-before || fail "USERS.DAT was changed"
code=0
"$tnbul" --json NOWHERE/TOP.JSON ALL.CFG >nowhere.txt || code=$?
[ "$code" = 3 ] || fail "--json into a missing directory ended with $code"
tail -n 1 nowhere.txt | grep -q '^Runtime error 003 at 0005:0009\.$' || fail "$(tail -n 2 nowhere.txt)"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "json tables: all checks passed"
