#!/usr/bin/env python3
"""The order of the folders, and the includes that run against it.

Every source folder sits on one floor; a file may include headers of its own
floor and of the floors below it. An include that reaches a higher floor is
an upward include. The upward includes that remain are listed, one
"file -> header" a line under a comment naming their pair and the interface
they go through, in scripts/layers-allowed.txt: that list may only shrink.
A folder that is one library but too large for one layer has an inner
order (INNER_ORDERS): its subfolders stand on levels, checked the same way.

  scripts/layers.py check            fails on an upward include not listed
                                     (naming the floors it runs up), on a
                                     listed one that is gone, and on floors
                                     without a name of their own
  scripts/layers.py report           every upward pair with its includes,
                                     and the floors it runs up
  scripts/layers.py floors           the floors from the bottom up, each
                                     by its name with its folders
  scripts/layers.py allowed          the list as it would be written today
  scripts/layers.py circles          fails on a circle between folders that
                                     scripts/circles-allowed.txt does not
                                     list as it stands, and on a listed one
                                     that is gone or smaller
  scripts/layers.py circles --report every circle with its includes counted
                                     both ways (--where: and the includes of
                                     each pair's cheaper way)
  scripts/layers.py ... --root DIR   the same for another tree

Floors order the files; circles look at whole folders. Counting the includes
between top folders (each library of platform/ and each folder of
OWN_UNITS on its own), no set of two or more folders may reach each other
round a loop, whatever the floors allow inside one of them.
"""
import os
import re
import sys

# Floors from the bottom up, each with its name: what the floor is. A unit is
# a folder prefix; the longest prefix that matches a file's path names its
# unit ("dir/*": the files of dir itself, without its subfolders). Units on
# one floor may include each other only where SAME_FLOOR_ORDER puts one
# below the other.
FLOORS = [
    ("core", ["toolbox/*", "platform/core"]),
    ("tasks and messages", ["platform/ipc"]),
    ("platform", ["platform/xml", "platform/engine", "platform/mac", "platform/gui",
                  "platform/graphics", "platform/text", "platform/network", "platform/zip",
                  "platform/security", "platform/webview"]),
    ("task templates", ["toolbox/tasks"]),
    ("settings and layout", ["prefs", "project"]),
    ("values", ["values"]),
    ("language", ["language"]),
    ("interpreter", ["interpreter"]),
    ("database", ["database"]),
    ("resources", ["resources"]),
    ("methods", ["methods"]),
    ("opening", ["opening"]),
    # Users and groups stand under the commands that check them; the opening
    # starts the security manager through its own seam.
    ("users and groups", ["security"]),
    ("commands", ["Sources/CoreRuntime"]),
    ("later subsystems",
     ["compiler", "plugins", "pluginhost", "server", "forms", "listbox", "web",
      "soap", "sql", "clientserver", "maintenance", "importexport",
      "quickreport", "formeditor", "formeditor/objectlib", "design", "designlists", "design/monitor", "design/resourcefolder", "areas", "pictures",
      "conversion", "build", "selfcheck"]),
    ("application", ["app"]),
]

