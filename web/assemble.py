#!/usr/bin/env python3
"""Writes the web page from its parts: OUT/kelvaro.html, one self-contained
file (markup, style, script and the WebAssembly module), and OUT/site/, the
same page for hosting as an installable offline web app (index.html, a web app
manifest with the icons, a service worker that caches the page).

The Content-Security-Policy allows the one inline script and style by their
hashes, so they are computed here from the exact text written. The page's
hints and refusal texts come from the window's sources (page_texts.py); they
are also written to OUT/texts.json for the tests. Its controls' markup and
places come from the window's layout, window/Main.ui.in (page_layout.py),
which is also written to OUT/layout.json.

The field table (the fields' numbers, limits and default texts, the reasons a
field stops) comes as the JSON its tool wrote from kelvaro/field_table.h; it
becomes the loader's KELVARO_FIELDS, also written to OUT/fields.js (and the
table to OUT/fields.json). The module's contract with the loader and the
window's sign timings come the same way, from contract.h and
kelvaro/sign_timings.h as their tool wrote them (contract.json,
sign_timings.json); the contract becomes the loader's KELVARO_CONTRACT (also
OUT/contract.js).

The script is ES modules (js/*.js and engine.js), joined here by modules.py:
from js/main.js (and js/update.js, the service worker's registration, in the
hosted page only) every import is followed, each module put after those it
imports, their import and export syntax and comment lines dropped, and the
whole run as one strict function. The build's values come as the modules
"./generated.js" that only this script writes: beside engine.js the module
(KELVARO_WASM_BASE64), KELVARO_CONTRACT and KELVARO_FIELDS, beside the page's
modules PAGE_TEXTS and PAGE_LAYOUT. The loader alone with its values is also
OUT/loader.js, a plain script declaring loadKelvaroEngine, for the Node
checks and the benchmark. A fault in the modules (a cycle, a missing module
or export, a name two modules declare) stops the build with one line.

  assemble.py --wasm kelvaro.wasm --fields fields.json --contract contract.json --timings sign_timings.json
              --page web/page --icons resources --out build/web --version V
"""
import argparse
import base64
import hashlib
import html
import json
import pathlib
import re
import sys
import urllib.parse

from modules import ModuleError, bundle
from page_layout import markup, page_script_layout, places, read_layout, sign_timings
from page_texts import page_texts

HERE = pathlib.Path(__file__).resolve().parent

# The page's entry modules (js/): the page, and the service worker's
# registration, only in the hosted page.
MAIN_SCRIPT = "main.js"
SITE_SCRIPT = "update.js"

DESCRIPTION = ("Kelvaro makes a password from two keywords, the same one every time, or a random one. "
               "It runs in this page, on this device.")

# Nothing may be submitted, and no base may redirect the page's links.
POLICY_TAIL = "; form-action 'none'; base-uri 'none'"

# Where the worker's list of files goes (an empty list as written, so that
# sw.js is a script as it stands).
FILES_MARK = "/* @FILES@ */ {}"

ICONS = [("kelvaro-128.png", "128x128", "image/png"), ("kelvaro-256.png", "256x256", "image/png"),
         ("kelvaro.svg", "any", "image/svg+xml")]


def compact(script):
    """The script without its comment lines and indentation: the sources keep
    them, the page is smaller. (No string or template of these scripts spans lines.)"""
    lines = (line.strip() for line in script.split("\n"))
    return "\n".join(line for line in lines if line and not line.startswith("//")) + "\n"


def compact_style(style):
    return re.sub(r"\s*\n\s*", "\n", re.sub(r"/\*.*?\*/", "", style, flags=re.S)).strip() + "\n"


