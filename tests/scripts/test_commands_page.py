#!/usr/bin/env python3
"""The commands page against its grammar and descriptions, on a copy of the
files it reads: the page written by the script passes the check; a command
added to the grammar without its description fails the check and the
writing, naming it; a block whose parameter names do not match the
grammar, that lacks the result, or that names no command fails it too; a
good block makes the page stale until written again. While the
descriptions call only some themes complete, a command of another theme
may lack its block and is listed in its theme's table. A renamed theme
fails the check. The header of the command numbers is written by the same
run: a command added to the grammar leaves it stale (the check names it),
the writing gives the new command its name, and two commands whose names
make one identifier fail the run."""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "commands-page.py")
FILES = ["app_resources/gram.8zsyntax", "app_resources/en.lproj/language.xlf", "docs/commands.md",
         "docs/commands/descriptions.txt", "language/definition/VCommandNumbers.h",
         "language/definition/VPrivateCommandTable.cpp"]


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
        descriptions = os.path.join(root, FILES[3])
        with open(descriptions, encoding="utf-8") as f:
            original = f.read()

        def describe(text, complete=None):
            body = original if complete is None else original.replace("\ncomplete: all\n",
                                                                      "\ncomplete: %s\n" % complete, 1)
            with open(descriptions, "w", encoding="utf-8") as f:
                f.write(body + text)

        # Every command must be described: the added one fails the check and the writing.
        r = run(root, "--check")
        expect(r.returncode == 1 and "Count of planted things has no description (theme Language)" in r.stderr,
               "a command without its block passes: " + r.stderr[:300])
        expect(run(root).returncode == 1, "the page is written for a command without its block")

        describe("\n== Count of planted things\nCounts the planted things.\nparams: where\nresult: the count\nok: no\n")
        r = run(root, "--check")
        expect(r.returncode == 1 and "1 parameter names for the 2 parameters" in r.stderr,
               "a block with too few parameter names passes: " + r.stderr)
        describe("\n== Count of planted things\nCounts the planted things.\nparams: where; how many\nok: no\n")
        r = run(root, "--check")
        expect(r.returncode == 1 and "no result: line" in r.stderr, "a block without its result passes: " + r.stderr)
        describe("\n== Count of planted things\nCounts.\nparams: where; how many\nresult: n\nok: no\n"
                 "\n== Count of unplanted things\nCounts.\nparams:\nok: no\n")
        r = run(root, "--check")
        expect(r.returncode == 1 and "Count of unplanted things is not a command" in r.stderr,
               "a block of no command passes: " + r.stderr)

        # A well-formed block: the page is stale until written, then holds it.
        describe("\n== Count of planted things\nCounts the planted things.\nparams: where; how many\n"
                 "result: the count\nok: no\nexample: vN:=Count of planted things(\"x\")\n")
        r = run(root, "--check")
        expect(r.returncode == 1 and "missing: ### Count of planted things" in r.stderr,
               "the check does not name the newly described command: " + r.stderr[:300])
        expect(run(root).returncode == 0, "the page with the planted block cannot be written")
        expect(run(root, "--check").returncode == 0, "the page written again does not pass")
        with open(os.path.join(root, FILES[2]), encoding="utf-8") as f:
            page = f.read()
        with open(os.path.join(root, FILES[4]), encoding="utf-8") as f:
            header = f.read()
        expect("    kCmd_CountOfPlantedThings = %d,\n" % len(lines) in header,
               "the written header does not name the planted command")
        expect("`result := Count of planted things(where ; {how many})` (number %d)" % len(lines) in page
               and "- `how many`: integer, optional" in page, "the planted block is not on the page")

        # While only some themes are complete, a command of another theme
        # without its block is listed in its theme's table.
        describe("", complete="Math")
        r = run(root, "--check")
        expect(r.returncode == 1 and "| %d | Count of planted things | `a ; L'` | integer |" % len(lines) in r.stderr,
               "the check does not name the undescribed command: " + r.stderr[:300])
        expect(run(root).returncode == 0, "the page cannot be written with an undescribed command")
        describe("")
        expect(run(root).returncode == 1, "the page is written again without the block")

        themes = os.path.join(root, FILES[1])
        describe("\n== Count of planted things\nCounts the planted things.\nparams: where; how many\n"
                 "result: the count\nok: no\n")
        expect(run(root).returncode == 0, "the page cannot be written back")
        with open(themes, encoding="utf-8") as f:
            text = f.read()
        with open(themes, "w", encoding="utf-8") as f:
            f.write(text.replace("<source>Language</source>", "<source>Language words</source>", 1))
        expect(run(root, "--check").returncode == 1, "a renamed theme passes the check")

    # The header on its own: stale after a grammar change, and two names that
    # make one identifier are refused.
    with tempfile.TemporaryDirectory() as root:
        for name in FILES:
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            shutil.copy(os.path.join(ROOT, name), os.path.join(root, name))
        grammar = os.path.join(root, FILES[0])
        with open(grammar, encoding="utf-8") as f:
            text = f.read()
        # A header edited by hand (or left behind by a grammar change) fails.
        header = os.path.join(root, FILES[4])
        with open(header, encoding="utf-8") as f:
            written = f.read()
        with open(header, "w", encoding="utf-8") as f:
            f.write(written.replace("    kCmd_PrintForm = 5,\n", "    kCmd_PrintForm = 6,\n"))
        r = run(root, "--check")
        expect(r.returncode == 1 and "VCommandNumbers.h is not the header" in r.stderr
               and "missing:     kCmd_PrintForm = 5," in r.stderr, "a stale header passes: " + r.stderr[:400])
        with open(grammar, "w", encoding="utf-8") as f:
            f.write(text + "L <== PRINT  form : 3 : a\n")
        r = run(root)
        expect(r.returncode == 1 and "kCmd_PrintForm" in r.stderr, "two commands of one name are not refused: " + r.stderr)

    for text in failures:
        print("FAIL: " + text)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
