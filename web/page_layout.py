#!/usr/bin/env python3
"""The page's controls, generated from the window's layout (layout/make_layout.py
reads window/Main.ui.in): their markup in the window's nesting, with captions,
accelerators, first state and the names screen readers say, and their places
and sizes in design pixels as style rules. assemble.py puts the markup at
@CONTROLS@ in page.html and the rules at /* @PLACES@ */ in page.css.

  page_layout.py VERSION [ROOT]   prints the markup and the rules
"""
import html
import json
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "layout"))
from make_layout import ROOT, read_layout  # noqa: E402

# The window's three Western labels under its tabbed controls, in the page's
# serif face (page.css gives their sizes), the name of the program its heading.
SERIF = {"Label7": "h1", "Label8": "span", "Label9": "span"}
FIELD_ATTRIBUTES = 'autocomplete="off" autocapitalize="off" autocorrect="off" spellcheck="false"'


def e(text):
    return html.escape(text, quote=True)


def accelerator(caption):
    """The letter after "&", or None."""
    found = re.search(r"&(.)", caption)
    return found.group(1) if found else None


def drawn(caption):
    """A caption as drawn: the accelerator's letter underlined, no "&"."""
    return re.sub(r"&(.)", lambda m: f"<u>{e(m.group(1))}</u>", e(caption).replace("&amp;", "&"))


def markup(layout):
    controls = layout["controls"]
    children = {}
    for i, c in enumerate(controls):
        children.setdefault(c["parent"], []).append(i)
    # Each field's accelerator is its label's.
    field_keys = {c["buddy"]: accelerator(c["caption"][0]) for c in controls if c["buddy"] >= 0}

    def keys(letter):
        return f' data-accel="{e(letter.lower())}"', f' aria-keyshortcuts="Alt+{e(letter.upper())}"'

    def control(i, indent):
        c = controls[i]
        name, kind, pad = c["name"], c["kind"], "  " * indent
        caption = c["caption"][0]
        if kind == "PageControl":
            pages = children.get(i, [])
            shown = controls[pages[c["current"] if c["current"] >= 0 else 0]]["name"]
            lines = [f'{pad}<div class="pagecontrol at-{name}">',
                     f'{pad}  <div id="{name}" class="strip" role="tablist" tabindex="0" '
                     f'aria-labelledby="{shown}Tab" aria-activedescendant="{shown}Tab">']
            for p in pages:
                sheet = controls[p]
                lines.append(f'{pad}    <div id="{sheet["name"]}Tab" class="tab" role="tab" '
                             f'aria-selected="{"true" if sheet["name"] == shown else "false"}" '
                             f'aria-controls="{sheet["name"]}"><span class="cap">{drawn(sheet["caption"][0])}</span></div>')
            lines.append(f"{pad}  </div>")
            for p in pages:
                sheet = controls[p]["name"]
                lines.append(f'{pad}  <div id="{sheet}" class="sheet" role="tabpanel" aria-labelledby="{sheet}Tab"'
                             f'{"" if sheet == shown else " hidden"}>')
                lines += [control(k, indent + 2) for k in children.get(p, [])]
                lines.append(f"{pad}  </div>")
            lines.append(f"{pad}</div>")
            return "\n".join(lines)
        if kind == "GroupBox":
            lines = [f'{pad}<div id="{name}" class="group" role="group" aria-labelledby="{name}Caption">',
                     f'{pad}  <span id="{name}Caption" class="caption">{drawn(caption)}</span>']
            lines += [control(k, indent + 1) for k in children.get(i, [])]
            lines.append(f"{pad}</div>")
            return "\n".join(lines)
        if kind == "Label":
            if name in SERIF:
                tag = SERIF[name]
                return f'{pad}<{tag} id="{name}" class="serif">{drawn(caption)}</{tag}>'
            if c["buddy"] >= 0:
                accel, _ = keys(accelerator(caption))
                return (f'{pad}<span id="{name}" class="label"{accel} data-for="{controls[c["buddy"]]["name"]}" '
                        f'aria-hidden="true">{drawn(caption)}</span>')
            return f'{pad}<span id="{name}" class="label">{drawn(caption)}</span>'
        if kind == "Edit":
            shortcut = keys(field_keys[i])[1] if field_keys.get(i) else ""
            result = " result" if c["readOnly"] else ""
            state = (" readonly" if c["readOnly"] else "") + (f' value="{e(c["text"])}"' if c["text"] else "")
            return (f'{pad}<input id="{name}" disabled class="edit{result}" type="text"{state}'
                    f' aria-label="{e(c["accessibleName"])}"{shortcut} {FIELD_ATTRIBUTES}>')
        if kind == "Button":
            accel, shortcut = keys(accelerator(caption)) if accelerator(caption) else ("", "")
            return (f'{pad}<button id="{name}" disabled class="button" type="button"{accel} '
                    f'aria-label="{e(c["accessibleName"])}"{shortcut}>{drawn(caption)}</button>')
        if kind == "CheckBox":
            return (f'{pad}<label class="check at-{name}"><input id="{name}" disabled type="checkbox" autocomplete="off"'
                    f'{" checked" if c["checked"] else ""} aria-label="{e(c["accessibleName"])}">'
                    f'<span>{drawn(caption)}</span></label>')
        if kind == "Image":
            return (f'{pad}<img id="{name}" alt="{e(c["accessibleName"])}" width="{c["width"]}" height="{c["height"]}" '
                    'src="@ICON_32@" srcset="@ICON_SVG@ 2x">')
        sys.exit(f"page_layout.py: {name}: no markup for a {kind}")

    return "\n".join(control(i, 1) for i in children.get(0, []))


def places(layout):
    """Each control's place and size: labels and check boxes at least their
    design width (they grow to show their whole text, as in the window)."""
    rules = [f':root {{ --client-width: {layout["clientWidth"]}px; --client-height: {layout["clientHeight"]}px; }}']
    for c in layout["controls"]:
        kind, name = c["kind"], c["name"]
        if kind == "Form":
            continue
        selector = f".at-{name}" if kind in ("PageControl", "CheckBox") else f"#{name}"
        width = "min-width" if kind in ("Label", "CheckBox") else "width"
        rules.append(f'{selector} {{ left: {c["x"]}px; top: {c["y"]}px; {width}: {c["width"]}px; height: {c["height"]}px; }}')
    return "\n".join(rules) + "\n"


def sign_timings(path):
    """kelvaro/sign_timings.h's timings, from the JSON its tool wrote from the
    header's own list (web/tools/page_constants_json.cpp)."""
    values = json.loads(pathlib.Path(path).read_text(encoding="utf-8"))
    if not values or not all(isinstance(value, int) and value >= 0 for value in values.values()):
        sys.exit(f"page_layout.py: {path}: not the sign timings")
    return values


def page_script_layout(layout, timings):
    """What the page's script takes from the layout: the window's size, its
    tab cycle, and how long hints and the refusal tip wait and stay (the
    timings, from sign_timings())."""
    return {"clientWidth": layout["clientWidth"], "clientHeight": layout["clientHeight"], "tabStops": layout["tabStops"],
            "timings": timings}


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: page_layout.py VERSION [ROOT]")
    found = read_layout(sys.argv[2] if len(sys.argv) > 2 else ROOT, version=sys.argv[1])
    print(markup(found))
    print(places(found))
