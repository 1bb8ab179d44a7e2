#!/usr/bin/env python3
"""Fails when a source file includes from a folder above its own.

Folders, lowest first: common/ drivers/ resources/ < settings/ < engine/ <
analysis/ playback/ field/ (side by side) < ui/. The side-by-side folders reach
one another only through the headers in SERVICE_HEADERS. tolvane_ines lives in
legacy/ with the same order among its own sub-folders (files directly in legacy/
are its top); it includes nothing outside legacy/ but its resources in
resources/ines/, and nothing outside legacy/ includes it.

Usage: check_layers.py [--root DIR] [--count] [--known FILE]

--known names a file of "path -> included path" entries that are still allowed (includes that
point upward today and wait to be untied); only others fail, and entries that no longer occur
are reported so that the list shrinks.
"""
import argparse
import os
import re
import sys

RANK = {
    "common": 0, "drivers": 0, "resources": 0,
    "settings": 1,
    "engine": 2,
    "analysis": 3, "playback": 3, "field": 3,
    "ui": 4,
}
LEGACY_TOP = 5  # files directly in legacy/
SIDE_BY_SIDE = {"analysis", "playback", "field"}

# Headers that one side-by-side folder offers the other two.
SERVICE_HEADERS = {
    "analysis/call_services.h",
    "playback/playback_services.h",
    "field/field_services.h",
}

SOURCE_EXTENSIONS = (".c", ".cpp", ".h", ".hpp", ".rc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def place(path):
    """(program, folder) of a path relative to the root, or None outside the layers."""
    parts = path.replace(os.sep, "/").split("/")
    if parts[0] == "legacy":
        if len(parts) == 2:
            return ("ines", "")
        return ("ines", parts[1])
    if parts[0] == "resources" and len(parts) > 2 and parts[1] == "ines":
        return ("ines", "resources")
    if parts[0] in RANK:
        return ("main", parts[0])
    return None


def rank_of(program, folder):
    if program == "ines" and folder == "":
        return LEGACY_TOP
    return RANK.get(folder)


def resolve(root, source, target):
    """Path of an included file relative to the root, or None for one outside the tree."""
    here = os.path.dirname(source)
    beside = os.path.normpath(os.path.join(here, target))
    if os.path.exists(os.path.join(root, beside)):
        return beside
    if os.path.exists(os.path.join(root, target)):
        return os.path.normpath(target)
    first = target.split("/")[0]
    if first in RANK or first == "legacy":
        return os.path.normpath(target)  # a missing file still names its folder
    return None


def check_line(source, target_path):
    """The fault of one include, or None."""
    src = place(source)
    dst = place(target_path)
    if src is None or dst is None:
        return None
    if src[0] != dst[0]:
        if src[0] == "ines":
            return "tolvane_ines includes only from legacy/ and resources/ines/"
        return "only tolvane_ines includes from legacy/ and resources/ines/"
    src_rank = rank_of(*src)
    dst_rank = rank_of(*dst)
    if src_rank is None or dst_rank is None:
        return "%s/ is not a known folder" % (dst[1] if dst_rank is None else src[1])
    if dst_rank > src_rank:
        return "%s/ may not include from %s/, a higher folder" % (src[1] or "legacy", dst[1] or "legacy")
    if dst_rank == src_rank and src[1] != dst[1] and src[1] in SIDE_BY_SIDE:
        if target_path.replace(os.sep, "/") not in SERVICE_HEADERS:
            return "%s/ may include from %s/ only its service headers" % (src[1], dst[1])
    return None


def scan(root):
    faults = []
    for top in sorted(set(RANK) | {"legacy"}):
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for folder, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith(SOURCE_EXTENSIONS):
                    continue
                full = os.path.join(folder, name)
                source = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = resolve(root, source, m.group(1))
                        if target is None:
                            continue
                        fault = check_line(source, target.replace(os.sep, "/"))
                        if fault:
                            faults.append((source, number, line.strip(), fault))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--count", action="store_true", help="print counts by folder pair")
    parser.add_argument("--known", help="file of allowed 'path -> included path' entries")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    faults = scan(root)
    if args.known:
        with open(args.known, encoding="utf-8") as f:
            known = {line.strip() for line in f if line.strip() and not line.startswith("#")}
        def key(fault):
            return "%s -> %s" % (fault[0], INCLUDE.match(fault[2]).group(1))
        found = {key(x) for x in faults}
        for gone in sorted(known - found):
            print("check_layers: no longer found, remove from %s: %s" % (args.known, gone))
        faults = [x for x in faults if key(x) not in known]
        stale = bool(known - found)
    else:
        stale = False
    if args.count:
        pairs = {}
        for source, _, line, _ in faults:
            target = INCLUDE.match(line).group(1)
            key = (source.split("/")[0], target.split("/")[0])
            pairs[key] = pairs.get(key, 0) + 1
        for (a, b), n in sorted(pairs.items(), key=lambda kv: -kv[1]):
            print("%4d %s -> %s" % (n, a, b))
    for source, number, line, fault in faults:
        print("%s:%d: %s: %s" % (source, number, line, fault))
    if faults:
        print("check_layers: %d include(s) point the wrong way" % len(faults), file=sys.stderr)
    return 1 if faults or stale else 0


if __name__ == "__main__":
    sys.exit(main())
