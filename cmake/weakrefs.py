#!/usr/bin/env python3
"""Weak references of the host library's object files.

A weak declaration hides the callee's signature from the compiler, so it
is kept only for calls that no module defines.  "report" lists those
that remain (the weak references no object file defines); "check" fails
when an object file holds a weak reference to a function that another of
the library's object files defines.

usage: weakrefs.py report|check NM OBJECT...
"""
import subprocess
import sys

DEFINED = set("TDBRWVGSCiu")


def symbols(nm, paths):
    """(object, name, kind) of every symbol, from one nm run: starting nm
    once per object file costs more than reading them all."""
    out = subprocess.run([nm, "-P", "-A", *paths], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        obj, sep, rest = line.rpartition(": ")
        parts = rest.split()
        if sep and len(parts) >= 2:
            yield obj, parts[0], parts[1]


def main(argv):
    if len(argv) < 3 or argv[0] not in ("report", "check"):
        sys.stderr.write(__doc__)
        return 2
    mode, nm, objects = argv[0], argv[1], [o for o in argv[2:] if o]
    # the precompiled header is listed among the objects too
    objects = [o for o in objects if o.endswith(".o")]
    defined, weak = set(), {}
    for obj, name, kind in symbols(nm, objects) if objects else ():
        if kind in ("w", "v"):
            weak.setdefault(name, []).append(obj)
        elif kind in DEFINED:
            defined.add(name)
    short = lambda o: o.split("zekhost.dir/", 1)[-1].removesuffix(".o")
    if mode == "check":
        bad = sorted(n for n in weak if n in defined)
        for n in bad:
            print(f"weak reference to a defined function: {n} in {', '.join(sorted(map(short, weak[n])))}")
        print(f"{len(bad)} weak references to functions the host library defines")
        return 1 if bad else 0
    # toolchain names (the C++ runtime's own hooks) are not ours to close
    open_hooks = sorted(n for n in weak if n not in defined and not n.startswith("__"))
    print(f"zekhost: {len(open_hooks)} weak references that no module defines")
    for n in open_hooks:
        print(f"  {n} ({', '.join(sorted(set(map(short, weak[n]))))})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
