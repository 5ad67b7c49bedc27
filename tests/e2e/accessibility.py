"""What a screen reader learns about Kelvaro's window, through the real
accessibility stack (AT-SPI over D-Bus, read with pyatspi).

Starts the program with the accessibility bridge on, waits until its window
shows on the accessibility bus, walks the tree, and checks the role, name and
description (the control's hint) of the window and of every control that can
take the focus, in the order the tree lists them, against the table below.
A control without its name, a name with the accelerator or colon read out, a
lost hint or a new control not in the table all fail.

    accessibility.py <kelvaro> ja|en    (inside accessibility.sh, inside run-in-x.sh)

The second argument is the language the locale this runs under must give:
ja under a Japanese or the C locale, en under any other.
"""
import os
import pathlib
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

import pyatspi

DEADLINE_S = 60  # generous: a loaded machine may start the program slowly

# The window's sources, where the hints (which screen readers read as
# descriptions) are written: in Japanese in the layout file, in English in the
# catalogue.
SOURCES = pathlib.Path(__file__).resolve().parents[2] / "window"


def layout_hints():
    """Each control's hint in the layout file, by the control's name."""
    hints = {}
    for widget in ET.parse(SOURCES / "Main.ui.in").iter("widget"):
        for prop in widget.findall("property"):
            if prop.get("name") == "toolTip":
                hints[widget.get("name")] = prop.findtext("string")
    return hints


def english():
    """The English catalogue: Japanese source text to its translation."""
    return {m.findtext("source"): m.findtext("translation")
            for m in ET.parse(SOURCES / "translations" / "kelvaro_en.ts").iter("message")}


# The window and its focusable controls, in tree order: role, name, and the
# control whose hint is the description (None: no description). A tab strip
# is named after its shown page, as Qt names it.
EXPECTED = [
    ("frame", "Kelvaro", None),
    ("text", "Keyword1", "edtKey1"),
    ("text", "Keyword2", "edtKey2"),
    ("text", "Password", "edtImgPwd"),
    ("push button", "Generate", "btnImagePwd"),
    ("push button", "Copy", "btnCopyImgPwd"),
    ("text", "Password", "edtRandomPwd"),
    ("push button", "Generate", "btnRandomPwd"),
    ("push button", "Copy", "btnCopyRandomPwd"),
    ("page tab list", "Mode 1", None),
    ("page tab", "Mode 1", None),
    ("page tab", "Mode 2", None),
    ("check box", "Upper cases (A-Z)", "chkUpperCase"),
    ("check box", "Lower cases (a-z)", "chkLowerCase"),
    ("check box", "Numbers (0-9)", "chkNumber"),
    ("text", "Number of characters", "GroupBox2"),  # the length field shows its frame's hint
    ("check box", "Show hint", "chkToolTip"),
    ("page tab list", "Settings", None),
    ("page tab", "Settings", None),
    ("push button", "Quit", "btnEnd"),
]


def expected(language):
    """The table in `language` (ja or en): only the descriptions change."""
    hints = layout_hints()
    translated = english() if language == "en" else {}
    rows = []
    for role, name, control in EXPECTED:
        description = hints[control] if control else ""
        rows.append((role, name, translated.get(description, description)))
    return rows


# Not focusable, but shown: the icon is named rather than read as "image".
EXPECTED_IMAGES = [("image", "Kelvaro icon", "")]


def find_window(pid):
    """The program's top-level window once it shows on the bus, else None."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.get_process_id() != pid:
            continue
        for window in app:
            if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                return window
    return None


def is_qt_scroll_arrow(node):
    """Qt's scroll arrows of a tab strip, hidden unless its tabs overflow."""
    parent = node.parent
    return (node.getRoleName() == "push button" and parent is not None
            and parent.getRoleName() == "page tab list"
            and not node.getState().contains(pyatspi.STATE_SHOWING))


def walk(node, focusable, images):
    state = node.getState()
    row = (node.getRoleName(), node.name, node.description)
    if state.contains(pyatspi.STATE_FOCUSABLE) and not is_qt_scroll_arrow(node):
        focusable.append(row)
    if node.getRoleName() == "image":
        images.append(row)
    for child in node:
        if child is not None:
            walk(child, focusable, images)


def compare(what, expected, actual):
    if expected == actual:
        print(f"PASS: {what}: {len(actual)} as expected")
        return True
    print(f"FAIL: {what}")
    for i in range(max(len(expected), len(actual))):
        want = expected[i] if i < len(expected) else None
        got = actual[i] if i < len(actual) else None
        print(f"{'   ' if want == got else '!! '}expected {want}")
        if want != got:
            print(f"   got      {got}")
    return False


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("ja", "en"):
        sys.exit(__doc__)
    language = sys.argv[2]
    print(f"LANG={os.environ.get('LANG', '')}: descriptions in {language}")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([sys.argv[1]], env=env)
    try:
        window = None
        deadline = time.monotonic() + DEADLINE_S
        while window is None and time.monotonic() < deadline and program.poll() is None:
            window = find_window(program.pid)
            if window is None:
                time.sleep(0.1)
        if window is None:
            print(f"FAIL: the window did not show on the accessibility bus within {DEADLINE_S} s"
                  f" (program {'still running' if program.poll() is None else 'ended'})")
            return 1
        focusable = [(window.getRoleName(), window.name, window.description)]
        images = []
        for child in window:
            if child is not None:
                walk(child, focusable, images)
        ok = compare("the window and its focusable controls (role, name, description)", expected(language),
                     focusable)
        ok = compare("the images (role, name, description)", EXPECTED_IMAGES, images) and ok
        return 0 if ok else 1
    finally:
        program.terminate()
        program.wait(timeout=DEADLINE_S)


if __name__ == "__main__":
    sys.exit(main())
