#!/usr/bin/env python3
"""The layer check on a copy of the tree: the tree as it stands passes, a
planted upward include fails (in a new pair, inside a listed pair and up
the levels of the forms library) naming the floors it runs up, and a listed
include that is gone fails until its line is taken out. The floors by name:
the README's map names them as the script does, and floors without a name
of their own are refused. The circle check on small trees of its own:
a loop of folders fails with its includes counted both ways unless listed
as it stands, and the list may only shrink."""
import importlib.util
import os
import re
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
        # Up the floors, and across one floor out of its order.
        self.plant("platform/core/VString.h", '#include "values/ChampVar.h"')
        self.plant("platform/gui/VWindow.h", '#include "platform/engine/DB8Z.h"')
        code, out = run_check(self.root)
        self.assertEqual(code, 1)
        self.assertIn('upward include platform/core -> values (from the floor "core" up to "values")', out)
        self.assertIn("platform/core/VString.h", out)
        self.assertIn('upward include platform/gui -> platform/engine (both on the floor "platform", '
                      "platform/engine not under platform/gui there)", out)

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
            ("forms/runtime/VFormContextDrawing.cpp", "forms/styleddoc/detail/VFormObject_Write.h",
             "forms/runtime -> forms/styleddoc"),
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
        self.plant("forms/styleddoc/VFormObject_Write.cpp", '#include "forms/listbox/VFormListBox.h"')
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


def load_layers():
    spec = importlib.util.spec_from_file_location("layers", CHECK)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class FloorNames(unittest.TestCase):
    def test_the_floors_print_by_name_as_the_readme_maps_them(self):
        done = subprocess.run([sys.executable, CHECK, "floors"], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        printed = [re.match(r"\s*(\d+) ([^:]+): (.+)$", line).groups() for line in done.stdout.splitlines()]
        self.assertEqual(printed[2][:2], ("3", "platform"))
        self.assertIn("platform/network", printed[2][2].split())
        self.assertEqual(printed[-1][1:], ("application", "app"))
        # The README's map of the floors: its rows in order, floor number and name.
        with open(os.path.join(SOURCE, "README.md")) as f:
            text = f.read()
        table = text[text.index("| floor | name |"):].split("\n\n", 1)[0]
        rows = re.findall(r"^\| (\d+) \| ([^|]+?) \|", table, re.M)
        self.assertEqual(rows, [(number, name) for number, name, _ in printed])

    def test_floors_without_a_name_of_their_own_are_refused(self):
        layers = load_layers()
        self.assertEqual(layers.floor_problems(), [])
        cases = [
            ("a floor without a name", [("", ["a"]), ("top", ["b"])], "floor 1 has no name"),
            ("two floors of one name", [("low", ["a"]), ("low", ["b"])], 'two floors are named "low"'),
        ]
        for name, floors, problem in cases:
            with self.subTest(name):
                layers.FLOORS = floors
                self.assertEqual(len(layers.floor_problems()), 1)
                self.assertIn(problem, layers.floor_problems()[0])


def run_circles(root, *extra):
    done = subprocess.run([sys.executable, CHECK, "circles", "--root", root, *extra],
                          capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


class CircleCheck(unittest.TestCase):
    """Each tree is written from {file: [headers it includes]}; the list of
    allowed circles from its lines."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="circles-")
        os.makedirs(os.path.join(self.root, "scripts"))

    def tearDown(self):
        shutil.rmtree(self.root)

    def tree(self, files, listed=()):
        for path, headers in files.items():
            full = os.path.join(self.root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.writelines(f'#include "{h}"\n' for h in headers)
        with open(os.path.join(self.root, "scripts", "circles-allowed.txt"), "w") as f:
            f.write("# remaining circles\n")
            f.writelines(line + "\n" for line in listed)

    # a -> b -> c -> a, the way back from c to a through two includes, and
    # b -> a once: the loop of three is one circle.
    LOOP = {
        "a/A.h": ["b/B.h"], "a/A.cpp": ["a/A.h", "b/B.h", "b/B2.h"],
        "b/B.h": ["c/C.h"], "b/B2.h": ["a/A.h"],
        "c/C.h": [], "c/C.cpp": ["a/A.h", "c/C.h"], "c/C2.cpp": ["a/A.h"],
    }

    def test_folders_that_include_one_way_pass(self):
        self.tree({"a/A.h": ["b/B.h"], "b/B.h": [], "b/sub/S.h": ["b/B.h"], "b/B.cpp": ["b/sub/S.h"]})
        code, out = run_circles(self.root)
        self.assertEqual(code, 0, out)
        self.assertIn("circles: none", out)

    def test_a_loop_fails_with_its_counts_cheapest_first(self):
        self.tree(self.LOOP)
        code, out = run_circles(self.root)
        self.assertEqual(code, 1, out)
        self.assertIn("circle of 3 folders: a b c", out)
        lines = [l.strip() for l in out.splitlines() if "->" in l]
        self.assertEqual(lines, ["b -> a: 1, a -> b: 3", "b -> c: 1, c -> b: 0", "c -> a: 2, a -> c: 0"])
        code, out = run_circles(self.root, "--report", "--where")
        self.assertEqual(code, 0, out)
        self.assertIn("b/B2.h:1 -> a/A.h", out)

    def test_the_libraries_of_platform_are_units_and_subfolders_are_not(self):
        cases = [
            ("two platform libraries", {"platform/x/X.h": ["platform/y/Y.h"], "platform/y/Y.h": ["platform/x/X.h"]},
             "circle of 2 folders: platform/x platform/y"),
            ("subfolders of one folder", {"a/one/O.h": ["a/two/T.h"], "a/two/T.h": ["a/one/O.h"]}, None),
            ("tests are not product code", {"a/A.h": ["tests/a/T.h"], "tests/a/T.h": ["a/A.h"]}, None),
        ]
        for name, files, circle in cases:
            with self.subTest(name):
                shutil.rmtree(self.root)
                os.makedirs(os.path.join(self.root, "scripts"))
                self.tree(files)
                code, out = run_circles(self.root)
                if circle:
                    self.assertEqual(code, 1, out)
                    self.assertIn(circle, out)
                else:
                    self.assertEqual(code, 0, out)

    def test_the_list_may_only_shrink(self):
        cases = [
            ("listed as it stands", ["a b c"], 0, "1 left"),
            ("listed smaller: the circle grew", ["a b"], 1, "circle of 3 folders: a b c"),
            ("listed larger: the circle shrank", ["a b c d"], 1, "lists a b c d; it is now smaller"),
            ("listed and gone", ["a b c", "d e"], 1, "the circle d e is gone"),
        ]
        for name, listed, expected, text in cases:
            with self.subTest(name):
                self.tree(self.LOOP, listed)
                code, out = run_circles(self.root)
                self.assertEqual(code, expected, out)
                self.assertIn(text, out)

    def test_a_circle_of_one_folder_is_refused(self):
        self.tree(self.LOOP, ["a"])
        code, out = run_circles(self.root)
        self.assertNotEqual(code, 0)
        self.assertIn("two folders or more", out)


if __name__ == "__main__":
    unittest.main()
