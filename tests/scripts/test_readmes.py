#!/usr/bin/env python3
"""The README check on a small tree of its own: source folders are those the
top CMakeLists.txt builds (a nested entry counts for its top folder), a
missing or a long README fails, and folders outside the list need none."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(SOURCE, "scripts", "readmes.py")


def run_check(root):
    done = subprocess.run([sys.executable, CHECK, "check", "--root", root],
                          capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


class ReadmeCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="readmes-")
        self.write("CMakeLists.txt", "set(OVAK_FOLDERS\n  platform/core\n  platform/gui\n  values\n)\n"
                   "add_subdirectory(tests/support)\n")
        self.write("platform/README.md", "# platform\n")
        self.write("values/README.md", "# values\n")
        os.makedirs(os.path.join(self.root, "tests", "support"))

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)

    def test_the_tree_passes(self):
        code, out = run_check(SOURCE)
        self.assertEqual(code, 0, out)

    def test_folders_with_short_readmes_pass(self):
        code, out = run_check(self.root)
        self.assertEqual(code, 0, out)

    def test_a_missing_readme_fails(self):
        os.remove(os.path.join(self.root, "platform", "README.md"))
        code, out = run_check(self.root)
        self.assertEqual(code, 1)
        self.assertIn("platform/: no README.md", out)

    def test_a_readme_of_200_lines_fails(self):
        self.write("values/README.md", "line\n" * 199)
        self.assertEqual(run_check(self.root)[0], 0)
        self.write("values/README.md", "line\n" * 200)
        code, out = run_check(self.root)
        self.assertEqual(code, 1)
        self.assertIn("values/README.md: 200 lines", out)


if __name__ == "__main__":
    unittest.main()
