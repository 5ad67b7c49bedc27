#!/usr/bin/env python3
"""The window's layout, read from its one source: window/Main.ui.in (the Qt
window's form, as uic compiles it) and the English catalogue
window/translations/kelvaro_en.ts. Every front takes its controls from here:
the Qt window through uic, the web page through assemble.py (page_layout.py),
a native window through the generated header kelvaro/layout.h, and the tests
through the JSON.

  make_layout.py --version 1.00 [--json OUT.json] [--header OUT/kelvaro/layout.h] | --size

The version (the label "Version 1.00") is the build's PROJECT_VERSION, which
CMake passes; --size needs none.

Each control has its design kind, parent, place and size (design pixels in
the parent's client area), captions and hints in both languages, tab order,
byte limit and first state. The tab order is the form's <tabstops> list: the
cycle the Tab key walks (`tabIndex`), and from it each control's position
among its siblings (`tabOrder`), the order a native dialog creates them in.
"""
import argparse
import json
import pathlib
import sys
import xml.etree.ElementTree as ET

ROOT = pathlib.Path(__file__).resolve().parent.parent

KINDS = {"QTabWidget": "PageControl", "QGroupBox": "GroupBox", "QPushButton": "Button",
         "QLineEdit": "Edit", "QCheckBox": "CheckBox"}
# A tabbed page's client area inside its tabbed control: below the tab strip,
# inside the frame (as a native tab control lays it out at 96 dpi).
SHEET_INSET = {"left": 4, "top": 24, "right": 4, "bottom": 4}
# The fields' byte limits, by the constant that codepage's field rules name
# them by (the fields the window limits).
def fail(message):
    sys.exit("make_layout.py: " + message)


def catalogue(root, context_name):
    for context in ET.parse(root / "window/translations/kelvaro_en.ts").getroot().iter("context"):
        if context.findtext("name") == context_name:
            return {m.findtext("source"): m.findtext("translation") for m in context.iter("message")}
    fail(f"no context {context_name} in kelvaro_en.ts")


def field_facts(fields_json):
    """Each field's limit and first text, by control, from the field table
    (kelvaro/field_table.h, as its tool writes it): they are the table's, not
    the layout's."""
    if not fields_json:
        return {}
    table = json.loads(pathlib.Path(fields_json).read_text(encoding="utf-8"))
    return {f["control"]: {"maxBytes": f["maxBytes"] or 0, "text": f["defaultText"]} for f in table["fields"]}


