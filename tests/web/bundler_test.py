#!/usr/bin/env python3
"""The page's module joiner (web/modules.py): what it refuses, each in one
line that names the place, and what it makes of modules it takes; and that
assemble.py stops the build with that one line.

  bundler_test.py SOURCE_DIR BUILT_WEB_DIR   (the built page's folder, for its fields.json)

The fixtures are in tests/web/bundler/: a cycle, an import of a name that is
not exported, two modules with the same top-level name, and modules whose
order must follow their imports.
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
WEB = pathlib.Path(sys.argv[2]).resolve() if len(sys.argv) > 2 else SOURCE / "build/release/web"
sys.path.insert(0, str(SOURCE / "web"))
from modules import ModuleError, bundle  # noqa: E402

FIXTURES = SOURCE / "tests/web/bundler"


class Refusals(unittest.TestCase):
    def refused(self, folder, generated=None):
        with self.assertRaises(ModuleError) as caught:
            bundle([FIXTURES / folder / "main.js"], FIXTURES, generated)
        message = str(caught.exception)
        self.assertNotIn("\n", message)
        return message

    def test_fixtures(self):
        for folder, want in [
            ("cycle", "import cycle: cycle/a.js -> cycle/b.js -> cycle/a.js"),
            ("missing_export", "missing_export/main.js:1: kept not exported by ./lib.js (missing_export/lib.js)"),
            ("duplicate", "duplicate/two.js:1: LIMIT is declared at the top level of duplicate/one.js too"
                          " (the modules share one scope)"),
        ]:
            with self.subTest(folder):
                self.assertEqual(self.refused(folder), want)

    def test_forms_not_taken(self):
        """Each form the joiner does not take, as the first line of an
        entry (given as a generated module), is refused with its line."""
        entry = FIXTURES / "forms" / "main.js"
        for line, want in [
            ("import { early as first } from './early.js';", "only `import { name, ... }"),
            ("import early from './early.js';", "unsupported import"),
            ("import * as early from './early.js';", "unsupported import"),
            ("import './early.js';", "unsupported import"),
            ("import {\n  early,\n} from './early.js';", "unsupported import"),
            ("import { early } from './early';", "unsupported import"),
            ("import { early } from 'early.js';", "unsupported import"),
            ("export default function () {}", "unsupported export"),
            ("export { early };", "unsupported export"),
            ("export const { a, b } = {};", "destructuring"),
            ("const [a, b] = [1, 2];", "destructuring"),
            ("  export function inner() {}", "unsupported export"),
            ("const later = import('./early.js');", "dynamic import"),
            ("const here = import.meta.url;", "dynamic import"),
            ("function twice() {}\nconst twice = 1;", "twice declared twice"),
            ("import { early } from './early.js';\nimport { early } from './early.js';", "early imported twice"),
            ("import { early } from './early.js';\nconst early = 2;", "early is imported and declared"),
            ("import { early } from './gone.js';", "forms/main.js:1: no such module: forms/gone.js"),
        ]:
            with self.subTest(line):
                with self.assertRaises(ModuleError) as caught:
                    bundle([entry], FIXTURES, {entry: line + "\n", FIXTURES / "forms/early.js": "export const early = 1;\n"})
                self.assertIn(want, str(caught.exception))
                self.assertTrue(str(caught.exception).startswith("forms/main.js:"), str(caught.exception))

    def test_missing_entry(self):
        with self.assertRaises(ModuleError) as caught:
            bundle([FIXTURES / "nowhere/main.js"], FIXTURES)
        self.assertEqual(str(caught.exception), "the page's entry: no such module: nowhere/main.js")


class Joined(unittest.TestCase):
    def test_dependencies_first_without_module_syntax(self):
        modules = bundle([FIXTURES / "ordered/main.js"], FIXTURES)
        self.assertEqual([name for name, _ in modules], ["ordered/early.js", "ordered/late.js", "ordered/main.js"])
        text = "".join(body for _, body in modules)
        self.assertNotRegex(text, r"(?m)^\s*(import|export)\b")
        self.assertIn("const EARLY = 1;\n", text)
        self.assertIn("async function late(n) {\n", text)
        self.assertIn("// The entry: imports in this order.\n", text)  # comments stay: assemble.py drops them
        # The same sources give the same text.
        self.assertEqual(modules, bundle([FIXTURES / "ordered/main.js"], FIXTURES))

    def test_generated_module_and_shared_dependency_once(self):
        entry = FIXTURES / "ordered/main.js"
        values = FIXTURES / "ordered/values.js"
        modules = bundle([entry, FIXTURES / "ordered/late.js"], FIXTURES,
                         {entry: "import { VALUE } from './values.js';\n\nVALUE;\n", values: "export const VALUE = 2;\n"})
        self.assertEqual([name for name, _ in modules],
                         ["ordered/values.js", "ordered/main.js", "ordered/early.js", "ordered/late.js"])


class BuildStops(unittest.TestCase):
    def test_cycle_stops_assemble_with_one_line(self):
        """The page's own modules with a cycle planted: assemble.py fails
        and says only that."""
        with tempfile.TemporaryDirectory() as scratch:
            scratch = pathlib.Path(scratch)
            shutil.copytree(SOURCE / "web/page", scratch / "web/page")
            shutil.copy(SOURCE / "web/engine.js", scratch / "web/engine.js")
            # The cycle first, where the joiner starts: main.js's first import.
            main = scratch / "web/page/js/main.js"
            lines = main.read_text(encoding="utf-8").split("\n")
            first = lines.index("import { findControls } from './controls.js';")
            main.write_text("\n".join([lines.pop(first)] + lines), encoding="utf-8")
            texts = scratch / "web/page/js/texts.js"
            texts.write_text("import { findControls } from './controls.js';\n" + texts.read_text(encoding="utf-8"))
            controls = scratch / "web/page/js/controls.js"
            controls.write_text("import { pageTexts } from './texts.js';\n" + controls.read_text(encoding="utf-8"))
            (scratch / "kelvaro.wasm").write_bytes(b"\0asm\1\0\0\0")
            run = subprocess.run([sys.executable, str(SOURCE / "web/assemble.py"), "--wasm", str(scratch / "kelvaro.wasm"),
                                  "--fields", str(WEB / "fields.json"), "--contract", str(WEB / "contract.json"),
                                  "--timings", str(WEB / "sign_timings.json"), "--version", "1.00",
                                  "--page", str(scratch / "web/page"),
                                  "--icons", str(SOURCE / "resources"), "--out", str(scratch / "out")],
                                 capture_output=True, text=True)
            self.assertNotEqual(run.returncode, 0)
            self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
            self.assertRegex(run.stderr, r"^assemble\.py: import cycle: \S*web/page/js/controls\.js -> "
                                         r"\S*web/page/js/texts\.js -> \S*web/page/js/controls\.js\n$")
            self.assertFalse((scratch / "out/kelvaro.html").exists())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
