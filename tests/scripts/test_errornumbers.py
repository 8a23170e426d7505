#!/usr/bin/env python3
"""The list of raised error numbers on a small tree of its own: numbers given
to the raising functions as literals, constants, enumerators and ?: branches,
through a wrapper of a wrapper, are listed; run-time values, comments, texts
and folders outside the build are not."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LIST = os.path.join(SOURCE, "scripts", "errornumbers.py")

RAISES = """
namespace {
constexpr int16_t kErrFirst = -9001;
constexpr int32_t cmd_kErrSecond = 77;
enum : uint32_t { DB8Z_ERR_ONE = 1200, DB8Z_ERR_TWO = 1201 };
enum Mine { kMineA = 3000, kMineB };
#define ERR_DEFINED (-42)

void my_Raise(runtime8zLink* inLink, int32_t inCode) { SyntaxError(inLink->fBlock, int16_t(inCode)); }
void my_RaiseAgain(runtime8zLink* inLink, const VString& inText, int inNumber)
{
    my_Raise(inLink, inNumber);
}
}  // namespace

void do_Things(runtime8zLink* inLink, bool inFlag, int code)
{
    (void)ThrowError8Z(inLink->fBlock, kErrFirst);
    procerr(inLink->fBlock, 5, cmd_kErrSecond);
    my_RaiseAgain(inLink, VString("ThrowError8Z(b, 999)"), inFlag ? kMineB : ERR_DEFINED);
    zsyntax(53, inLink);
    zsyntax(code, inLink);                  // a run-time value
    zsyntax(code + 1, inLink);
    // ThrowError8Z(inLink->fBlock, 555);   a comment
    (void)ThrowError8Z(inLink->fBlock, inFlag ? -1 : 0);
}
"""


class ErrorNumbersList(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="errornumbers-")
        self.write("CMakeLists.txt", "set(OVAK_FOLDERS\n  values\n  platform/engine\n)\n")
        self.write("values/cmd_things.cpp", RAISES)
        self.write("platform/engine/Errors.h", "enum : uint32_t { DB8Z_ERR_GONE = 1703 };\n")
        # Outside the built folders, and a test of the tree: not the product's.
        self.write("tests/values/ThingsTest.cpp", "void f() { zsyntax(444, nullptr); }\n")
        self.write("other/Unbuilt.cpp", "void f() { zsyntax(445, nullptr); }\n")

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)

    def listed(self, root):
        done = subprocess.run([sys.executable, LIST, "list", "--root", root], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        return {int(line.split()[0]): line.split()[1] for line in done.stdout.splitlines()}

    def test_the_raised_numbers_of_the_tree(self):
        found = self.listed(self.root)
        self.assertEqual(sorted(found), [-9001, -42, -1, 53, 77, 1200, 1201, 1703, 3001])
        self.assertEqual(found[-9001], "values/cmd_things.cpp:18")
        self.assertEqual(found[1703], "platform/engine/Errors.h:1")

    def test_the_product_raises_some(self):
        found = self.listed(SOURCE)
        # Numbers raised in three ways: a literal, a constant through a
        # wrapper, an engine enumerator.
        for number in (53, -10518, 1115):
            self.assertIn(number, found)


if __name__ == "__main__":
    unittest.main()
