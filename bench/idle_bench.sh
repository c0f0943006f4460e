#!/bin/sh
# CPU of a window of 300 boxes open with nothing running: the run time
# of all the process's threads over a fixed span once the window has
# settled, as a share of one core, beside its target.  Runs on its own virtual
# display.
# Usage: bench/idle_bench.sh [build-dir] [seconds]   (a Release build)
set -e
dir=${1:-build-bench}
span=${2:-10}
bin=$(cd "$dir" && pwd)/bin/zekruntime
[ -x "$bin" ] || { echo "no $bin: build the program in a Release tree" >&2; exit 1; }
work=$(mktemp -d)
. "$(dirname "$0")/virtual_display.sh"
start_display
trap 'kill $ppid $xpid 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" LD_LIBRARY_PATH="$(cd "$dir" && pwd)/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

# 300 "+ 1" boxes chained by cords in a 1600 x 1000 window
. "$(dirname "$0")/grid_doc.sh"
grid_doc 300 "$work/idle300.zekpat"

"$bin" "$work/idle300.zekpat" >/dev/null 2>&1 & ppid=$!
sleep 4
kill -0 $ppid 2>/dev/null || { echo "idle: the program ended early" >&2; exit 1; }
# the run time of every thread in nanoseconds (the first field of each
# task's schedstat), where the process's ticks count in 10 ms steps; a
# thread that ends within the span is not counted
runtime() { cat /proc/$ppid/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'; }
n0=$(runtime); sleep "$span"; n1=$(runtime)
awk -v d="$n1" -v d0="$n0" -v s="$span" 'BEGIN {
  printf "idle: CPU with a 300-box window open and nothing running: %.2f%% of a core (%.1f ms of run time in %d s; at most 1%%)\n", 100 * (d - d0) / 1e9 / s, (d - d0) / 1e6, s }'
