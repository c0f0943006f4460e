#!/usr/bin/env python3
"""The host library's dynamic list: the variables a program may share.

The library binds its own references locally, except to the names in this
list, which stay interposable:
- every variable the public headers declare: a program built the
  compiler's default way (PIE) copies each one it reads into itself, and
  the library must then read and write that copy (cmake/pubvars.py checks);
- the inline and template statics a header defines in every program that
  includes it, which a program and the library must share.
Vtables and type information are never written, so the library keeps its
own (they compare by name); any other variable a program copies fails
cmake/copyrelocs.py.
The list is written only when it changes, so that an unchanged set does
not relink what depends on it.

usage: datasyms.py OUT NM CXX INCLUDE_DIR OBJECT-OR-ARCHIVE...
"""
import os
import subprocess
import sys

import pubvars

# weak and unique objects: inline and template statics, guard variables
DATA = set("Vu")
# vtables, VTTs, type information and its names
LOCAL_PREFIXES = ("_ZTV", "_ZTT", "_ZTI", "_ZTS")


def main(argv):
    if len(argv) < 5:
        sys.stderr.write(__doc__)
        return 2
    out, nm, cxx, include = argv[:4]
    paths = [p for p in argv[4:] if p.endswith((".o", ".a"))]
    listing = subprocess.run([nm, "-P", "-g", "--defined-only", *paths], check=True, capture_output=True,
                             text=True).stdout
    public = set(pubvars.declared(cxx, include))
    names = set()
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) < 2:
            continue
        if parts[1] in DATA and not parts[0].startswith(LOCAL_PREFIXES):
            names.add(parts[0])
        elif parts[0] in public and parts[1] not in "TtWwiU":
            names.add(parts[0])
    write_if_changed(out, "{\n" + "".join('  "%s";\n' % n for n in sorted(names)) + "};\n")
    return 0


def write_if_changed(out, text):
    """Leaves an unchanged file alone, so that what depends on it is not rebuilt."""
    try:
        with open(out) as f:
            if f.read() == text:
                return
    except OSError:
        pass
    tmp = out + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, out)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
