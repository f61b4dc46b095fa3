#!/usr/bin/env python3
"""The private-name check's reading of C++: what it takes for a private name, what it leaves,
and the report it gives on a repeat."""

import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

sys.dont_write_bytecode = True  # run from the source tree: leave no cache in it
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_private_names as check  # noqa: E402


def names(code):
    return [name for name, _ in check.private_names(code)]


class PrivateNames(unittest.TestCase):
    def test_what_counts_as_private(self):
        cases = [
            ("functions and overloads",
             "namespace {\nint f(int) { return 1; }\nint f(double);\nQString g() { return {}; }\n}",
             ["f", "f", "g"]),
            ("types",
             "namespace {\nstruct A;\nstruct A { int x; };\nclass B : public Base<int, C> {};\nunion U { int i; };\n"
             "enum class E : int { one, two };\ntemplate <typename T> struct Box final { T t; };\n}",
             ["A", "A", "B", "U", "E", "Box"]),
            ("a plain enum's enumerators", "namespace {\nenum Kind { kFirst = 1 << 2, kSecond };\nenum { kLoose };\n}",
             ["Kind", "kFirst", "kSecond", "kLoose"]),
            ("aliases", "namespace {\nusing Rows = QList<Row>;\ntypedef int Count;\ntypedef void (*Callback)(int);\n}",
             ["Rows", "Count", "Callback"]),
            ("variables and constants",
             "namespace {\nconst QString kMember = QStringLiteral(\"member\");\nconstexpr int kA = 1, kB{2};\n"
             "const char* const kIcons[] = {\"a\", \"b\"};\nQHash<QString, int> table{{\"x\", 1}};\n"
             "std::function<void(int)> hook;\nint counter;\n}",
             ["kMember", "kA", "kB", "kIcons", "table", "hook", "counter"]),
            ("a lambda kept in a variable, its body skipped",
             "namespace {\nconst auto pick = [](int x) { struct Inner {}; static int seen = 0; return x; };\nvoid after();\n}",
             ["pick", "after"]),
            ("templates and a specialization",
             "namespace {\ntemplate <typename T, int N = (3 > 2)>\nT first(const std::array<T, N>& a) { return a[0]; }\n"
             "template <>\nint first<int, 1>(const std::array<int, 1>& a) { return 0; }\n"
             "template <typename T> constexpr bool kIsText = false;\n}",
             ["first", "first", "kIsText"]),
            ("a trailing return type, noexcept and const before the body",
             "namespace {\nauto f() -> std::optional<int> { return {}; }\nvoid g() noexcept(true) {}\nvoid h();\n}",
             ["f", "g", "h"]),
            ("operators", "namespace {\nbool operator==(const A& a, const A& b) { return true; }\n"
                          "std::ostream& operator<<(std::ostream& os, const A&) { return os; }\n}",
             ["operator==", "operator<<"]),
            ("namespaces nested in an anonymous one and around it",
             "namespace outer {\nnamespace {\nvoid a();\nnamespace inner {\nvoid b();\n}\n}\n}\nnamespace x::y { namespace { int c; } }",
             ["outer::a", "outer::inner::b", "x::y::c"]),
            ("static at namespace scope",
             "static void s() {}\nstatic const int kLimit = 3;\nnamespace json { static Json read(const QString&); }\n"
             "static_assert(sizeof(int) == 4);\n",
             ["s", "kLimit", "json::read"]),
            ("attributes before a declaration",
             "namespace {\n[[nodiscard]] int f();\n[[maybe_unused]] const int kUnused = 0;\nalignas(8) char buffer[16];\n}",
             ["f", "kUnused", "buffer"]),
        ]
        for label, code, expected in cases:
            with self.subTest(label):
                self.assertEqual(names(code), expected)

    def test_what_does_not(self):
        cases = [
            ("members of a class, static ones too",
             "namespace {\nstruct S {\n    static int count;\n    static void make() {}\n    void f();\n"
             "    friend void PrintTo(const S&, std::ostream*) {}\n    enum Inner { kInner };\n};\n}",
             ["S"]),
            ("members defined out of their class",
             "namespace {\nstruct S { S(); static int count; void f(); struct Nested; };\n}\n"
             "int S::count = 0;\nS::S() : a{1}, b(2) {}\nvoid S::f() {}\nstruct S::Nested {};\n"
             "namespace { void after() {} }",
             ["S", "after"]),
            ("a member operator= defined out of its class does not swallow what follows",
             "Rows& Rows::operator=(const Rows& other)\n{\n    swap(other);\n    return *this;\n}\n"
             "namespace {\nint next();\n}",
             ["next"]),
            ("what a function body holds",
             "void run()\n{\n    static int calls = 0;\n    struct Local {};\n    auto l = [] { static int inner; };\n}\n"
             "int value() { static const QString kText = QStringLiteral(\"}\"); return 0; }",
             []),
            ("names outside an anonymous namespace without static",
             "int visible();\nconst QString& text();\nnamespace named { void g(); int x = 1; }\nstruct Public {};",
             []),
            ("declarations that add no name",
             "namespace {\nusing namespace std::chrono_literals;\nusing ::testing::_;\nnamespace fs = std::filesystem;\n"
             "extern int elsewhere;\nstatic_assert(true, \"x\");\ntemplate class Box<int>;\n}\nextern \"C\" { int c_function(); }",
             []),
            ("macros, test bodies and the preprocessor",
             "namespace {\n#define HELPER static int hidden;\n#include \"other.h\"\n"
             "TEST_F(Suite, Name)\n{\n    static int x;\n}\nQ_DECLARE_METATYPE(Foo)\nINSTANTIATE_TEST_SUITE_P(All, Suite, "
             "::testing::Values(1), [](const auto& info) { return info.name; });\nstruct After {};\n}",
             ["After"]),
            ("comments and literals that look like code",
             "namespace {\n// namespace { void commented(); }\n/* static int block; } */\n"
             "const char* kSql = R\"(SELECT '{' FROM t; })\";\nconst char kBrace = '{';\nconst int kMillion = 1'000'000;\n"
             "const char* kEscaped = \"\\\"}\";\nvoid last();\n}",
             ["kSql", "kBrace", "kMillion", "kEscaped", "last"]),
        ]
        for label, code, expected in cases:
            with self.subTest(label):
                self.assertEqual(names(code), expected)

    def test_lines_are_the_declarations_own(self):
        code = "namespace {\n\n/* two\nlines */\nconst char* kSql = R\"(\n{\n)\";\n\nvoid after();\n}"
        self.assertEqual(check.private_names(code), [("kSql", 5), ("after", 9)])


