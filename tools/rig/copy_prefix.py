#!/usr/bin/python3
"""Copies the rig's template Wine prefix into a fresh one.

The bulk of a prefix (about 700 MB) is program and library files that Wine only reads;
those are hard-linked. Everything else (registry, .ini files, folders) is copied, so
a test can change it without touching the template.
"""
import os
import shutil
import sys

from rig_files import retried

LINKED = {".dll", ".exe", ".sys", ".drv", ".ocx", ".cpl", ".acm", ".tlb", ".ax", ".ds",
          ".nls", ".msstyles", ".manifest", ".mui", ".com", ".tsp", ".vxd", ".winmd"}
# The template's own server lock/socket name; every prefix gets its own.
SKIPPED = {"wineserver"}


def copy_prefix(src, dst):
    retried("cannot make " + dst, os.makedirs, dst)
    for root, dirs, files in os.walk(src):
        rel = os.path.relpath(root, src)
        target_root = dst if rel == "." else os.path.join(dst, rel)
        for d in dirs:
            s = os.path.join(root, d)
            t = os.path.join(target_root, d)
            if os.path.islink(s):
                retried("cannot link " + t, os.symlink, os.readlink(s), t)
            else:
                retried("cannot make " + t, os.mkdir, t)
                retried("cannot set the times of " + t, shutil.copystat, s, t)
        dirs[:] = [d for d in dirs if not os.path.islink(os.path.join(root, d))]
        for f in files:
            if rel == "." and f in SKIPPED:
                continue
            s = os.path.join(root, f)
            t = os.path.join(target_root, f)
            if os.path.islink(s):
                retried("cannot link " + t, os.symlink, os.readlink(s), t)
            elif os.path.splitext(f)[1].lower() in LINKED:
                retried("cannot hard-link " + t, os.link, s, t)
            else:
                retried("cannot copy " + s, shutil.copy2, s, t)
    retried("cannot set the times of " + dst, shutil.copystat, src, dst)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: copy_prefix.py TEMPLATE_PREFIX NEW_PREFIX")
    try:
        copy_prefix(sys.argv[1], sys.argv[2])
    except OSError as e:
        sys.exit("copy_prefix: %s" % e)