# Within the platform floor: which layer may use which (lower first).
SAME_FLOOR_ORDER = {
    # The toolbox templates are written with the core, which includes none
    # of them (they are built into its library).
    "toolbox/*": {"platform/core"},
    # The platform layers above the task layer.
    # SVG element operations read their documents through the XML layer's DOM.
    "platform/graphics": {"platform/mac", "platform/xml"},
    "platform/gui": {"platform/mac", "platform/graphics", "platform/text"},
    "platform/text": {"platform/graphics", "platform/zip"},
    "platform/network": {"platform/xml"},
    # The web viewers stand on the windows (a web view is laid over its
    # form's window), load through the network layer and open links in
    # other applications.
    "platform/webview": {"platform/gui", "platform/network", "platform/graphics", "platform/mac", "platform/xml",
                         "platform/text"},
    # The engine runs work it does not wait for on the application's worker pool.
    "platform/engine": {"platform/network"},
    # Later subsystems among themselves: plug-ins and the compiler stand
    # under the forms, editors and servers that call them.
    "forms": {"plugins", "compiler", "server", "listbox", "pictures", "designlists"},
    # What the application shows and answers for plug-ins stands on the
    # forms and the web server: plug-in areas are form objects that call
    # plug-ins, external plug-in windows are modeless dialogs holding one
    # plug-in area, the internal dialogs plug-ins build run on the forms'
    # dialog interface, and the web server's answers to plug-ins are
    # callback services of theirs.
    "pluginhost": {"forms", "plugins", "web", "compiler", "listbox", "pictures", "designlists"},
    # Form areas on the web area (areas/) stand on the forms and the web
    # area's object; the converter of older spreadsheet documents renders
    # stored expressions through the plug-in callbacks.
    "areas": {"forms", "plugins", "compiler", "listbox", "pictures", "designlists", "web"},
    # The objects of binary forms hold help tip references of the design lists;
    # the parts of a JSON list box set the fonts of the list box's grid.
    "formeditor": {"forms", "plugins", "pictures", "designlists", "listbox"},
    # Object libraries keep form objects of both editors with the design
    # objects they use; the conversion of older libraries, above them, is
    # installed at start-up.
    "formeditor/objectlib": {"formeditor", "forms", "plugins", "pictures", "design", "designlists", "listbox"},
    # The list box grid finds choice lists by name in the design lists.
    "listbox": {"designlists"},
    # The Explorer copies, pastes and duplicates design objects through the
    # design transfer; the runtime explorer shows the statistics of the web
    # server; the toolbox's Resources page shows the Resources folder model.
    "design": {"forms", "formeditor", "plugins", "server", "designlists", "listbox", "pictures", "conversion", "web",
               "design/resourcefolder"},
    # The server administration data model samples the servers, the web
    # server and the maintenance of the database it watches; its window
    # draws its graphs with graph objects of the forms; debugging a process
    # from it asks the debugger to trace that process.
    "design/monitor": {"clientserver", "web", "soap", "sql", "maintenance", "forms", "design"},
    # The Resources folder model makes its changes on the server through the
    # remote file requests of the client.
    "design/resourcefolder": {"clientserver"},
    # The SOAP server answers through the web server's processes and messages.
    "soap": {"web"},
    # A web area's history menu is made with the application's menu manager.
    "web": {"designlists"},
    # Shared-folder archives are written over the backup archive's compression
    # filter; the server's notices of changed lists reload the design lists
    # and of a changed method the prototypes of web service methods.
    "clientserver": {"maintenance", "designlists", "soap", "pictures"},
    # Imports and exports take their field lists from the objects of a table's forms.
    "importexport": {"forms"},
    # Quick report documents are stored as chunk files over streams; the
    # spreadsheet output asks the plug-in list whether its plug-in is there
    # and opens the plug-in's area in a window of its own; the paper outputs
    # print through the forms' print manager.
    "quickreport": {"formeditor", "plugins", "pluginhost", "forms"},
    # The structure check reads the objects of binary forms, the tips, the
    # choice lists and the kinds of the pictures objects show.
    "maintenance": {"forms", "designlists", "pictures"},
    # The picture metadata commands exchange blocks through the XML DOM
    # elements of the language's XML commands; charts are laid out by
    # templates run through the web server's tags processor.
    "pictures": {"soap", "web"},
    # The conversion into a project reads binary forms through the editor's
    # form document and writes the design lists and forms models' files.
    "conversion": {"formeditor", "forms", "designlists", "listbox", "pictures", "plugins", "compiler"},
}

