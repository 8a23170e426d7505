#!/usr/bin/env python3
"""The language error numbers the product raises, found in its sources.

A process shows an error by its number's localized text wherever no text of
its own comes with it (method error reports, SOAP faults, web error pages,
logs). This lists every number that can reach those places:

- the numbers given to the functions that raise a language error
  (ThrowError8Z, procerr, zsyntax, ... and every function that passes one of
  its own integer parameters on to one of them, found here), as a literal
  or as a named constant (constexpr or const, an enumerator, a #define),
  each branch of a ?: taken;
- the engine's error numbers (the DB8Z_ERR_ enumerators), which reach the
  language as they are.

A number computed at run time (a variable, an errno) is not listed.

  scripts/errornumbers.py list             one number a line, sorted, with
                                           the place of its first raise
  scripts/errornumbers.py ... --root DIR   the same for another tree

tests/values/context/ErrorTextsTest.cpp runs the list and checks that every
number has its text in app_resources/en.lproj.
"""
import os
import re
import sys

# The raising functions and the position (from 1) of their number argument.
SEEDS = {
    "ThrowError8Z": 2,
    "ThrowError8ZWithPath": 2,
    "SyntaxError": 2,
    "zsyntax": 1,
    "procerr": 3,
    "procerr3": 3,
    "procerr5": 3,
    "procerr7": 3,
    "procerr8": 3,
    "procerr10": 3,
    "procerrSQL": 3,
    "procerrXML": 3,
    "LanguageErrorCode": 1,
    "RaiseLanguageError": 1,
    "VError8Z_generic": 1,
}

INTEGER_TYPES = {"int", "short", "long", "int8_t", "int16_t", "int32_t", "int64_t", "uint16_t", "uint32_t"}
SKIP_TOP = {"tests", "fuzz", "bench", "docs", "scripts", "cmake", "samples", "app_resources"}


def source_files(root):
    with open(os.path.join(root, "CMakeLists.txt")) as f:
        text = f.read()
    found = re.search(r"set\(OVAK_FOLDERS\s+(.*?)\)", text, re.S)
    if not found:
        sys.exit("errornumbers.py: no OVAK_FOLDERS list in the top CMakeLists.txt")
    tops = []
    for entry in found.group(1).split():
        top = entry.split("/")[0]
        if top not in tops and top not in SKIP_TOP:
            tops.append(top)
    for top in tops:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(folder, name)


