#!/bin/sh
# Builds the application and its sample bundle, then runs the sample
# headless and prints what it logged. The first run creates the sample's
# data file (--create-data); the exit status is the application's:
# 0 clean quit, 1 start-up failed, 3 database or data file not opened,
# 4 tasks still pending at quit.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" || exit 1
cmake -S "$root" -B "$build" -G Ninja >/dev/null || exit 1
cmake --build "$build" -j3 --target sample_bundle >/dev/null || exit 1
bundle="$build/samples/Sample"
: "${XDG_CONFIG_HOME:=$build/samples/xdg/config}"
export XDG_CONFIG_HOME
"$bundle/bin/Sample" --headless --create-data "$@"
status=$?
echo "Sample exited with status $status"
exit $status
