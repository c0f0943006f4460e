#!/usr/bin/env python3
"""Every published name the host library defines has a declaration in a
public header, so that a plug-in's call and the definition are checked
against one signature.
Usage: check_published_decls.py names.txt lib.so include/zek [c++ compiler]"""
import os
import re
import subprocess
import sys


def published(path):
    names = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#") or re.match(r"^\d+ ", line):
                continue
            names.append(line)
    return names


def defined(lib):
    out = subprocess.run(["nm", "-D", "--defined-only", lib], capture_output=True, text=True, check=True).stdout
    syms = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[1] in "TtWwiV":
            syms.add(parts[2].split("@")[0])
    return syms


def declared(folder, compiler):
    """Names followed by "(" in the preprocessed public headers, so that
    declarations made by a macro count."""
    source = "".join('#include "%s"\n' % n for n in sorted(os.listdir(folder)) if n.endswith(".h"))
    include = os.path.dirname(os.path.abspath(folder))
    text = subprocess.run([compiler, "-E", "-P", "-x", "c++", "-std=c++20", "-I", include, "-I", folder, "-"],
                          input=source, capture_output=True, text=True, check=True).stdout
    return set(re.findall(r"\b([A-Za-z_]\w*)\s*\(", text))


def main():
    names, lib, folder = sys.argv[1:4]
    compiler = sys.argv[4] if len(sys.argv) > 4 else "c++"
    have = defined(lib)
    decl = declared(folder, compiler)
    missing = [n for n in published(names) if n in have and n not in decl]
    for n in missing:
        print("published and defined, but declared in no public header: " + n)
    print("%d published names without a declaration" % len(missing))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
