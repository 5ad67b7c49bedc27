"""Runs a Python script and writes a Ninja depfile naming every file and
folder under the source tree that the script read or listed, so that the
build runs it again whenever any of them changes, or a file is added to a
folder it lists, without a hand-kept list of its inputs (the script's
own outputs, in OUTPUT's folder, are left out).

  with_depfile.py SOURCE_DIR DEPFILE OUTPUT SCRIPT [ARGUMENTS...]
"""
import os
import runpy
import sys

source_dir, depfile, output, script = (os.path.abspath(a) for a in sys.argv[1:5])
read = set()


def audit(event, args):
    if event == "open" and isinstance(args[0], (str, bytes, os.PathLike)) and (len(args) < 2 or args[1] in (None, "r", "rb")):
        read.add(os.path.abspath(os.fsdecode(args[0])))
    elif event in ("os.listdir", "os.scandir") and args and isinstance(args[0], (str, bytes, os.PathLike)):
        read.add(os.path.abspath(os.fsdecode(args[0])))


sys.addaudithook(audit)
sys.argv = [script] + sys.argv[5:]
sys.path.insert(0, os.path.dirname(script))
try:
    runpy.run_path(script, run_name="__main__")
finally:
    # What it writes is not what it reads: nothing in the output's folder.
    written = os.path.dirname(output) + os.sep
    inputs = sorted(p for p in read | {script}
                    if p.startswith(source_dir + os.sep) and not p.startswith(written) and os.path.exists(p))
    with open(depfile, "w", encoding="utf-8") as out:
        out.write(output.replace(" ", "\\ ") + ":")
        for path in inputs:
            out.write(" \\\n  " + path.replace(" ", "\\ "))
        out.write("\n")
