#!/usr/bin/env python3
"""The page's texts, taken from the window's sources so that they are written
once: the hints from window/Main.ui.in (Japanese, as designed), their English
from window/translations/kelvaro_en.ts, the refusal tip's texts from
window/refusal_tip.cpp's tr() strings (and the same catalogue), and the
fields' byte limits that those texts name from codepage's field_rules.h.

  page_texts.py [ROOT]   prints them as JSON
"""
import json
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

ROOT = pathlib.Path(__file__).resolve().parent.parent

# The page's field ids and the limits' names in the C++.
FIELD_LIMITS = {"edtKey1": "kKeyword1MaxBytes", "edtKey2": "kKeyword2MaxBytes", "edtLen": "kLengthMaxBytes"}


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


def page_texts(root=ROOT):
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
    if set(refusals) != {"noCode", "tooLong", "lineBreak", "nul"}:
        sys.exit(f"page_texts.py: refusal_tip.cpp gave {sorted(refusals)}")

    header = (root / "codepage/include/kelvaro/field_rules.h").read_text(encoding="utf-8")
    limits = {}
    for field, name in FIELD_LIMITS.items():
        found = re.search(rf"\b{name}\s*=\s*(\d+)\s*;", header)
        if not found:
            sys.exit(f"page_texts.py: {name} not found in field_rules.h")
        limits[field] = int(found.group(1))

    if not hints:
        sys.exit("page_texts.py: no hint in Main.ui.in")
    return {"hints": hints, "refusals": refusals, "maxBytes": limits}


if __name__ == "__main__":
    print(json.dumps(page_texts(sys.argv[1] if len(sys.argv) > 1 else ROOT), ensure_ascii=False, indent=1))
