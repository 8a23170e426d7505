#!/usr/bin/env python3
"""The check that every command name of the documentation is the
language's: the tree passes; on a copy, a guessed name called in a guide
block, one written as a code span of the prose and one in the "how do I"
index each fail, with their page and line, and so does a link to a
heading the page linked to does not have; keywords, a method the page
writes and a member call do not."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(SOURCE, "scripts", "docs-names.py")
FILES = ["app_resources/gram.8zsyntax", "language/definition/VLegacyLanguage.cpp"]

GUIDE = """# A guide

```8zm file=Shop/Project/Sources/Methods/Compute total.8zm
For each ($item;$items)
  $total:=$total+$item.price()
End for each
Compute total
Dialog([Book];"Entry")
```

Run `Begin SQL` first, then `Open sql block`.
"""
HOWTO = """| task | commands |
| --- | --- |
| count records | `Records in table`, `Size of array` |
| find the guide | [the guide](guide.md#a-guide), [nowhere](guide.md#nowhere) |
"""


class DocsNames(unittest.TestCase):
    def test_the_tree_passes(self):
        done = subprocess.run([sys.executable, CHECK, "check"], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout)

    def test_guessed_names_fail(self):
        root = tempfile.mkdtemp(prefix="docs-names-")
        try:
            for name in FILES:
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                shutil.copy(os.path.join(SOURCE, name), os.path.join(root, name))
            os.makedirs(os.path.join(root, "docs"))
            with open(os.path.join(root, "docs", "guide.md"), "w") as f:
                f.write(GUIDE)
            with open(os.path.join(root, "docs", "howto.md"), "w") as f:
                f.write(HOWTO)
            done = subprocess.run([sys.executable, CHECK, "check", "--root", root], capture_output=True, text=True)
            self.assertEqual(done.returncode, 1)
            self.assertEqual(sorted(done.stdout.splitlines()), [
                "docs/guide.md:11: Begin SQL is not a command of the language",
                "docs/guide.md:8: Dialog is not a command of the language",
                "docs/howto.md:3: Size of array is not a command of the language",
                "docs/howto.md:4: guide.md#nowhere names no heading",
            ])
        finally:
            shutil.rmtree(root)


if __name__ == "__main__":
    unittest.main()
