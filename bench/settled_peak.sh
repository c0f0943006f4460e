# Sourced by the benchmarks that read a window's memory (open_bench.sh,
# uibox_memory.sh).
# settled_peak FILE: the peak resident set (kB) of $bin showing FILE, once
# it has not grown for two seconds (at most 60 s)
settled_peak() {
  "$bin" "$1" >/dev/null 2>&1 & vpid=$!
  last=0; same=0
  for i in $(seq 120); do
    sleep 0.5
    kill -0 $vpid 2>/dev/null || { echo "$1: the program ended early" >&2; exit 1; }
    now=$(awk '/^VmHWM:/ { print $2 }' /proc/$vpid/status)
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; last=$now; fi
    [ $same -ge 4 ] && break
  done
  kill $vpid; wait $vpid 2>/dev/null || true
  echo "$last"
}
