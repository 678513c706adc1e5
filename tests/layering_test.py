#!/usr/bin/env python3
"""The rooms of src/ include exactly the rooms their libraries link.

Usage: layering_test.py SRC ROOM:LINKED:PUBLIC...
LINKED and PUBLIC are comma-separated room names, as CMakeLists.txt links
them. A room's files (its main programs aside, which are no part of its
library) may include only rooms it links, its headers only rooms it links
PUBLIC; a room it links but does not include, or links PUBLIC while no
header includes it, is named too; and the links have no circle.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_0-9]+)/', re.M)
MAIN = re.compile(r"^(win32_)?main\.cc$")


def included_rooms(src, room, rooms):
    every, headers = set(), set()
    for folder, _, names in os.walk(os.path.join(src, room)):
        for name in names:
            if not name.endswith((".cc", ".h")) or MAIN.match(name):
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                found = {r for r in INCLUDE.findall(f.read()) if r in rooms and r != room}
            every |= found
            if name.endswith(".h"):
                headers |= found
    return every, headers


def names(field):
    return {n for n in field.split(",") if n}


def main():
    src = sys.argv[1]
    links = {}
    for argument in sys.argv[2:]:
        room, linked, public = argument.split(":")
        links[room] = (names(linked), names(public))
    rooms = set(links)
    problems = []
    for room in sorted(rooms):
        linked, public = links[room]
        every, headers = included_rooms(src, room, rooms)
        for other in sorted(every - linked):
            problems.append(f"{room} includes {other} but does not link it")
        for other in sorted(linked - every):
            problems.append(f"{room} links {other} but includes nothing of it")
        for other in sorted(headers - public):
            problems.append(f"a header of {room} includes {other}, linked only PRIVATE")
        for other in sorted(public - headers):
            problems.append(f"{room} links {other} PUBLIC, but no header of it includes it")
    # A circle: rooms left once every room whose links are all taken is taken.
    left = set(rooms)
    while True:
        ready = {r for r in left if not (links[r][0] & left)}
        if not ready:
            break
        left -= ready
    if left:
        problems.append("the links of these rooms run in a circle: " + ", ".join(sorted(left)))
    for problem in problems:
        print(problem)
    if not problems:
        print(f"{len(rooms)} rooms: each includes exactly what it links, and no circle")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
