#!/usr/bin/env python3
"""Which library defines what each public header declares, against what
the header's opening comment says.

A program built outside the tree links the libraries by name; a header
whose functions come from a library the program did not name fails only
at the link, with nothing to say which library was missing.  So every
header's opening comment holds one line "Defined in LIB." or "Defined in
LIB and LIB." (libzekhost, libzekaudio), or "Declares no function or
variable of a library." for types and macros alone.

The names come from the compiler: one file including every public header
is parsed by clang, and each function or variable declared extern (not
inline) is taken with the header that declares it.  A name that no
library defines (one a plug-in defines itself, or none yet) is not
counted.

usage: header_libraries.py CLANG INCLUDE_DIR LIBRARY...
  fails, listing each header, when its line is missing or names other
  libraries than those defining its names
"""
import json
import os
import re
import subprocess
import sys

LINE = re.compile(r"Defined in (libzek\w+)(?: and (libzek\w+))?\.")
NONE = "Declares no function or variable of a library."


def declared(clang, folder):
    """{header file name: set of linkage names} for folder/*.h."""
    folder = os.path.abspath(folder)
    headers = sorted(n for n in os.listdir(folder) if n.endswith(".h"))
    source = "".join('#include "zek/%s"\n' % n for n in headers)
    dump = subprocess.run([clang, "-x", "c++", "-std=c++20", "-fsyntax-only", "-Xclang", "-ast-dump=json",
                           "-I", os.path.dirname(folder), "-I", folder, "-"],
                          input=source, capture_output=True, text=True, check=True).stdout
    tree = json.loads(dump)
    names = {h: set() for h in headers}
    state = {"file": None}

    def where(loc):
        """The file a location lies in; the dump names it only when it changes."""
        if not isinstance(loc, dict):
            return state["file"]
        for key in ("spellingLoc", "expansionLoc"):
            if key in loc:
                where(loc[key])
        if "file" in loc:
            state["file"] = loc["file"]
        return state["file"]

    def walk(node, in_function):
        if not isinstance(node, dict):
            return
        loc_file = None
        for key, value in node.items():
            if key == "loc":
                if isinstance(value, dict) and "expansionLoc" in value:
                    where(value.get("spellingLoc"))
                    loc_file = where(value["expansionLoc"])
                else:
                    loc_file = where(value)
            elif key == "range" and isinstance(value, dict):
                where(value.get("begin"))
                where(value.get("end"))
        kind = node.get("kind")
        body = any(isinstance(c, dict) and c.get("kind") == "CompoundStmt" for c in node.get("inner", []))
        if not in_function and loc_file and os.path.dirname(os.path.abspath(loc_file)) == folder:
            header = os.path.basename(loc_file)
            if kind == "FunctionDecl" and not body and not node.get("inline") and node.get("storageClass") != "static":
                names.setdefault(header, set()).add(node.get("mangledName", node.get("name")))
            elif kind == "VarDecl" and node.get("storageClass") == "extern":
                names.setdefault(header, set()).add(node.get("mangledName", node.get("name")))
        inner_fn = in_function or kind in ("FunctionDecl", "CXXMethodDecl", "CXXRecordDecl", "LambdaExpr")
        for child in node.get("inner", []):
            walk(child, inner_fn)

    walk(tree, False)
    return folder, names


def defined(library):
    out = subprocess.run(["nm", "-D", "--defined-only", library], capture_output=True, text=True,
                         check=True).stdout
    return {line.split()[-1].split("@")[0] for line in out.splitlines() if line.strip()}


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    clang, include, libraries = argv[1], argv[2], argv[3:]
    folder, names = declared(clang, include)
    by_library = {os.path.basename(l).split(".so")[0]: defined(l) for l in libraries}
    faults = []
    for header in sorted(names):
        with open(os.path.join(folder, header), encoding="utf-8") as f:
            text = f.read()
        opening = re.match(r"\s*/\*(.*?)\*/", text, re.S)
        comment = " ".join(opening.group(1).split()) if opening else ""
        wanted = sorted(lib for lib, syms in by_library.items() if names[header] & syms)
        m = LINE.search(comment)
        said = sorted(x for x in m.groups() if x) if m else ([] if NONE in comment else None)
        if said is None:
            faults.append("%s: its opening comment names no library (wanted: %s)"
                          % (header, " and ".join(wanted) or NONE))
        elif said != wanted:
            faults.append("%s: says %s, but the names it declares are defined in %s"
                          % (header, " and ".join(said) or "no library", " and ".join(wanted) or "no library"))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
