#!/usr/bin/env python3
"""The commands page against its grammar, on a copy of the files it reads:
the page written by the script passes the check; a command added to the
grammar without writing the page again fails it, naming the command; a
renamed theme fails it too; writing the page again mends both."""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "commands-page.py")
FILES = ["app_resources/gram.8zsyntax", "app_resources/en.lproj/language.xlf", "docs/commands.md"]


def run(root, *args):
    return subprocess.run([sys.executable, SCRIPT, *args, "--root", root], capture_output=True, text=True)


def main():
    failures = []

    def expect(condition, text):
        if not condition:
            failures.append(text)

    with tempfile.TemporaryDirectory() as root:
        for name in FILES:
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            shutil.copy(os.path.join(ROOT, name), os.path.join(root, name))
        expect(run(root, "--check").returncode == 0, "the page of the tree does not pass on its copy")

        grammar = os.path.join(root, FILES[0])
        with open(grammar, encoding="utf-8") as f:
            lines = f.read().splitlines()
        lines.append("L <== Count of planted things : 17 : a ; L'")
        with open(grammar, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        r = run(root, "--check")
        expect(r.returncode == 1, "an added command passes the check")
        expect("| %d | Count of planted things | Language | `a ; L'` | integer |" % len(lines) in r.stderr,
               "the check does not name the added command: " + r.stderr)

        expect(run(root).returncode == 0, "the page cannot be written")
        expect(run(root, "--check").returncode == 0, "the page written again does not pass")
        with open(os.path.join(root, FILES[2]), encoding="utf-8") as f:
            expect("Count of planted things" in f.read(), "the written page lacks the added command")

        themes = os.path.join(root, FILES[1])
        with open(themes, encoding="utf-8") as f:
            text = f.read()
        with open(themes, "w", encoding="utf-8") as f:
            f.write(text.replace("<source>Language</source>", "<source>Language words</source>", 1))
        expect(run(root, "--check").returncode == 1, "a renamed theme passes the check")

    for text in failures:
        print("FAIL: " + text)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
