#!/usr/bin/env python3
"""The layer check on a copy of the tree: the tree as it stands passes, a
planted upward include fails (in a new pair, inside a listed pair and up
the levels of the forms library), and a listed include that is gone fails
until its line is taken out."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(SOURCE, "scripts", "layers.py")
SKIPPED = {"build", ".git", "tests", "fuzz", "bench", "samples", "app_resources"}


def run_check(root):
    done = subprocess.run([sys.executable, CHECK, "check", "--root", root],
                          capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="layers-")
        for name in os.listdir(SOURCE):
            if name in SKIPPED or name.startswith("build"):
                continue
            src = os.path.join(SOURCE, name)
            if os.path.isdir(src):
                shutil.copytree(src, os.path.join(self.root, name), symlinks=True,
                                ignore=shutil.ignore_patterns("build*"))

    def tearDown(self):
        shutil.rmtree(self.root)

    def plant(self, path, line):
        with open(os.path.join(self.root, path), "a") as f:
            f.write(line + "\n")

    def listed(self):
        with open(os.path.join(self.root, "scripts", "layers-allowed.txt")) as f:
            return [l.strip() for l in f if l.strip() and not l.startswith("#")]

    def test_the_tree_passes(self):
        code, out = run_check(self.root)
        self.assertEqual(code, 0, out)

    def test_a_planted_upward_include_fails(self):
        self.plant("platform/core/VString.h", '#include "values/ChampVar.h"')
        code, out = run_check(self.root)
        self.assertEqual(code, 1)
        self.assertIn("upward include platform/core -> values", out)
        self.assertIn("platform/core/VString.h", out)

    def test_a_new_include_inside_a_listed_pair_fails(self):
        listed = self.listed()
        if not listed:
            self.skipTest("no upward pair is left")
        path, header = [p.strip() for p in listed[0].split("->")]
        other = next(f for f in sorted(os.listdir(os.path.join(self.root, os.path.dirname(path))))
                     if f.endswith(".cpp") and os.path.join(os.path.dirname(path), f) != path)
        self.plant(os.path.join(os.path.dirname(path), other), f'#include "{header}"')
        code, out = run_check(self.root)
        self.assertEqual(code, 1)
        self.assertIn(other, out)

    def test_an_include_up_the_levels_of_forms_fails(self):
        # Each pair of neighbouring levels of the running form, planted the
        # wrong way (from a source and from a header); a level may include
        # the one below it, and the two subfolders that share a level stay
        # free.
        cases = [
            ("forms/actions/V8ZActionManager.cpp", "forms/drawing/VIObj.h", "forms/actions -> forms/drawing"),
            ("forms/drawing/VIObj.cpp", "forms/objects/VFormObject_Control.h", "forms/drawing -> forms/objects"),
            ("forms/drawing/GCVI_Handler_Screen.h", "forms/objects/VFormObject_runtime.h",
             "forms/drawing -> forms/objects"),
            ("forms/objects/VFormObject.cpp", "forms/runtime/VDataEntry.h", "forms/objects -> forms/runtime"),
            ("forms/runtime/VDataEntry.cpp", "forms/printing/VPrintingFormContext.h", "forms/runtime -> forms/printing"),
            ("forms/printing/VFormPrinting.cpp", "forms/listbox/VFormListBox.h", "forms/printing -> forms/listbox"),
            ("forms/runtime/VFormContextDrawing.cpp", "forms/areas/styleddoc/detail/VFormObject_Write.h",
             "forms/runtime -> forms/areas"),
        ]
        for path, header, pair in cases:
            with self.subTest(pair=pair):
                with open(os.path.join(self.root, path)) as f:
                    kept = f.read()
                self.plant(path, f'#include "{header}"')
                code, out = run_check(self.root)
                self.assertEqual(code, 1, out)
                self.assertIn(f"upward include {pair}", out)
                with open(os.path.join(self.root, path), "w") as f:
                    f.write(kept)
        self.plant("forms/objects/VFormObject.cpp", '#include "forms/drawing/GCVI_Handler.h"')
        self.plant("forms/areas/styleddoc/VFormObject_Write.cpp", '#include "forms/listbox/VFormListBox.h"')
        code, out = run_check(self.root)
        self.assertEqual(code, 0, out)

    def test_a_listed_include_that_is_gone_must_leave_the_list(self):
        with open(os.path.join(self.root, "scripts", "layers-allowed.txt"), "a") as f:
            f.write("values/ChampVar.h -> opening/dialogs/V8ZDialog.h\n")
        code, out = run_check(self.root)
        self.assertEqual(code, 1)
        self.assertIn("values/ChampVar.h -> opening/dialogs/V8ZDialog.h is gone", out)

    def test_a_malformed_list_line_is_named(self):
        with open(os.path.join(self.root, "scripts", "layers-allowed.txt"), "a") as f:
            f.write("values/ChampVar.h opening/dialogs/V8ZDialog.h\n")
        code, out = run_check(self.root)
        self.assertNotEqual(code, 0)
        self.assertIn("expected", out)


if __name__ == "__main__":
    unittest.main()