# Inner orders of the folders that are one library but too large to be one
# layer: their subfolders stand on levels from the bottom up; a file never
# includes a header of a level above its own. Subfolders on one level may
# include each other. Every subfolder that holds sources has its level.
INNER_ORDERS = {
    "forms": [
        # What a form is when stored: the JSON model and its loading, the
        # runtime records, and binary forms read into both.
        ["forms/model", "forms/records", "forms/binary"],
        # The standard actions and the hierarchical list commands' back end;
        # the action manager asks the data entry through actions/IActionEntry.h,
        # and the list commands' members that meet form objects are
        # implemented with the objects (objects/VTreeCommandsObjects.cpp).
        ["forms/actions"],
        # The drawing handlers of controls, their drawing descriptions and
        # parameter blocks, and the appearance manager. What they ask of the
        # objects they draw goes through interfaces declared here
        # (drawing/VI_DrawnObject.h, VI_InfoBlockOwner in drawing/VIObj.h,
        # VI_TabListSource in drawing/VI_TabInfoBlock.h); the objects fill
        # the descriptions (objects/VIObjFromFormObject.cpp).
        ["forms/drawing"],
        # The objects of running forms, with the trackers of clicks on their
        # controls. What they ask of the running form above them goes
        # through interfaces declared here (objects/IObjectForm.h for the
        # form and its data entry).
        ["forms/objects"],
        # The running form: its context, the data entry with its windows,
        # events and built-in dialogs.
        ["forms/runtime"],
        # Printing: the printing form context is a running form context; the
        # data entry asks printing through runtime/VEntryPrinting.h.
        ["forms/printing"],
        # The objects the data entry reaches through interfaces it declares
        # (runtime/IEntryListBox.h, runtime/IEntryStyledArea.h): the list
        # box object and the styled-document area; the controls' factory and
        # the action manager ask the area through declarations of their own.
        ["forms/styleddoc", "forms/listbox"],
        # The language's commands on running forms.
        ["forms/commands"],
    ],
    "interpreter": [
        # Language processes: tasks, workers, the task manager and the
        # scheduler with its turn rules, semaphores and the error display.
        ["interpreter/processes"],
        # The language state of a database and of a process in it: roots,
        # contexts with their variables and call stacks, code descriptors,
        # the debug logger, and the interfaces the database implements.
        ["interpreter/context"],
        # Running code: the statement loop, the evaluator and operators,
        # the decoded lines, and what runs through them.
        ["interpreter/run"],
    ],
}

# The units of the circle check are the top folders, but for folders that
# only gather libraries of their own (each subfolder a unit) and the
# subfolders that are a library on a floor of their own inside a folder of
# another floor (OWN_UNITS).
COLLECTION_FOLDERS = {"platform", "Sources"}
OWN_UNITS = []

SOURCE_DIRS_SKIPPED = {"tests", "fuzz", "bench", "samples", "build", ".git",
                       "cmake", "scripts", "app_resources"}
EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".c", ".y", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def unit_of(path):
    best = None
    for _, floor in FLOORS:
        for unit in floor:
            if unit.endswith("/*"):
                folder = unit[:-2]
                if os.path.dirname(path) == folder and len(unit) > len(best or ""):
                    best = unit
                continue
            if path == unit or path.startswith(unit + "/"):
                if best is None or len(unit) > len(best):
                    best = unit
    return best


def floor_of(unit):
    for i, (_, floor) in enumerate(FLOORS):
        if unit in floor:
            return i
    return None


def floor_name(unit):
    """The name of the floor a unit of FLOORS stands on."""
    return FLOORS[floor_of(unit)][0]


def why_upward(src, dst):
    """What an upward pair runs against, in the floors' names: a higher
    floor, the same floor out of its order, or a higher level of an inner
    order (a pair of subfolders of one folder)."""
    if src not in {u for _, floor in FLOORS for u in floor}:
        return f"up the inner order of {src.split('/')[0]}"
    if floor_of(src) == floor_of(dst):
        return f"both on the floor \"{floor_name(src)}\", {dst} not under {src} there"
    return f"from the floor \"{floor_name(src)}\" up to \"{floor_name(dst)}\""


def floor_problems():
    """The floors without a name of their own: a floor without a name, or
    with a name another floor has."""
    problems, names = [], set()
    for number, (name, _) in enumerate(FLOORS, 1):
        if not name.strip():
            problems.append(f"floor {number} has no name: give it one in scripts/layers.py")
        elif name in names:
            problems.append(f"two floors are named \"{name}\": each floor has a name of its own")
        names.add(name)
    return problems


def inner_level(path):
    """(folder, level) of a file inside a folder with an inner order, or None;
    level is None for a file of such a folder that no level names."""
    for folder, levels in INNER_ORDERS.items():
        if not path.startswith(folder + "/"):
            continue
        for i, level in enumerate(levels):
            if any(path.startswith(sub + "/") for sub in level):
                return folder, i
        return folder, None
    return None


def inner_unit(path):
    """The subfolder of an inner order that holds a file (its first two names)."""
    return "/".join(path.split("/")[:2])


