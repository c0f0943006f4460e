#!/bin/sh
# Headless memory per box: the peak resident set of a document of 1000
# "+ 1" boxes in a chain, less that of one of 100, over the 900 boxes
# between (each box with its cord; the least of five peaks each, since
# code pages the page cache maps around a fault move a reading by a
# hundred kilobytes).  The documents are bench/open_bench.sh's: a loadbang
# into the chain, whose last value is printed before the program quits.
# Usage: bench/box_memory.sh [build-dir]   (a Release build)
set -e
dir=${1:-build-bench}
bin=$dir/bin/zekruntime
target=1126   # 1.1 KB
[ -x "$bin" ] || { echo "no $bin: build the program in a Release tree" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

doc() {
  awk -v n="$1" 'BEGIN {
    printf "{\n\t\"patcher\" : {\n\t\t\"fileversion\" : 1,\n\t\t\"rect\" : [ 100.0, 100.0, 400.0, 300.0 ],\n\t\t\"boxes\" : [ "
    box("obj-1", "loadbang", 20)
    for (i = 1; i <= n; i++) { printf ", "; box("obj-" (i + 1), "+ 1", 20 + 30 * i) }
    printf ", "; box("obj-" (n + 2), "t i i", 20 + 30 * (n + 1))
    printf ", "; box("obj-" (n + 3), "print last", 20 + 30 * (n + 2))
    printf ", "; box("obj-" (n + 4), "if $i1 then send zek quit", 20 + 30 * (n + 2))
    printf " ],\n\t\t\"lines\" : [ "
    for (i = 1; i <= n + 1; i++) { if (i > 1) printf ", "; line("obj-" i, 0, "obj-" (i + 1), 0) }
    printf ", "; line("obj-" (n + 2), 1, "obj-" (n + 3), 0)
    printf ", "; line("obj-" (n + 2), 0, "obj-" (n + 4), 0)
    printf " ]\n\t}\n}\n"
  }
  function box(id, text, y) {
    printf "{\n\t\t\t\"box\" : {\n\t\t\t\t\"id\" : \"%s\",\n\t\t\t\t\"zekclass\" : \"newobj\",\n", id
    printf "\t\t\t\t\"text\" : \"%s\",\n\t\t\t\t\"patching_rect\" : [ 20.0, %d.0, 60.0, 20.0 ]\n\t\t\t}\n\t\t}\n", text, y
  }
  function line(s, so, d, di) {
    printf "{\n\t\t\t\"patchline\" : {\n\t\t\t\t\"source\" : [ \"%s\", %d ],\n\t\t\t\t\"destination\" : [ \"%s\", %d ]\n\t\t\t}\n\t\t}\n", s, so, d, di
  }' > "$2"
}

# peak N: the least peak resident set (kB) of five runs of N boxes
peak() {
  f=$work/chain$1.zekpat
  doc "$1" "$f"
  for try in 1 2 3 4 5; do
    env -u DISPLAY /usr/bin/time -v "$bin" "$f" > "$work/out" 2> "$work/time" || {
      echo "$1 boxes: exit status $?" >&2; cat "$work/out" "$work/time" >&2; exit 1; }
    grep -q "^last: $1\$" "$work/out" || { echo "$1 boxes: no \"last: $1\"" >&2; cat "$work/out" >&2; exit 1; }
    sed -n 's/.*Maximum resident set size (kbytes): *\([0-9]*\).*/\1/p' "$work/time"
  done | sort -n | head -1
}

k1=$(peak 100); k2=$(peak 1000)
per=$(( (k2 - k1) * 1024 / 900 ))
echo "headless memory per box: $per bytes (1000 boxes $k2 kB, 100 boxes $k1 kB; target at most $target)$([ $per -le $target ] || echo '  OVER')"
