#!/usr/bin/env python3
"""`scripts/gw run` with stand-ins for the package query, CMake and the program: it builds the
program's target only (not the tests, benchmarks and fuzz targets `test` needs), then starts
the program with the arguments given."""

import os
import stat
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
GW = os.path.join(HERE, "..", "..", "scripts", "gw")


def write_script(path, body):
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


class GwRunTest(unittest.TestCase):
    def test_run_builds_only_the_program_then_starts_it(self):
        with tempfile.TemporaryDirectory() as tmp:
            bin_dir = os.path.join(tmp, "bin")
            build = os.path.join(tmp, "build")
            os.makedirs(bin_dir)
            os.makedirs(os.path.join(build, "app"))
            open(os.path.join(build, "build.ninja"), "w").close()  # configured already
            calls = os.path.join(tmp, "calls")
            # Every package counts as installed; CMake and the program record their arguments.
            write_script(os.path.join(bin_dir, "dpkg-query"), "echo 'install ok installed'\n")
            write_script(os.path.join(bin_dir, "cmake"), 'echo "cmake $*" >> "%s"\n' % calls)
            write_script(os.path.join(build, "app", "gridweaver"), 'echo "gridweaver $*" >> "%s"\n' % calls)
            env = dict(os.environ, GW_BUILD_DIR=build, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
            result = subprocess.run(["bash", GW, "run", "Orders.gwp"], env=env, capture_output=True, text=True,
                                    timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(calls) as f:
                # A configure step may come first: the folder was not configured by gw.
                lines = [line for line in f.read().splitlines() if not line.startswith("cmake -S ")]
            self.assertEqual(len(lines), 2, lines)
            build_args = lines[0].split()
            self.assertEqual(build_args[:3], ["cmake", "--build", build], lines[0])
            self.assertIn("--target", build_args, lines[0])
            self.assertEqual(build_args[build_args.index("--target") + 1:], ["gridweaver"], lines[0])
            self.assertEqual(lines[1], "gridweaver Orders.gwp")


if __name__ == "__main__":
    sys.exit(unittest.main())
