#!/usr/bin/env bash
# Builds everything and runs every test: the README's test command.
#
# With --sanitize=LIST (address,undefined or thread) the same suite is built
# with those sanitizers in a build folder of its own (build-address-undefined,
# build-thread) and a test fails on the first report: the options below
# make every report an error, and tests/sanitizers/ holds the suppressions
# of the system libraries' own reports.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=""
for arg in "$@"; do
  case "$arg" in
    --sanitize=*) sanitize="${arg#--sanitize=}" ;;
    *) echo "usage: $0 [--sanitize=address,undefined|thread]" >&2; exit 2 ;;
  esac
done
scripts/install-deps.sh
# No folders include each other round a loop (counted between top folders):
# a new circle fails first, with its includes counted both ways.
python3 scripts/layers.py circles
# The layers run one way: a new upward include fails before anything builds.
python3 scripts/layers.py check
# Every source folder has a README of fewer than 200 lines.
python3 scripts/readmes.py check
# Changed C++ lines follow .clang-format (skipped without a base branch).
scripts/format-check.sh
# The tests build in a folder of their own: the libraries they exercise are
# compiled at -O1, a quarter quicker to build than the -O2 of the product
# (scripts/run-sample.sh, folder build) and of the benchmarks
# (scripts/bench.sh, build-bench). All of them at -O0 once took 680
# processor-seconds instead of 775 with the links, but the suite 885
# instead of 685 (the product's own runs in the screen and server tests
# compute), and the test programs 11 GB instead of 4. With clang -O0
# takes a third to a half off a library's units, and of the suite's time
# in the libraries nearly all is in five: those keep -O1, the others are
# compiled at -O0 (OVAK_COLD_LIBRARY_OPTIONS, cmake/Ovak.cmake), for 1,018
# processor-seconds of the whole build against 1,340, a suite of 798
# against 734 and a build folder of 9.5 GB against 4.2.
# Nothing is built with debug information: no
# step of the run reads it (a failing check names its file and line by
# itself), and it was a sixth of every test program that links the libraries.
#
# The test build compiles with clang, on the same precompiled headers:
# the tree took 1,490 processor-seconds so, against 1,920 with gcc just
# after it: the libraries alike, the test programs 650 against 1,050
# (most of a test unit's time is reading and instantiating templates,
# which clang does in less; without the headers clang took about 2,180).
# It is also the compiler of the fuzz build (scripts/fuzz.sh): a unit
# that clang refuses fails here. The product (scripts/run-sample.sh) and
# the sanitizer suites build with gcc, so both compilers stay checked.
build=${BUILD_DIR:-build-tests}
optimise="-O1 -g0 -DNDEBUG"
options=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=$optimise" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$optimise"
  "-DOVAK_TEST_COMPILE_OPTIONS=-O0;-g0" "-DOVAK_COLD_LIBRARY_OPTIONS=-O0" "-DCMAKE_C_COMPILER=clang"
  "-DCMAKE_CXX_COMPILER=clang++")
if [ -n "$sanitize" ]; then
  build=${BUILD_DIR:-build-${sanitize//,/-}}
  # A sanitizer's report names the functions and lines of the libraries
  # and of the tests.
  optimise="-O1 -g1 -DNDEBUG"
  options=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=$optimise" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$optimise")
  options+=("-DSANITIZE=$sanitize" "-DOVAK_TEST_COMPILE_OPTIONS=-O0;-g1")
  # shellcheck source=../tests/sanitizers/options.sh
  . tests/sanitizers/options.sh
  # Every process's report goes to a file of its own: many tests start the
  # product as a child and keep its standard error to themselves, so a
  # child's report would be seen only as its exit status, if at all. The
  # run fails when any report is written, whatever the tests said.
  reports="$PWD/$build/sanitizer-reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  export ASAN_OPTIONS="$ASAN_OPTIONS log_path=$reports/asan"
  export TSAN_OPTIONS="$TSAN_OPTIONS log_path=$reports/tsan"
  export UBSAN_OPTIONS="$UBSAN_OPTIONS log_path=$reports/ubsan"
fi
# A build folder made with the other compiler starts afresh: CMake drops
# its own cache then, but not the caches of the projects it builds inside
# (the plug-in built as an author builds one), which lose their settings.
if [ -f "$build/CMakeCache.txt" ]; then
  made_with=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
  case "$made_with" in *clang++) made_clang=yes ;; *) made_clang=no ;; esac
  if [ -n "$sanitize" ]; then want_clang=no; else want_clang=yes; fi
  [ "$made_clang" = "$want_clang" ] || rm -rf "$build"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVAK_TESTS=ON -DOVAK_WERROR=ON \
  "${options[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
# gcc's ThreadSanitizer keeps its shadow memory at fixed addresses; a kernel
# that randomises mappings over more bits places libraries there and every
# test stops at once ("unexpected memory mapping"). Without randomisation
# (setarch -R, for the tests only) the layout is the one TSan expects.
runner=()
if [[ "$sanitize" == *thread* ]] && setarch "$(uname -m)" -R true 2>/dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi
# Most of the long test programs wait (for windows, timers, servers and their
# children) far more than they compute: more programs than processors run
# at once, so that the waiting ones do not leave processors idle. The long
# ones start first and hold a dozen places for minutes; with only six places
# beyond the processors the short programs queued behind them: on two
# processors the suite took 592 s with 8 at once and 517 s with 12 (the same
# processor time, the same machine load at once).
jobs=$(($(nproc) + 10))
# A sanitized program takes several times the memory of a plain one:
# under the address sanitizer a screen test and the product it drives held
# about 1.2 GB together, a web test and its served application more, and
# thirteen programs at once took 27 GB: a machine of 24 GB then spent its
# time reading back the pages of the programs it had to drop, and tests
# ran into their time limits. There, as many run at once as the memory
# free at the start holds at 2.5 GB each, and never fewer than the
# processors.
if [ -n "$sanitize" ]; then
  free_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
  by_memory=$((free_mb / 2500))
  [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
  [ "$jobs" -lt "$(nproc)" ] && jobs=$(nproc)
fi
status=0
${runner[@]+"${runner[@]}"} ctest --test-dir "$build" -j "$jobs" --output-on-failure || status=$?
if [ -n "$sanitize" ] && [ -n "$(ls -A "$reports")" ]; then
  echo "sanitizer reports ($(ls "$reports" | wc -l) processes), in $reports:" >&2
  for report in "$reports"/*; do
    echo "== $report" >&2
    head -n 60 "$report" >&2
  done
  status=1
fi
exit "$status"
