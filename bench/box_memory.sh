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

. "$(dirname "$0")/chain_doc.sh"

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
