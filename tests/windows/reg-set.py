#!/usr/bin/python3
"""Sets values in a Wine registry file (user.reg, system.reg) while no Wine
server has the prefix open, as `wine reg add` would, without starting Wine:
    reg-set.py FILE 'KEY' NAME TYPE VALUE [NAME TYPE VALUE...]
KEY as the file names it (relative to the file's root, '\\' between parts),
TYPE sz or dword (VALUE decimal). A key missing is added at the end."""
import sys


def escape(text):
    # The file's own escapes: ASCII as it is but for '"' and '\', the rest as \xNNNN.
    out = ""
    for ch in text:
        if ch in '"\\':
            out += "\\" + ch
        elif " " <= ch <= "~":
            out += ch
        else:
            out += "\\x%04x" % ord(ch)
    return out


def main():
    path, key, values = sys.argv[1], sys.argv[2], sys.argv[3:]
    if not values or len(values) % 3:
        sys.exit("reg-set.py: NAME TYPE VALUE expected")
    lines = []
    for i in range(0, len(values), 3):
        name, kind, value = values[i:i + 3]
        data = '"%s"' % escape(value) if kind == "sz" else "dword:%08x" % int(value)
        lines.append('"%s"=%s\n' % (escape(name), data))
    names = [line.split("=", 1)[0] + "=" for line in lines]
    heading = "[%s]" % key.replace("\\", "\\\\")
    with open(path, encoding="ascii") as f:
        text = f.readlines()
    out, inside, found, stamp = [], False, False, "0"
    for line in text:
        if line.startswith("["):
            inside = line.startswith(heading + " ") or line.rstrip("\n") == heading
            stamp = line.rstrip("\n").rsplit(" ", 1)[-1] if "] " in line else stamp
            if inside:
                found = True
                out.append(line)
                out.extend(lines)
                continue
        if inside and any(line.startswith(n) for n in names):
            continue  # the old value of a name set here
        out.append(line)
    if not found:
        if out and out[-1].strip():
            out.append("\n")
        out.append("%s %s\n" % (heading, stamp))
        out.extend(lines)
    with open(path, "w", encoding="ascii") as f:
        f.writelines(out)


if __name__ == "__main__":
    main()
