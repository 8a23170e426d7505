#!/usr/bin/env python3
"""The page of the error numbers, made from the product's own error texts.

The numbers are those the product raises (scripts/errornumbers.py). The
text of each is the one a method error, a log or a web page shows: the
same lookup as ovak::LanguageErrorWords (values/context/VLanguageErrors.cpp)
over the string lists of app_resources/en.lproj: list 29 for 1 to 999,
list 35 for 1001 to 9000 (less 1000), list 90 for the negative numbers
that the system table of that file maps, else the keyed text "Error<n>".
What usually causes each comes from docs/errors/causes.txt, one line a
number: "N: the cause, in a sentence or two".

  scripts/errors-page.py            writes docs/errors.md
  scripts/errors-page.py --check    fails when docs/errors.md is not the page
                                    the texts give, or a raised number has no
                                    cause (or a cause names no raised number)
  scripts/errors-page.py ... --root DIR   the same for another tree

tests/values/context/ErrorTextsTest.cpp reads the page back and checks each
text against the product's own lookup, so that this mirror cannot drift.
"""
import glob
import importlib.util
import os
import re
import sys
import xml.etree.ElementTree as ET

STRINGS = "app_resources/en.lproj"
LOOKUP = "values/context/VLanguageErrors.cpp"
CAUSES = "docs/errors/causes.txt"
PAGE = "docs/errors.md"
NS = "{urn:oasis:names:tc:xliff:document:1.2}"


def raised(root):
    here = os.path.dirname(os.path.abspath(__file__))
    spec = importlib.util.spec_from_file_location("errornumbers", os.path.join(here, "errornumbers.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.raised_numbers(root)


def read_strings(root):
    """({list: {entry: text}}, {key: text}) of every English strings file."""
    lists, keyed = {}, {}
    for path in sorted(glob.glob(os.path.join(root, STRINGS, "*.xlf"))):
        tree = ET.parse(path)
        for body in tree.getroot().iter(NS + "body"):
            for child in body:
                if child.tag == NS + "group" and child.get("resname", "").isdigit():
                    entries = lists.setdefault(int(child.get("resname")), {})
                    for unit in child.findall(NS + "trans-unit"):
                        source = unit.find(NS + "source")
                        if unit.get("resname", "").isdigit() and source is not None and source.text:
                            entries.setdefault(int(unit.get("resname")), source.text)
                elif child.tag == NS + "trans-unit":
                    source = child.find(NS + "source")
                    if source is not None and source.text:
                        keyed.setdefault(child.get("resname", ""), source.text)
    return lists, keyed


def system_entries(root):
    """{magnitude: entry of list 90}, read from the lookup's own table."""
    with open(os.path.join(root, LOOKUP), encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"le_SystemListEntry\(.*?kEntries\[\]\s*=\s*\{(.*?)\};", text, re.S)
    if not found:
        sys.exit("errors-page.py: no system table in " + LOOKUP)
    return {int(a): int(b) for a, b in re.findall(r"\{\s*(\d+)\s*,\s*(\d+)\s*\}", found.group(1))}


def words(number, lists, keyed, system):
    """The text of an error number, as the product's lookup gives it ("" for none)."""
    if 1 <= number <= 999 and lists.get(29, {}).get(number):
        return lists[29][number]
    if 1001 <= number < 9001 and lists.get(35, {}).get(number - 1000):
        return lists[35][number - 1000]
    if number < 0 and system.get(-number) and lists.get(90, {}).get(system[-number]):
        return lists[90][system[-number]]
    return keyed.get("Error%d" % number, "")


def read_causes(root):
    causes, errors = {}, []
    try:
        with open(os.path.join(root, CAUSES), encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError:
        return causes, ["%s cannot be read" % CAUSES]
    for n, line in enumerate(lines, start=1):
        text = line.strip()
        if not text or text.startswith("#"):
            continue
        m = re.match(r"^(-?\d+):\s*(.+)$", text)
        if not m:
            errors.append("%s:%d: not \"N: cause\"" % (CAUSES, n))
        elif int(m.group(1)) in causes:
            errors.append("%s:%d: a second line for %s" % (CAUSES, n, m.group(1)))
        else:
            causes[int(m.group(1))] = m.group(2)
    return causes, errors


def escape(text):
    return text.replace("|", "\\|").replace("\n", " ")


def make_page(root):
    numbers = raised(root)
    lists, keyed = read_strings(root)
    system = system_entries(root)
    causes, errors = read_causes(root)
    for number in sorted(numbers):
        if number not in causes:
            errors.append("error %d (raised at %s) has no line in %s" % (number, numbers[number], CAUSES))
    for number in sorted(causes):
        if number not in numbers:
            errors.append("%s names %d, which the product does not raise" % (CAUSES, number))
    out = [
        "# Error numbers",
        "",
        "Made by `scripts/errors-page.py` from the error texts the product shows",
        "(`%s`) and the causes (`%s`); a test fails when the page" % (STRINGS, CAUSES),
        "differs from them or a number the product raises has no line here, so after a",
        "change to a text or a new error number run the script again. %d numbers." % len(numbers),
        "",
        "A method that stops on an error says its number, the method, the line and the text",
        "(`Error 50 in the method \"onStartup\" at line 1: ...`); the variable `Error` holds the",
        "number in an error method installed by `On error call` (guide.md, Errors).",
        "Positive numbers are the language's and the database engine's (1001 and up),",
        "negative ones come from the system, a file, the network or a component.",
        "",
        "| number | text | what usually causes it |",
        "| ---: | --- | --- |",
    ]
    for number in sorted(numbers, key=lambda n: (n < 0, abs(n))):
        out.append("| %d | %s | %s |" % (number, escape(words(number, lists, keyed, system)),
                                         escape(causes.get(number, ""))))
    out.append("")
    return "\n".join(out), errors


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    check = False
    args = list(argv[1:])
    while args:
        arg = args.pop(0)
        if arg == "--check":
            check = True
        elif arg == "--root" and args:
            root = args.pop(0)
        else:
            print(__doc__, file=sys.stderr)
            return 2
    page, errors = make_page(root)
    for error in errors:
        print(error, file=sys.stderr)
    target = os.path.join(root, PAGE)
    if check:
        try:
            with open(target, encoding="utf-8") as f:
                current = f.read()
        except OSError:
            current = None
        if current != page:
            print("%s is not the page the error texts give: run scripts/errors-page.py" % PAGE, file=sys.stderr)
            if current is not None:
                old, new = set(current.splitlines()), set(page.splitlines())
                for line in [l for l in page.splitlines() if l not in old][:10]:
                    print("  missing: " + line, file=sys.stderr)
                for line in [l for l in current.splitlines() if l not in new][:10]:
                    print("  stale:   " + line, file=sys.stderr)
            return 1
        return 1 if errors else 0
    if errors:
        return 1
    with open(target, "w", encoding="utf-8") as f:
        f.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