def read_layout(root=ROOT, *, version, fields_json=None):
    """The layout, with the version its label shows; with the field table's
    JSON, each field's limit and first text too (the page's build needs them,
    the C++ header looks them up)."""
    root = pathlib.Path(root)
    if not version:
        fail("no version: pass the project's (--version)")
    english = catalogue(root, "TForm1")
    facts = field_facts(fields_json)
    ui = ET.fromstring((root / "window/Main.ui.in").read_text(encoding="utf-8"))

    def texts(node, where):
        """A string property as [Japanese, English]: a translatable text from
        the catalogue; one that names the version is the same in both, as
        the catalogue may not have caught up with a new version yet."""
        if node is None:
            return ["", ""]
        text = (node.text or "").replace("@PROJECT_VERSION@", version)
        if node.get("notr") == "true" or ("@PROJECT_VERSION@" in (node.text or "") and not english.get(text)):
            return [text, text]
        if not english.get(text):
            fail(f"{where}: no English for {text!r} in kelvaro_en.ts (update_translations)")
        return [text, english[text]]

    def prop(widget, name):
        for p in widget.findall("property"):
            if p.get("name") == name:
                return p
        return None

    def value(widget, name, default):
        p = prop(widget, name)
        if p is None:
            return default
        child = p[0]
        if child.tag == "bool":
            return child.text == "true"
        if child.tag == "number":
            return int(child.text)
        return child.text or ""

    controls = []

    def add(widget, parent, parent_class):
        name, cls = widget.get("name"), widget.get("class")
        if parent is None:
            kind = "Form"
        elif parent_class == "QTabWidget":
            kind = "TabSheet"
        elif cls == "QLabel":
            kind = "Label" if prop(widget, "text") is not None else "Image"
        elif cls in KINDS:
            kind = KINDS[cls]
        else:
            fail(f"{name}: no kind for class {cls}")
        if kind == "TabSheet":
            frame = controls[parent]
            rect = {"x": SHEET_INSET["left"], "y": SHEET_INSET["top"],
                    "width": frame["width"] - SHEET_INSET["left"] - SHEET_INSET["right"],
                    "height": frame["height"] - SHEET_INSET["top"] - SHEET_INSET["bottom"]}
        else:
            r = prop(widget, "geometry")
            if r is None:
                fail(f"{name}: no geometry")
            rect = {k: int(r.find("rect/" + tag).text) for k, tag in
                    (("x", "x"), ("y", "y"), ("width", "width"), ("height", "height"))}
        if kind == "Form":
            caption = texts(prop(widget, "windowTitle").find("string"), name)
        elif kind == "TabSheet":
            caption = texts(next(a for a in widget.findall("attribute") if a.get("name") == "title").find("string"),
                            name)
        elif kind == "GroupBox":
            caption = texts(prop(widget, "title").find("string"), name)
        elif kind in ("Label", "Button", "CheckBox"):
            caption = texts(prop(widget, "text").find("string"), name)
        else:
            caption = ["", ""]
        hint = prop(widget, "toolTip")
        buddy = prop(widget, "buddy")
        accessible = prop(widget, "accessibleName")
        control = {
            "name": name, "class": cls, "kind": kind, "parent": parent, **rect,
            "caption": caption, "hint": texts(hint.find("string") if hint is not None else None, name),
            "accessibleName": accessible.findtext("string") if accessible is not None else "",
            "tabOrder": -1, "tabIndex": -1,
            "buddy": buddy.findtext("cstring") if buddy is not None else None,
            "maxBytes": facts.get(name, {}).get("maxBytes", 0),
            "readOnly": value(widget, "readOnly", False), "checked": value(widget, "checked", False),
            "isDefault": value(widget, "defaultButton", False), "enabled": value(widget, "enabled", True),
            "text": facts.get(name, {}).get("text", "") if kind == "Edit" else "",
            "current": value(widget, "currentIndex", -1),
        }
        controls.append(control)
        index = len(controls) - 1
        for child in widget.findall("widget"):
            add(child, index, cls)

    form = ui.find("widget")
    add(form, None, None)
    by_name = {c["name"]: i for i, c in enumerate(controls)}
    if len(by_name) != len(controls):
        fail("two controls share a name")
    for c in controls:
        if c["buddy"] is not None and c["buddy"] not in by_name:
            fail(f"{c['name']}: buddy {c['buddy']} is no control")
        c["buddy"] = by_name.get(c["buddy"], -1)

    # The tab cycle, and each control's place among its siblings: a container
    # (a group frame) comes where its first stop does.
    stops = [t.text for t in ui.iterfind("tabstops/tabstop")]
    if not stops:
        fail("Main.ui.in has no <tabstops>")
    for i, name in enumerate(stops):
        if name not in by_name:
            fail(f"tab stop {name} is no control")
        if controls[by_name[name]]["kind"] in ("Form", "TabSheet", "GroupBox", "Label", "Image"):
            fail(f"tab stop {name}: a {controls[by_name[name]]['kind']} takes no focus")
        controls[by_name[name]]["tabIndex"] = i
    for c in controls:
        if c["kind"] in ("Edit", "Button", "CheckBox", "PageControl") and c["tabIndex"] < 0:
            fail(f"{c['name']} is missing from <tabstops>")
    if len(set(stops)) != len(stops):
        fail("a control is twice in <tabstops>")
    first_stop = {}
    for i, c in enumerate(controls):
        if c["tabIndex"] >= 0:
            j = i
            while j is not None and j >= 0:
                first_stop[j] = min(first_stop.get(j, c["tabIndex"]), c["tabIndex"])
                j = controls[j]["parent"]
    for parent in range(len(controls)):
        siblings = [i for i, c in enumerate(controls) if c["parent"] == parent and i in first_stop
                    and c["kind"] != "TabSheet"]
        for n, i in enumerate(sorted(siblings, key=first_stop.get)):
            controls[i]["tabOrder"] = n

    for c in controls:
        c["parent"] = -1 if c["parent"] is None else c["parent"]
        c["parentName"] = controls[c["parent"]]["name"] if c["parent"] >= 0 else ""
    form_control = controls[0]
    return {"title": form_control["caption"][0], "version": version,
            "clientWidth": form_control["width"], "clientHeight": form_control["height"],
            "tabStops": stops, "controls": controls}


