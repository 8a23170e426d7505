#!/usr/bin/env python3
"""Every source folder has a short map: a README.md of fewer than 200 lines.

A source folder is a top-level folder that builds a library of the product:
the first part of each entry of OVAK_FOLDERS in the top CMakeLists.txt
(the folders in building order, each with its own CMakeLists.txt), so
"platform/core" and "platform/gui" make "platform", and "Sources/CoreRuntime"
makes "Sources". Folders outside that list are not source folders: the
tests (tests/), fuzz targets (fuzz/) and benchmarks (bench/), which stand
outside the order of the floors; docs/, scripts/ and cmake/; the images
drawn at build time (app_resources/); the sample projects (samples/); and
build folders. A README says what the folder is, its subfolders and key
files, the interfaces it owns and implements and what is not there; the
detail that outgrows it lives in docs/<folder>/.

  scripts/readmes.py check            fails on a source folder without a
                                      README.md, or with one of 200 lines
                                      or more
  scripts/readmes.py list             the source folders and their lengths
  scripts/readmes.py ... --root DIR   the same for another tree
"""
import os
import re
import sys

LIMIT = 200


def source_folders(root):
    """The top-level folders named by OVAK_FOLDERS, in building order."""
    with open(os.path.join(root, "CMakeLists.txt")) as f:
        text = f.read()
    found = re.search(r"set\(OVAK_FOLDERS\s+(.*?)\)", text, re.S)
    if not found:
        sys.exit("readmes.py: no OVAK_FOLDERS list in the top CMakeLists.txt")
    folders = []
    for entry in found.group(1).split():
        top = entry.split("/")[0]
        if top not in folders:
            folders.append(top)
    return folders


def lines_of(path):
    with open(path, encoding="utf-8") as f:
        return sum(1 for _ in f)


def problems(root):
    out = []
    for folder in source_folders(root):
        readme = os.path.join(root, folder, "README.md")
        if not os.path.isdir(os.path.join(root, folder)):
            continue
        if not os.path.isfile(readme):
            out.append(f"{folder}/: no README.md")
        elif lines_of(readme) >= LIMIT:
            out.append(f"{folder}/README.md: {lines_of(readme)} lines (fewer than {LIMIT}; "
                       f"move the detail to docs/{folder}/)")
    return out


def main(argv):
    args = argv[1:]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if "--root" in args:
        i = args.index("--root")
        root = args[i + 1]
        del args[i:i + 2]
    if args == ["check"]:
        found = problems(root)
        for p in found:
            print(p)
        return 1 if found else 0
    if args == ["list"]:
        for folder in source_folders(root):
            readme = os.path.join(root, folder, "README.md")
            size = lines_of(readme) if os.path.isfile(readme) else "none"
            print(f"{folder}/ {size}")
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
