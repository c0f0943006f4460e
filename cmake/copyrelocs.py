#!/usr/bin/env python3
"""Fails when a program holds a copy of a variable that the host library
binds inside itself.

Programs are built the compiler's default way (PIE), so each variable of
the library that a program reads is copied into the program at load (a
copy relocation), and the library must then use that copy.  It does for
the names of its dynamic list (cmake/datasyms.py: the variables of the
public headers and the inline statics); for any other variable the program
and the library would each see their own.  Vtables and type information
are never written, so a copy of one is as good as the library's.

usage: copyrelocs.py LIBRARY DYNLIST DIRECTORY...
"""
import os
import re
import subprocess
import sys


# vtables, VTTs, type information and its names
CONSTANT_PREFIXES = ("_ZTV", "_ZTT", "_ZTI", "_ZTS")


def dynamic_names(lib):
    out = subprocess.run(["nm", "-D", "-P", "--defined-only", lib], check=True, capture_output=True,
                         text=True).stdout
    return {line.split()[0].split("@", 1)[0] for line in out.splitlines() if line.strip()}


def listed(dynlist):
    with open(dynlist) as f:
        return set(re.findall(r'"([^"]+)"', f.read()))


def is_program(path):
    if not os.path.isfile(path) or not os.access(path, os.X_OK) or ".so" in os.path.basename(path):
        return False
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    defined, shared = dynamic_names(argv[0]), listed(argv[1])
    programs = [os.path.join(d, n) for d in argv[2:] if os.path.isdir(d) for n in sorted(os.listdir(d))]
    programs = [p for p in programs if is_program(p)]
    bad = 0
    # only the dynamic relocations, all programs in one run
    out = subprocess.run(["readelf", "-DrW", *programs], capture_output=True, text=True).stdout if programs else ""
    path = programs[0] if len(programs) == 1 else None
    for line in out.splitlines():
        if line.startswith("File: "):
            path = line[6:].strip()
            continue
        parts = line.split()
        if len(parts) >= 5 and parts[2] == "R_X86_64_COPY":
            sym = parts[4].split("@", 1)[0]
            if sym in defined and sym not in shared and not sym.startswith(CONSTANT_PREFIXES):
                sys.stderr.write("%s holds a copy of the host's %s, which the host does not share\n" % (path, sym))
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
