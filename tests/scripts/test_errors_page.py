#!/usr/bin/env python3
"""The error numbers page on a small tree of its own: the page written from
the raised numbers, the strings and the causes passes its check and gives
each number the text the product's lookup gives it; a number raised without
its cause fails the check (and the writing), naming it; a text changed in
the strings makes the page stale until it is written again; the tree's own
page passes."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE = os.path.join(SOURCE, "scripts", "errors-page.py")

STRINGS = """<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
 <file original="errors" source-language="en" datatype="plaintext">
  <body>
   <trans-unit id="Error-10518" resname="Error-10518"><source>The assertion failed.</source></trans-unit>
   <group id="29" resname="29" restype="x-STR#">
    <trans-unit id="29_53" resname="53"><source>The index is out of range.</source></trans-unit>
   </group>
   <group id="35" resname="35" restype="x-STR#">
    <trans-unit id="35_115" resname="115"><source>The value is already used.</source></trans-unit>
   </group>
   <group id="90" resname="90" restype="x-STR#">
    <trans-unit id="90_9" resname="9"><source>The file is not found.</source></trans-unit>
   </group>
  </body>
 </file>
</xliff>
"""
LOOKUP = """
int le_SystemListEntry(int64_t inMagnitude)
{
    static const struct { int32_t fNumber; int fEntry; } kEntries[] = {
        {43, 9}, {1000, 19},
    };
    return 0;
}
"""


class ErrorsPage(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="errors-page-")
        self.write("CMakeLists.txt", "set(OVAK_FOLDERS\n  values\n)\n")
        self.write("values/cmd_things.cpp", "void f(b) { zsyntax(53, b); ThrowError8Z(b, -43); "
                   "ThrowError8Z(b, -10518); ThrowError8Z(b, 1115); }\n")
        self.write("values/context/VLanguageErrors.cpp", LOOKUP)
        self.write("app_resources/en.lproj/errors.xlf", STRINGS)
        self.write("docs/errors/causes.txt", "# causes\n53: An index past the end.\n-43: A wrong path.\n"
                   "-10518: A false assertion.\n1115: A duplicate value.\n")

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)

    def run_page(self, *args, root=None):
        return subprocess.run([sys.executable, PAGE, *args, "--root", root or self.root], capture_output=True,
                              text=True)

    def test_the_page_gives_each_number_its_text_and_cause(self):
        self.assertEqual(self.run_page().returncode, 0)
        self.assertEqual(self.run_page("--check").returncode, 0)
        with open(os.path.join(self.root, "docs/errors.md")) as f:
            page = f.read()
        self.assertIn("| 53 | The index is out of range. | An index past the end. |", page)
        self.assertIn("| 1115 | The value is already used. | A duplicate value. |", page)
        self.assertIn("| -43 | The file is not found. | A wrong path. |", page)
        self.assertIn("| -10518 | The assertion failed. | A false assertion. |", page)

    def test_a_number_without_its_cause_fails(self):
        self.assertEqual(self.run_page().returncode, 0)
        self.write("values/cmd_more.cpp", "void g(b) { zsyntax(54, b); }\n")
        done = self.run_page("--check")
        self.assertEqual(done.returncode, 1)
        self.assertIn("error 54 (raised at values/cmd_more.cpp:1) has no line", done.stderr)
        self.assertEqual(self.run_page().returncode, 1)

    def test_a_changed_text_makes_the_page_stale(self):
        self.assertEqual(self.run_page().returncode, 0)
        self.write("app_resources/en.lproj/errors.xlf", STRINGS.replace("The assertion failed.", "It is false."))
        done = self.run_page("--check")
        self.assertEqual(done.returncode, 1)
        self.assertIn("missing: | -10518 | It is false. |", done.stderr)
        self.assertEqual(self.run_page().returncode, 0)
        self.assertEqual(self.run_page("--check").returncode, 0)

    def test_the_tree_page_is_current(self):
        done = self.run_page("--check", root=SOURCE)
        self.assertEqual(done.returncode, 0, done.stderr)


if __name__ == "__main__":
    unittest.main()
