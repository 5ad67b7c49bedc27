#!/usr/bin/python3
"""scripts/deps.sh on a machine that has everything, and on one where another
package manager is busy: dpkg-query, apt-get, sudo, id and fc-cache are fakes
on PATH (nothing is installed), the package manager's lock a flock on a file
of the test's own that the fake apt-get tries as apt tries its lock.

    deps_test.py <scripts/deps.sh>
"""
import fcntl
import os
import subprocess
import sys
import tempfile
import unittest

DEPS = None

FAKES = {
    # Status of a package: from $FAKE_STATUS ("name status" lines, "missing"
    # for none), else installed.
    "dpkg-query": r'''#!/bin/bash
pkg=${!#}
line=$(grep -m1 "^$pkg " "$FAKE_STATUS" 2>/dev/null)
status=${line#* }
[ -n "$line" ] || status="install ok installed"
if [ "$status" = missing ]; then echo "dpkg-query: no packages found matching $pkg" >&2; exit 1; fi
printf '%s' "$status"
''',
    # Fails as apt does while another holds the lock; otherwise "installs".
    "apt-get": r'''#!/bin/bash
echo "apt-get $*" >>"$FAKE_LOG"
if [ -n "${FAKE_APT_ERROR:-}" ]; then echo "E: $FAKE_APT_ERROR" >&2; exit 100; fi
exec 9>>"$FAKE_LOCK"
if ! flock -n 9; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
  exit 100
fi
''',
    "sudo": '#!/bin/bash\necho "sudo $*" >>"$FAKE_LOG"\nexec "$@"\n',
    "id": '#!/bin/bash\necho 1000\n',
    "fc-cache": '#!/bin/bash\necho "fc-cache" >>"$FAKE_LOG"\n',
}


class Deps(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        d = self.dir.name
        os.mkdir(os.path.join(d, "bin"))
        for name, text in FAKES.items():
            path = os.path.join(d, "bin", name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.status, self.log, self.lock = (os.path.join(d, n) for n in ("status", "log", "lock"))
        open(self.log, "w").close()
        self.env = dict(os.environ, PATH=os.path.join(d, "bin") + ":" + os.environ["PATH"], FAKE_STATUS=self.status,
                        FAKE_LOG=self.log, FAKE_LOCK=self.lock)

    def tearDown(self):
        self.dir.cleanup()

    def statuses(self, lines):
        with open(self.status, "w") as f:
            f.write("".join(f"{name} {status}\n" for name, status in lines))

    def calls(self):
        with open(self.log) as f:
            return f.read().splitlines()

    def start(self, **env):
        return subprocess.Popen(["bash", DEPS, "run"], env=dict(self.env, **env), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def test_installed_in_any_state_counts_as_present(self):
        # fontconfig as another apt run leaves it until its triggers ran.
        for status in ("install ok triggers-pending", "install ok triggers-awaited", "hold ok installed",
                       "deinstall ok installed"):
            with self.subTest(status=status):
                self.statuses([("fontconfig", status)])
                done = subprocess.run(["bash", DEPS, "run"], env=self.env, capture_output=True, text=True,
                                      timeout=120)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))
                self.assertEqual(self.calls(), [])

    def test_not_installed_is_installed(self):
        for status in ("missing", "unknown ok not-installed", "install ok half-installed", "deinstall ok config-files"):
            with self.subTest(status=status):
                open(self.log, "w").close()
                self.statuses([("fontconfig", status)])
                done = subprocess.run(["bash", DEPS, "run"], env=self.env, capture_output=True, text=True,
                                      timeout=120)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stdout, "Installing: fontconfig\n")
                calls = [c for c in self.calls() if c.startswith("apt-get")]
                self.assertEqual(len(calls), 2, calls)
                self.assertIn("update", calls[0])
                self.assertTrue(calls[1].startswith("apt-get install") and calls[1].endswith(" fontconfig"), calls)
                self.assertIn("sudo apt-get install", "\n".join(self.calls()))

    def test_waits_for_a_held_lock_and_says_so(self):
        self.statuses([("fontconfig", "missing")])
        with open(self.lock, "w") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            deps = self.start()
            # Released once deps.sh has said that it waits (it must, to pass).
            line = deps.stderr.readline()
            self.assertIn("another package manager is running (its lock is held by process 4242 (unattended-upgr))",
                          line)
            self.assertIn("waiting up to 900 s", line)
            fcntl.flock(held, fcntl.LOCK_UN)
        out, err = deps.communicate(timeout=120)
        self.assertEqual(deps.returncode, 0, err)
        self.assertEqual(out, "Installing: fontconfig\n")
        self.assertEqual(err, "")
        installs = [c for c in self.calls() if c.startswith("apt-get install")]
        self.assertEqual(len(installs), 1, self.calls())

    def test_gives_up_after_the_bounded_wait(self):
        self.statuses([("fontconfig", "missing")])
        with open(self.lock, "w") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            out, err = self.start(KELVARO_LOCK_WAIT="1").communicate(timeout=120)
        self.assertIn("waiting up to 1 s", err)
        self.assertIn("Could not get lock", err)
        self.assertIn("the package manager was still busy after 1 s", err)
        self.assertNotIn("apt-get install", "\n".join(self.calls()))

    def test_other_failures_are_not_waited_on(self):
        self.statuses([("fontconfig", "missing")])
        done = subprocess.run(["bash", DEPS, "run"], env=dict(self.env, FAKE_APT_ERROR="Unable to locate package x"),
                              capture_output=True, text=True, timeout=120)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("E: Unable to locate package x", done.stderr)
        self.assertNotIn("waiting", done.stderr)
        self.assertEqual(len(self.calls()), 2)  # sudo, apt-get update: once


if __name__ == "__main__":
    DEPS = sys.argv.pop(1)
    unittest.main(verbosity=2)
