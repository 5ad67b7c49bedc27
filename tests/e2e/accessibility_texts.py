"""What any program on the session's accessibility bus can read of Kelvaro's
window, and what docs/security.md tells the user about it.

With accessibility switched on the usual way (the bus's org.a11y.Status
IsEnabled, as a desktop sets it; no Qt variable), the texts of Keyword1,
Keyword2 and the password are readable on the bus, as a screen reader needs
them; docs/security.md must say so. Then the command docs/security.md gives
to switch it off is run as written, and a window started after it does not
show on the bus.

    accessibility_texts.py <kelvaro> <docs/security.md>   (inside accessibility.sh)
"""
import os
import re
import subprocess
import sys
import time

import pyatspi

DEADLINE_S = 60  # generous: a loaded machine may start the program slowly
KEYWORD1, KEYWORD2, PASSWORD = "hello", "123", "MhMwxZvZ"


def set_enabled(value):
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                    "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled",
                    f"<{value}>"], check=True, capture_output=True, timeout=DEADLINE_S)


def find_window(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            for window in app:
                if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                    return window
    return None


def nodes(node):
    yield node
    for child in node:
        if child is not None:
            yield from nodes(child)


def start():
    env = {k: v for k, v in os.environ.items() if k != "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"}
    return subprocess.Popen([sys.argv[1]], env=env)


def stop(program):
    program.terminate()
    program.wait(timeout=DEADLINE_S)


def wait_for(what, condition):
    deadline = time.monotonic() + DEADLINE_S
    while not (found := condition()):
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} within {DEADLINE_S} s")
        time.sleep(0.1)
    return found


def read_texts():
    set_enabled("true")
    program = start()
    try:
        window = wait_for("the window did not show on the accessibility bus", lambda: find_window(program.pid))
        fields = [n for n in nodes(window) if n.getRoleName() == "text"]
        by_name = {}
        for field in fields:
            by_name.setdefault(field.name, field)
        for name, text in (("Keyword1", KEYWORD1), ("Keyword2", KEYWORD2)):
            by_name[name].queryComponent().grabFocus()
            wait_for(f"{name} did not take the focus",
                     lambda: by_name[name].getState().contains(pyatspi.STATE_FOCUSED))
            subprocess.run(["xdotool", "type", "--delay", "20", text], check=True, timeout=DEADLINE_S)
        generate = next(n for n in nodes(window) if n.getRoleName() == "push button" and n.name == "Generate")
        generate.queryAction().doAction(0)
        read = {}
        for name, expected in (("Keyword1", KEYWORD1), ("Keyword2", KEYWORD2), ("Password", PASSWORD)):
            text = by_name[name].queryText()
            read[name] = wait_for(f"{name} did not read {expected!r} on the bus",
                                  lambda: (t := text.getText(0, -1)) == expected and t)
        print(f"PASS: read on the accessibility bus: {read}")
    finally:
        stop(program)


def documented(path):
    with open(path, encoding="utf-8") as f:
        doc = f.read()
    words = " ".join(doc.split())
    for needed in ("accessibility bus", "Keyword1, Keyword2", "screen reader"):
        if needed not in words:
            raise AssertionError(f"{path} does not say what the accessibility bus shows (no {needed!r})")
    commands = re.findall(r"^\s*(gdbus call .*IsEnabled.*false.*)$", doc, re.MULTILINE)
    if len(commands) != 1:
        raise AssertionError(f"{path} gives no one command that switches accessibility off ({commands})")
    return commands[0].strip()


def switched_off(command):
    subprocess.run(["bash", "-c", command], check=True, capture_output=True, timeout=DEADLINE_S)
    program = start()
    try:
        found = wait_for("the window did not show on the X display", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)], capture_output=True,
            text=True).stdout.split())
        # With accessibility on, Qt has joined the bus by the time its window
        # shows; this check could miss a later join, never fail for one.
        if find_window(program.pid) is not None:
            raise AssertionError("the window shows on the accessibility bus after: " + command)
        print(f"PASS: window {found[0]} not on the accessibility bus after: {command}")
    finally:
        stop(program)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    command = documented(sys.argv[2])
    read_texts()
    switched_off(command)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
