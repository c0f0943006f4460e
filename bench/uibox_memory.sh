#!/bin/sh
# Memory per user-interface box in a window: the peak resident set of a
# window holding 220 user-interface boxes (toggles, buttons, int and float
# number boxes, comments and panels in turn, in a grid) less that of one holding 20, over the 200
# between, each read once the peak has not grown for two seconds, on a
# virtual display of its own.
# Usage: bench/uibox_memory.sh [build-dir]   (a Release build; needs Xvfb)
set -e
dir=${1:-build-bench}
bin=$dir/bin/zekruntime
target=8192
[ -x "$bin" ] || { echo "no $bin: build the program in a Release tree" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "user-interface boxes: no Xvfb, not measured"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

# doc N FILE: N boxes of the six classes in turn, 20 columns of 60 x 40
doc() {
  awk -v n="$1" 'BEGIN {
    split("toggle button number flonum comment panel", cls, " ")
    printf "{\n\t\"patcher\" : {\n\t\t\"fileversion\" : 1,\n\t\t\"rect\" : [ 50.0, 50.0, 1250.0, 650.0 ],\n\t\t\"boxes\" : [ "
    for (i = 0; i < n; i++) {
      if (i) printf ", "
      c = cls[i % 6 + 1]
      w = c == "number" || c == "flonum" || c == "comment" ? 50 : 24
      printf "{\n\t\t\t\"box\" : {\n\t\t\t\t\"id\" : \"obj-%d\",\n\t\t\t\t\"zekclass\" : \"%s\",\n", i + 1, c
      if (c == "comment") printf "\t\t\t\t\"text\" : \"note %d\",\n", i + 1
      printf "\t\t\t\t\"patching_rect\" : [ %d.0, %d.0, %d.0, 24.0 ]\n\t\t\t}\n\t\t}\n", 8 + 60 * (i % 20), 8 + 40 * int(i / 20), w
    }
    printf " ],\n\t\t\"lines\" : [ ]\n\t}\n}\n"
  }' > "$2"
}

# view N: the settled peak resident set (kB) of a window of N boxes
. "$(dirname "$0")/settled_peak.sh"
view() {
  f=$work/ui$1.zekpat
  doc "$1" "$f"
  settled_peak "$f"
}

. "$(dirname "$0")/virtual_display.sh"
start_display
trap 'kill $xpid 2>/dev/null; rm -rf "$work"' EXIT
# the least of two readings each
a=$( (view 20; view 20) | sort -n | head -1)
b=$( (view 220; view 220) | sort -n | head -1)
per=$(( (b - a) * 1024 / 200 ))
echo "user-interface box in a window: $per bytes (220 boxes $b kB, 20 boxes $a kB; target at most $target)$([ $per -le $target ] || echo '  OVER')"