def sha256(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def integrity(data):
    return "sha256-" + base64.b64encode(hashlib.sha256(data).digest()).decode()


def contract(path):
    """The module's contract.h as the loader's constants, from the JSON its
    tool wrote from the header's own list (web/tools/page_constants_json.cpp)."""
    values = json.loads(pathlib.Path(path).read_text(encoding="utf-8"))
    if not values or not all(isinstance(value, int) for value in values.values()):
        sys.exit(f"assemble.py: {path}: not the contract's constants")
    return "const KELVARO_CONTRACT = " + json.dumps(values, separators=(",", ":")) + ";\n"


def page(parts, script, csp, head_extra=""):
    return (
        '<!doctype html><html lang="en"><head><meta charset="utf-8">'
        f'<meta name="kelvaro-commit" content="{parts["commit"]}">'
        f'<meta http-equiv="Content-Security-Policy" content="{html.escape(csp)}">'
        '<meta name="viewport" content="width=device-width,initial-scale=1">'
        '<title>Kelvaro</title>'
        f'<meta name="description" content="{html.escape(DESCRIPTION)}">'
        f'<link rel="icon" href="{parts["favicon"]}">{head_extra}'
        f'<style>{parts["page.css"]}</style></head>'
        f'<body>{parts["page.html"]}<script>{script}</script></body></html>\n'
    )


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wasm", required=True)
    ap.add_argument("--fields", required=True)
    ap.add_argument("--contract", required=True, help="contract.h's constants, as kelvaro_page_constants_json wrote them")
    ap.add_argument("--timings", required=True, help="sign_timings.h's, as the same tool wrote them")
    ap.add_argument("--page", required=True)
    ap.add_argument("--icons", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--version", required=True, help="the version the page shows (the build's PROJECT_VERSION)")
    ap.add_argument("--commit", default="unknown", help="the commit the page is built from")
    args = ap.parse_args()
    page_dir, icons, out = pathlib.Path(args.page), pathlib.Path(args.icons), pathlib.Path(args.out)

    parts = {}
    for name in ("page.html", "page.css"):
        parts[name] = (page_dir / name).read_text(encoding="utf-8")
    layout = read_layout(version=args.version, fields_json=args.fields)
    timings = sign_timings(args.timings)
    for name, mark, text in (("page.html", "@CONTROLS@", markup(layout)), ("page.css", "/* @PLACES@ */", places(layout))):
        if parts[name].count(mark) != 1:
            sys.exit(f"assemble.py: {name} must have {mark} once, where the window's controls go")
        parts[name] = parts[name].replace(mark, text)
    parts["page.html"] = parts["page.html"].replace("@TITLE@", html.escape(layout["title"]))
    parts["page.css"] = compact_style(parts["page.css"])
    # The commit, for anyone who rebuilds the page to compare it: in the head
    # for scripts (scripts/check-artefact.sh), and on the version label, where
    # a user points at it.
    if not re.fullmatch(r"[0-9a-f]{7,64}|unknown", args.commit):
        sys.exit(f"assemble.py: --commit {args.commit!r} is no commit id")
    parts["commit"] = args.commit
    if parts["page.html"].count('id="Label8"') != 1:
        sys.exit("assemble.py: page.html must have one Label8, the version label")
    parts["page.html"] = parts["page.html"].replace('id="Label8"', f'id="Label8" title="Built from commit {args.commit}"')
    for name, text in parts.items():
        if "</script" in text.lower() or "</style" in text.lower():
            sys.exit(f"assemble.py: {name} must not close its own element")
    js = page_dir / "js"

    def bundled(entries):
        """The modules the entries need, dependencies first, as one text."""
        try:
            modules = bundle(entries, HERE.parent, generated)
        except ModuleError as error:
            sys.exit(f"assemble.py: {error}")
        compacted = [compact(text) for _, text in modules]
        for (name, _), text in zip(modules, compacted):
            if "</script" in text.lower():
                sys.exit(f"assemble.py: {name} must not close its own element")
        return "".join(compacted)

    def data_url(name, kind):
        return f"data:{kind};base64," + base64.b64encode((icons / name).read_bytes()).decode()

    parts["favicon"] = data_url("kelvaro-32.png", "image/png")
    # The window's 32-pixel icon, and its drawing where a pixel is smaller.
    # (The drawing as text, without its comments: it compresses with the page.)
    svg = re.sub(r"<!--.*?-->|\n\s*", lambda m: "" if m.group(0).startswith("<!--") else " ",
                 (icons / "kelvaro.svg").read_text(encoding="utf-8"), flags=re.S)
    parts["page.html"] = (parts["page.html"].replace("@ICON_32@", parts["favicon"])
                          .replace("@ICON_SVG@", "data:image/svg+xml," + urllib.parse.quote(svg, safe="=:/;,'()-.")))
    fields = json.loads(pathlib.Path(args.fields).read_text(encoding="utf-8"))
    texts = page_texts(fields=fields)

    wasm = base64.b64encode(pathlib.Path(args.wasm).read_bytes()).decode()
    constants = contract(args.contract)
    field_table = "const KELVARO_FIELDS = " + json.dumps(fields, separators=(",", ":")) + ";\n"
    out.mkdir(parents=True, exist_ok=True)
    (out / "contract.js").write_text(constants, encoding="utf-8")
    (out / "fields.js").write_text(field_table, encoding="utf-8")
    # The table itself too, for the checks that put a page together again.
    (out / "fields.json").write_text(json.dumps(fields, indent=1) + "\n", encoding="utf-8")
    # The build's values, as the modules that import them: the loader's
    # (web/generated.js) and the page's (web/page/js/generated.js).
    generated = {
        HERE / "generated.js": (f'export const KELVARO_WASM_BASE64="{wasm}";\n'
                                + "export " + constants + "export " + field_table),
        js / "generated.js": ("export const PAGE_TEXTS = " + json.dumps(texts, ensure_ascii=False) + ";\n"
                              + "export const PAGE_LAYOUT = "
                              + json.dumps(page_script_layout(layout, timings), separators=(",", ":")) + ";\n"),
    }

    # The page's modules in one strict function: nothing of them is global.
    def page_script(with_site):
        entries = [js / MAIN_SCRIPT] + ([js / SITE_SCRIPT] if with_site else [])
        return "(() => {\n'use strict';\n" + bundled(entries) + "})();\n"

    script = page_script(False)
    # The loader alone with its values, as a plain script that declares
    # loadKelvaroEngine, for the Node checks and the benchmark.
    (out / "loader.js").write_text("'use strict';\n" + bundled([HERE / "engine.js"]), encoding="utf-8")
    style = sha256(parts["page.css"])

    # From disk: nothing may be fetched at all.
    csp = (f"default-src 'none'; script-src {sha256(script)} 'wasm-unsafe-eval'; style-src {style}; "
           "img-src data:" + POLICY_TAIL)
    out.mkdir(parents=True, exist_ok=True)
    (out / "kelvaro.html").write_text(page(parts, script, csp), encoding="utf-8")
    (out / "texts.json").write_text(json.dumps(texts, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
    (out / "layout.json").write_text(json.dumps(layout, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")

    # Hosted: the same page, its manifest, icons and service worker, all from
    # its own origin.
    site = out / "site"
    site.mkdir(exist_ok=True)
    site_script = page_script(True)
    site_csp = (f"default-src 'none'; script-src {sha256(site_script)} 'wasm-unsafe-eval'; style-src {style}; "
                "img-src data:; manifest-src 'self'; worker-src 'self'" + POLICY_TAIL)
    manifest = {
        "name": "Kelvaro",
        "short_name": "Kelvaro",
        "description": "パスワードを作る / makes passwords",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "background_color": "#f0f0f0",
        "theme_color": "#f0f0f0",
        # As data: URLs, which the page's img-src allows: the browser checks
        # a manifest's icons against it, and a policy that let images come
        # from the origin would let an injected one carry data out there.
        "icons": [{"src": data_url(n, t), "sizes": s, "type": t, "purpose": "any"} for n, s, t in ICONS],
    }
    served = {"manifest.webmanifest": (json.dumps(manifest, ensure_ascii=False, indent=1) + "\n").encode()}
    # The build, as the page and its worker name it: everything the page is
    # made of. The page compares it with the worker's to word its update note.
    build = hashlib.sha256(site_script.encode() + parts["page.css"].encode() + parts["page.html"].encode()
                           + b"".join(served[n] for n in sorted(served))).hexdigest()[:16]
    head = f'<meta name="kelvaro-build" content="{build}"><link rel="manifest" href="manifest.webmanifest">'
    served["index.html"] = page(parts, site_script, site_csp, head).encode()
    for name, data in served.items():
        (site / name).write_bytes(data)
    # Nothing left of an earlier build that served more.
    for stale in site.iterdir():
        if stale.name not in served and stale.name != "sw.js":
            stale.unlink()
    # The worker caches every file it serves ("./" is index.html, as the
    # host hands it out) and is named after all of them and its own code.
    worker = (HERE / "sw.js").read_text(encoding="utf-8")
    if worker.count(FILES_MARK) != 1:
        sys.exit(f"assemble.py: sw.js must have {FILES_MARK} once, where its files go")
    files = {"./": integrity(served["index.html"])}
    files.update((name, integrity(served[name])) for name in sorted(served))
    version = hashlib.sha256(worker.encode() + json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    worker = (worker.replace("@CACHE@", "kelvaro-" + version).replace("@BUILD@", build)
              .replace(FILES_MARK, json.dumps(files, indent=1)))
    (site / "sw.js").write_text(worker, encoding="utf-8")


if __name__ == "__main__":
    main()
