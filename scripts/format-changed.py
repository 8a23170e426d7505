#!/usr/bin/env python3
"""The C++ lines changed since a commit that clang-format would lay out
otherwise, as a diff of each file against its formatted form.

  scripts/format-changed.py BASE [CLANG_FORMAT]

The changed lines are those of git diff BASE with rename detection: a file
moved with a few lines changed is checked on those lines only, as if it had
stayed where it was (git clang-format would take it for a new file and
check the whole of it). Prints nothing when every changed line is laid out.
"""
import difflib
import re
import subprocess
import sys

EXTENSIONS = (".c", ".cc", ".cpp", ".h", ".hpp")
HUNK = re.compile(r"^@@ -\d+(?:,\d+)? \+(\d+)(?:,(\d+))? @@")


def changed_lines(base):
    """{file: [(first, last)]} of the lines added or changed since base."""
    diff = subprocess.run(["git", "diff", "-M", "-U0", "--no-color", "--diff-filter=AMR", base, "--"],
                          capture_output=True, text=True, check=True).stdout
    ranges, current = {}, None
    for line in diff.splitlines():
        if line.startswith("+++ "):
            name = line[4:]
            current = name[2:] if name.startswith("b/") and name.endswith(EXTENSIONS) else None
        elif current and (m := HUNK.match(line)):
            first, count = int(m.group(1)), int(m.group(2) or 1)
            if count:
                ranges.setdefault(current, []).append((first, first + count - 1))
    return ranges


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    base, tool = argv[1], argv[2] if len(argv) > 2 else "clang-format"
    for path, spans in sorted(changed_lines(base).items()):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        args = [tool, "--style=file", f"--assume-filename={path}"] + [f"--lines={a}:{b}" for a, b in spans]
        formatted = subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout
        if formatted != text:
            sys.stdout.writelines(difflib.unified_diff(text.splitlines(True), formatted.splitlines(True),
                                                       f"a/{path}", f"b/{path}", n=0))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
