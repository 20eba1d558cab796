#!/usr/bin/env python3
"""The complexity report on a tiny tree written here: a function over the limit fails the
report unless the baseline names it with a reason, the baseline is written by one command, a
complex function in any shape C++ allows (after override, noexcept, attributes, in a nested
namespace, after digit separators and reference qualifiers, in a linkage block, a lambda at
namespace scope, in a table, passed to a call, with a trailing return type) is seen, a lambda's
decisions are its own, and a file with function bodies the report cannot read fails it."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "complexity-report")


def branches(count):
    return "".join(f"    if (x == {i}) return {i};\n" for i in range(count))


# A class whose members end in specifiers a simpler parser stumbles on, then a complex member.
SOURCE = (
    "namespace lib {\n"
    "struct Base { virtual ~Base() = default; virtual int Get() const noexcept; };\n"
    "struct Shape final : Base {\n"
    "    int Get() const noexcept override { return 1; }\n"
    "    [[nodiscard]] int Size() const noexcept(true) { return 2; }\n"
    "};\n"
    "int Simple(int x) { return x ? 1 : 0; }\n"
    "int Tangled(int x)\n{\n" + branches(45) + "    return -1;\n}\n"
    "}  // namespace lib\n"
)


class ComplexityReportTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        os.makedirs(os.path.join(self.root, "lib"))
        with open(os.path.join(self.root, "lib", "Shape.cpp"), "w", encoding="utf-8") as f:
            f.write(SOURCE)
        self.baseline = os.path.join(self.root, "baseline.txt")

    def tearDown(self):
        self.tmp.cleanup()

    def report(self, *extra):
        return subprocess.run(
            [sys.executable, SCRIPT, "--root", self.root, "--baseline", self.baseline, *extra, "lib"],
            capture_output=True, text=True, check=False)

    def test_a_new_function_over_the_limit_fails_naming_it(self):
        result = self.report()
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("lib/Shape.cpp:8: lib::Tangled has a complexity of 46, over 25", result.stdout)
        self.assertNotIn("lib::Simple has", result.stdout)
        self.assertNotIn("lost its way", result.stdout)

    def test_the_list_puts_the_most_complex_first(self):
        lines = self.report("--top", "3").stdout.splitlines()
        self.assertEqual(lines[1].split(), ["46", "lib::Tangled", "(lib/Shape.cpp:8)"])
        self.assertIn("lib::Simple", lines[2])

    def entries(self):
        with open(self.baseline, encoding="utf-8") as f:
            return [line.strip() for line in f if not line.startswith("#")]

    def test_a_written_baseline_lets_it_pass_once_reasoned_until_the_limit_is_lowered_past_another(self):
        written = self.report("--write-baseline")
        self.assertEqual(written.returncode, 0, written.stdout + written.stderr)
        self.assertEqual(self.entries(), ["lib::Tangled | (no reason given yet)"])
        unreasoned = self.report()
        self.assertEqual(unreasoned.returncode, 1)
        self.assertIn("lib::Tangled gives no reason to stay over 25", unreasoned.stdout)
        with open(self.baseline, "w", encoding="utf-8") as f:
            f.write("lib::Tangled | a table of cases\n")
        self.assertEqual(self.report().returncode, 0)
        rewritten = self.report("--write-baseline")
        self.assertEqual(rewritten.returncode, 0, rewritten.stdout + rewritten.stderr)
        self.assertEqual(self.entries(), ["lib::Tangled | a table of cases"])
        lowered = self.report("--limit", "1")
        self.assertEqual(lowered.returncode, 1)
        self.assertIn("lib::Simple has a complexity of 2, over 1", lowered.stdout)
        self.assertNotIn("lib::Tangled has", lowered.stdout)

    def test_a_baseline_entry_no_longer_over_the_limit_is_named(self):
        with open(self.baseline, "w", encoding="utf-8") as f:
            f.write("lib::Tangled | a table of cases\nlib::Simple | was long\n")
        result = self.report()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("No longer over 25 (regenerate with --write-baseline): lib::Simple", result.stdout)

    def test_a_baseline_line_without_a_separated_reason_is_refused(self):
        with open(self.baseline, "w", encoding="utf-8") as f:
            f.write("lib::Tangled\n")
        result = self.report()
        self.assertNotEqual(result.returncode, 0)
        self.assertIn('baseline.txt:1: not "<function> | <reason>"', result.stdout + result.stderr)


# Shapes a parser of its own read wrong or not at all, each with a complex function at line 4 that
# the report must still find, by its qualified name; written into platform/ui/qt like the peers.
PLANTED = [
    ("nested namespace", "namespace ui::qt {\nint Before() { return 0; }\n\n", "}  // namespace ui::qt\n",
     "ui::qt::Tangled"),
    ("nested namespace, brace on its own line", "namespace ui :: qt\n{\n\n", "}\n", "ui::qt::Tangled"),
    ("digit separators", "namespace ui {\nconstexpr int kLimit = 1'000'000;\n\n", "}\n", "ui::Tangled"),
    ("reference qualifiers",
     "namespace ui {\nstruct Taken { int Get() &&\n{ return 1; } int Peek() const& { return 2; } int\n",
     "}; }\n", "ui::Taken::Tangled"),
    ("a linkage block in a file with other functions", 'int Before() { return 0; }\nextern "C" {\nint\n', "}\n",
     "Tangled"),
    ("a linkage block with its brace on the next line", 'int Before() { return 0; }\nextern "C"\n{ int\n', "}\n",
     "Tangled"),
]

# Complex lambdas at namespace scope, each over the limit at line 3, under the name it is bound to.
LAMBDAS = [
    ("with a trailing return type", "namespace ui {\nint Before() { return 0; }\nconst auto kPick = [](int x) -> int\n{\n",
     "};\n}\n", "ui::kPick"),
    ("with a trailing return type on its line", "int Before() { return 0; }\n\nstatic auto kPick = [](int x) -> int {\n",
     "};\n", "kPick"),
    ("called at once to fill a table", "int Before() { return 0; }\nint x = 0;\nconst int kTable = [] {\n",
     "}();\n", "kTable"),
    ("in a table's initializer", "using Pick = int (*)(int);\nconst Pick kTable[] = {[](int) { return 0; },\n"
     "    [](int x) {\n", "}};\n", "kTable::lambda#2"),
    ("with parentheses in its trailing return type",
     "namespace ui {\nint Before() { return 0; }\nconst auto kPick = [](int x) -> decltype(sizeof(int)) {\n",
     "};\n}\n", "ui::kPick"),
    ("passed in an initializer", "int Apply(int (*f)(int)) { return f(1); }\nint x = 0;\nconst int kValue = Apply([](int x) {\n",
     "});\n", "kValue"),
]


class ReadingTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        self.folder = os.path.join(self.root, "platform", "ui", "qt")
        os.makedirs(self.folder)
        self.baseline = os.path.join(self.root, "baseline.txt")

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, name, text):
        with open(os.path.join(self.folder, name), "w", encoding="utf-8") as f:
            f.write(text)

    def report(self):
        return subprocess.run(
            [sys.executable, SCRIPT, "--root", self.root, "--baseline", self.baseline, "platform"],
            capture_output=True, text=True, check=False)

    def test_a_planted_complex_function_fails_the_report_in_every_shape(self):
        for what, before, after, name in PLANTED:
            with self.subTest(what):
                self.write("Planted.cpp", before + "Tangled(int x)\n{\n" + branches(30) + "    return -1;\n}\n" + after)
                result = self.report()
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(f"platform/ui/qt/Planted.cpp:4: {name} has a complexity of 31, over 25",
                              result.stdout)
                self.assertIn("Read 1 files, 1 of them with functions.", result.stdout)
                self.assertNotIn("not read", result.stdout + result.stderr)

    def test_a_complex_lambda_at_namespace_scope_fails_the_report(self):
        for what, before, after, name in LAMBDAS:
            with self.subTest(what):
                self.write("Planted.cpp", before + branches(30) + "    return -1;\n" + after)
                result = self.report()
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(f"platform/ui/qt/Planted.cpp:3: {name} has a complexity of 31, over 25",
                              result.stdout)

    def test_a_lambdas_decisions_are_its_own(self):
        self.write("Inner.cpp", "namespace ui {\nint Outer(int y)\n{\n    auto pick = [](int x) {\n" + branches(30) +
                   "        return -1;\n    };\n    return y ? pick(y) : 0;\n}\n}\n")
        result = self.report()
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("platform/ui/qt/Inner.cpp:4: ui::Outer::pick has a complexity of 31, over 25", result.stdout)
        self.assertNotIn("ui::Outer has", result.stdout)

    def test_a_file_with_function_bodies_it_cannot_read_fails_the_report(self):
        # No function over the limit: the failure is the file clang stops in (an include it
        # cannot find), which would hide any function after the include.
        self.write("Unread.cpp", '#include "platform/ui/qt/Missing.h"\nint Simple(int x) { return x ? 1 : 0; }\n')
        self.write("Declarations.h", "namespace ui::qt {\nint Simple(int x);\n}  // namespace ui::qt\n")
        result = self.report()
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("platform/ui/qt/Unread.cpp: has function bodies the report does not read", result.stdout)
        self.assertNotIn("Declarations.h:", result.stdout)
        self.assertIn("platform/ui/qt/Unread.cpp:1: 'platform/ui/qt/Missing.h' file not found", result.stdout)
        self.assertIn("1 file(s) with function bodies not read whole", result.stderr)


class FoldersTest(unittest.TestCase):
    # Without folders named, every folder of the system's code is read: a library added beside the
    # others is measured from its first commit, and tests, benchmarks and build trees are not.
    def test_every_folder_with_a_library_is_read_unnamed(self):
        with tempfile.TemporaryDirectory() as root:
            tangled = "int Tangled(int x)\n{\n" + branches(30) + "    return -1;\n}\n"
            for folder, has_cmake in [("newlib", True), ("platform/rtl", True), ("tests", True),
                                      ("build-asan", True), ("notes", False)]:
                os.makedirs(os.path.join(root, folder))
                if has_cmake:
                    open(os.path.join(root, folder, "CMakeLists.txt"), "w").close()
                with open(os.path.join(root, folder, "Code.cpp"), "w", encoding="utf-8") as f:
                    f.write(tangled)
            result = subprocess.run(
                [sys.executable, SCRIPT, "--root", root, "--baseline", os.path.join(root, "baseline.txt")],
                capture_output=True, text=True, check=False)
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            self.assertIn("newlib/Code.cpp:1: Tangled has a complexity of 31", result.stdout)
            self.assertIn("platform/rtl/Code.cpp:1: Tangled has a complexity of 31", result.stdout)
            for skipped in ("tests/", "build-asan/", "notes/"):
                self.assertNotIn(skipped, result.stdout)
            self.assertIn("Read 2 files", result.stdout)


if __name__ == "__main__":
    unittest.main()
