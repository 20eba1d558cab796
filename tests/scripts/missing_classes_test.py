#!/usr/bin/env python3
"""A class of tests whose server is missing: a window test without an X server and a
PostgreSQL test without the test server fail under CI (CI=true) with a message naming what is
missing, and are skipped outside CI with a line that says so; scripts/test-summary counts the
skips by class, and with --fail-on-missing fails on them. The scripts' own check
(scripts/common.sh, gw_missing) answers the same way.

usage: missing_classes_test.py <test_ui_window> <test_db>"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.join(HERE, "..", "..")
SUMMARY = os.path.join(TOP, "scripts", "test-summary")
COMMON = os.path.join(TOP, "scripts", "common.sh")

WINDOW_EXE = None
DB_EXE = None

# (what, executable getter, filter, environment variable taken away, the words of the class)
CASES = [
    ("a window test without an X server", lambda: WINDOW_EXE, "WindowTest.ShowsTheSampleFormAndSavesAScreenshot",
     "DISPLAY", "an X server", "X server 1"),
    ("a PostgreSQL test without the server", lambda: DB_EXE,
     "ConnectionWorkerOnAStoppedBackend.TheLinkGivenUpTakesItsThreadAndTheReopenStartsOne",
     "GW_PG_PORT", "the PostgreSQL test server", "PostgreSQL server 1"),
]


def run_test(exe, name, without, ci, xml):
    env = {k: v for k, v in os.environ.items() if k not in (without, "CI")}
    env["QT_QPA_PLATFORM"] = "offscreen"
    if ci:
        env["CI"] = "true"
    return subprocess.run([exe, "--gtest_filter=" + name, "--gtest_output=xml:" + xml], env=env,
                          capture_output=True, text=True, timeout=120)


class MissingClasses(unittest.TestCase):
    def test_fails_under_ci_and_skips_outside_it(self):
        for what, exe, name, without, words, counted in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                xml = os.path.join(tmp, "ci.xml")
                ci = run_test(exe(), name, without, True, xml)
                self.assertNotEqual(ci.returncode, 0, ci.stdout)
                self.assertIn("CI cannot run this test without " + words, ci.stdout)

                xml = os.path.join(tmp, "local.xml")
                local = run_test(exe(), name, without, False, xml)
                self.assertEqual(local.returncode, 0, local.stdout)
                self.assertIn("needs " + words + ":", local.stdout)
                self.assertIn("[  SKIPPED ]", local.stdout)

                summary = subprocess.run([sys.executable, SUMMARY, xml], capture_output=True, text=True)
                self.assertEqual(summary.returncode, 0, summary.stderr)
                self.assertIn("tests: 1 in all, 0 failed, 1 skipped by class:", summary.stdout)
                self.assertIn(counted, summary.stdout)
                strict = subprocess.run([sys.executable, SUMMARY, "--fail-on-missing", xml], capture_output=True,
                                        text=True)
                self.assertEqual(strict.returncode, 1, strict.stdout)

    def test_the_scripts_check_fails_under_ci_and_says_what_is_skipped_outside_it(self):
        script = '. "%s"; gw_missing gw "an X server (Xvfb did not start)" "the window tests"' % COMMON
        env = {k: v for k, v in os.environ.items() if k != "CI"}
        local = subprocess.run(["bash", "-c", script], env=env, capture_output=True, text=True)
        self.assertEqual(local.returncode, 0)
        self.assertEqual(local.stdout, "gw: an X server (Xvfb did not start); the window tests will be skipped\n")
        ci = subprocess.run(["bash", "-c", script], env=dict(env, CI="true"), capture_output=True, text=True)
        self.assertEqual(ci.returncode, 1)
        self.assertEqual(ci.stderr,
                         "gw: FAILED: CI cannot run the window tests without an X server (Xvfb did not start)\n")


if __name__ == "__main__":
    WINDOW_EXE, DB_EXE = sys.argv[1], sys.argv[2]
    sys.exit(unittest.main(argv=sys.argv[:1]))
