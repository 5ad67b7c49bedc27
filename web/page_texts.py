#!/usr/bin/env python3
"""The page's texts, taken from the window's sources so that they are written
once: the hints from window/Main.ui.in (Japanese, as designed), their English
from window/translations/kelvaro_en.ts, the refusal tip's texts from
window/refusal_tip.cpp's tr() strings (and the same catalogue); the fields'
byte limits that those texts name, the fields' default texts and the reasons'
names come from the field table (its tool's JSON, kelvaro/field_table.h).

  page_texts.py FIELDS.json [ROOT]   prints them as JSON
"""
import json
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

ROOT = pathlib.Path(__file__).resolve().parent.parent

def _catalogue(root):
    """Japanese source -> English translation, per context."""
    contexts = {}
    for context in ET.parse(root / "window/translations/kelvaro_en.ts").getroot().iter("context"):
        messages = contexts.setdefault(context.findtext("name"), {})
        for message in context.iter("message"):
            messages[message.findtext("source")] = message.findtext("translation")
    return contexts


def _english(messages, source, where):
    english = messages.get(source)
    if not english:
        sys.exit(f"page_texts.py: {where}: no English for {source!r} in kelvaro_en.ts")
    return english


def page_texts(root=ROOT, fields=None):
    root = pathlib.Path(root)
    contexts = _catalogue(root)

    hints = {}
    for widget in ET.parse(root / "window/Main.ui.in").getroot().iter("widget"):
        for prop in widget.findall("property"):
            if prop.get("name") == "toolTip":
                japanese = prop.findtext("string")
                hints[widget.get("name")] = [japanese, _english(contexts["TForm1"], japanese, widget.get("name"))]

    refusals = {}
    source = (root / "window/refusal_tip.cpp").read_text(encoding="utf-8")
    for why, japanese in re.findall(r'case Refusal::k(\w+):\s*return tr\("([^"]*)"\)', source):
        refusals[why[0].lower() + why[1:]] = [japanese, _english(contexts["kelvaro::RefusalTips"], japanese, why)]
    if set(refusals) != set(fields["refusals"]) - {"none"}:
        sys.exit(f"page_texts.py: refusal_tip.cpp gave {sorted(refusals)}")
    # The text that names the characters a paste left out for want of a code.
    named = re.findall(r'kNoCodeNamed =\s*QT_TRANSLATE_NOOP\("kelvaro::RefusalTips", "([^"]*)"\)', source)
    if len(named) != 1:
        sys.exit("page_texts.py: refusal_tip.cpp has no kNoCodeNamed text")
    refusals["noCodeNamed"] = [named[0], _english(contexts["kelvaro::RefusalTips"], named[0], "noCodeNamed")]

    limited = [f for f in fields["fields"] if f["maxBytes"] is not None]
    limits = {f["control"]: f["maxBytes"] for f in limited}
    defaults = {f["control"]: f["defaultText"] for f in fields["fields"] if f["defaultText"]}

    if not hints:
        sys.exit("page_texts.py: no hint in Main.ui.in")
    return {"hints": hints, "refusals": refusals, "maxBytes": limits, "defaults": defaults}


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    table = json.loads(pathlib.Path(sys.argv[1]).read_text(encoding="utf-8"))
    print(json.dumps(page_texts(sys.argv[2] if len(sys.argv) > 2 else ROOT, table), ensure_ascii=False, indent=1))
