#!/usr/bin/env python3
"""The host library's dynamic list: the variables a program may define too.

The library binds its own references locally, except to the names in this
list, which stay interposable: the inline and template statics a header
defines in every program that includes it, which a program and the library
must share.  Programs reach the library's other variables through their
global offset table, never by a copy of their own (cmake/copyrelocs.py);
vtables and type information are never written, so the library may keep
its own (they compare by name).
The list is written only when it changes, so that an unchanged set does
not relink what depends on it.

usage: datasyms.py OUT NM OBJECT-OR-ARCHIVE...
"""
import os
import subprocess
import sys

# Only the variables a header can define in a program as well (inline and
# template statics, guard variables: weak or unique objects) stay
# interposable, so that a program and the library share one of each.  The
# library's own variables bind locally: programs reach them through their
# global offset table and never copy them (cmake/copyrelocs.py checks).
DATA = set("Vu")
# vtables, VTTs, type information and its names
LOCAL_PREFIXES = ("_ZTV", "_ZTT", "_ZTI", "_ZTS")


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    out, nm, paths = argv[0], argv[1], [p for p in argv[2:] if p.endswith((".o", ".a"))]
    listing = subprocess.run([nm, "-P", "-g", "--defined-only", *paths], check=True, capture_output=True,
                             text=True).stdout
    names = set()
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[1] in DATA and not parts[0].startswith(LOCAL_PREFIXES):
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
