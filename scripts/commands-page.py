#!/usr/bin/env python3
"""The page of the language's commands, made from the grammar.

Every line of app_resources/gram.8zsyntax is one command, numbered by its
line: "[result <==] name : theme : parameters". The theme names come from
the English string list 4 of app_resources/en.lproj/language.xlf. The page
lists every named command with its number, theme, parameters and result.

  scripts/commands-page.py            writes docs/commands.md
  scripts/commands-page.py --check    fails when docs/commands.md is not the
                                      page the grammar gives today
  scripts/commands-page.py ... --root DIR   the same for another tree
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

GRAMMAR = "app_resources/gram.8zsyntax"
THEMES = "app_resources/en.lproj/language.xlf"
PAGE = "docs/commands.md"

# What each descriptor letter of a prototype takes.
DESCRIPTORS = [
    ("L", "integer"), ("l", "integer"), ("R", "real"), ("a", "text"), ("A", "text (long)"),
    ("D", "date"), ("S", "text"), ("u", "date"), ("B", "boolean"), ("T", "time"),
    ("o", "object"), ("U", "pointer"), ("e", "any value, undefined included"),
    ("E", "any defined value"), ("j", "collection"), ("p", "picture"), ("b", "BLOB"),
    ("V", "variable"), ("C", "field"), ("Y", "variable or field"),
    ("F", "table, or field with its table"), ("f", "table"), ("$", "method parameter"),
    ("W", "field only"), ("y", "variable, field or parameter"),
    ("v", "variable or parameter of any number"), ("Z", "formula, passed unevaluated"),
    ("*", "the operator *"), (">", "the operator >"), ("<", "the operator <"),
    ("#", "the operator #"), ("&", "the operator &"), ("!", "the operator !"),
    ("=", "the operator ="), ("+", "the operator +"), ("%", "the operator %"),
    ("X", "nothing (an empty alternative)"),
]

RESULTS = {
    "L": "integer", "l": "integer", "R": "real", "a": "text", "A": "text", "S": "text",
    "D": "date", "u": "date", "B": "boolean", "T": "time", "o": "object", "U": "pointer",
    "e": "any value", "E": "any value", "j": "collection", "p": "picture", "b": "BLOB",
}


def read_themes(root):
    tree = ET.parse(os.path.join(root, THEMES))
    ns = {"x": "urn:oasis:names:tc:xliff:document:1.2"}
    themes = {}
    for group in tree.getroot().iter("{urn:oasis:names:tc:xliff:document:1.2}group"):
        if group.get("resname") != "4":
            continue
        for unit in group.findall("x:trans-unit", ns):
            source = unit.find("x:source", ns)
            themes[int(unit.get("resname"))] = source.text if source is not None else ""
    return themes


def parse_line(line):
    """(name, theme number, parameters, result letter) of one grammar line, or None."""
    line = line.strip()
    if not line:
        return None
    result = ""
    match = re.match(r"^(\S+)\s*<==\s*(.*)$", line)
    if match:
        result, line = match.group(1), match.group(2)
    parts = [p.strip() for p in line.split(":", 2)]
    name = parts[0]
    if not name:
        return None
    theme = int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else 0
    params = parts[2] if len(parts) > 2 else ""
    return name, theme, params, result


# How the server administration commands are tried: a served database and
# its clients, from the command line.
SERVER_SECTION = [
    "## Serving a database to remote clients",
    "",
    "`8z --serve MyShop.8ZZ` (a project packed by `8zpack`) opens the database and its data file",
    "headless, runs its On Server Startup method and serves it on the `publication_port` (19813) and",
    "`listening_address` (default 127.0.0.1) of `<kestrune><server><network><options .../>` in its",
    "settings; it prints `Serving <name> on <address>:<port>`. A client opens the served database with",
    "`8z --headless --connect host:port`. SIGTERM (or an interrupt) stops the server: connected",
    "clients get the shutdown notice, the server waits at most 10 seconds for them to leave, then ends",
    "with status 0. A data file that cannot be opened ends it with status 3.",
    "",
    "The administration commands act on that server: `Send message to user session` (1632),",
    "`Drop user session` (1633), `Abort process` (1634) and `Reject new remote connections` (1635);",
    "`Open administration window` (1047) opens the server's administration window where a display exists",
    "(it is also Help > Monitor in the development application's menu bar; on a remote client, for the",
    "Designer and the Administrator only); on a headless server it is logged.",
    "",
]


def escape(text):
    return text.replace("|", "\\|")


def make_page(root):
    themes = read_themes(root)
    with open(os.path.join(root, GRAMMAR), encoding="utf-8") as f:
        lines = f.read().splitlines()
    commands = []
    for number, line in enumerate(lines, start=1):
        parsed = parse_line(line)
        if parsed is not None:
            commands.append((number,) + parsed)
    out = []
    out.append("# The commands of the language")
    out.append("")
    out.append("Made by `scripts/commands-page.py` from the grammar (`%s`) and the theme" % GRAMMAR)
    out.append("names (`%s`); a test fails when the two differ, so after a change to the" % THEMES)
    out.append("grammar run the script again. %d commands, by number. A command is called" % len(commands))
    out.append("by its name, its parameters separated by `;`: `Print selection([Customer];*)`.")
    out.append("The private commands that the product calls itself are not listed.")
    out.append("")
    out.append("Parameters are written as in the grammar: one letter a parameter, `'` after")
    out.append("one that may be left out, `|` between alternatives, `( )` around a group")
    out.append("and `{ }` around one that repeats. The letters:")
    out.append("")
    out.append("| letter | takes |")
    out.append("| --- | --- |")
    for letter, meaning in DESCRIPTORS:
        out.append("| `%s` | %s |" % (escape(letter), meaning))
    out.append("")
    out.append("| number | command | theme | parameters | result |")
    out.append("| ---: | --- | --- | --- | --- |")
    for number, name, theme, params, result in commands:
        theme_name = themes.get(theme, "") if theme else ""
        shown = "`%s`" % escape(params) if params else ""
        returned = RESULTS.get(result, result)
        out.append("| %d | %s | %s | %s | %s |" % (number, escape(name), escape(theme_name), shown, returned))
    out.append("")
    out.extend(SERVER_SECTION)
    return "\n".join(out)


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
    page = make_page(root)
    target = os.path.join(root, PAGE)
    if check:
        try:
            with open(target, encoding="utf-8") as f:
                current = f.read()
        except OSError:
            current = None
        if current == page:
            return 0
        print("%s is not the page the grammar gives: run scripts/commands-page.py" % PAGE, file=sys.stderr)
        if current is not None:
            old, new = set(current.splitlines()), set(page.splitlines())
            for line in [l for l in page.splitlines() if l not in old][:10]:
                print("  missing: " + line, file=sys.stderr)
            for line in [l for l in current.splitlines() if l not in new][:10]:
                print("  stale:   " + line, file=sys.stderr)
        return 1
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "w", encoding="utf-8") as f:
        f.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
