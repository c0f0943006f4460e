#!/usr/bin/env python3
"""Writes the plug-in API shim and the host's table from names.txt.

  gen.py shim NAMES OUTDIR [--omit-setter NAME]... [--no-abi]
      stubs.S (entry points, setters, unpublished handlers), names.c,
      shim.map (every exported name under ZEKAPI_1)
  gen.py host NAMES OUT.c
      the host's table: one reference per name, in publication order, so
      that a name the host does not define fails its link, with the hash
      of its setter's name
  gen.py addresses NAMES INCLUDE_DIR OUT.inc
      every public header, then ZEK_PUBLISHED_NAMES(X): X(name, host name)
      per name in publication order, for a program that takes each name's
      address

The entry points are bare jumps through a slot, so variadic calls (the
vector count in al) and float arguments and results pass untouched.
"""
import os
import sys

# names that the C library also exports: the host's own function is
# declared and reached under another name
HOST_ALIASES = {"clock_gettime": "clock_gettime_ms"}


def read_names(path):
    groups, names = [], []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split()
            if parts[0].isdigit():
                groups.append((int(parts[0]), parts[1], int(parts[2])))
                continue
            names.append((line, len(groups)))
    for number, (g, name, count) in enumerate(groups, 1):
        have = sum(1 for _, gi in names if gi == number)
        if g != number or have != count:
            sys.exit("names.txt: group %d %s lists %d names, says %d" % (g, name, have, count))
    return groups, names


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def shim(names_path, outdir, omit, abi):
    groups, names = read_names(names_path)
    s = ['/* generated from names.txt */', '.text']
    for i, (n, _) in enumerate(names):
        s += ['.globl %s' % n, '.type %s,@function' % n, '%s:' % n,
              '  jmp *zekapi_slots+%d(%%rip)' % (8 * i), '.size %s,.-%s' % (n, n)]
        if n not in omit:
            s += ['.globl fset_%s' % n, '.type fset_%s,@function' % n, 'fset_%s:' % n,
                  '  movq %%rdi, zekapi_slots+%d(%%rip)' % (8 * i), '  ret',
                  '.size fset_%s,.-fset_%s' % (n, n)]
        s += ['zekapi_unpublished_%d:' % i, '  movl $%d, %%edi' % i, '  jmp zekapi_unpublished']
    s += ['zekapi_unpublished:',
          '  subq $8, %rsp',
          '  call zekapi_report',
          '  addq $8, %rsp',
          '  xorl %eax, %eax',
          '  xorl %edx, %edx',
          '  pxor %xmm0, %xmm0',
          '  pxor %xmm1, %xmm1',
          '  ret',
          '.data', '.balign 8', '.globl zekapi_slots', '.hidden zekapi_slots', 'zekapi_slots:']
    s += ['  .quad zekapi_unpublished_%d' % i for i in range(len(names))]
    s += ['.section .note.GNU-stack,"",@progbits', '']
    write(outdir + '/stubs.S', '\n'.join(s))

    c = ['/* generated from names.txt */',
         '#define ZEKAPI_COUNT %d' % len(names),
         'const char *const zekapi_names[ZEKAPI_COUNT] = {']
    c += ['  "%s",' % n for n, _ in names]
    c += ['};', 'const int zekapi_post_index = %d;' % [n for n, _ in names].index('post'),
          'const int zekapi_abi = %d;' % (1 if abi else 0), '']
    write(outdir + '/names.c', '\n'.join(c))

    m = ['ZEKAPI_1 {', '  global:']
    for n, _ in names:
        m.append('    %s;' % n)
        if n not in omit:
            m.append('    fset_%s;' % n)
    if abi:
        m.append('    abi_set;')
    m += ['  local: *;', '};', '']
    write(outdir + '/shim.map', '\n'.join(m))


def gnu_hash(name):
    """The loader's hash of a symbol name (its GNU hash table's)."""
    h = 5381
    for ch in name.encode():
        h = (h * 33 + ch) & 0xFFFFFFFF
    return h


def host(names_path, out):
    groups, names = read_names(names_path)
    c = ['/* generated from names.txt: no header is included, each name is',
         '   taken only as an address */',
         '#include <stddef.h>']
    seen = set()
    for n, _ in names:
        ref = HOST_ALIASES.get(n, n)
        if ref not in seen:
            seen.add(ref)
            c.append('extern void %s(void);' % ref)
    c += ['struct zekapi_hostentry { const char *name; void (*fn)(void); int group; unsigned setter_hash; };',
          'const struct zekapi_hostentry zekapi_hosttable[] = {']
    for n, g in names:
        c.append('  {"%s", %s, %d, 0x%08xu},' % (n, HOST_ALIASES.get(n, n), g, gnu_hash('fset_' + n)))
    c += ['  {NULL, NULL, 0, 0}', '};',
          'const int zekapi_hostcount = %d;' % len(names),
          'const int zekapi_groupcount = %d;' % len(groups), '']
    write(out, '\n'.join(c))


def addresses(names_path, include_dir, out):
    groups, names = read_names(names_path)
    headers = sorted(h for h in os.listdir(include_dir) if h.endswith('.h'))
    c = ['/* generated from names.txt */']
    c += ['#include "zek/%s"' % h for h in headers]
    c += ['#define ZEK_PUBLISHED_NAMES(X) \\']
    c += ['  X(%s, %s) \\' % (n, HOST_ALIASES.get(n, n)) for n, _ in names]
    write(out, '\n'.join(c) + '\n\n')


def main(argv):
    if len(argv) >= 4 and argv[1] == 'shim':
        omit, abi, rest = set(), True, argv[4:]
        i = 0
        while i < len(rest):
            if rest[i] == '--omit-setter':
                omit.add(rest[i + 1])
                i += 2
            elif rest[i] == '--no-abi':
                abi = False
                i += 1
            else:
                sys.exit('gen.py: unknown option %s' % rest[i])
        shim(argv[2], argv[3], omit, abi)
    elif len(argv) == 4 and argv[1] == 'host':
        host(argv[2], argv[3])
    elif len(argv) == 5 and argv[1] == 'addresses':
        addresses(argv[2], argv[3], argv[4])
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main(sys.argv)
