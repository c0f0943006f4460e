#!/bin/sh
# Memory per byte of box text: the peak resident set of a headless document
# holding one comment of words, or one object box of a single word, of 1 MB
# and 10 MB, less that of the same document without it, over the bytes
# (the least of three peaks each: code pages move a reading by a few
# hundred kilobytes).  Each document quits from its loadbang.
# Usage: bench/text_memory.sh [build-dir]   (a Release build)
set -e
dir=${1:-build-bench}
bin=$dir/bin/zekruntime
target=8
[ -x "$bin" ] || { echo "no $bin: build the program in a Release tree" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

# doc KIND BYTES FILE: the quitting chain, plus the text box unless BYTES is 0
doc() {
  awk -v kind="$1" -v n="$2" 'BEGIN {
    printf "{\n\t\"patcher\" : {\n\t\t\"fileversion\" : 1,\n\t\t\"rect\" : [ 100.0, 100.0, 400.0, 300.0 ],\n\t\t\"boxes\" : [ "
    box("obj-1", "newobj", "loadbang", 20)
    printf ", "; box("obj-2", "newobj", "t 1", 50)
    printf ", "; box("obj-3", "newobj", "if $i1 then send zek quit", 80)
    if (n > 0) {
      printf ", {\n\t\t\t\"box\" : {\n\t\t\t\t\"id\" : \"obj-4\",\n\t\t\t\t\"zekclass\" : \"%s\",\n\t\t\t\t\"text\" : \"", kind == "comment" ? "comment" : "newobj"
      unit = kind == "comment" ? "lorem ipsum dolor sit amet " : "wwwwwwwwwwwwwwwwwwwwwwwwwww"
      for (left = n; left >= length(unit); left -= length(unit)) printf "%s", unit
      printf "%s", substr(unit, 1, left)
      printf "\",\n\t\t\t\t\"patching_rect\" : [ 100.0, 20.0, 200.0, 20.0 ]\n\t\t\t}\n\t\t}"
    }
    printf " ],\n\t\t\"lines\" : [ "
    line("obj-1", "obj-2"); printf ", "; line("obj-2", "obj-3")
    printf " ]\n\t}\n}\n"
  }
  function box(id, cls, text, y) {
    printf "{\n\t\t\t\"box\" : {\n\t\t\t\t\"id\" : \"%s\",\n\t\t\t\t\"zekclass\" : \"%s\",\n", id, cls
    printf "\t\t\t\t\"text\" : \"%s\",\n\t\t\t\t\"patching_rect\" : [ 20.0, %d.0, 60.0, 20.0 ]\n\t\t\t}\n\t\t}\n", text, y
  }
  function line(s, d) {
    printf "{\n\t\t\t\"patchline\" : {\n\t\t\t\t\"source\" : [ \"%s\", 0 ],\n\t\t\t\t\"destination\" : [ \"%s\", 0 ]\n\t\t\t}\n\t\t}\n", s, d
  }' > "$3"
}

# peak KIND BYTES: the least peak resident set (kB) of three runs
peak() {
  f=$work/$1$2.zekpat
  doc "$1" "$2" "$f"
  for try in 1 2 3; do
    env -u DISPLAY /usr/bin/time -v timeout 300 "$bin" "$f" > "$work/out" 2> "$work/time" || {
      echo "$1 of $2 bytes: exit status $?" >&2; cat "$work/out" "$work/time" >&2; exit 1; }
    sed -n 's/.*Maximum resident set size (kbytes): *\([0-9]*\).*/\1/p' "$work/time"
  done | sort -n | head -1
}

base=$(peak comment 0)
worst=0
for kind in comment word; do
  for bytes in 1000000 10000000; do
    kb=$(peak $kind $bytes)
    per=$(awk -v a="$kb" -v b="$base" -v n="$bytes" 'BEGIN { printf "%.1f", (a - b) * 1024 / n }')
    echo "box text: a $kind of $bytes bytes: $per bytes a byte"
    worst=$(awk -v a="$per" -v w="$worst" 'BEGIN { print (a > w) ? a : w }')
  done
done
awk -v w="$worst" -v t="$target" 'BEGIN {
  printf "box text: at most %.1f bytes a byte of text (target at most %d)%s\n", w, t, w <= t ? "" : "  OVER" }'
