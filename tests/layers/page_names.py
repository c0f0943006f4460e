#!/usr/bin/env python3
"""Every file and every name the architecture page and the folders' notes
name in backticks is in the tree, so that a reader who follows a road
finds each step where the page puts it.  A file may be named by the end
of its path (`records/jbox.cpp` under the patcher); a name (a function,
a type, a variable, a macro) must stand in some source file as a word.

usage: page_names.py ROOT"""
import os
import re
import sys

PAGES = ['ARCHITECTURE.md', 'README.md', 'docs/usage.md']
SOURCES = ('.c', '.cpp', '.h', '.mm', '.inc', '.cmake', '.py', '.sh', '.json', '.txt', '.map')
SKIP_DIRS = {'.git', 'node_modules'}
# names of the toolkit, the system and files the build writes, which the
# pages name but the tree does not define
OUTSIDE = {'ignoreModalExitEvent', 'systemModal', 'DT_NEEDED', 'build/zekapi_gen/hosttable.c'}
TICKED = re.compile(r'`([^`\n]+)`')
FILE = re.compile(r'^[A-Za-z0-9_.+\-/~]+\.(?:c|cpp|h|mm|inc|py|sh|cmake|md|json|txt|zekpat|map|ignore)$')
CALL = re.compile(r'^(?:[A-Za-z_][A-Za-z0-9_]*::)*([A-Za-z_][A-Za-z0-9_]*)(?:\(.*\))?$')


def tree(root):
    files, text = [], []
    for folder, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith('build')]
        for n in names:
            path = os.path.relpath(os.path.join(folder, n), root)
            files.append(path.replace(os.sep, '/'))
            if n.endswith(SOURCES) or n in ('Makefile',):
                with open(os.path.join(folder, n), errors='replace') as f:
                    text.append(f.read())
    return files, '\n'.join(text)


def page_names(root):
    names = []
    for page in PAGES + notes(root):
        with open(os.path.join(root, page)) as f:
            body = f.read()
        # a backticked span may be folded over two lines
        for m in TICKED.finditer(body.replace('`\n', '` ').replace('\n', ' ')):
            names.append((page, m.group(1).strip()))
    return names


def notes(root):
    found = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith('build')]
        if 'NOTES.md' in files:
            found.append(os.path.relpath(os.path.join(folder, 'NOTES.md'), root).replace(os.sep, '/'))
    return sorted(found)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else '.'
    files, text = tree(root)
    words = set(re.findall(r'[A-Za-z_][A-Za-z0-9_]*', text))
    missing = []
    for page, name in page_names(root):
        first = name.split()[0].rstrip(',;:')
        # "_keys.cpp" after a name, "_live" forms: pieces of names, not names
        if first in OUTSIDE or first.startswith('_'):
            continue
        if FILE.match(first):
            want = first.lstrip('./')
            if not any(f == want or f.endswith('/' + want) for f in files):
                missing.append((page, first, 'file'))
            continue
        m = CALL.match(first)
        # only names that can be code: with an underscore or a capital
        # inside, or called; plain words in backticks are messages
        if m and ('_' in m.group(1) or re.search(r'[a-z][A-Z]', m.group(1)) or '(' in first):
            if m.group(1) not in words:
                missing.append((page, first, 'name'))
    for page, name, kind in missing:
        print(f'{page}: names the {kind} `{name}`, which the tree does not hold')
    if missing:
        return 1
    print('every file and name the pages give is in the tree')
    return 0


if __name__ == '__main__':
    sys.exit(main())