def strip_comments(text):
    """The text with comments blanked (line breaks kept) and strings kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and i + 1 < n and text[i + 1] == "/":
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif c == "/" and i + 1 < n and text[i + 1] == "*":
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def blank_strings(text):
    """The same text with the contents of string and character literals blanked."""
    return re.sub(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', lambda m: '"' + " " * (len(m.group(0)) - 2) + '"',
                  text)


def split_args(text, start):
    """The top-level arguments of the call whose '(' is at start, and the end."""
    depth, args, current, i = 0, [], [], start
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
            if depth > 1:
                current.append(c)
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append("".join(current).strip())
                return args, i
            current.append(c)
        elif c == "," and depth == 1:
            args.append("".join(current).strip())
            current = []
        else:
            current.append(c)
        i += 1
    return args, i


CONSTANT_NAME = re.compile(r"^(?:k[A-Z0-9_]\w*|[a-z0-9]+_k[A-Z]\w*|[A-Z][A-Z0-9]*_[A-Z0-9_]+)$")
LITERAL = re.compile(r"^[-+]?\s*(0[xX][0-9a-fA-F]+|\d+)[uUlL]*$")
CAST = re.compile(r"^(?:static_cast<[\w:\s]+>|\(?(?:int|short|long|int16_t|int32_t|int64_t|uint16_t|uint32_t)\)?)"
                  r"\s*\((.*)\)$", re.S)


def evaluate(expr, constants, depth=0):
    """The numbers an expression stands for: a literal, a constant, a cast of
    one, or the branches of a ?:. Empty when computed at run time."""
    expr = expr.strip()
    if depth > 8 or not expr:
        return set()
    while expr.startswith("(") and expr.endswith(")") and split_args(expr, 0)[1] == len(expr) - 1:
        expr = expr[1:-1].strip()
    m = LITERAL.match(expr)
    if m:
        sign = -1 if expr.lstrip().startswith("-") else 1
        return {sign * int(m.group(1), 0)}
    m = CAST.match(expr)
    if m:
        return evaluate(m.group(1), constants, depth + 1)
    question = top_level_question(expr)
    if question >= 0:
        branches = expr[question + 1:]
        values = set()
        for branch in split_ternary(branches):
            values |= evaluate(branch, constants, depth + 1)
        return values
    if expr.startswith("-") and re.match(r"^-\s*[A-Za-z_][\w:]*$", expr):
        return {-v for v in evaluate(expr[1:], constants, depth + 1)}
    if re.match(r"^[A-Za-z_][\w:]*$", expr):
        name = expr.split("::")[-1]
        # Only names written as constants are: a variable may share its
        # name with a constant elsewhere.
        if not CONSTANT_NAME.match(name):
            return set()
        values = set()
        for v in constants.get(name, ()):
            values |= evaluate(v, constants, depth + 1)
        return values
    return set()


def top_level_question(text):
    """The position of the first '?' outside brackets, -1 when none."""
    depth = 0
    for i, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "?" and depth == 0:
            return i
    return -1


def split_ternary(text):
    """The two branches after the '?' of a ?: (nested ones split again)."""
    depth, level = 0, 0
    for i, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "?" and depth == 0:
            level += 1
        elif c == ":" and depth == 0 and not (i + 1 < len(text) and text[i + 1] == ":") and \
                not (i > 0 and text[i - 1] == ":"):
            if level == 0:
                return [text[:i], text[i + 1:]]
            level -= 1
    return [text]


CONST_DEF = re.compile(r"\b(?:constexpr|const)\s+(?:static\s+)?(?:[\w:]+\s+)+?(\w+)\s*=\s*([^;,{}]+);")
DEFINE = re.compile(r"^\s*#\s*define\s+(\w+)\s+\(?\s*(-?\s*\d+)\s*\)?\s*$", re.M)
ENUM = re.compile(r"\benum\b(?:\s+class|\s+struct)?(?:\s+\w+)?(?:\s*:\s*[\w:]+)?\s*\{([^{}]*)\}")


def collect_constants(texts):
    constants = {}
    for text in texts.values():
        for m in CONST_DEF.finditer(text):
            constants.setdefault(m.group(1), []).append(m.group(2))
        for m in DEFINE.finditer(text):
            constants.setdefault(m.group(1), []).append(m.group(2))
        for m in ENUM.finditer(text):
            previous = None
            for item in m.group(1).split(","):
                item = item.strip()
                if not item:
                    continue
                name, _, value = item.partition("=")
                name = name.strip()
                if not re.match(r"^\w+$", name):
                    continue
                if value.strip():
                    previous = value.strip()
                elif previous is not None:
                    previous = "(" + previous + ")+1" if not LITERAL.match(previous) else str(
                        int(previous.replace(" ", ""), 0) + 1)
                else:
                    previous = "0"
                constants.setdefault(name, []).append(previous)
    return constants


FUNC_DEF = re.compile(r"(?:^|[\s*&:])([A-Za-z_]\w*)\s*\(([^()]*)\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?\{",
                      re.M)


def functions(texts):
    """Every function definition: its name, its integer parameters (name to
    position) and its body. Only functions with such parameters are kept."""
    found = []
    for text in texts.values():
        for m in FUNC_DEF.finditer(text):
            name = m.group(1)
            if name in ("if", "for", "while", "switch", "catch", "return"):
                continue
            integer_params = {}
            for position, p in enumerate(m.group(2).split(","), 1):
                p = p.split("=")[0].strip()
                words = p.replace("&", " ").split()
                if len(words) >= 2 and words[-2].split("::")[-1] in INTEGER_TYPES and "*" not in p:
                    integer_params[words[-1]] = position
            if not integer_params:
                continue
            _, end = split_args(text, m.end() - 1)
            found.append((name, integer_params, text[m.end():end]))
    return found


def find_wrappers(definitions, raisers):
    """Functions passing one of their integer parameters on as the number of a
    raise: added to raisers with that parameter's position. True when any."""
    grew = False
    call = re.compile(r"\b(" + "|".join(sorted(raisers, key=len, reverse=True)) + r")\s*\(")
    for name, integer_params, body in definitions:
        if name in raisers:
            continue
        for m in call.finditer(body):
            position = raisers[m.group(1)]
            args, _ = split_args(body, m.end() - 1)
            if len(args) < position:
                continue
            arg = args[position - 1]
            cast = CAST.match(arg)
            arg = cast.group(1).strip() if cast else arg
            if arg in integer_params:
                raisers[name] = integer_params[arg]
                grew = True
                break
    return grew


def raised_numbers(root):
    texts = {}
    for path in source_files(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            texts[os.path.relpath(path, root)] = blank_strings(strip_comments(f.read()))
    constants = collect_constants(texts)
    raisers = dict(SEEDS)
    definitions = functions(texts)
    while find_wrappers(definitions, raisers):
        pass
    found = {}
    call = re.compile(r"\b(" + "|".join(sorted(raisers, key=len, reverse=True)) + r")\s*\(")
    for path, text in texts.items():
        for m in call.finditer(text):
            args, _ = split_args(text, m.end() - 1)
            position = raisers[m.group(1)]
            if len(args) < position:
                continue
            for number in evaluate(args[position - 1], constants):
                if number != 0:
                    found.setdefault(number, "%s:%d" % (path, text.count("\n", 0, m.start()) + 1))
        # The engine's error numbers reach the language as they are.
        for m in re.finditer(r"\b(DB8Z_ERR_\w+)\s*=\s*(\d+)", text):
            found.setdefault(int(m.group(2)), "%s:%d" % (path, text.count("\n", 0, m.start()) + 1))
    return found


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = list(argv)
    if "--root" in args:
        at = args.index("--root")
        root = args[at + 1]
        del args[at:at + 2]
    if args != ["list"]:
        sys.exit(__doc__)
    for number, where in sorted(raised_numbers(root).items()):
        print("%d %s" % (number, where))


if __name__ == "__main__":
    main(sys.argv[1:])
