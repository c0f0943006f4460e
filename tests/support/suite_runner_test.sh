#!/bin/sh
# The rules of `make test` (run_suite.sh, xserver.sh), on a fixture ctest
# project of four tests: a test without the display label that fails its
# first run fails the suite at once; a display test that fails once passes
# on its second run and is named; a display test that skips its case for
# want of a display fails under the X server given it, and without Xvfb
# fails under the suite but shows as skipped in a plain ctest run.
# usage: suite_runner_test.sh SOURCE_DIR SKIP_PROBE
src=$1
probe=$2
dir=$(mktemp -d "${TMPDIR:-/tmp}/zektest-runner.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
unset ZEK_TEST_NEED_X ZEK_TEST_XSERVER ZEK_TEST_DISPLAY ZEK_XVFB
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# a test that fails the first time it runs: each run leaves a line
cat >"$dir/once.sh" <<'SH'
echo run >>"$1"
[ "$(wc -l <"$1")" -gt 1 ]
SH
cat >"$dir/CMakeLists.txt" <<CM
cmake_minimum_required(VERSION 3.16)
project(runnerfixture NONE)
enable_testing()
add_test(NAME plain_fails_once COMMAND sh $dir/once.sh $dir/plain.runs)
add_test(NAME display_fails_once COMMAND sh $src/tests/support/xserver.sh sh $dir/once.sh $dir/display.runs)
add_test(NAME display_skips COMMAND sh $src/tests/support/xserver.sh $probe)
set_tests_properties(display_fails_once display_skips PROPERTIES
  LABELS display ENVIRONMENT ZEK_TEST_DISPLAY=1 SKIP_RETURN_CODE 77)
set_tests_properties(plain_fails_once PROPERTIES SKIP_RETURN_CODE 77)
CM
cmake -S "$dir" -B "$dir/build" >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; exit 1; }
suite() { sh "$src/tests/support/run_suite.sh" "$dir/build" 2 2 "$@" >"$dir/out" 2>&1; }

if suite -R plain_fails_once; then fail "a plain test that failed once passed the suite"; fi
[ "$(wc -l <"$dir/plain.runs")" -eq 1 ] || fail "a plain test was run again"

if ! suite -R display_fails_once; then fail "a display test that passed when run again failed the suite"; cat "$dir/out"; fi
tail -n 1 "$dir/out" | grep -q 'passed only when run again.*display_fails_once' ||
  { fail "the display test run again is not named at the end"; cat "$dir/out"; }
[ "$(wc -l <"$dir/display.runs")" -eq 2 ] || fail "the display test did not run twice"

if suite -R display_skips; then fail "a display test that skipped under its X server passed the suite"; fi
grep -q 'skipped under the X server' "$dir/out" || { fail "no word of the skip under the X server"; cat "$dir/out"; }

if ZEK_XVFB=zek-no-such-server suite -R display_skips; then fail "a display test without its X server passed the suite"; fi

(cd "$dir/build" && ZEK_XVFB=zek-no-such-server ctest -R display_skips >"$dir/out" 2>&1) ||
  { fail "a display test skipped without an X server failed a plain ctest run"; cat "$dir/out"; }
grep -q 'display_skips.*Skipped' "$dir/out" || { fail "the skip is not shown as one"; cat "$dir/out"; }

[ "$failures" -eq 0 ] && echo "the suite's runner keeps its rules"
[ "$failures" -eq 0 ]
