#!/bin/sh
# Instructions a pass of 300 twenty-character labels, ours (native text
# into an image surface) against cairo_show_text on the same strings and
# surface size, counted by callgrind at two pass counts; the difference
# over the extra passes drops start-up and the first glyphs out.  Prints
# the ratio beside its target.
# Usage: bench/text_instr.sh [build-dir]   (a Release build with benchmarks)
set -e
dir=${1:-build-bench}
bin=$dir/bench/jimage_text_bench
small=${SMALL:-5}
large=${LARGE:-15}
target=1.0
[ -x "$bin" ] || { echo "no $bin: build with -DZEK_BUILD_BENCH=ON" >&2; exit 1; }
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" "--count=$1" "$2" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
per_pass() {
  a=$(count "$1" $small)
  b=$(count "$1" $large)
  [ -n "$a" ] && [ -n "$b" ] || { echo "$1: no count" >&2; exit 1; }
  echo $(( (b - a) / (large - small) ))
}
ours=$(per_pass labels_ours)
cairo=$(per_pass labels_cairo)
echo "text labels: ours $ours instructions a pass of 300, cairo $cairo"
awk -v o="$ours" -v c="$cairo" -v t="$target" 'BEGIN {
  r = o / c
  printf "text labels: %.2f x cairo (target at most %.1f)%s\n", r, t, r <= t ? "" : "  OVER"
}'
