#!/bin/sh
# Opening a document: start-up plus an N = 1 document, instructions per
# "+ 1" box with its cord, and peak memory per box.  The document is a
# loadbang feeding a chain of N "+ 1" boxes whose last value is printed
# before the program quits by itself; callgrind counts the instructions
# (noise cannot move them), /usr/bin/time -v the peak resident set (the
# least of five runs).
# With Xvfb at hand, also the peak memory per box with its view: a grid of
# 1000 "+ 1" boxes minus one of 100 (bench/grid_doc.sh), each opened in a
# window on its own virtual display and read once the peak has settled;
# then the same with every box's text its own, which no two boxes share.
# Usage: bench/open_bench.sh [build-dir]   (a Release build)
#   LARGE=1000 (the second size), GROWTH=1 also compares 10,000 boxes,
#   VIEW=0 skips the window.
set -e
dir=${1:-build-bench}
bin=$dir/bin/zekruntime
large=${LARGE:-1000}
[ -x "$bin" ] || { echo "no $bin: build the program in a Release tree" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# preferences of their own: the user's (a clue window at start, say) would
# change what is counted
export XDG_CONFIG_HOME="$work/config"

. "$(dirname "$0")/chain_doc.sh"

# run N: checks the last value and the exit status, leaves the figures in
# $work/instr.N and $work/kb.N
run() {
  f=$work/chain$1.zekpat
  doc "$1" "$f"
  # the least of five peaks: code pages the page cache happens to map
  # around a fault move a single reading by a hundred kilobytes
  for try in 1 2 3 4 5; do
    env -u DISPLAY /usr/bin/time -v "$bin" "$f" > "$work/out.$1" 2> "$work/time.$1" || {
      echo "$1 boxes: exit status $?" >&2; cat "$work/out.$1" "$work/time.$1" >&2; exit 1; }
    grep -q "^last: $1\$" "$work/out.$1" || { echo "$1 boxes: no \"last: $1\"" >&2; cat "$work/out.$1" >&2; exit 1; }
    sed -n 's/.*Maximum resident set size (kbytes): *\([0-9]*\).*/\1/p' "$work/time.$1"
  done | sort -n | head -1 > "$work/kb.$1"
  env -u DISPLAY valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" "$f" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' > "$work/instr.$1"
  [ -s "$work/instr.$1" ] || { echo "$1 boxes: no count" >&2; exit 1; }
}

run 1
run "$large"
i1=$(cat "$work/instr.1"); iN=$(cat "$work/instr.$large")
k1=$(cat "$work/kb.1"); kN=$(cat "$work/kb.$large")
echo "open: start-up and a 1-box document: $(( i1 / 1000000 )).$(( i1 / 100000 % 10 )) M instructions"
echo "open: per box: $(( (iN - i1) / (large - 1) )) instructions"
echo "open: peak memory per box: $(( (kN - k1) * 1024 / (large - 1) )) bytes (at most 1000)"
if [ -n "$GROWTH" ]; then
  run $(( large * 10 ))
  iL=$(cat "$work/instr.$(( large * 10 ))")
  r=$(( (iL - i1) * 100 / (iN - i1) ))
  echo "open: $(( large * 10 )) boxes cost $(( r / 100 )).$(( r / 10 % 10 ))$(( r % 10 ))x $large boxes"
fi

# view N [distinct]: the peak resident set (kB) of a window of N boxes,
# once it has not grown for two seconds (at most 60 s); distinct makes
# every box's text its own ("+ 1", "+ 2" ...), so no two boxes paint alike
. "$(dirname "$0")/settled_peak.sh"
view() {
  f=$work/grid$1$2.zekpat
  grid_doc "$1" "$f"
  if [ -n "$2" ]; then
    awk '/"text" : "\+ 1"/ { n++; sub(/"\+ 1"/, "\"+ " n "\"") } { print }' "$f" > "$f.tmp" && mv "$f.tmp" "$f"
  fi
  settled_peak "$f"
}
if [ "${VIEW:-1}" != 0 ] && command -v Xvfb >/dev/null; then
  . "$(dirname "$0")/virtual_display.sh"
  start_display
  trap 'kill $xpid 2>/dev/null; rm -rf "$work"' EXIT
  . "$(dirname "$0")/grid_doc.sh"
  v1=$(view 100); v2=$(view 1000)
  echo "open: peak memory per box with its view: $(( (v2 - v1) * 1024 / 900 )) bytes (at most 8192)"
  v1=$(view 100 distinct); v2=$(view 1000 distinct)
  echo "open: the same, no two boxes alike: $(( (v2 - v1) * 1024 / 900 )) bytes"
fi