def allowed(src, dst):
    if src == dst:
        return True
    fs, fd = floor_of(src), floor_of(dst)
    if fd < fs:
        return True
    if fd == fs:
        return dst in SAME_FLOOR_ORDER.get(src, set())
    return False


def sources(root):
    for top in sorted(os.listdir(root)):
        if top in SOURCE_DIRS_SKIPPED or top.startswith("build"):
            continue
        full = os.path.join(root, top)
        if not os.path.isdir(full):
            continue
        for dirpath, dirnames, filenames in os.walk(full):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(EXTENSIONS):
                    yield os.path.relpath(os.path.join(dirpath, name), root)


def resolve(root, including, target):
    # Includes are written from the repository root; a few name a neighbour.
    for candidate in (target, os.path.normpath(os.path.join(os.path.dirname(including), target))):
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def upward_includes(root):
    """(source unit, target unit) -> list of (file, line, header)."""
    pairs = {}
    for path in sources(root):
        src = unit_of(path)
        if src is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for lineno, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(root, path, m.group(1))
                if target is None:
                    continue
                dst = unit_of(target)
                if dst is None:
                    continue
                if not allowed(src, dst):
                    pairs.setdefault((src, dst), []).append((path, lineno, target))
                    continue
                a, b = inner_level(path), inner_level(target)
                if a is not None and b is not None and a[0] == b[0] and a[1] is not None and b[1] is not None \
                        and a[1] < b[1]:
                    pairs.setdefault((inner_unit(path), inner_unit(target)), []).append((path, lineno, target))
    return pairs


def circle_unit(path):
    for unit in OWN_UNITS:
        if path.startswith(unit + "/"):
            return unit
    parts = path.split("/")
    if parts[0] in COLLECTION_FOLDERS and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


def folder_includes(root):
    """(source folder, target folder) -> list of (file, line, header), between
    two different units of the circle check."""
    edges = {}
    for path in sources(root):
        src = circle_unit(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for lineno, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(root, path, m.group(1))
                if target is None:
                    continue
                dst = circle_unit(target)
                if dst != src:
                    edges.setdefault((src, dst), []).append((path, lineno, target))
    return edges


def circles_of(edges):
    """The strongly connected sets of two or more folders, each sorted."""
    nodes = sorted({a for a, _ in edges} | {b for _, b in edges})
    succ = {n: sorted(b for (a, b) in edges if a == n) for n in nodes}
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in nodes:
        if start in index:
            continue
        # Tarjan's walk, with an explicit stack of (node, next successor).
        work = [(start, 0)]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, i = work[-1]
            if i < len(succ[node]):
                work[-1] = (node, i + 1)
                nxt = succ[node][i]
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, 0))
                elif nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                members = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    members.append(top)
                    if top == node:
                        break
                if len(members) > 1:
                    found.append(tuple(sorted(members)))
    return sorted(found)


def circle_pairs(circle, edges):
    """The pairs of a circle's folders that include each other at least one
    way, as (a, b, includes a -> b, includes b -> a) with a -> b the cheaper
    way that has includes, the cheapest cut first."""
    pairs = []
    for i, first in enumerate(circle):
        for second in circle[i + 1:]:
            a, b = first, second
            ab, ba = len(edges.get((a, b), [])), len(edges.get((b, a), []))
            if not ab and not ba:
                continue
            if not ab or (ba and ba < ab):
                a, b, ab, ba = b, a, ba, ab
            pairs.append((a, b, ab, ba))
    return sorted(pairs, key=lambda p: (p[2], p[0], p[1]))


def print_circle(circle, edges, where=False):
    print(f"circle of {len(circle)} folders: {' '.join(circle)}")
    for a, b, ab, ba in circle_pairs(circle, edges):
        print(f"    {a} -> {b}: {ab}, {b} -> {a}: {ba}")
        if where:
            for path, lineno, header in edges[(a, b)]:
                print(f"        {path}:{lineno} -> {header}")


def read_circles(root):
    """The listed circles, each a sorted tuple of folders."""
    listed = []
    name = os.path.join(root, "scripts", "circles-allowed.txt")
    if os.path.exists(name):
        with open(name) as f:
            for lineno, line in enumerate(f, 1):
                folders = line.split("#", 1)[0].split()
                if not folders:
                    continue
                if len(folders) < 2:
                    raise SystemExit(f"scripts/circles-allowed.txt:{lineno}: a circle has two folders or more")
                listed.append(tuple(sorted(folders)))
    return listed


