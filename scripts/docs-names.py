#!/usr/bin/env python3
"""Every command name the documentation uses is one the language has.

Reads the user's Markdown pages at the top of docs/ (and the text files
the commands and errors pages are made from,
docs/commands/descriptions.txt and docs/errors/causes.txt) and finds:
- every call `Name(` in their code (fenced blocks and inline code), where
  Name is one or more words;
- every inline code span of two words or more that reads as a command name
  (`Open sql block`), and in the "how do I" index every code span.
Each must be a command of the grammar (app_resources/gram.8zsyntax), a word
of the language (If, End for each ...), a project method that the pages
themselves write (a block with file=.../Methods/NAME.8zm) or a member
call (`.name(`). Names are compared without regard to case, as the
language reads them. A link of those pages to a heading of another page
(`guide.md#pointers`) must name a heading that page has.

  scripts/docs-names.py check            lists each unknown name with its page
                                         and line, status 1 when there is one
  scripts/docs-names.py check --root DIR the same for another tree
"""
import glob
import os
import re
import sys

GRAMMAR = "app_resources/gram.8zsyntax"
KEYWORDS_SOURCE = "language/definition/VLegacyLanguage.cpp"
HOWTO = "docs/howto.md"
# What is not a command but reads like one in the pages' code spans: the
# language's constants and system variables, and the menu items named.
NOT_COMMANDS = {"true", "false", "ok", "error", "error method", "error line", "document", "null", "this"}
NAME = r"[A-Za-z_][A-Za-z0-9_]*(?: [A-Za-z0-9_]+)*"
CALL = re.compile(r"(?<![\w.$>\]\[:])(" + NAME + r")\s*\(")
FENCE = re.compile(r"^```(\S*)(?: (.*))?$")


def grammar_names(root):
    names = set()
    with open(os.path.join(root, GRAMMAR), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            m = re.match(r"^\S+\s*<==\s*(.*)$", line)
            if m:
                line = m.group(1)
            name = line.split(":", 1)[0].strip()
            if name:
                names.add(name.lower())
    return names


def keywords(root):
    with open(os.path.join(root, KEYWORDS_SOURCE), encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"kEnglishKeywords\[kKeywordCount\]\s*=\s*\{(.*?)\};", text, re.S)
    if not found:
        sys.exit("docs-names.py: no keyword list in " + KEYWORDS_SOURCE)
    return {w.lower() for w in re.findall(r'"((?:[^"\\]|\\.)*)"', found.group(1))}


def pages(root):
    found = sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    found += [os.path.join(root, "docs", "commands", "descriptions.txt"),
              os.path.join(root, "docs", "errors", "causes.txt")]
    # The commands and errors pages are made from the descriptions and the
    # causes: their names are checked where they are written.
    made = (os.path.join("docs", "commands.md"), os.path.join("docs", "errors.md"))
    return [p for p in found if os.path.exists(p) and not p.endswith(made)]


def pieces(path):
    """(line number, text, kind) of the code of a page: kind "block" for a line
    of a language block, "span" for an inline code span."""
    lines = open(path, encoding="utf-8").read().split("\n")
    in_block, language = False, ""
    for number, line in enumerate(lines, start=1):
        fence = FENCE.match(line)
        if fence and not in_block:
            in_block, language = True, fence.group(1)
            continue
        if in_block:
            if line == "```":
                in_block = False
            elif language in ("8zm", "8z", ""):
                yield number, line.split("//", 1)[0], "block"
            continue
        for span in re.findall(r"`([^`]+)`", line):
            yield number, span, "span"
        if path.endswith(".txt") and line.strip().startswith("example:"):
            yield number, line.split(":", 1)[1], "block"


def methods_written(root):
    names = set()
    for path in pages(root):
        for m in re.finditer(r"file=\S*/Methods/([^/\s]+)\.8zm", open(path, encoding="utf-8").read()):
            names.add(m.group(1).lower())
    return names


def anchors(path):
    """The anchors of a page's headings, as a Markdown viewer makes them."""
    found = set()
    for line in open(path, encoding="utf-8"):
        m = re.match(r"^#+ (.*)$", line)
        if m:
            text = m.group(1).strip().lower()
            found.add("".join(c for c in text if c.isalnum() or c in " -_").replace(" ", "-"))
    return found


def broken_links(root, path):
    """The links of a page to a heading of another docs page that has no such heading."""
    faults = []
    folder = os.path.dirname(path)
    for number, line in enumerate(open(path, encoding="utf-8"), start=1):
        for target, anchor in re.findall(r"\]\(([\w.-]+\.md)#([^)]+)\)", line):
            page = os.path.join(folder, target)
            if not os.path.exists(page) or anchor not in anchors(page):
                faults.append("%s:%d: %s#%s names no heading" % (os.path.relpath(path, root), number, target, anchor))
    return faults


def check(root):
    known = grammar_names(root) | keywords(root) | methods_written(root) | NOT_COMMANDS
    faults = []
    for path in pages(root):
        if path.endswith(".md"):
            faults += broken_links(root, path)
    for path in pages(root):
        where = os.path.relpath(path, root)
        howto = where == HOWTO
        for number, text, kind in pieces(path):
            names = [m.group(1) for m in CALL.finditer(text)]
            if kind == "span":
                span = text.strip()
                if re.fullmatch(r"[A-Z][A-Za-z0-9]*(?: [A-Za-z0-9]+)+", span) or (
                        howto and re.fullmatch(NAME, span)):
                    names.append(span)
            for name in names:
                # Words in capitals are SQL's, in the SQL text of a block.
                if name.lower() not in known and not name.isupper():
                    faults.append("%s:%d: %s is not a command of the language" % (where, number, name))
    return faults


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = list(argv[1:])
    if "--root" in args:
        at = args.index("--root")
        root = args[at + 1]
        del args[at:at + 2]
    if args != ["check"]:
        print(__doc__, file=sys.stderr)
        return 2
    faults = check(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
