#!/usr/bin/env python3
"""The page of the language's commands, made from the grammar and the
descriptions.

Every line of app_resources/gram.8zsyntax is one command, numbered by its
line: "[result <==] name : theme : parameters". The theme names come from
the English string list 4 of app_resources/en.lproj/language.xlf. What each
command does comes from docs/commands/descriptions.txt, blocks such as

  == Records in selection
  The number of records in the current selection of the table.
  params: table
  result: the count
  ok: no
  example: vCount:=Records in selection([Invoice])

one block a command: its name after "==", one or more lines of what it
does, then "params:" (a name for each parameter of the grammar, in order,
separated by ";", the kinds coming from the grammar), "result:" (for a
command that returns a value), "ok:" ("no", or "yes" and when) and any
number of "example:" lines. A line "complete: THEME; THEME" names the
themes every command of which must have its block ("complete: all" once
all do). The page gives each theme a section, the described commands in
full and the others in a table.

The same run writes language/definition/VCommandNumbers.h, the names of
the command numbers for the C++ code: an enum of the grammar's commands and
one of the private commands (read from the rows of
language/definition/VPrivateCommandTable.cpp, which bring their own
prototypes). A name is kCmd_ (kPrivateCmd_) followed by the words of the
command's name, each begun with a capital and joined: "Print form" is
kCmd_PrintForm; a word written all in capitals is written as a word
("_8Z_GET_METHOD_TOKENS" is kPrivateCmd_GetMethodTokens), and the "_8Z"
that begins the private names is left out. Two commands that would get one
name fail the run.

  scripts/commands-page.py            writes docs/commands.md and the header
  scripts/commands-page.py --check    fails when docs/commands.md or the
                                      header is not what the grammar gives
                                      today
  scripts/commands-page.py ... --root DIR   the same for another tree
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

GRAMMAR = "app_resources/gram.8zsyntax"
THEMES = "app_resources/en.lproj/language.xlf"
PAGE = "docs/commands.md"
HEADER = "language/definition/VCommandNumbers.h"
PRIVATE_TABLE = "language/definition/VPrivateCommandTable.cpp"
DESCRIPTIONS = "docs/commands/descriptions.txt"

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


def split_slots(params):
    """The parameters of a prototype, split at the semicolons outside ( ) and { }."""
    slots, depth, current = [], 0, ""
    for c in params:
        if c in "({":
            depth += 1
        elif c in ")}":
            depth -= 1
        if c == ";" and depth == 0:
            slots.append(current.strip())
            current = ""
        else:
            current += c
    if current.strip():
        slots.append(current.strip())
    return slots


KINDS = dict(DESCRIPTORS)


def slot_kind(slot):
    """What one parameter of the grammar takes, in words."""
    repeated = slot.startswith("{") and slot.endswith("}")
    body = slot[1:-1].strip() if repeated else slot
    optional = False
    words = []
    for alternative in [a.strip() for a in body.replace("(", " ").replace(")", " ").split("|")]:
        kinds = []
        for token in alternative.split():
            if token.endswith("'"):
                optional = True
                token = token[:-1]
            if token in (">=", "<=", "><"):
                # Two signs that make one operator, or the choice of either sign.
                kinds.append("the operator " + token if token != "><" else "the operator > or <")
                continue
            for letter in token:
                if letter in KINDS:
                    kinds.append(KINDS[letter])
        if kinds:
            words.append(", then ".join(kinds))
    text = " | ".join(w for w in words if w)
    if repeated:
        text += ", repeated"
    if optional:
        text += ", optional"
    return text


def read_descriptions(root):
    """{name: {"does", "params", "result", "ok", "examples", "line"}}, the complete themes, errors."""
    path = os.path.join(root, DESCRIPTIONS)
    entries, complete, errors = {}, set(), []
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError:
        return entries, complete, ["%s cannot be read" % DESCRIPTIONS]
    current = None
    for number, line in enumerate(lines, start=1):
        text = line.strip()
        if not text or text.startswith("#"):
            continue
        if text.startswith("=="):
            name = text[2:].strip()
            if name in entries:
                errors.append("%s:%d: a second block for %s" % (DESCRIPTIONS, number, name))
            current = {"does": [], "params": None, "result": None, "ok": None, "examples": [], "line": number}
            entries[name] = current
            continue
        key, sep, value = text.partition(":")
        key = key.strip()
        if current is None:
            if key == "complete" and sep:
                complete.update(t.strip() for t in value.split(";") if t.strip())
            else:
                errors.append("%s:%d: text before the first block" % (DESCRIPTIONS, number))
            continue
        if sep and key in ("params", "result", "ok"):
            current[key] = value.strip()
        elif sep and key == "example":
            current["examples"].append(value.strip())
        else:
            current["does"].append(text)
    return entries, complete, errors


def check_entry(name, params, result, entry):
    """What is wrong with a command's block, or None."""
    where = "%s:%d: %s" % (DESCRIPTIONS, entry["line"], name)
    if not entry["does"]:
        return where + ": no sentence of what it does"
    slots = split_slots(params)
    names = [n.strip() for n in (entry["params"] or "").split(";") if n.strip()]
    if len(names) != len(slots):
        return where + ": %d parameter names for the %d parameters of the grammar (%s)" % (
            len(names), len(slots), params or "none")
    if result and not entry["result"]:
        return where + ": no result: line for a command that returns a value"
    if not result and entry["result"]:
        return where + ": a result: line for a command that returns nothing"
    if entry["ok"] is None or not (entry["ok"] == "no" or entry["ok"].startswith("yes")):
        return where + ": no ok: line (no, or yes and when)"
    return None


