"""Joins the page's ES modules into one script, in Python, for a build that
has no npm tools: from the entry modules it follows every import, puts each
module after the ones it imports, and drops the import and export syntax, so
that the modules share one scope (assemble.py wraps it in one function).

Only the forms the page uses are taken, each on a line of its own at the
line's start; any other import or export is refused, as is a cycle, a missing
module, an import of a name the module does not export, and two modules
declaring the same name at their top level (which one scope cannot hold):

  import { a, b } from './x.js';      (or "../", or double quotes; always .js)
  export function f(...) / export async function f(...)
  export const NAME = ...             (and export let, export class)

A module's top-level declarations are the lines that start (at column 0)
with function, async function, const, let, var or class, one name each.

Modules that the build writes (its values: texts, layout, tables, the
WebAssembly module) are given as text for a path, in the same forms.
"""
import pathlib
import re

NAME = r"[A-Za-z_$][\w$]*"
IMPORT = re.compile(r"""import \{([^}]*)\} from (["'])(\.\.?/[^"']*\.js)\2;""")
DECLARATION = re.compile(rf"(export )?(?:async function\*? |function\*? |const |let |var |class )({NAME})\b")
DESTRUCTURING = re.compile(r"(export )?(const|let|var) *[{\[]")
KEYWORD = re.compile(r"\s*(import|export)\b")
DYNAMIC = re.compile(r"\bimport(\s*\(|\.meta\b)")


class ModuleError(Exception):
    """A fault in the modules, said in one line."""


class Module:
    def __init__(self, path, shown, text):
        self.path, self.shown = path, shown
        self.imports = []  # (line number, names, the module's path, the text as written)
        self.exports = set()
        self.declared = {}  # top-level name: line number
        body, imported = [], set()
        for number, line in enumerate(text.split("\n"), 1):
            where = f"{shown}:{number}"
            if line.lstrip().startswith("//"):
                body.append(line)
                continue
            if DYNAMIC.search(line):
                raise ModuleError(f"{where}: a dynamic import or import.meta: the page's script is one file")
            found = IMPORT.fullmatch(line.rstrip())
            if found:
                names = [n.strip() for n in found.group(1).split(",")]
                if not names or not all(re.fullmatch(NAME, n) for n in names):
                    raise ModuleError(f"{where}: only `import {{ name, ... }} from \"./file.js\";` is taken"
                                      " (no `as`, no default)")
                for name in names:
                    if name in imported:
                        raise ModuleError(f"{where}: {name} imported twice")
                    imported.add(name)
                self.imports.append((number, names, (path.parent / found.group(3)).resolve(), found.group(3)))
                continue
            if DESTRUCTURING.match(line):
                raise ModuleError(f"{where}: a destructuring declaration at the top level: declare each name")
            declared = DECLARATION.match(line)
            if declared:
                name = declared.group(2)
                if name in self.declared or name in imported:
                    raise ModuleError(f"{where}: {name} declared twice" if name in self.declared
                                      else f"{where}: {name} is imported and declared")
                self.declared[name] = number
                if declared.group(1):
                    self.exports.add(name)
                    line = line[len("export "):]
            elif KEYWORD.match(line):
                raise ModuleError(f"{where}: unsupported {KEYWORD.match(line).group(1)}: only `import {{ ... }} from"
                                  " \"./file.js\";` and `export` before a function, const, let or class")
            body.append(line)
        self.body = "\n".join(body)


def bundle(entries, base, generated=None):
    """The modules that `entries` (paths) need, dependencies first, each
    without its import and export syntax: (name, text) pairs. `generated`: the
    text of modules the build writes, by path. Paths in messages are shown
    relative to `base`. Raises ModuleError."""
    generated = {pathlib.Path(p).resolve(): text for p, text in (generated or {}).items()}
    base = pathlib.Path(base).resolve()
    loaded, order, state = {}, [], {}

    def shown(path):
        try:
            return path.relative_to(base).as_posix()
        except ValueError:
            return path.as_posix()

    def load(path, by):
        if path not in loaded:
            if path in generated:
                text = generated[path]
            else:
                try:
                    text = path.read_text(encoding="utf-8")
                except FileNotFoundError:
                    raise ModuleError(f"{by}: no such module: {shown(path)}") from None
            loaded[path] = Module(path, shown(path), text)
        return loaded[path]

    def visit(path, by, chain):
        if state.get(path) == "done":
            return
        if state.get(path) == "open":
            cycle = chain[chain.index(path):] + [path]
            raise ModuleError("import cycle: " + " -> ".join(shown(p) for p in cycle))
        module = load(path, by)
        state[path] = "open"
        for number, names, target, written in module.imports:
            visit(target, f"{module.shown}:{number}", chain + [path])
            missing = [n for n in names if n not in loaded[target].exports]
            if missing:
                raise ModuleError(f"{module.shown}:{number}: {', '.join(missing)} not exported by {written}"
                                  f" ({shown(target)})")
        state[path] = "done"
        order.append(module)

    for entry in entries:
        entry = pathlib.Path(entry).resolve()
        visit(entry, "the page's entry", [])

    owners = {}
    for module in order:
        for name, number in module.declared.items():
            if name in owners:
                raise ModuleError(f"{module.shown}:{number}: {name} is declared at the top level of {owners[name]}"
                                  " too (the modules share one scope)")
            owners[name] = module.shown
    return [(module.shown, module.body) for module in order]