def c_string(text):
    """A C++ string literal of the text's UTF-8 bytes, in octal escapes beyond
    ASCII: the same bytes whatever character set a compiler reads sources in."""
    out = []
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        if ch in '"\\':
            out.append("\\" + ch)
        elif byte < 0x20 or byte > 0x7e:
            out.append(f"\\{byte:03o}")
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def header(layout):
    def b(v):
        return "true" if v else "false"

    # A field's limit and first text are looked up in the field table.
    def limit(c):
        return f'MaxBytesOf("{c["name"]}")' if c["kind"] == "Edit" else "0"

    def text(c):
        return f'DefaultTextOf("{c["name"]}")' if c["kind"] == "Edit" else '""'
    rows = []
    for c in layout["controls"]:
        rows.append(
            f'    {{"{c["name"]}", Kind::{c["kind"]}, {c["parent"]}, {c["x"]}, {c["y"]}, {c["width"]}, {c["height"]}, '
            f'{c_string(c["caption"][0])}, {c_string(c["caption"][1])}, {c_string(c["hint"][0])}, '
            f'{c_string(c["hint"][1])}, {c["tabOrder"]}, {c["buddy"]}, {limit(c)}, {b(c["readOnly"])}, '
            f'{b(c["checked"])}, {b(c["isDefault"])}, {b(c["enabled"])}, {text(c)}, {c["tabIndex"]}, '
            f'{c["current"]}}},')
    return f"""// Generated by layout/make_layout.py from window/Main.ui.in and
// window/translations/kelvaro_en.ts: edit those, not this.
// The main window's controls for a front without Qt: plain data, no toolkit.
// Each field's limit and first text come from the field table.
#pragma once

#include <string_view>

#include "kelvaro/field_table.h"

namespace kelvaro::layout {{

// A field's limit in code page 932 bytes, 0 for none or for no field.
constexpr int MaxBytesOf(std::string_view control) {{
    for (const FieldFacts& field : kFieldTable)
        if (field.control == control)
            return field.maxBytes == kNoByteLimit ? 0 : static_cast<int>(field.maxBytes);
    return 0;
}}

// A field's first text ("" for none), as a C string: the table's texts are literals.
constexpr const char* DefaultTextOf(std::string_view control) {{
    for (const FieldFacts& field : kFieldTable)
        if (field.control == control)
            return field.defaultText.data();
    return "";
}}

enum class Kind {{ Form, PageControl, TabSheet, GroupBox, Label, Button, Edit, CheckBox, Image }};

struct Control {{
    const char* name;
    Kind kind;
    int parent;  // index into kControls, -1 for the form
    int x, y, width, height;  // design pixels in the parent's client area
    // UTF-8, with & accelerators as in the source; empty: none.
    const char* caption_ja;
    const char* caption_en;
    const char* hint_ja;
    const char* hint_en;
    int tab_order;  // place among its siblings in the tab order (a group frame: where its first stop is); -1: none
    int buddy;      // a label's field, -1 none
    int max_bytes;  // code page 932 bytes; 0: no limit (the field table's)
    bool read_only, checked, is_default, enabled;
    const char* text;  // initial text (the field table's)
    int tab_index;     // place in the window's one tab cycle; -1: not a tab stop
    int current;       // a tabbed control's page shown at start (its index among its pages); -1 otherwise
}};

inline constexpr Control kControls[] = {{
{chr(10).join(rows)}
}};
inline constexpr int kControlCount = {len(layout["controls"])};
inline constexpr int kTabStopCount = {len(layout["tabStops"])};
inline constexpr int kClientWidth = {layout["clientWidth"]}, kClientHeight = {layout["clientHeight"]};
inline constexpr const char* kTitle = {c_string(layout["title"])};
inline constexpr const char* kVersion = {c_string(layout["version"])};

}}  // namespace kelvaro::layout
"""


def write_if_changed(path, text):
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=str(ROOT))
    ap.add_argument("--version", help="the version the window's label shows (the build's PROJECT_VERSION)")
    ap.add_argument("--json")
    ap.add_argument("--header")
    ap.add_argument("--fields", help="the field table as JSON (kelvaro_field_table_json), for the JSON's limits and texts")
    ap.add_argument("--size", action="store_true", help="print the window's client width and height")
    args = ap.parse_args()
    if not args.version and not args.size:
        ap.error("--version is needed for the JSON and the header")
    # The window's size does not depend on the version its label shows.
    layout = read_layout(args.root, version=args.version or "?", fields_json=args.fields)
    if args.size:
        print(layout["clientWidth"], layout["clientHeight"])
        return
    if args.json:
        write_if_changed(args.json, json.dumps(layout, ensure_ascii=False, indent=1) + "\n")
    if args.header:
        write_if_changed(args.header, header(layout))
    if not args.json and not args.header:
        print(json.dumps(layout, ensure_ascii=False, indent=1))


if __name__ == "__main__":
    main()
