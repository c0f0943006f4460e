#!/bin/sh
# Runs one test program.  A test labelled "display" (ZEK_TEST_DISPLAY=1)
# gets an X server of its own, so that display tests run side by side.
# The program is told (ZEK_TEST_XSERVER=1) that its server is there, so
# that a case it skips for want of a display fails it.  Without Xvfb the
# program runs with no display and shows its cases skipped, except under
# `make test` (ZEK_TEST_NEED_X=1), where that fails.  ZEK_XVFB names
# another server program (the runner's own test names a missing one).
# usage: xserver.sh PROGRAM [ARGUMENT...]
[ "$ZEK_TEST_DISPLAY" = 1 ] || exec "$@"
xvfb=${ZEK_XVFB:-Xvfb}
if ! command -v "$xvfb" >/dev/null 2>&1; then
  if [ "$ZEK_TEST_NEED_X" = 1 ]; then
    echo "xserver.sh: no $xvfb to give this display test its X server" >&2
    exit 1
  fi
  echo "xserver.sh: no $xvfb: running without a display" >&2
  unset DISPLAY
  exec "$@"
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/zektest-x.XXXXXX") || exit 1
xpid=
finish() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$dir"
}
trap 'finish; exit 130' INT TERM

# Display numbers from a base of this process's own, never :0, which the
# toolkit falls back to in tests meant to run without a display.  The
# server's lock file settles a race for a number: the loser exits and the
# next number is tried.  -displayfd tells when the server is ready.
n=$((100 + $$ % 800))
for attempt in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
  : >"$dir/display"
  "$xvfb" ":$n" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
  xpid=$!
  tries=0
  while ! grep -q '^[0-9][0-9]*$' "$dir/display" && kill -0 "$xpid" 2>/dev/null && [ "$tries" -lt 300 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
  grep -q '^[0-9][0-9]*$' "$dir/display" && break
  kill "$xpid" 2>/dev/null
  wait "$xpid" 2>/dev/null
  xpid=
  n=$((n + 1))
done
if [ -z "$xpid" ]; then
  echo "xserver.sh: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  finish
  exit 1
fi
DISPLAY=:$(cat "$dir/display")
ZEK_TEST_XSERVER=1
export DISPLAY ZEK_TEST_XSERVER

"$@"
status=$?
finish
exit "$status"
