#!/usr/bin/env python3
"""Which sources reach the toolkit's headers, through any chain of our own.

A source wants the toolkit's precompiled header when one of the headers it
includes, or one of theirs, includes a toolkit module header.  The header
comes before the source's own text, so the order of the two matters where
a source reaches X11 as well: X11's macros (KeyPress, None) would break
the toolkit's names in the source if they came after the toolkit, and the
toolkit reads them only if they come first.  A source that reaches X11
before the toolkit (in the order its includes are read) wants the header
made of X11's core header and then the toolkit; one that reaches the
toolkit first wants the plain one.  Every "#include" line counts, whatever
"#if" surrounds it: a header that only sometimes includes the toolkit
merely costs the loading of the precompiled header.

usage: pchscan.py OUT ROOT INCLUDE-DIR... -- SOURCE-LIST-FILE
Writes OUT, two cmake lists of the sources that want either header
(ZEK_JUCE_PCH_SOURCES, ZEK_JUCE_X11_PCH_SOURCES), only when it changes.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class Graph:
    def __init__(self, dirs):
        self.dirs = dirs
        self.memo = {}

    def resolve(self, name, quoted, here):
        bases = ([here] if quoted else []) + self.dirs
        for base in bases:
            path = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(path):
                return path
        return None

    def reach(self, path):
        """(toolkit, x11, first) reached from path; first is "toolkit",
        "x11" or None, whichever an include of it reaches first."""
        if path in self.memo:
            return self.memo[path]
        self.memo[path] = (False, False, None)  # a cycle adds nothing
        toolkit = x11 = False
        first = None
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
        except OSError:
            lines = []
        here = os.path.dirname(path)
        for line in lines:
            m = INCLUDE.match(line)
            if not m:
                continue
            quoted, name = m.group(1) == '"', m.group(2)
            if name.startswith("juce_"):
                toolkit = True
                first = first or "toolkit"
                continue
            if name.startswith("X11/"):
                x11 = True
                first = first or "x11"
                continue
            found = self.resolve(name, quoted, here)
            if found:
                t, x, f = self.reach(found)
                toolkit, x11 = toolkit or t, x11 or x
                first = first or f
        self.memo[path] = (toolkit, x11, first)
        return self.memo[path]


def main(argv):
    if "--" not in argv:
        sys.exit(__doc__)
    cut = argv.index("--")
    out, root, dirs = argv[1], argv[2], argv[3:cut]
    with open(argv[cut + 1]) as f:
        sources = [s for s in f.read().split(";") if s.strip()]
    graph = Graph([root] + dirs)
    plain, x11first = [], []
    for src in sources:
        src = src.strip()
        if not src.endswith((".cpp", ".cc")):
            continue
        toolkit, _, first = graph.reach(os.path.normpath(src))
        if toolkit:
            (x11first if first == "x11" else plain).append(src)
    text = ""
    for name, lst in (("ZEK_JUCE_PCH_SOURCES", plain), ("ZEK_JUCE_X11_PCH_SOURCES", x11first)):
        text += "set(%s\n" % name + "".join("  %s\n" % s for s in sorted(lst)) + ")\n"
    try:
        with open(out) as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(out, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv)
