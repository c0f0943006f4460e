#!/usr/bin/env python3
"""Each layer calls only its own code and that of the layers under it, so
that it links and is tested with them alone.  The include check cannot see
this: every layer includes the published headers, which declare every
layer's functions.  This reads the object files instead: a symbol that a
layer's object leaves undefined and a higher layer's object defines is a
call up the layers.  Fails on one that the list of known ones beside this
file does not hold, and on a listed one that is gone (take its line off:
the list only shrinks).

usage: layer_calls.py NM OBJECT_LIST [--list | --prune]
--list prints every call up the layers; --prune takes the gone ones off
the list (it never adds one)."""
import collections
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from layer_includes import LAYERS, RANK  # noqa: E402

KNOWN = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'known_upward_calls.txt')
STRONG = set('TDBRG')  # weak and inline definitions may stand in any layer


def source_of(obj):
    """kernel/text/eval.cpp for .../CMakeFiles/zekhost.dir/kernel/text/eval.cpp.o"""
    parts = os.path.normpath(obj).replace(os.sep, "/").split("/")
    for i, part in enumerate(parts):
        if part.endswith('.dir') and i > 0 and parts[i - 1] == 'CMakeFiles':
            rel = '/'.join(parts[i + 1:])
            return rel[:-2] if rel.endswith('.o') else rel
    return None


def symbols(nm, objects):
    """(defined: symbol -> source, undefined: source -> symbols) over the
    objects of the layers"""
    out = subprocess.run([nm, '-P', '-A'] + objects, capture_output=True, text=True, check=True).stdout
    defined, undefined = {}, collections.defaultdict(set)
    for line in out.splitlines():
        head, _, rest = line.partition(': ')
        fields = rest.split()
        if len(fields) < 2:
            continue
        src = source_of(head)
        name, kind = fields[0], fields[1]
        if kind == 'U':
            undefined[src].add(name)
        elif kind in STRONG:
            defined.setdefault(name, src)
    return defined, undefined


def upward_calls(nm, objects):
    defined, undefined = symbols(nm, objects)
    for src, names in undefined.items():
        low = RANK[src.split('/', 1)[0]]
        for name in names:
            where = defined.get(name)
            if where and RANK[where.split('/', 1)[0]] > low:
                yield src, name, where


def main():
    nm, listing = sys.argv[1], sys.argv[2]
    with open(listing) as f:
        objects = [o for o in f.read().split() if o.endswith('.o')]
    objects = [o for o in objects if (source_of(o) or '').split('/', 1)[0] in RANK]
    found = {}
    for src, name, where in upward_calls(nm, objects):
        found[(src, name)] = where
    if '--list' in sys.argv:
        for (src, name), where in sorted(found.items()):
            print(f'{src} {name}  # {where}')
        return 0
    known = set()
    with open(KNOWN) as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if line:
                known.add(tuple(line.split()))
    new = sorted(set(found) - known)
    gone = sorted(known - set(found))
    if '--prune' in sys.argv and gone:
        with open(KNOWN) as f:
            lines = f.readlines()
        with open(KNOWN, 'w') as f:
            for line in lines:
                pair = tuple(line.split('#', 1)[0].split())
                if pair not in gone:
                    f.write(line)
        gone = []
    for src, name in new:
        print(f'{src}: calls {name} of a higher layer ({found[(src, name)]}; order: {", ".join(LAYERS)})')
    if new:
        print('have the higher layer register a hook, or move the code to the layer that uses it')
    for src, name in gone:
        print(f'{src} no longer calls {name} up the layers: take its line off {os.path.basename(KNOWN)}')
    if new or gone:
        return 1
    pairs = collections.Counter((s.split('/', 1)[0], w.split('/', 1)[0]) for (s, _), w in found.items())
    print(f'no new call up the layers ({len(found)} known, over {len(pairs)} pairs of layers)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
