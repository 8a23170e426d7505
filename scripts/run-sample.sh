#!/bin/sh
# Builds the application and its sample bundle, then runs the sample
# headless: it prints its report ("shop: " lines) on standard output. The
# first run creates the sample's data file (--create-data makes it only when
# it is missing); the exit status is the application's: 0 clean quit,
# 1 start-up failed, 3 database or data file not opened, 4 tasks still
# pending at quit. BUILD_DIR chooses the build tree (default build).
# With --window (and a display), the sample opens as a desktop application
# instead: its menu bar and the customers list, until it quits.
set -u
window=0
if [ "${1:-}" = "--window" ]; then
  window=1
  shift
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run-sample.sh: --window needs a display (DISPLAY is not set)" >&2
    exit 1
  fi
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
case $build in /*) ;; *) build=$root/$build ;; esac
"$root/scripts/install-deps.sh" --run || exit 1
mkdir -p "$build"
log=$build/run-sample-build.log
if ! cmake -S "$root" -B "$build" -G Ninja -DOVAK_TESTS=OFF >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "run-sample.sh: the build could not be configured (log: $log)" >&2
  exit 1
fi
# Ninja's progress goes to the terminal (standard error: standard output is
# the sample's report).
if ! cmake --build "$build" -j "$(nproc)" --target sample_bundle >&2; then
  echo "run-sample.sh: the build failed" >&2
  exit 1
fi
bundle="$build/samples/Sample"
: "${XDG_CONFIG_HOME:=$build/samples/xdg/config}"
export XDG_CONFIG_HOME
if [ $window = 1 ]; then
  "$bundle/bin/Sample" --create-data "$@"
else
  "$bundle/bin/Sample" --headless --create-data "$@"
fi
status=$?
echo "Sample exited with status $status"
exit $status
