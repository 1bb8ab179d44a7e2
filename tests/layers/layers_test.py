#!/usr/bin/env python3
"""The include check on small trees: each case is one file with one include."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "tools", "check_layers.py")

# (including file, include line, fault text expected or None)
CASES = [
    ("engine/a.cpp", "common/b.h", None),
    ("engine/a.cpp", "settings/b.h", None),
    ("engine/a.cpp", "b.h", None),                       # beside it
    ("ui/a.cpp", "field/b.h", None),
    ("engine/a.cpp", "ui/b.h", "engine/ may not include from ui/"),
    ("common/a.h", "settings/b.h", "common/ may not include from settings/"),
    ("settings/a.cpp", "engine/b.h", "settings/ may not include from engine/"),
    ("analysis/a.cpp", "ui/b.h", "analysis/ may not include from ui/"),
    ("field/a.cpp", "playback/b.h", "field/ may include from playback/ only its service headers"),
    ("field/a.cpp", "playback/playback_services.h", None),
    ("analysis/a.cpp", "field/field_services.h", None),
    ("resources/a.rc", "resources/b.h", None),
    ("legacy/engine/a.cpp", "legacy/settings/b.h", None),
    ("legacy/a.cpp", "legacy/ui/b.h", None),             # files directly in legacy/ are its top
    ("legacy/settings/a.cpp", "legacy/ui/b.h", "settings/ may not include from ui/"),
    ("legacy/engine/a.cpp", "legacy/b.h", "engine/ may not include from legacy/"),
    ("legacy/ui/a.cpp", "resources/ines/b.h", None),
    ("legacy/ui/a.cpp", "common/b.h", "tolvane_ines includes only from legacy/"),
    ("ui/a.cpp", "legacy/engine/b.h", "only tolvane_ines includes from legacy/"),
    ("ui/a.rc", "resources/ines/b.h", "only tolvane_ines includes from legacy/"),
]


class IncludeCheckTest(unittest.TestCase):
    def run_check(self, source, include):
        with tempfile.TemporaryDirectory() as root:
            for path, text in ((source, '#include <windows.h>\n#include "%s"\n' % include), (include, "")):
                full = os.path.join(root, os.path.dirname(source) if path == include and "/" not in include else "", path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w") as f:
                    f.write(text)
            return subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)

    def test_cases(self):
        for source, include, fault in CASES:
            with self.subTest(source=source, include=include):
                result = self.run_check(source, include)
                if fault is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                else:
                    self.assertEqual(result.returncode, 1)
                    # The offending file, line number and include line are named.
                    self.assertIn('%s:2: #include "%s": ' % (source, include), result.stdout)
                    self.assertIn(fault, result.stdout)

    def test_known_entries_pass_others_fail_and_stale_ones_are_named(self):
        with tempfile.TemporaryDirectory() as root:
            for path, text in (("engine/a.cpp", '#include "ui/b.h"\n#include "ui/c.h"\n'), ("ui/b.h", ""), ("ui/c.h", "")):
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write(text)
            known = os.path.join(root, "known.txt")
            # (allowed entries, exit status, text expected in the output)
            table = [
                (["engine/a.cpp -> ui/b.h", "engine/a.cpp -> ui/c.h"], 0, ""),
                (["engine/a.cpp -> ui/b.h"], 1, 'engine/a.cpp:2: #include "ui/c.h"'),
                (["engine/a.cpp -> ui/b.h", "engine/a.cpp -> ui/c.h", "engine/x.cpp -> ui/b.h"], 1,
                 "no longer found, remove from"),
            ]
            for entries, status, text in table:
                with self.subTest(entries=entries):
                    with open(known, "w") as f:
                        f.write("# comment\n" + "\n".join(entries) + "\n")
                    result = subprocess.run([sys.executable, CHECK, "--root", root, "--known", known],
                                            capture_output=True, text=True)
                    self.assertEqual(result.returncode, status, result.stdout)
                    self.assertIn(text, result.stdout)

    def test_the_project_has_no_upward_include(self):
        result = subprocess.run([sys.executable, CHECK], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_system_and_outside_includes_pass(self):
        result = self.run_check("engine/a.cpp", "gtest/gtest.h")
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
