#!/bin/sh
# Wall time of opening a 1000-box document in a window, watched from the
# X server: the screen is read every 50 ms from the program's start.
# "Complete" is the first reading that shows the picture the window ends
# with (every box drawn, the first paint done and shown); "stable" is the
# last reading that still differed from the one before it, that is when
# the window stopped changing.  Wall-time figures, noisy: a benchmark,
# never a test.  Each is printed beside its target.  Runs on its own
# virtual display.
# Usage: bench/window_wall.sh [build-dir] [runs]   (a Release build)
set -e
dir=${1:-build-bench}
runs=${2:-3}
bin=$(cd "$dir" && pwd)/bin/zekruntime
[ -x "$bin" ] || { echo "no $bin: build the program in a Release tree" >&2; exit 1; }
work=$(mktemp -d)
. "$(dirname "$0")/virtual_display.sh"
start_display
trap 'kill $xpid 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" LD_LIBRARY_PATH="$(cd "$dir" && pwd)/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

. "$(dirname "$0")/grid_doc.sh"
grid_doc 1000 "$work/grid1000.zekpat"

python3 - "$bin" "$work/grid1000.zekpat" "$runs" <<'PY'
import ctypes, hashlib, subprocess, sys, time

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


libc = ctypes.CDLL(None)
libc.free.argtypes = [ctypes.c_void_p]
d = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(d)
W, H = 1920, 1200


def shot():
    p = x11.XGetImage(d, root, 0, 0, W, H, 0xFFFFFFFF, 2)
    im = ctypes.cast(p, ctypes.POINTER(XImage)).contents
    h = hashlib.blake2b(ctypes.string_at(im.data, im.bytes_per_line * im.height), digest_size=16).digest()
    libc.free(im.data)
    libc.free(p)
    return h


complete, stable = [], []
for run in range(int(sys.argv[3])):
    blank = shot()
    t0 = time.monotonic()
    proc = subprocess.Popen([sys.argv[1], sys.argv[2]], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    frames = []
    deadline = t0 + 15
    nxt = t0
    # read until the picture has held for 2 s
    while time.monotonic() < deadline:
        nxt += 0.05
        frames.append((time.monotonic() - t0, shot()))
        last_change = max((i for i in range(1, len(frames)) if frames[i][1] != frames[i - 1][1]), default=0)
        if frames[-1][1] != blank and frames[-1][0] - frames[last_change][0] >= 2.0:
            break
        time.sleep(max(0, nxt - time.monotonic()))
    proc.kill()
    proc.wait()
    final = frames[-1][1]
    first = next(t for t, h in frames if h == final)
    changes = [frames[i][0] for i in range(1, len(frames)) if frames[i][1] != frames[i - 1][1]]
    complete.append(first)
    stable.append(changes[-1] if changes else first)
    time.sleep(0.5)

med = lambda v: sorted(v)[len(v) // 2]
print("window: start to the first paint done and shown, 1000 boxes: %d ms (median of %d; under 500 ms)"
      % (med(complete) * 1000, len(complete)))
print("window: exec to the window stable with every box drawn, 1000 boxes: %d ms (median of %d; at most 450 ms)"
      % (med(stable) * 1000, len(stable)))
PY
