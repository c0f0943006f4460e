#!/usr/bin/env python3
"""Fails when a program holds a copy of a variable the host library defines.

The host library binds its own variables (cmake/datasyms.py keeps only
the inline and template statics interposable), so a program that copied
one (a copy relocation, made for PIE code) would read and write a copy the
library never sees.  Programs are compiled -fPIC to reach them through
their global offset table instead.

usage: copyrelocs.py LIBRARY DIRECTORY...
"""
import os
import subprocess
import sys


def dynamic_names(lib):
    out = subprocess.run(["nm", "-D", "-P", "--defined-only", lib], check=True, capture_output=True,
                         text=True).stdout
    return {line.split()[0].split("@", 1)[0] for line in out.splitlines() if line.strip()}


def is_program(path):
    if not os.path.isfile(path) or not os.access(path, os.X_OK) or ".so" in os.path.basename(path):
        return False
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    defined = dynamic_names(argv[0])
    programs = [os.path.join(d, n) for d in argv[1:] if os.path.isdir(d) for n in sorted(os.listdir(d))]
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
            if sym in defined:
                sys.stderr.write("%s holds a copy of the host's %s\n" % (path, sym))
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
