#!/bin/sh
# The full-size run of the locked counters test: CLIENTS product clients a
# round (default 50), each adding INCREMENTS (default 60) to shared counter
# records under their locks, against one served executable killed once
# (SIGKILL) in the first round and started again for the second. Both of
# the test's cases run: increments with and without transactions, and
# transactions started before the query. Each prints its figures
# (acknowledged increments, values acknowledged twice, acknowledged ones
# lost, customers another client committed that a query did not find) and
# fails on any duplicate, loss or missing record. BUILD_DIR chooses the
# test build tree (default build-tests, configured as scripts/test.sh does).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-tests}
case $build in /*) ;; *) build=$root/$build ;; esac
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVAK_TESTS=ON >/dev/null || exit 1
fi
cmake --build "$build" --target test_app_serve 8z 8zpack || exit 1
log=$build/locked-counters.log
OVAK_COUNTERS_CLIENTS=${CLIENTS:-50} OVAK_COUNTERS_INCREMENTS=${INCREMENTS:-60} \
  "$build/tests/app/test_app_serve" --gtest_filter='LockedCounters.*' >"$log" 2>&1
status=$?
grep -E '^(\[ *(RUN|OK|FAILED|PASSED) *\]|locked counters|.*Failure|  *Which is|Expected|values ack|clients of)' "$log"
echo "locked-counters.sh: the whole output is in $log"
exit $status
