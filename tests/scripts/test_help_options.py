#!/usr/bin/env python3
"""The options `8z --help` lists are those the README's table of the
options of 8z lists, and every option a command line of 8z uses in the
README or the guide is one --help lists. On a copy of the two pages, an
option left out of the table, one the table adds and a guessed option on
a command line are each caught.

  test_help_options.py --8z PATH [--root DIR]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z-]*|-[a-z])(?![\w-])")


def help_options(app):
    done = subprocess.run([app, "--help"], capture_output=True, text=True, timeout=60)
    found = set()
    for line in done.stdout.splitlines():
        m = re.match(r"^  (?:(-[a-z]), )?\s*(--[a-z][a-z-]*)\b", line)
        if m:
            found.update(o for o in m.groups() if o)
    return found


def readme_table(root):
    """The options of the README's table that follows "The options of `8z`"."""
    lines = open(os.path.join(root, "README.md"), encoding="utf-8").read().split("\n")
    start = next((i for i, l in enumerate(lines) if l.startswith("The options of `8z`")), None)
    if start is None:
        return None
    found = set()
    for line in lines[start + 1:]:
        if found and not line.startswith("|"):
            break
        if line.startswith("| `"):
            first = line.split("|")[1]
            found.update(OPTION.findall(first))
    return found


def used_options(root):
    """(page, line number, option) of each option on a command line of 8z in
    the README and the guide: a line that runs 8z (build/app/8z, 8z ...)."""
    used = []
    for page in ("README.md", os.path.join("docs", "guide.md")):
        for number, line in enumerate(open(os.path.join(root, page), encoding="utf-8"), start=1):
            for m in re.finditer(r"(?:^|[\s`(/])8z((?: +[^\s`|;&)]+)+)", line):
                for option in OPTION.findall(m.group(1)):
                    used.append((page, number, option))
    return used


def compare(listed, root):
    table = readme_table(root)
    failures = []
    if len(listed) < 10:
        failures.append("8z --help lists too few options: %s" % sorted(listed))
    if table is None:
        failures.append("README.md has no table of the options of 8z")
    else:
        for option in sorted(listed - table):
            failures.append("%s is listed by 8z --help, not in the README's table" % option)
        for option in sorted(table - listed):
            failures.append("%s is in the README's table, not listed by 8z --help" % option)
    for page, number, option in used_options(root):
        if option not in listed:
            failures.append("%s:%d uses %s, which 8z --help does not list" % (page, number, option))
    return failures


def planted(listed):
    """The faults found on a copy of the pages with three planted."""
    root = tempfile.mkdtemp(prefix="help-options-")
    try:
        os.makedirs(os.path.join(root, "docs"))
        readme = open(os.path.join(ROOT, "README.md"), encoding="utf-8").read()
        readme = readme.replace("| `--dataless` |", "| dataless |", 1)
        readme = readme.replace("| `--version` |", "| `--version` |\n| `--verbose` | planted |", 1)
        with open(os.path.join(root, "README.md"), "w", encoding="utf-8") as f:
            f.write(readme)
        guide = open(os.path.join(ROOT, "docs", "guide.md"), encoding="utf-8").read()
        with open(os.path.join(root, "docs", "guide.md"), "w", encoding="utf-8") as f:
            f.write("Run `8z --serve Library.8ZZ --port 19813`.\n" + guide)
        return compare(listed, root)
    finally:
        shutil.rmtree(root)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--8z", dest="app", required=True)
    parser.add_argument("--root", default=ROOT)
    args = parser.parse_args()
    listed = help_options(args.app)
    failures = compare(listed, args.root)
    caught = planted(listed)
    for expected in ("--dataless is listed by 8z --help, not in the README's table",
                     "--verbose is in the README's table, not listed by 8z --help",
                     "docs/guide.md:1 uses --port, which 8z --help does not list"):
        if expected not in caught:
            failures.append("a planted fault is not caught: " + expected)
    if len(caught) != 3:
        failures.append("the planted copy gives %d faults instead of 3: %s" % (len(caught), caught))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
