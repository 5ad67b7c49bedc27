"""The commit a build of these sources names (`--version`, the package, the
page), found as the build finds it (cmake/Commit.cmake): git's HEAD in a
checkout of the sources, else the id in the file .commit beside them."""
import os
import subprocess


def source_commit(source):
    try:
        top = subprocess.run(["git", "-C", source, "rev-parse", "--show-toplevel"], capture_output=True,
                             text=True, check=True).stdout.strip()
        if os.path.realpath(top) == os.path.realpath(source):
            return subprocess.run(["git", "-C", source, "rev-parse", "HEAD"], capture_output=True, text=True,
                                  check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        pass
    try:
        with open(os.path.join(source, ".commit"), encoding="ascii") as f:
            return f.readline().strip() or "unknown"
    except OSError:
        return "unknown"
