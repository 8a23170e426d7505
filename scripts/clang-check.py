#!/usr/bin/env python3
"""Checks with clang that the fuzz build's units compile (the test command's step).

The fuzz build (scripts/fuzz.sh) compiles with clang, the test build with
gcc: a construct that gcc takes and clang refuses would stop the fuzz build
unseen. This configures the fuzz build's units in a folder of their own
(build-clang-check, -DOVAK_SYNTAX_CHECK=ON: each unit parsed and checked,
templates instantiated, no code made; the libraries static, so that a
unit waits for no other library's units) and checks the units that the
changes since the branch left main reach: a unit whose sources or headers
(as the test build's dependency records name them) changed. Every unit is
checked with --all, without a base branch or a test build, or when the
top-level build files (CMakeLists.txt, cmake/) changed.

    scripts/clang-check.py [--all | --changed FILE...] [--tests-build DIR] [--build DIR] [--jobs N]

The base is $FORMAT_BASE, else origin/main, else main (as scripts/format-check.sh).
"""
import argparse
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def git(*args):
    return subprocess.run(["git", *args], cwd=ROOT, capture_output=True, text=True)


def changed_files():
    """The files changed since the branch left its base, or None for no base."""
    if git("rev-parse", "--is-inside-work-tree").returncode != 0:
        return None
    base_ref = None
    for ref in (os.environ.get("FORMAT_BASE", ""), "origin/main", "main"):
        if ref and git("rev-parse", "--verify", "-q", ref + "^{commit}").returncode == 0:
            base_ref = ref
            break
    if base_ref is None:
        return None
    merge = git("merge-base", "HEAD", base_ref)
    if merge.returncode != 0:
        return None
    diff = git("diff", "--name-only", merge.stdout.strip())
    untracked = git("ls-files", "--others", "--exclude-standard")
    names = diff.stdout.split() + untracked.stdout.split()
    return {os.path.realpath(os.path.join(ROOT, n)) for n in names}


def touches_the_build(files):
    """Whether the options of every unit may have changed (a folder's own
    build file only adds or moves units, which the records follow)."""
    return any(f == os.path.join(ROOT, "CMakeLists.txt") or f.startswith(os.path.join(ROOT, "cmake") + os.sep)
               for f in files)


def recorded_deps(build):
    """Each object of a build and the files its last compile read."""
    out = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True)
    if out.returncode != 0:
        return None
    deps, current = {}, None
    for line in out.stdout.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            current = line.split(":", 1)[0]
            deps[current] = set()
        elif current is not None:
            deps[current].add(os.path.realpath(os.path.join(build, line.strip())))
    return deps


SOURCE_ENDINGS = (".cpp", ".cc", ".cxx", ".c")


def unit_sources(build):
    """The sources each unit of a build compiles (a unity batch: the files it includes)."""
    sources = {}
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    for entry in entries:
        obj = re.search(r"-o (\S+)", entry["command"])
        if not obj:
            continue
        path = entry["file"]
        found = {os.path.realpath(path)}
        if "/Unity/" in path:
            with open(path) as unity:
                found |= {os.path.realpath(p) for p in re.findall(r'#include "([^"]+)"', unity.read())}
        sources[obj.group(1)] = found
    return sources


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--all", action="store_true", help="check every unit")
    parser.add_argument("--changed", nargs="+", metavar="FILE",
                        help="check the units these files reach, instead of those of the changes since the base")
    parser.add_argument("--tests-build", default=os.path.join(ROOT, "build-tests"))
    parser.add_argument("--build", default=os.path.join(ROOT, os.environ.get("CLANG_CHECK_DIR", "build-clang-check")))
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()

    reason = "every unit (--all)" if args.all else None
    if args.changed:
        changed = {os.path.realpath(f) for f in args.changed}
    else:
        changed = None if args.all else changed_files()
    if reason is None and changed is None:
        reason = "every unit (no base branch)"
    if reason is None and touches_the_build(changed):
        reason = "every unit (a top-level build file changed)"
    deps = None if reason else recorded_deps(args.tests_build)
    if reason is None and deps is None:
        reason = "every unit (no test build to tell which the changes reach)"
    if reason is None:
        # The production units the changes reach, as the test build names
        # them (the check build names its units alike); none: nothing to
        # configure or check.
        reached = {obj for obj, read in deps.items() if read & changed and not obj.startswith(("tests/", "bench/"))}
        own = [os.path.join(ROOT, "fuzz") + os.sep, os.path.join(ROOT, "tests", "interpreter", "support") + os.sep]
        if not reached and not any(f.startswith(tuple(own)) for f in changed):
            print("clang check: the changes since the base reach no unit of the fuzz build")
            return 0

    env = dict(os.environ, CC="clang", CXX="clang++")
    subprocess.run(["cmake", "-S", ROOT, "-B", args.build, "-G", "Ninja", "-DFUZZ=ON", "-DOVAK_TESTS=OFF",
                    "-DOVAK_SELFTESTS=OFF", "-DOVAK_SYNTAX_CHECK=ON", "-DCMAKE_OPTIMIZE_DEPENDENCIES=ON",
                    "-DCMAKE_C_FLAGS=-fsanitize=address,undefined", "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined"],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    targets = subprocess.run(["ninja", "-C", args.build, "-t", "targets", "all"], capture_output=True, text=True,
                             check=True).stdout
    units = re.findall(r"^(.*\.o): C(?:XX)?_COMPILER", targets, re.M)

    if reason is None:
        # The check build's units are matched by the sources they compile
        # (a unity batch by the files it includes): the sources of the
        # units the changes reach, and the changed sources themselves.
        sources = unit_sources(args.build)
        wanted = set(changed)
        for obj in reached:
            wanted |= {f for f in deps[obj] if f.endswith(SOURCE_ENDINGS) and f.startswith(ROOT + os.sep)}
        chosen = [u for u in units if sources.get(u, set()) & wanted]
        reason = f"{len(chosen)} of {len(units)} units, those the changes reach"
        units = chosen
    print(f"clang check: {reason}", flush=True)
    if not units:
        return 0
    log = os.path.join(args.build, "check.log")
    with open(log, "w") as out:
        status = subprocess.run(["ninja", "-C", args.build, "-k", "0", "-j", str(args.jobs), *units], stdout=out,
                                stderr=subprocess.STDOUT).returncode
    if status != 0:
        lines = [l for l in open(log, errors="replace") if "unknown warning option" not in l]
        shown = [i for i, l in enumerate(lines) if "error:" in l or l.startswith("FAILED")]
        keep = sorted({j for i in shown for j in range(max(0, i - 3), min(len(lines), i + 12))})
        sys.stderr.write("".join(lines[j] for j in keep[:400]))
        sys.stderr.write(f"clang check: the units above do not compile with clang (log: {log})\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
