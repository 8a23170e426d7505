#!/usr/bin/env python3
"""Runs the self-check bundle headless on a copy of its own and checks the
answers of its start-up method and the XML reports it wrote. The
localization suite finds its files in the bundle's own resources.

  run_selfcheck.py BUNDLE
"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def fail(message):
    print("run_selfcheck: " + message)
    sys.exit(1)


def report(path):
    if not os.path.exists(path):
        fail("no report " + path)
    lint = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True)
    if lint.returncode != 0:
        fail("xmllint refuses " + path + ": " + lint.stderr)
    root = ET.parse(path).getroot()
    cases = ["%s.%s" % (c.get("classname"), c.get("name")) for c in root.iter("testcase")]
    return int(root.get("tests")), int(root.get("failures")), cases


def main():
    bundle = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, "SelfCheck")
        shutil.copytree(bundle, copy, symlinks=True)
        env = dict(os.environ)
        for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                          ("XDG_DATA_HOME", "data"), ("TMPDIR", "tmp")):
            env[name] = os.path.join(work, sub)
            os.makedirs(env[name], exist_ok=True)
        env.pop("RESOURCES_PATH", None)
        env.update({"TZ": "UTC", "LANG": "C.UTF-8"})
        run = subprocess.run([os.path.join(copy, "bin", "SelfCheck"), "--headless", "--create-data"],
                             cwd=work, env=env, capture_output=True, text=True, timeout=300)
        out = run.stdout
        print(out)
        print(run.stderr, file=sys.stderr)
        if run.returncode != 0:
            fail("the application ended with status %d" % run.returncode)
        answers = dict(line.split(" ", 2)[1:3] for line in out.splitlines() if line.startswith("selfcheck: "))
        expected = {"strings": "True", "bags": "True", "all": "True", "probe": "False", "missing": "False",
                    "empty": "False"}
        for name, value in expected.items():
            if answers.get(name) != value:
                fail("%s answered %r, expected %s" % (name, answers.get(name), value))

        tests, failures, cases = report(os.path.join(work, "strings.xml"))
        if tests != 22 or failures != 0 or any(not c.startswith("VString_test.") for c in cases):
            fail("strings.xml: %d tests, %d failures" % (tests, failures))
        tests, failures, cases = report(os.path.join(work, "bags.xml"))
        if tests != 3 or failures != 0 or any(not c.startswith("VValueBag_test.") for c in cases):
            fail("bags.xml: %d tests, %d failures: %s" % (tests, failures, cases))
        tests, failures, cases = report(os.path.join(work, "all.xml"))
        suites = {c.split(".")[0] for c in cases}
        if failures != 0 or tests != 34 or suites != {"Localization8ZTests", "VString_test", "VValueBag_test",
                                                       "LocalizationTests"}:
            fail("all.xml: %d tests, %d failures, suites %s" % (tests, failures, sorted(suites)))
        tests, failures, cases = report(os.path.join(work, "probe.xml"))
        if tests != 4 or failures != 1 or "SelfCheckProbe.testDeliberateFailure" not in cases:
            fail("probe.xml: %d tests, %d failures: %s" % (tests, failures, cases))
    print("run_selfcheck: all answers and reports as expected")


if __name__ == "__main__":
    main()
