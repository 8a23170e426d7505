#!/usr/bin/env python3
# Rewrites the command names (string list 8) and the help texts ("cmd<n>")
# of app_resources/en.lproj/language.xlf from app_resources/gram.8zsyntax,
# so that the two files always agree. Not part of the build; run it from the
# repository root after editing the prototype file:
#     python3 language/tools/sync_language_strings.py
# Checklist: a command number added to the core registration table needs its
# line in gram.8zsyntax first; then run this tool (the langdef tests check it).
import html
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
PROTOTYPES = ROOT / "app_resources" / "gram.8zsyntax"
STRINGS = ROOT / "app_resources" / "en.lproj" / "language.xlf"

# Result letters of a prototype and the word the help text shows for them.
RESULT_WORDS = {
    "R": "Real", "L": "Integer", "l": "Integer", "S": "Text", "a": "Text", "A": "Text",
    "B": "Boolean", "D": "Date", "T": "Time", "o": "Object", "j": "Collection",
    "p": "Picture", "b": "Blob", "U": "Pointer", "E": "Value",
}


def parse(line):
    """Gives (result letter or None, name, descriptors) of one prototype line."""
    body = line.split("//", 1)[0].strip()
    result = None
    m = re.match(r"^([A-Za-z])\s*<\s*=\s*=(.*)$", body)
    if m:
        result, body = m.group(1), m.group(2)
    fields = body.split(":", 2)
    name = fields[0].strip()
    descriptors = fields[2].strip() if len(fields) > 2 else ""
    return result, name, descriptors


def help_text(result, name, descriptors):
    text = name + ("(" + descriptors + ")" if descriptors else "")
    if result:
        text += " -> " + RESULT_WORDS.get(result, "Value")
    return text


def unit(ident, resname, text):
    return '    <trans-unit id="%s" resname="%s"><source>%s</source></trans-unit>' % (
        ident, resname, html.escape(text, quote=True))


def main():
    lines = PROTOTYPES.read_text(encoding="utf-8").splitlines()
    names, helps = [], []
    for number, line in enumerate(lines, 1):
        line = line.strip()
        if not line:
            names.append(unit("8_%d" % number, number, ""))
            continue
        result, name, descriptors = parse(line)
        if name.startswith("@"):
            name = ""
        names.append(unit("8_%d" % number, number, name))
        helps.append(unit("cmd%d" % number, "cmd%d" % number, help_text(result, name, descriptors)))

    xlf = STRINGS.read_text(encoding="utf-8")

    def replace_group(text, group, units):
        pattern = re.compile(r'(<group id="%s"[^>]*>\n)(.*?)(\n\s*</group>)' % re.escape(group), re.S)
        if not pattern.search(text):
            sys.exit("group %s not found in %s" % (group, STRINGS))
        return pattern.sub(lambda m: m.group(1) + "\n".join(units) + m.group(3), text, count=1)

    xlf = replace_group(xlf, "8", names)
    xlf = replace_group(xlf, "help", helps)
    # Write beside the file and rename, so that an interrupted run leaves the old file whole.
    temporary = STRINGS.with_suffix(".xlf.tmp")
    temporary.write_text(xlf, encoding="utf-8")
    temporary.replace(STRINGS)


if __name__ == "__main__":
    main()
