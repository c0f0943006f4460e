#!/usr/bin/env python3
"""Each layer includes only its own headers and those of the layers under
it, so that it builds and is tested with them alone.  Fails on an include
of a higher layer's header that the list of known exceptions beside this
file does not hold; an exception inverted (the higher layer registering a
hook) is taken off the list."""
import os
import re
import sys

# bottom up; a folder may include its own and any earlier folder's headers
LAYERS = ['platform', 'kernel', 'scheduling', 'files', 'graphics', 'builtins', 'patcher', 'app',
          'audio', 'view', 'plugins', 'toolwindows', 'params', 'dialogs']
RANK = {name: i for i, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]+)"')


def upward_includes(root):
    for top in LAYERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(('.c', '.cpp', '.h', '.mm', '.inc')):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                with open(path, errors='replace') as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if m and RANK.get(m.group(1), -1) > RANK[top]:
                            yield rel, m.group(1) + '/' + m.group(2)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else '.'
    allowed_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'known_upward_includes.txt')
    allowed = set()
    with open(allowed_path) as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if line:
                allowed.add(tuple(line.split()))
    found = sorted(set(upward_includes(root)))
    new = [pair for pair in found if pair not in allowed]
    for source, header in new:
        print(f'{source}: includes {header} of a higher layer (order: {", ".join(LAYERS)})')
    if new:
        print('have the higher layer register a hook, a sink or a class looked up by name instead')
        return 1
    print(f'no new upward include ({len(found)} known)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
