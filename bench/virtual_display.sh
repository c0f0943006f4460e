# Sourced by the window benchmarks: start_display starts a virtual X
# server on the first free display number, exports DISPLAY and leaves
# the server's process id in xpid (the caller's trap kills it).
start_display() {
  for n in $(seq 150 250); do [ -e /tmp/.X$n-lock ] || { disp=:$n; break; }; done
  Xvfb "$disp" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 & xpid=$!
  export DISPLAY=$disp
  sleep 1
}
