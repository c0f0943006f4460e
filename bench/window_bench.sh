#!/bin/sh
# Opening a document in a window, to the end of the paint that drew its
# last box: instructions and X round trips per box (1000 boxes minus 100,
# over 900), counted by callgrind; peak memory per box with its view; and
# one full repaint of a 300-box view.  Each figure is printed beside its
# target.  Runs on its own virtual display.
# Usage: bench/window_bench.sh [build-dir]   (a Release build)
set -e
dir=${1:-build-bench}
bin=$(cd "$dir" && pwd)/bin/zekruntime
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$bin" ] || { echo "no $bin: build the program in a Release tree" >&2; exit 1; }
work=$(mktemp -d)
. "$(dirname "$0")/virtual_display.sh"
start_display
trap 'kill $xpid 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" LD_LIBRARY_PATH="$(cd "$dir" && pwd)/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

. "$(dirname "$0")/grid_doc.sh"
doc() { grid_doc "$@"; }

# first N: callgrind dumps a part after every window paint; the parts up to
# the one in which the last box painted hold "instructions round-trips"
paint_fn='juce::ComponentPeer::handlePaint'
box_fn='zek::view::BoxComponent::paint('
first() {
  f=$work/grid$1.zekpat
  doc "$1" "$f"
  out=$work/cg$1
  mkdir -p "$out"
  valgrind --tool=callgrind --dump-after="$paint_fn*" --callgrind-out-file="$out/cg" "$bin" "$f" >/dev/null 2>&1 &
  vpid=$!
  got=""
  for i in $(seq 1200); do
    sleep 0.25
    kill -0 $vpid 2>/dev/null || break
    parts=$(ls "$out" | grep -c '^cg\.' || true)
    [ "$parts" -gt 0 ] || continue
    set -- $(python3 "$here/callgrind_calls.py" "$box_fn" $(ls -v "$out"/cg.* ) )
    if [ "${2:-0}" -ge "$(basename "$f" .zekpat | tr -dc 0-9)" ]; then got=1; break; fi
  done
  kill $vpid 2>/dev/null; wait $vpid 2>/dev/null || true
  [ -n "$got" ] || { echo "window: $f: no paint drew every box" >&2; exit 1; }
  # parts in order until the box count is reached
  acc=""; for p in $(ls -v "$out"/cg.*); do
    acc="$acc $p"
    set -- $(python3 "$here/callgrind_calls.py" "$box_fn" $acc)
    [ "$2" -ge "$(basename "$f" .zekpat | tr -dc 0-9)" ] && break
  done
  python3 "$here/callgrind_calls.py" "_XReply,writev|recvmsg" $acc
}

per_box() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b - a) / 900 }'; }
set -- $(first 100); i1=$1; r1=$2; w1=$3
set -- $(first 1000); i2=$1; r2=$2; w2=$3
echo "window: first paint, instructions per box: $(( (i2 - i1) / 900 / 1000 )) k (at most 250 k)"
echo "window: X round trips per box while opening: $(per_box "$r1" "$r2") (at most 0.1); writev and recvmsg calls per box: $(per_box "$w1" "$w2")"
echo "window: 1000 boxes to the end of the paint that drew the last one: $(( i2 / 1000000 )) M instructions"

# A full paint of a 300-box view: what the window's paints cost
# (inclusive, the blits to the server among them) until every box, cord
# and the background have been drawn once.  Canvas pictures and box
# layers spare every later paint that the view does not change, so this
# is the paint that redraws all.
inclusive() {
  python3 - "$paint_fn" "$@" <<'PY'
import re, sys
name, total = sys.argv[1], 0
for path in sys.argv[2:]:
    names, callee, want = {}, None, False
    for line in open(path, errors="replace"):
        if line.startswith("cfn="):
            m = re.match(r"\((\d+)\)(?: (.*))?", line[4:].rstrip("\n"))
            if m and m.group(2) is not None: names[m.group(1)] = m.group(2)
            callee = names.get(m.group(1), "") if m else line[4:].rstrip("\n")
        elif line.startswith("fn="):
            m = re.match(r"\((\d+)\)(?: (.*))?", line[3:].rstrip("\n"))
            if m and m.group(2) is not None: names[m.group(1)] = m.group(2)
        elif line.startswith("calls="):
            want = callee is not None and callee.startswith(name)
        elif want and line[:1] in "0123456789+-*":
            total += int(line.split()[1]); want = False
print(total)
PY
}
repaint() {
  f=$work/grid300.zekpat
  doc 300 "$f"
  out=$work/cgr
  mkdir -p "$out"
  valgrind --tool=callgrind --dump-after="$paint_fn*" --callgrind-out-file="$out/cg" "$bin" "$f" >/dev/null 2>&1 &
  vpid=$!
  got=""
  for i in $(seq 1200); do
    sleep 0.25
    kill -0 $vpid 2>/dev/null || break
    set -- $(ls -v "$out"/cg.* 2>/dev/null)
    [ $# -gt 0 ] || continue
    set -- $(python3 "$here/callgrind_calls.py" "$box_fn" "$@")
    if [ "${2:-0}" -ge 300 ]; then got=1; break; fi
  done
  kill $vpid 2>/dev/null; wait $vpid 2>/dev/null || true
  [ -n "$got" ] || { echo "window: no paint of the 300-box view drew every box" >&2; exit 1; }
  acc=""; for p in $(ls -v "$out"/cg.*); do
    acc="$acc $p"
    set -- $(python3 "$here/callgrind_calls.py" "$box_fn" $acc)
    [ "$2" -ge 300 ] && break
  done
  inclusive $acc
}
echo "window: full paint of the 300-box view: $(( $(repaint) / 1000000 )) M instructions (at most 90 M)"
