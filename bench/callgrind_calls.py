#!/usr/bin/env python3
"""Sums callgrind profile parts: total instructions, and the calls made to
functions whose names start with one of the given prefixes.
Usage: callgrind_calls.py PREFIX[,PREFIX...] FILE...
Prints the instruction total, then one count per prefix list entry."""
import re
import sys


def read(path, prefixes, calls):
    names = {}
    callee = None
    total = 0
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith(("fn=", "cfn=", "cfi=", "cfl=", "fl=", "fi=", "fe=")):
                key, _, rest = line.partition("=")
                m = re.match(r"\((\d+)\)(?: (.*))?", rest.rstrip("\n"))
                name = rest.rstrip("\n")
                if m:
                    if m.group(2) is not None:
                        names[(key[-2:] if key != "cfn" else "fn", m.group(1))] = m.group(2)
                    name = names.get(("fn" if key in ("fn", "cfn") else key[-2:], m.group(1)), "")
                if key == "cfn":
                    callee = name
            elif line.startswith("calls="):
                n = int(line[6:].split()[0])
                for i, p in enumerate(prefixes):
                    if callee and any(callee.startswith(q) for q in p):
                        calls[i] += n
            elif line.startswith(("summary:", "totals:")):
                total = max(total, int(line.split()[1]))
    return total


def main():
    prefixes = [p.split("|") for p in sys.argv[1].split(",")]
    calls = [0] * len(prefixes)
    total = sum(read(p, prefixes, calls) for p in sys.argv[2:])
    print(total, *calls)


main()
