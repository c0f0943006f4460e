#!/bin/sh
# Messages and start-up, each figure beside its target (after the check
# that a cycle of boxes stops at the stack guard in this optimised build):
# - the counter loop (a tree of triggers into "i" -> "+ 1" -> its right
#   inlet, "i" also into a second "i"), instructions per increment, and
#   chain10 and count, instructions per pass, counted by callgrind at two
#   sizes (the difference drops start-up out); the peer's figures are fixed
#   references;
# - exec to exit of a headless document that quits from its loadbang: the
#   median wall time of 20 runs pinned to one core, and its peak resident
#   set (the least of five);
# - the first box a program makes through the C API without the shell,
#   its text measured: instructions of one box minus none.
# Usage: bench/msg_startup.sh [build-dir]   (a Release build with benchmarks)
set -e
dir=${1:-build-bench}
net=$dir/bench/network_bench
first=$dir/bench/first_box_bench
bin=$dir/bin/zekruntime
for b in "$net" "$first" "$bin"; do
  [ -x "$b" ] || { echo "no $b: build with -DZEK_BUILD_BENCH=ON" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
# per NAME SMALL LARGE UNIT: instructions per pass over UNIT, one decimal
per() {
  a=$(count "$net" "--count=$1" "$2"); b=$(count "$net" "--count=$1" "$3")
  [ -n "$a" ] && [ -n "$b" ] || { echo "$1: no count" >&2; exit 1; }
  echo $(( (b - a) * 10 / (($3 - $2) * $4) )) | sed 's/\(.\)$/.\1/'
}
timeout 120 "$net" --count=cycle 1 ||
  { echo "a cycle of boxes did not stop at the stack guard" >&2; exit 1; }
c=$(per counter 200 400 1000)
echo "counter loop: $c instructions an increment (peer 124.5, target at most 124)"
c=$(per chain10 20000 40000 1)
echo "chain10: $c instructions a pass (peer 388, target at most 291)"
c=$(per count 20000 40000 1)
echo "count: $c instructions a pass (peer 305, target at most 229)"

# loadbang -> "t 1" -> "if $i1 then send zek quit"
cat > "$work/quit.zekpat" <<'DOC'
{ "patcher" : { "fileversion" : 1, "rect" : [ 100.0, 100.0, 400.0, 300.0 ],
  "boxes" : [
    { "box" : { "id" : "obj-1", "zekclass" : "newobj", "text" : "loadbang", "patching_rect" : [ 20.0, 20.0, 60.0, 20.0 ] } },
    { "box" : { "id" : "obj-2", "zekclass" : "newobj", "text" : "t 1", "patching_rect" : [ 20.0, 50.0, 60.0, 20.0 ] } },
    { "box" : { "id" : "obj-3", "zekclass" : "newobj", "text" : "if $i1 then send zek quit", "patching_rect" : [ 20.0, 80.0, 160.0, 20.0 ] } } ],
  "lines" : [
    { "patchline" : { "source" : [ "obj-1", 0 ], "destination" : [ "obj-2", 0 ] } },
    { "patchline" : { "source" : [ "obj-2", 0 ], "destination" : [ "obj-3", 0 ] } } ] } }
DOC
core=$(( $(nproc) - 1 ))
for i in $(seq 20); do
  env -u DISPLAY taskset -c $core /usr/bin/time -f "%e %M" "$bin" "$work/quit.zekpat" >/dev/null 2>> "$work/times" ||
    { echo "the quitting document did not end well" >&2; exit 1; }
done
ms=$(awk 'NF == 2 && $1 ~ /^[0-9.]+$/ { print $1 * 1000 }' "$work/times" | sort -n | sed -n 10p)
kb=$(awk 'NF == 2 && $1 ~ /^[0-9.]+$/ { print $2 }' "$work/times" | sort -n | head -1)
echo "exec to exit, headless quitting document: $ms ms median (peer 4 ms, target at most 10)"
echo "its peak resident set: $(( kb / 1024 )).$(( kb * 10 / 1024 % 10 )) MB (peer 6.1 MB, target at most 8)"

a=$(unset DISPLAY; count "$first" --count=0); b=$(unset DISPLAY; count "$first" --count=1)
[ -n "$a" ] && [ -n "$b" ] || { echo "first box: no count" >&2; exit 1; }
echo "first box through the C API, text measured: $(( (b - a) / 1000000 )).$(( (b - a) / 100000 % 10 )) M instructions (target at most 20)"
