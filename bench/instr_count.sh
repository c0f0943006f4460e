#!/bin/sh
# Instructions per pass of the benchmark networks, counted by callgrind at
# two sizes; the difference over the extra passes drops start-up out.
# Usage: bench/instr_count.sh [build-dir]   (a Release build with benchmarks)
set -e
dir=${1:-build-bench}
bin=$dir/bench/network_bench
small=${SMALL:-20000}
large=${LARGE:-40000}
[ -x "$bin" ] || { echo "no $bin: build with -DZEK_BUILD_BENCH=ON" >&2; exit 1; }
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" "--count=$1" "$2" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
for net in chain10 chain10_int count count_int; do
  a=$(count $net $small)
  b=$(count $net $large)
  [ -n "$a" ] && [ -n "$b" ] || { echo "$net: no count" >&2; exit 1; }
  echo "$net: $(( (b - a) / (large - small) )) instructions a pass"
done
