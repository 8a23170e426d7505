#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, the address and undefined
# sanitizers, every library instrumented) and runs each for a bounded time
# with the sanitizers' options and suppressions of the test command
# (tests/sanitizers/). Prints one row a target: its executions and whether
# it found anything.
#
#   scripts/fuzz.sh                   every target, 60 s each, 2 at a time
#   scripts/fuzz.sh --time=20 --parallel=6
#   scripts/fuzz.sh xml_reader css    only those targets
#   scripts/fuzz.sh --no-build ...    run what the build folder holds
#
# FUZZ_BUILD_DIR (default build-fuzz) chooses the build folder, FUZZ_JOBS
# (default: the processors) the build's jobs. Each run has a folder of its
# own, <build>/fuzz-runs/<target>: the inputs it found (corpus/, seeds never
# change), the input that failed it (crash-*, leak-*, timeout-*, oom-*), its
# log, and the temporary folder (TMPDIR) the target writes into, which is
# emptied after the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
parallel=2
build_it=1
targets=()
for arg in "$@"; do
  case "$arg" in
    --time=*) seconds="${arg#--time=}" ;;
    --parallel=*) parallel="${arg#--parallel=}" ;;
    --no-build) build_it=0 ;;
    -*) echo "usage: $0 [--time=SECONDS] [--parallel=N] [--no-build] [TARGET...]" >&2; exit 2 ;;
    *) targets+=("${arg#fuzz_}") ;;
  esac
done
build=${FUZZ_BUILD_DIR:-build-fuzz}
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    targets+=("${name#fuzz_}")
  done
fi
if [ "$build_it" = 1 ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DFUZZ=ON -DSANITIZE=address,undefined \
    -DOVAK_TESTS=OFF >/dev/null
  cmake --build "$build" -j "${FUZZ_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"
fi
# shellcheck source=../tests/sanitizers/options.sh
. tests/sanitizers/options.sh
case "$build" in
  /*) ;;
  *) build="$PWD/$build" ;;
esac
runs="$build/fuzz-runs"
bin="$build/fuzz"
seeds="$PWD/fuzz/seeds"
mkdir -p "$runs"

# One bounded run: the seeds are read, never written; what the run finds
# goes to its own corpus folder.
run_one() {
  local name=$1 dir="$runs/$1"
  rm -rf "$dir/tmp" "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-* "$dir"/slow-unit-*
  mkdir -p "$dir/corpus" "$dir/tmp"
  local status=0
  # A target that hangs on one input is ended well after its time.
  (cd "$dir" && TMPDIR="$dir/tmp" timeout --kill-after=30 "$((seconds * 3 + 120))" \
    "$bin/fuzz_$name" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/" -print_final_stats=1 "$dir/corpus" "$seeds/$name" >"$dir/log" 2>&1) || status=$?
  rm -rf "$dir/tmp"
  echo "$status" >"$dir/status"
}

# The row of one run: executions, then ok or what the run stopped on.
row() {
  local name=$1 dir="$runs/$1" status execs result artifact
  status=$(cat "$dir/status")
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$' | tail -1 || true)
  [ -n "$execs" ] || execs=$(grep -o '^#[0-9]*' "$dir/log" | tr -d '#' | tail -1 || true)
  artifact=$(find "$dir" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'leak-*' -o -maxdepth 1 -name 'timeout-*' \
    -o -maxdepth 1 -name 'oom-*' | head -1)
  if [ "$status" = 0 ] && [ -z "$artifact" ]; then
    result=ok
  else
    result="FAILED (status $status)"
    local summary
    summary=$(grep -m1 -o 'SUMMARY: .*\|ERROR: libFuzzer: .*\|runtime error: .*' "$dir/log" || true)
    [ -z "$summary" ] || result="$result: $summary"
    [ -z "$artifact" ] || result="$result; input $artifact"
  fi
  printf '| %s | %s | %s |\n' "$name" "${execs:-0}" "$result"
}

export -f run_one
export runs bin seeds seconds
missing=()
present=()
for name in "${targets[@]}"; do
  if [ -x "$build/fuzz/fuzz_$name" ]; then
    present+=("$name")
  else
    missing+=("$name")
  fi
done
printf '%s\n' "${present[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {}
echo "| target | executions | result |"
echo "|---|---|---|"
failed=0
for name in "${present[@]}"; do
  line=$(row "$name")
  echo "$line"
  [[ "$line" == *"| ok |" ]] || failed=1
done
for name in "${missing[@]+"${missing[@]}"}"; do
  echo "| $name | 0 | NOT BUILT |"
  failed=1
done
exit "$failed"
