#!/usr/bin/env python3
"""Runs every example of the newcomer's guide (docs/guide.md) and checks
what it prints, so the guide cannot go stale.

The guide's conventions, read here:
  <!-- example: NAME [from=EARLIER] [ports=P1,P2] -->
                                         starts an example in an empty folder, or
                                         in a copy of an earlier example's folder
  ```LANG file=PATH                      writes the block into PATH (again: replaces it)
  ```sh                                  runs the block with bash in the folder
  ```text                                right after a sh block: what it prints
A sh block without a text block after it must still end with status 0.
The ports an example names are replaced everywhere in it by free ports this
test picks, so that two runs at once, or a busy machine, do not collide.
"""
import argparse
import errno
import os
import random
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

MARK = re.compile(r"^<!-- example: (\S+)((?: \S+=\S+)*) -->$")
FENCE = re.compile(r"^```(\S*)(?: (.*))?$")


def parse(path):
    """The examples: (name, earlier, ports, steps), each step ('file', path, text),
    ('run', script, expected or None, line)."""
    examples = []
    lines = open(path, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        m = MARK.match(lines[i])
        if m:
            options = dict(o.split("=", 1) for o in m.group(2).split())
            ports = [p for p in options.get("ports", "").split(",") if p]
            examples.append((m.group(1), options.get("from"), ports, []))
            i += 1
            continue
        f = FENCE.match(lines[i])
        if not f or not f.group(1):
            i += 1
            continue
        lang, info, start = f.group(1), f.group(2) or "", i + 1
        j = start
        while j < len(lines) and lines[j] != "```":
            j += 1
        body = "\n".join(lines[start:j]) + "\n"
        i = j + 1
        if not examples:
            continue
        steps = examples[-1][3]
        if info.startswith("file="):
            steps.append(("file", info[len("file="):], body))
        elif lang == "sh":
            steps.append(("run", body, None, start))
        elif lang == "text" and steps and steps[-1][0] == "run" and steps[-1][2] is None:
            kind, script, _, line = steps[-1]
            steps[-1] = (kind, script, body, line)
    return examples


def _can_bind(kind, address, port):
    with socket.socket(socket.AF_INET, kind) as s:
        try:
            s.bind((address, port))
            return True
        except OSError:
            return False


def _port_range():
    """Ports below the kernel's ephemeral range (a port found by binding to
    port 0 is one that any connection made meanwhile may take as its source
    port, and another program may be given too), above the registered ones."""
    low, high = 32768, 60999
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low, high = (int(v) for v in f.read().split()[:2])
    except (OSError, ValueError):
        pass
    if low > 12000:
        first, last = 10000, low - 1
    else:
        first, last = high + 1, 65535
    if last - first < 200:
        first, last = 1024, 65535
    return first, last


_claims = []   # the sockets of the ports claimed, held until the run ends


def free_port():
    """A port free for TCP on 127.0.0.1 and every address and for UDP (a
    served database answers discovery on its port), claimed as the C++ test
    programs claim theirs: by a socket bound to "ovak-test-port-<uid>-<port>"
    of the abstract namespace, held as long as this run, so that no other
    test program is given it while an example's server starts (and no file
    is left behind)."""
    first, last = _port_range()
    rng = random.Random(os.getpid() ^ int(time.time() * 1000))
    for _ in range(5000):
        port = rng.randint(first, last)
        handle = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            handle.bind("\0ovak-test-port-%d-%d" % (os.getuid(), port))
        except OSError as error:
            handle.close()
            handle = None
            if error.errno == errno.EADDRINUSE:   # another program holds it
                continue
        if (_can_bind(socket.SOCK_STREAM, "127.0.0.1", port) and _can_bind(socket.SOCK_STREAM, "0.0.0.0", port)
                and _can_bind(socket.SOCK_DGRAM, "0.0.0.0", port)):
            if handle is not None:
                _claims.append(handle)
            return port
        if handle is not None:
            handle.close()
    raise RuntimeError("no free port between %d and %d" % (first, last))


def run_example(name, earlier, ports, steps, tools, root):
    folder = os.path.join(root, name)
    if earlier:
        # The earlier example's folder as it ended, without what its runs
        # left open (a data file's journal files are closed with it).
        shutil.copytree(os.path.join(root, earlier), folder, symlinks=True)
    else:
        os.makedirs(folder)
    home = os.path.join(root, name + ".home")
    os.makedirs(home)
    env = dict(os.environ)
    env.update({"PATH": tools + os.pathsep + env.get("PATH", ""), "HOME": home,
                "XDG_CONFIG_HOME": home + "/config", "XDG_CACHE_HOME": home + "/cache",
                "XDG_DATA_HOME": home + "/data", "TMPDIR": home, "TZ": "UTC", "LANG": "C.UTF-8",
                "LC_ALL": "C.UTF-8"})
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    mapping = {p: str(free_port()) for p in ports}

    def local(text):
        for old, new in mapping.items():
            text = re.sub(r"(?<![0-9])" + old + r"(?![0-9])", new, text)
        return text

    failures = []
    for step in steps:
        if step[0] == "file":
            path = os.path.join(folder, step[1])
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(local(step[2]))
            continue
        _, script, expected, line = step
        proc = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", local(script)], cwd=folder, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        out = proc.stdout.decode("utf-8", "replace")
        err = proc.stderr.decode("utf-8", "replace")
        where = "%s (guide line %d)" % (name, line)
        if expected is None:
            if proc.returncode != 0:
                failures.append("%s: status %d\n%s%s" % (where, proc.returncode, out, err))
        elif out != local(expected):
            failures.append("%s: printed\n%s\ninstead of\n%s\n(standard error:\n%s)" % (where, out, local(expected), err))
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--guide", required=True)
    parser.add_argument("--8z", dest="app", required=True)
    parser.add_argument("--8zpack", dest="pack", required=True)
    args = parser.parse_args()
    examples = parse(args.guide)
    if not examples:
        print("no example in " + args.guide)
        return 1
    root = tempfile.mkdtemp(prefix="guide-")
    tools = os.path.join(root, "bin")
    os.makedirs(tools)
    os.symlink(os.path.abspath(args.app), os.path.join(tools, "8z"))
    os.symlink(os.path.abspath(args.pack), os.path.join(tools, "8zpack"))
    failures = []
    ran = 0
    names = set()
    try:
        for name, earlier, ports, steps in examples:
            if name in names or (earlier and earlier not in names):
                failures.append("%s: a second example of that name, or one from an example not run before" % name)
                continue
            names.add(name)
            ran += 1
            failures += run_example(name, earlier, ports, steps, tools, root)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for f in failures:
        print(f)
    print("%d examples, %d failures" % (ran, len(failures)))
    return 1 if failures or ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
