#!/usr/bin/env python3
"""Fails when a ctest run (its JUnit report, ctest --output-junit) skipped a
test: in the test command every tool is installed, so a test that did not run
is a test lost. Prints each with the reason it gave.

  check-no-skips.py REPORT.xml
"""
import sys
import xml.etree.ElementTree as ET

skipped = []
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    # A failed test (status "fail") is a failure, which ctest reports itself.
    if case.get("status") in ("run", "fail") and case.find("skipped") is None:
        continue
    out = case.findtext("system-out") or ""
    lines = [line for line in out.splitlines() if "SKIP" in line] or out.strip().splitlines()[-1:]
    skipped.append((case.get("name"), lines[-1].strip() if lines else "(it gave no reason)"))
for name, reason in skipped:
    print(f"SKIPPED {name}: {reason}", file=sys.stderr)
if skipped:
    print(f"{len(skipped)} test(s) skipped: the test command runs every test", file=sys.stderr)
    sys.exit(1)