def check_circles(root, report=False, where=False):
    edges = folder_includes(root)
    found = circles_of(edges)
    if report:
        for circle in found:
            print_circle(circle, edges, where)
        print(f"{len(found)} circles between folders")
        return 0
    listed = read_circles(root)
    bad = 0
    for circle in found:
        if circle in listed:
            continue
        inside = [c for c in listed if set(circle) < set(c)]
        if inside:
            print(f"scripts/circles-allowed.txt lists {' '.join(inside[0])}; it is now smaller:")
        else:
            print("a circle between folders (cut it where its includes are fewest):")
        print_circle(circle, edges)
        bad += 1
    for circle in listed:
        if circle not in found:
            print(f"scripts/circles-allowed.txt: the circle {' '.join(circle)} is gone: "
                  "write the circles as they stand (scripts/layers.py circles --report)")
            bad += 1
    if bad:
        return 1
    if found:
        print(f"circles: {len(found)} left between folders, each listed in scripts/circles-allowed.txt")
    else:
        print("circles: none between folders")
    return 0


def read_allowed(root):
    """The listed includes, as (file, header)."""
    listed = set()
    name = os.path.join(root, "scripts", "layers-allowed.txt")
    if os.path.exists(name):
        with open(name) as f:
            for lineno, line in enumerate(f, 1):
                line = line.split("#", 1)[0].strip()
                if not line:
                    continue
                parts = [p.strip() for p in line.split("->")]
                if len(parts) != 2 or not all(parts):
                    raise SystemExit(f"scripts/layers-allowed.txt:{lineno}: expected \"file -> header\", got {line!r}")
                listed.add((parts[0], parts[1]))
    return listed


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = list(argv[1:])
    if "--root" in args:
        i = args.index("--root")
        if i + 1 >= len(args) or not os.path.isdir(args[i + 1]):
            print("scripts/layers.py: --root needs an existing folder")
            return 2
        root = os.path.abspath(args[i + 1])
        del args[i:i + 2]
    verb = args[0] if args else "check"
    if verb == "floors":
        for number, (name, units) in enumerate(FLOORS, 1):
            print(f"{number:>2} {name}: {' '.join(units)}")
        return 0
    if verb == "circles":
        return check_circles(root, report="--report" in args[1:], where="--where" in args[1:])
    pairs = upward_includes(root)
    if verb == "report":
        total = 0
        for (src, dst), where in sorted(pairs.items()):
            print(f"{src} -> {dst} ({why_upward(src, dst)}): {len(where)}")
            for path, lineno, header in where:
                print(f"    {path}:{lineno} -> {header}")
            total += len(where)
        print(f"{len(pairs)} upward pairs, {total} includes")
        return 0
    if verb == "allowed":
        for (src, dst), where in sorted(pairs.items()):
            print(f"# {src} -> {dst}")
            for path, _, header in sorted(set(where)):
                print(f"{path} -> {header}")
        return 0
    if verb == "check":
        problems = floor_problems()
        for problem in problems:
            print(problem)
        if problems:
            return 1
        unplaced = sorted({inner_unit(p) for p in sources(root)
                           if (lv := inner_level(p)) is not None and lv[1] is None})
        for sub in unplaced:
            print(f"{sub} has no level in the inner order of {sub.split('/')[0]}: give it one in scripts/layers.py")
        if unplaced:
            return 1
        listed = read_allowed(root)
        found = {(path, header) for where in pairs.values() for path, _, header in where}
        bad = 0
        for (src, dst), where in sorted(pairs.items()):
            new = [w for w in where if (w[0], w[2]) not in listed]
            if new:
                print(f"upward include {src} -> {dst} ({why_upward(src, dst)}):")
                for path, lineno, header in new:
                    print(f"    {path}:{lineno} -> {header}")
                bad += len(new)
        stale = sorted(listed - found)
        for path, header in stale:
            print(f"scripts/layers-allowed.txt: {path} -> {header} is gone: take its line out")
        if bad or stale:
            return 1
        print(f"layers: {len(pairs)} upward pairs left, each include of them listed")
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
