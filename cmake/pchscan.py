#!/usr/bin/env python3
"""Which sources reach the toolkit's headers, through any chain of our own.

A source wants the toolkit's precompiled header when one of the headers it
includes, or one of theirs, includes a toolkit module header; a source
that reaches an X11 header goes without, since X11's macros (KeyPress,
None) must come before the toolkit there.  Every "#include" line counts,
whatever "#if" surrounds it: a header that only sometimes includes the
toolkit merely costs the loading of the precompiled header.

usage: pchscan.py OUT ROOT INCLUDE-DIR... -- SOURCE-LIST-FILE
Writes OUT, a cmake list of the sources that want it, only when it changes.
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
        """(toolkit, x11) reached from path."""
        if path in self.memo:
            return self.memo[path]
        self.memo[path] = (False, False)  # a cycle adds nothing
        toolkit = x11 = False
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
                continue
            if name.startswith("X11/"):
                x11 = True
                continue
            found = self.resolve(name, quoted, here)
            if found:
                t, x = self.reach(found)
                toolkit, x11 = toolkit or t, x11 or x
        self.memo[path] = (toolkit, x11)
        return self.memo[path]


def main(argv):
    if "--" not in argv:
        sys.exit(__doc__)
    cut = argv.index("--")
    out, root, dirs = argv[1], argv[2], argv[3:cut]
    with open(argv[cut + 1]) as f:
        sources = [s for s in f.read().split(";") if s.strip()]
    graph = Graph([root] + dirs)
    wanted = []
    for src in sources:
        src = src.strip()
        if not src.endswith((".cpp", ".cc")):
            continue
        toolkit, x11 = graph.reach(os.path.normpath(src))
        if toolkit and not x11:
            wanted.append(src)
    text = "set(ZEK_JUCE_PCH_SOURCES\n" + "".join("  %s\n" % s for s in sorted(wanted)) + ")\n"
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
