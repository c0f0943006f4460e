#!/usr/bin/env python3
"""The variables the public headers declare, and a check that a library
shares each one it defines with the program.

A program built the compiler's default way (PIE) copies every variable of
a library that it reads into itself (a copy relocation); the library then
reads and writes that copy only if its own references to the variable stay
interposable.  The names come from the compiler itself: one file that
includes every public header is compiled with debug information for unused
declarations too, so that declarations made through macros count.

usage: pubvars.py list CXX INCLUDE_DIR [OUT]
       pubvars.py check NM LIBRARY CXX INCLUDE_DIR OBJECT...
  check fails when a variable declared in the headers that LIBRARY's
  objects define is not exported by LIBRARY, or is bound inside it
"""
import mmap
import os
import re
import struct
import subprocess
import sys
import tempfile

# references that reach a variable without the loader: the compiler bound
# them itself (hidden or protected visibility, a local alias)
DIRECT = {"R_X86_64_PC32", "R_X86_64_PC64", "R_X86_64_32", "R_X86_64_32S", "R_X86_64_GOTOFF64"}


def declared(compiler, folder):
    """The linkage names of the variables declared extern in folder/*.h."""
    folder = os.path.abspath(folder)
    headers = sorted(n for n in os.listdir(folder) if n.endswith(".h"))
    source = "".join('#include "%s"\n' % n for n in headers)
    with tempfile.TemporaryDirectory() as tmp:
        obj = os.path.join(tmp, "headers.o")
        subprocess.run([compiler, "-x", "c++", "-std=c++20", "-g", "-fno-eliminate-unused-debug-symbols",
                        "-I", os.path.dirname(folder), "-I", folder, "-c", "-o", obj, "-"],
                       input=source, text=True, check=True)
        dump = subprocess.run(["readelf", "--debug-dump=info,line", obj], capture_output=True, text=True,
                              check=True).stdout
    return sorted(variables_in(dump, folder))


def variables_in(dump, folder):
    dirs, files, section = {}, {}, None
    dies, die = [], None
    for line in dump.splitlines():
        if "The Directory Table" in line:
            section = dirs
            continue
        if "The File Name Table" in line:
            section = files
            continue
        if "Line Number Statements" in line or line.startswith("Contents of"):
            section = None
        m = re.match(r"\s*<(\d+)><[0-9a-f]+>: Abbrev Number: \d+ \((\w+)\)", line)
        if m:
            die = {"tag": m.group(2)}
            dies.append(die)
            continue
        m = re.match(r"\s*<[0-9a-f]+>\s+(DW_AT_\w+)\s*:\s*(?:\([^)]*\):?\s*)?(.*)$", line)
        if m and die is not None:
            die[m.group(1)] = m.group(2).strip()
            continue
        if section is dirs:
            m = re.match(r"\s+(\d+)\s+(?:\([^)]*\):\s*)?(\S+)\s*$", line)
            if m:
                dirs[int(m.group(1))] = m.group(2)
        elif section is files:
            m = re.match(r"\s+(\d+)\s+(\d+)\s+(?:\([^)]*\):\s*)?(\S+)\s*$", line)
            if m:
                files[int(m.group(1))] = os.path.join(dirs.get(int(m.group(2)), ""), m.group(3))
    names = set()
    for d in dies:
        if d["tag"] != "DW_TAG_variable" or "DW_AT_declaration" not in d or "DW_AT_external" not in d:
            continue
        where = files.get(int(d.get("DW_AT_decl_file", "-1")), "")
        if os.path.dirname(os.path.abspath(where)) == folder:
            names.add(d.get("DW_AT_linkage_name", d.get("DW_AT_name")))
    return names


def symbols(nm, paths):
    """(object, name, kind) of every symbol, from one nm run."""
    out = subprocess.run([nm, "-P", "-A", *paths], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        obj, sep, rest = line.rpartition(": ")
        parts = rest.split()
        if sep and len(parts) >= 2:
            yield obj, parts[0], parts[1]


def relocations(paths):
    """(file, type, symbol) of every relocation, from one readelf run."""
    out = subprocess.run(["readelf", "-rW", *paths], capture_output=True, text=True).stdout
    current = paths[0] if len(paths) == 1 else None
    for line in out.splitlines():
        if line.startswith("File: "):
            current = line[6:].strip()
            continue
        parts = line.split()
        if len(parts) >= 5 and parts[2].startswith("R_X86_64_"):
            yield current, parts[2], parts[4].split("@", 1)[0]


def loader_bound(lib):
    """The names the loader binds in lib's relocations.  The relative ones
    lead the table (their count is in the dynamic section) and are
    skipped unread: a sanitizer build holds millions."""
    with open(lib, "rb") as f:
        data = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
    sections = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize) for i in range(shnum)]
    SHT_RELA, SHT_DYNAMIC, DT_RELA, DT_RELACOUNT = 4, 6, 7, 0x6ffffff9
    relacount, rela_addr = 0, None
    for sec in sections:
        if sec[1] == SHT_DYNAMIC:
            for tag, val in struct.iter_unpack("<qQ", data[sec[4]:sec[4] + sec[5]]):
                if tag == DT_RELACOUNT:
                    relacount = val
                elif tag == DT_RELA:
                    rela_addr = val
    names = set()
    for sec in sections:
        if sec[1] != SHT_RELA:
            continue
        symtab = sections[sec[6]]
        strtab = sections[symtab[6]]
        skip = relacount if sec[3] == rela_addr else 0
        for _, info, _ in struct.iter_unpack("<QQq", data[sec[4] + 24 * skip:sec[4] + sec[5]]):
            index = info >> 32
            if index:
                at = strtab[4] + struct.unpack_from("<I", data, symtab[4] + 24 * index)[0]
                names.add(data[at:data.find(b"\0", at)].decode())
    return names


def check(nm, lib, compiler, folder, objects):
    public = set(declared(compiler, folder))
    objects = [o for o in objects if o.endswith(".o")]
    defined, used, homes = set(), set(), set()
    for obj, name, kind in symbols(nm, objects):
        if name in public:
            if kind == "U":
                used.add(name)
            else:
                defined.add(name)
                homes.add(obj)
    exported = {name.split("@", 1)[0] for _, name, kind in symbols(nm, ["-D", "--defined-only", lib])}
    bound = loader_bound(lib)
    # a reference from another file goes through the offset table (the
    # headers give every variable default visibility); only the file that
    # defines a variable may reach it directly
    direct = {}
    for obj, kind, sym in relocations(sorted(homes)) if homes else ():
        if sym in defined:
            used.add(sym)
            if kind in DIRECT:
                direct.setdefault(sym, obj)
    bad = 0
    for name in sorted(defined):
        why = None
        if name not in exported:
            why = "is not exported"
        elif name in direct:
            why = "is bound by the compiler in %s" % os.path.basename(direct[name])
        elif name in used and name not in bound:
            why = "is bound inside the library"
        if why:
            sys.stderr.write("%s: %s, declared in %s, %s: a program would not see its value\n" %
                             (os.path.basename(lib), name, os.path.basename(folder), why))
            bad += 1
    return 1 if bad else 0


def main(argv):
    if len(argv) in (3, 4) and argv[0] == "list":
        text = "".join(n + "\n" for n in declared(argv[1], argv[2]))
        if len(argv) == 4:
            with open(argv[3], "w") as f:
                f.write(text)
        else:
            sys.stdout.write(text)
        return 0
    if len(argv) >= 5 and argv[0] == "check":
        return check(argv[1], argv[2], argv[3], argv[4], argv[5:])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
