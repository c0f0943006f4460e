# Top-level commands.  Every target first installs what is missing, so a
# fresh Debian machine needs nothing but this file.
JOBS ?= $(shell nproc)
PACKAGES = cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev \
           libbenchmark-dev libexpat1-dev locales python3 sox zlib1g-dev libasound2-dev valgrind midicsv \
           juce-modules-source pkg-config libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev \
           libsqlite3-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxfixes-dev libcairo2-dev \
           libegl-dev libgl-dev libgl1-mesa-dri libglu1-mesa-dev \
           lld xvfb xauth xdotool openbox wmctrl xclip \
           fonts-dejavu-core fonts-liberation2 pngcheck librsvg2-bin \
           libavformat-dev libavcodec-dev libswscale-dev libavutil-dev \
           libwebkit2gtk-4.0-dev libgtk-3-dev
CMAKE_GEN = -G Ninja

.PHONY: deps build test test-asan test-tsan test-replay run bench bench-build bench-instr fuzz fuzz-build clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" = 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B build $(CMAKE_GEN) -DZEK_SANITIZE=address >/dev/null
	cmake --build build -j $(JOBS)

# The tests labelled "display" start an X server each (Xvfb) and run in
# parallel too, after the others, whose load would stretch their waits for
# windows and pointers; at most four at once, for the same reason.  They
# mostly wait on their servers, so twice JOBS of them share the cores (on
# two, four ran in under half the time of two).
# tests/support/run_suite.sh runs them: a display test that fails is run
# once more (its X server's timing) and named at the end; any other test
# fails the suite the first time.
DISPLAY_JOBS ?= $(shell n=$$(($(JOBS) * 2)); [ $$n -gt 4 ] && n=4; echo $$n)
test-asan: build
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  sh tests/support/run_suite.sh build $(JOBS) $(DISPLAY_JOBS)

test-tsan: deps
	cmake -S . -B build-tsan $(CMAKE_GEN) -DZEK_SANITIZE=thread -DZEK_ONLY_TSAN_TESTS=ON >/dev/null
	cmake --build build-tsan -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 sh tests/support/run_suite.sh build-tsan $(JOBS) $(DISPLAY_JOBS)

# the display tests that passed only when run again, last, to be seen
test: test-asan test-tsan
	@for f in build/Testing/retried build-tsan/Testing/retried; do \
	  [ -s $$f ] && echo "passed only when run again (flaky, to be mended): $$(cat $$f)"; done; true

# With a display the first-run demo, until its window closes; without one
# the headless demo, which ends by itself.
run: deps
	cmake -S . -B build-run $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build-run -j $(JOBS) --target zekruntime
	@if [ -n "$$DISPLAY" ]; then ./build-run/bin/zekruntime demos/welcome.zekpat; \
	  else ./build-run/bin/zekruntime demos/arith.zekpat; fi

bench: deps
	cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZEK_BUILD_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/*; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

# The benchmarks built (not run) in the test tree, so that none stops
# linking unnoticed; the library is already built there.
bench-build: build
	cmake -S . -B build $(CMAKE_GEN) -DZEK_BUILD_BENCH=ON >/dev/null
	cmake --build build -j $(JOBS) --target benches; rc=$$?; \
	  cmake -S . -B build $(CMAKE_GEN) -DZEK_BUILD_BENCH=OFF >/dev/null; exit $$rc

# Instructions a pass of the message networks, a frame of the signal
# networks, a pass of 300 text labels against cairo's, and of opening a
# document, counted by callgrind; the wall time of opening a 1000-box
# window, read from the screen; and memory per box (headless, and of
# user-interface boxes in a window) and per byte of box text, by peak
# resident set.
bench-instr: deps
	cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZEK_BUILD_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS) --target network_bench signalnet_bench jimage_text_bench first_box_bench zekruntime
	bench/instr_count.sh build-bench
	bench/msg_startup.sh build-bench
	bench/text_instr.sh build-bench
	bench/signal_instr.sh build-bench
	bench/open_bench.sh build-bench
	bench/window_bench.sh build-bench
	bench/window_wall.sh build-bench
	bench/idle_bench.sh build-bench
	bench/box_memory.sh build-bench
	bench/uibox_memory.sh build-bench
	bench/text_memory.sh build-bench

FUZZ_SECONDS ?= 30
# targets fuzzed at once, each pinned to a core of its own
FUZZ_JOBS ?= 1
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DZEK_SANITIZE=fuzzer >/dev/null
	cmake --build build-fuzz -j $(JOBS)

fuzz: fuzz-build
	python3 fuzz/run_fuzzers.py build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The fuzz targets replay their seeds in the fuzzer tree as well: its
# compiler checks the dynamic type behind every downcast, which the
# suite's compiler does not.  It is a whole second build of the host, so
# it stands beside `make test` rather than in it.
test-replay: fuzz-build
	cd build-fuzz && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -R '_replay$$'

clean:
	rm -rf build build-tsan build-run build-bench build-fuzz
