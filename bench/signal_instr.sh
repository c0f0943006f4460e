#!/bin/sh
# Instructions per sample frame of the signal networks of
# bench/signalnet_bench.cpp, counted by callgrind: each network runs 10 s
# and 20 s of audio (6891 and 13782 vectors of 64 at 44.1 kHz) and the
# difference over the 441,024 extra frames is its cost, printed beside
# its target.  limora and kyvo.gain~ count their perform routine only,
# per stereo frame, against their plain loops in the same run.
# Usage: bench/signal_instr.sh [build-dir]   (a Release build with benchmarks)
set -e
dir=${1:-build-bench}
bin=$dir/bench/signalnet_bench
small=6891
large=13782
frames=$(( (large - small) * 64 ))
[ -x "$bin" ] || { echo "no $bin: build with -DZEK_BUILD_BENCH=ON" >&2; exit 1; }

# count NETWORK VECTORS [FUNCTION]: instructions of the whole run, or of
# FUNCTION and what it calls
count() {
  if [ -n "$3" ]; then set -- "$1" "$2" "--toggle-collect=$3"; else set -- "$1" "$2" "--collect-atstart=yes"; fi
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$3" "$bin" "--count=$1" "$2" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
# per_frame NETWORK [FUNCTION]: instructions a frame, to two places
per_frame() {
  a=$(count "$1" $small "$2")
  b=$(count "$1" $large "$2")
  [ -n "$a" ] && [ -n "$b" ] || { echo "$1: no count" >&2; exit 1; }
  awk -v a="$a" -v b="$b" -v f=$frames 'BEGIN { printf "%.2f", (b - a) / f }'
}
row() { # LABEL FIGURE TARGET [UNIT]
  verdict=$(awk -v v="$2" -v t="$3" 'BEGIN { print (v + 0 <= t + 0) ? "ok" : "OVER" }')
  printf '%-58s %8s   target at most %-7s %s\n' "$1" "$2$4" "$3$4" "$verdict"
}

echo "instructions per frame (callgrind, 64-sample vectors at 44.1 kHz):"
v=$(per_frame engine); row "engine alone: dcval~ into outdev~ 1" "$v" 2.0
v=$(per_frame chain); row "chain: 50 stages of /~, a fan-in sum each" "$v" 170
v=$(per_frame fan); row "fan: 100 /~ summed into outdev~ 1" "$v" 340
v=$(per_frame kyvofan); row "fan of 100 kyvo.gain~ into outdev~ 1" "$v" 450

echo "instructions per stereo frame of one routine against its plain loop:"
ratio() { # LABEL NETWORK FUNCTION PLAIN PLAIN-FUNCTION TARGET
  r=$(per_frame "$2" "$3")
  p=$(per_frame "$4" "$5")
  x=$(awk -v r="$r" -v p="$p" 'BEGIN { printf "%.3f", r / p }')
  row "$1: $r against $p" "$x" "$6" x
}
ratio "limora" limora 'limora_perform*' limora_plain '*plain_limiter_vector*' 1.05
ratio "kyvo.gain~ stereo steady" kyvost 'kyvogain_perform_st*' kyvost_plain '*plain_gain_peak_vector*' 1.15
