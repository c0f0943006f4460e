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
    bad = 0
    for d in argv[1:]:
        if not os.path.isdir(d):
            continue
        for name in sorted(os.listdir(d)):
            path = os.path.join(d, name)
            if not is_program(path):
                continue
            out = subprocess.run(["readelf", "-rW", path], capture_output=True, text=True).stdout
            for line in out.splitlines():
                parts = line.split()
                if len(parts) >= 5 and parts[2] == "R_X86_64_COPY":
                    sym = parts[4].split("@", 1)[0]
                    if sym in defined:
                        sys.stderr.write("%s holds a copy of the host's %s\n" % (path, sym))
                        bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