class Repeats(unittest.TestCase):
    def run_check(self, files, targets):
        with tempfile.TemporaryDirectory() as root:
            for name, code in files.items():
                with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                    f.write(code)
            listing = os.path.join(root, "sources.txt")
            with open(listing, "w", encoding="utf-8") as f:
                for target, members in targets.items():
                    for name in members:
                        f.write(f"{target}\t{os.path.join(root, name)}\n")
            out = io.StringIO()
            with redirect_stdout(out), redirect_stderr(io.StringIO()):
                rc = check.main(["--sources", listing, "--root", root])
            return rc, out.getvalue()

    # The gift form's and the export screen's helper: the same name, its arguments the
    # other way round; batched together the form's call reached the export screen's.
    FORM = ("namespace {\n\nQVariantMap item(const QString& label, const QVariant& key)\n{\n    return {};\n}\n\n}\n"
            "void Form::show() { item(label, key); }\n")
    EXPORTS = "namespace {\nQVariantMap item(const QVariant& key, const QString& label) { return {}; }\n}\n"

    def test_a_repeat_in_one_target_fails_naming_every_place(self):
        rc, out = self.run_check({"form.cpp": self.FORM, "exports.cpp": self.EXPORTS, "other.cpp": "int x;"},
                                 {"solvendara_ui": ["form.cpp", "exports.cpp", "other.cpp"]})
        self.assertEqual(rc, 1)
        self.assertIn("solvendara_ui: private name 'item' is declared in 2 of its files:", out)
        self.assertIn("  exports.cpp:2\n", out)
        self.assertIn("  form.cpp:3\n", out)

    def test_separate_targets_and_distinct_names_pass(self):
        renamed = self.EXPORTS.replace("item(", "exportOption(")
        cases = [
            ("the same name in two targets", {"solvendara_ui": ["form.cpp"], "solvendara_data": ["exports.cpp"]},
             self.EXPORTS),
            ("names of their own", {"solvendara_ui": ["form.cpp", "exports.cpp"]}, renamed),
        ]
        for label, targets, exports in cases:
            with self.subTest(label):
                rc, out = self.run_check({"form.cpp": self.FORM, "exports.cpp": exports}, targets)
                self.assertEqual(rc, 0, out)
                self.assertIn("No private name repeats", out)

    def test_an_empty_list_is_an_error(self):
        rc, _ = self.run_check({}, {})
        self.assertEqual(rc, 2)


if __name__ == "__main__":
    unittest.main()