def anchor(text):
    """The anchor a heading gets on the page (lower case, words joined by -)."""
    out = ""
    for c in text.lower():
        if c.isalnum() or c in "-_":
            out += c
        elif c == " ":
            out += "-"
    return out


def describe(number, name, params, result, entry):
    out = ["### %s" % name, ""]
    slots = split_slots(params)
    names = [n.strip() for n in (entry["params"] or "").split(";") if n.strip()]
    shown = []
    for slot, pname in zip(slots, names):
        optional = "'" in slot
        shown.append("{%s}" % pname if optional else pname)
    call = name + ("(" + " ; ".join(shown) + ")" if shown else "")
    if result:
        call = "result := " + call
    out.append("`%s` (number %d)" % (call, number))
    out.append("")
    out.append(" ".join(entry["does"]))
    out.append("")
    for slot, pname in zip(slots, names):
        out.append("- `%s`: %s" % (pname, slot_kind(slot)))
    if result:
        out.append("- result: %s (%s)" % (entry["result"], RESULTS.get(result, result)))
    out.append("- sets OK: %s" % entry["ok"])
    for example in entry["examples"]:
        out.append("- example: `%s`" % example)
    out.append("")
    return out


def read_commands(root):
    with open(os.path.join(root, GRAMMAR), encoding="utf-8") as f:
        lines = f.read().splitlines()
    commands = []
    for number, line in enumerate(lines, start=1):
        parsed = parse_line(line)
        if parsed is not None:
            commands.append((number,) + parsed)
    return commands


def identifier(name):
    """The C++ name of a command's name: its words, each begun with a capital."""
    name = re.sub(r"^_8Z(?=[_ ]|$)", "", name.strip())
    words = [w for w in re.split(r"[^A-Za-z0-9]+", name) if w]
    out = ""
    for word in words:
        if word.isupper() and len(word) > 1:
            word = word.capitalize()
        out += word[0].upper() + word[1:]
    return out


def read_private_commands(root):
    """[(number, name)] of the private command rows: number, then the prototype."""
    with open(os.path.join(root, PRIVATE_TABLE), encoding="utf-8") as f:
        text = f.read()
    rows = []
    for match in re.finditer(r'\{(\d+), "([^"]*)"', text):
        prototype = match.group(2)
        prototype = re.sub(r"^\S+\s*<==\s*", "", prototype.strip())
        rows.append((int(match.group(1)), prototype.split(":", 1)[0].strip()))
    return rows


def enum_lines(title, prefix, named, errors):
    out = ["enum %s : int32_t {" % title]
    seen = {}
    for number, name in sorted(named):
        ident = prefix + identifier(name)
        if ident in seen:
            if seen[ident][0] != number:
                errors.append("%s and %s (%d and %d) both make %s" % (seen[ident][1], name, seen[ident][0], number, ident))
            continue
        seen[ident] = (number, name)
        out.append("    %s = %d," % (ident, number))
    out.append("};")
    return out


