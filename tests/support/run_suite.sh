#!/bin/sh
# Runs a build tree's tests as `make test` does: the tests without the
# "display" label first, all at once, then the display tests, each under an
# X server of its own (xserver.sh), which `make test` always gives them.
# A display test that failed is run once more, since it waits on its X
# server's timing, and is named at the end when that second run passed,
# so that a flake is seen; any other test fails the run the first time.
# Their names are also left in BUILD_DIR/Testing/retried for `make test`
# to repeat after both trees.
# usage: run_suite.sh BUILD_DIR JOBS DISPLAY_JOBS [CTEST_ARGUMENT...]
[ $# -ge 3 ] || { echo "usage: run_suite.sh BUILD_DIR JOBS DISPLAY_JOBS [CTEST_ARGUMENT...]" >&2; exit 2; }
cd "$1" || exit 1
jobs=$2
display_jobs=$3
shift 3
mkdir -p Testing && : >Testing/retried
ZEK_TEST_NEED_X=1
export ZEK_TEST_NEED_X

ctest --output-on-failure -j "$jobs" -LE display "$@" || exit 1

ctest --output-on-failure -j "$display_jobs" -L display "$@" && exit 0
[ -s Testing/Temporary/LastTestsFailed.log ] || exit 1
failed=$(sed 's/^[0-9]*://' Testing/Temporary/LastTestsFailed.log | tr '\n' ' ')
echo "display tests run again after a failure: $failed"
ctest --output-on-failure -j "$display_jobs" --rerun-failed "$@" || exit 1
echo "$failed" >Testing/retried
echo "display tests that passed only when run again (flaky, to be mended): $failed"