def make_header(root):
    """(the header of the command numbers, its faults)."""
    errors = []
    out = [
        "// The numbers of the language's commands by name: the grammar's commands",
        "// (%s, numbered by line) and the private commands" % GRAMMAR,
        "// (%s). Written by scripts/commands-page.py; a test" % PRIVATE_TABLE,
        "// fails when it differs from what they give, so after a change to either run",
        "// the script again rather than editing here.",
        "// A name is kCmd_ (kPrivateCmd_) and the words of the command's name, each",
        "// begun with a capital: \"Print form\" is kCmd_PrintForm; a word in capitals",
        "// is written as a word and the \"_8Z\" of the private names is left out",
        "// (\"_8Z_GET_METHOD_TOKENS\" is kPrivateCmd_GetMethodTokens).",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace ovak {",
        "",
    ]
    out += enum_lines("VCommandNumber", "kCmd_", [(c[0], c[1]) for c in read_commands(root)], errors)
    out.append("")
    out += enum_lines("VPrivateCommandNumber", "kPrivateCmd_", read_private_commands(root), errors)
    out += ["", "}   // namespace ovak", ""]
    return "\n".join(out), errors


def make_page(root):
    """(the page, the faults of the descriptions, the number of commands without one)."""
    themes = read_themes(root)
    commands = read_commands(root)
    entries, complete, errors = read_descriptions(root)
    known = {c[1] for c in commands}
    for name, entry in entries.items():
        if name not in known:
            errors.append("%s:%d: %s is not a command of the grammar" % (DESCRIPTIONS, entry["line"], name))
    theme_names = [themes.get(t, "") for t in sorted(themes)]
    for theme in complete:
        if theme != "all" and theme not in theme_names:
            errors.append("%s: complete names %s, which is not a theme" % (DESCRIPTIONS, theme))
    by_theme = {}
    for command in commands:
        by_theme.setdefault(themes.get(command[2], "") if command[2] else "", []).append(command)
    missing = 0
    for number, name, theme, params, result in commands:
        theme_name = themes.get(theme, "") if theme else ""
        entry = entries.get(name)
        if entry is None:
            missing += 1
            if "all" in complete or theme_name in complete:
                errors.append("%s has no description (theme %s)" % (name, theme_name or "none"))
            continue
        fault = check_entry(name, params, result, entry)
        if fault:
            errors.append(fault)
    order = [themes[t] for t in sorted(themes) if themes[t] in by_theme]
    if "" in by_theme:
        order.append("")
    out = []
    out.append("# The commands of the language")
    out.append("")
    out.append("Made by `scripts/commands-page.py` from the grammar (`%s`), the theme" % GRAMMAR)
    out.append("names (`%s`) and the descriptions (`%s`); a test fails" % (THEMES, DESCRIPTIONS))
    out.append("when the page differs from what they give, so after a change to the grammar or")
    out.append("the descriptions run the script again. %d commands, by theme. A command is called" % len(commands))
    out.append("by its name, its parameters separated by `;`: `Print selection([Customer];*)`.")
    out.append("A parameter in `{ }` may be left out. The private commands that the product calls")
    out.append("itself are not listed. [howto.md](howto.md) finds a command by the task;")
    out.append("[errors.md](errors.md) says what an error number means. Each command says whether it")
    out.append("sets the variable `OK`; one that says \"sets OK: no\" leaves `OK` as it was, whether it")
    out.append("succeeds or fails (its failure is an error, or its result).")
    out.append("")
    out.append("| theme | commands | described |")
    out.append("| --- | ---: | ---: |")
    for theme_name in order:
        listed = by_theme[theme_name]
        done = sum(1 for c in listed if c[1] in entries)
        title = theme_name or "Other"
        out.append("| [%s](#%s) | %d | %d |" % (title, anchor(title), len(listed), done))
    out.append("")
    out.append("The kinds of the parameters are read from the grammar, which writes a parameter as")
    out.append("a letter, `'` after one that may be left out, `|` between alternatives, `( )` around")
    out.append("a group and `{ }` around one that repeats (a command not described yet is listed so")
    out.append("in its theme's table). A parameter that names an object of a form (`object`, `list")
    out.append("box`, `area`...) is either `*;\"name\"`, two parameters (the operator `*` and the")
    out.append("object's name), or the variable or field the object shows:")
    out.append("`Set object visible(*;\"ok button\";False)`. The letters:")
    out.append("")
    out.append("| letter | takes |")
    out.append("| --- | --- |")
    for letter, meaning in DESCRIPTORS:
        out.append("| `%s` | %s |" % (escape(letter), meaning))
    out.append("")
    for theme_name in order:
        title = theme_name or "Other"
        out.append("## %s" % title)
        out.append("")
        rest = []
        for number, name, theme, params, result in sorted(by_theme[theme_name], key=lambda c: c[1].lower()):
            entry = entries.get(name)
            if entry is None:
                rest.append((number, name, params, result))
            else:
                out.extend(describe(number, name, params, result, entry))
        if rest:
            out.append("Not described yet:")
            out.append("")
            out.append("| number | command | parameters | result |")
            out.append("| ---: | --- | --- | --- |")
            for number, name, params, result in rest:
                shown = "`%s`" % escape(params) if params else ""
                out.append("| %d | %s | %s | %s |" % (number, escape(name), shown, RESULTS.get(result, result)))
            out.append("")
    out.extend(SERVER_SECTION)
    return "\n".join(out), errors, missing


def stale(path, made, what, rerun):
    """Whether the file differs from what is made, saying how."""
    try:
        with open(path, encoding="utf-8") as f:
            current = f.read()
    except OSError:
        current = None
    if current == made:
        return False
    print("%s is not the %s the grammar gives: run %s" % (what, rerun, "scripts/commands-page.py"), file=sys.stderr)
    if current is not None:
        old, new = set(current.splitlines()), set(made.splitlines())
        for line in [l for l in made.splitlines() if l not in old][:10]:
            print("  missing: " + line, file=sys.stderr)
        for line in [l for l in current.splitlines() if l not in new][:10]:
            print("  stale:   " + line, file=sys.stderr)
    return True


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
    page, errors, missing = make_page(root)
    header, header_errors = make_header(root)
    errors += header_errors
    for error in errors:
        print(error, file=sys.stderr)
    if errors:
        return 1
    outputs = [(PAGE, page, "page"), (HEADER, header, "header")]
    if check:
        faults = [stale(os.path.join(root, path), made, path, what) for path, made, what in outputs]
        if any(faults):
            return 1
        if missing:
            print("%d commands are not described yet" % missing)
        return 0
    for path, made, _ in outputs:
        target = os.path.join(root, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8") as f:
            f.write(made)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
