#!/bin/sh
# Builds every benchmark (bench/bench_*.cpp) in a Release tree, runs each one
# with JSON output and prints one table of figures. Every row with an anchor
# measured in the same run of its executable (bench/anchors.txt: engine
# against plain SQLite, our JSON against nlohmann-json, the interpreter
# against Lua, ...) prints its ratio, says whether it is a ratio of times or
# of rates, and is marked OVER GOAL when it misses the goal set there.
#
#   scripts/bench.sh            quick run: small record and object counts
#   scripts/bench.sh --full     the full counts of the benchmarks
#   scripts/bench.sh --table    the table of the last run again, without running
#   scripts/bench.sh -- ARGS    extra Google Benchmark arguments for each run
#                               (e.g. --benchmark_filter=Engine)
#
# BENCH_BUILD_DIR (default build-bench) and BENCH_BUILD_TYPE (default Release)
# choose the tree. The JSON of each run is kept in <tree>/bench-results/.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
type=${BENCH_BUILD_TYPE:-Release}
# One table over every JSON file. Each row's anchor, the kind of its ratio
# and its goal come from bench/anchors.txt; rows named Engine_X or Ours_X
# without a line there take Sqlite_X or Nlohmann_X of the same executable,
# and rows that carry their own "ratio" counter print it as a ratio of times
# unless the table says otherwise.
print_table() {
  awk -v mode="$mode" -v anchors="$root/bench/anchors.txt" '
  function to_ms(v, u) {
    if (u == "ns") return v / 1e6
    if (u == "us") return v / 1e3
    if (u == "s") return v * 1e3
    return v
  }
  function from_ms(v, u) { return u == "ns" ? v * 1e6 : u == "us" ? v * 1e3 : u == "s" ? v / 1e3 : v }
  function fmt(v, u) { return (v >= 1000 ? sprintf("%.0f", v) : sprintf("%.4g", v)) " " u }
  function num(line,   s) { s = line; sub(/^[^:]*:[ ]*/, "", s); sub(/,$/, "", s); return s + 0 }
  function str(line,   s) { s = line; sub(/^[^:]*:[ ]*"/, "", s); sub(/",?$/, "", s); return s }
  BEGIN {
    while ((getline line < anchors) > 0) {
      if (line ~ /^[ \t]*(#|$)/) continue
      split(line, f, /[ \t]+/)
      k = f[1] SUBSEP f[2]
      pair[k] = f[3]; kind[k] = f[4]; goal[k] = f[5]
    }
    close(anchors)
  }
  FNR == 1 { file = FILENAME; sub(/.*\//, "", file); sub(/\.json$/, "", file) }
  /^      "name":/ {
    name = str($0); gsub(/\/(iterations:[0-9]+|min_time:[0-9.]+|manual_time|real_time)/, "", name)
    key = file SUBSEP name
    n++; keys[n] = key; names[n] = name; files[n] = file; note[key] = ""
  }
  /^      "error_message":/ { note[key] = str($0) }
  /^      "real_time":/ { rt = num($0) }
  /^      "time_unit":/ { unit[key] = str($0); ms[key] = to_ms(rt, unit[key]) }
  /^      "lua_ms":/ { ref[key] = num($0) }
  /^      "ratio":/ { own[key] = num($0) }
  END {
    for (i = 1; i <= n; i++) {
      x = keys[i]
      if (x in pair) continue
      y = names[i]
      if (sub(/^Engine_/, "Sqlite_", y) || sub(/^Ours_/, "Nlohmann_", y)) {
        if ((files[i] SUBSEP y) in ms) { pair[x] = y; kind[x] = "time"; goal[x] = "-" }
      } else if (x in own) {
        pair[x] = "="; kind[x] = "time"; goal[x] = "-"
      }
    }
    printf "Benchmarks (%s run)\n", mode
    printf "%-28s %-40s %14s %14s %8s %-5s %7s\n", "executable", "benchmark", "time", "reference", "ratio", "of", "goal"
    over = 0; missing = 0
    for (i = 1; i <= n; i++) {
      x = keys[i]; u = unit[x]
      if (note[x] != "") {
        printf "%-28s %-40s not run: %s\n", files[i], names[i], note[x]
        continue
      }
      r = ""; q = ""; of = ""; g = ""; mark = ""
      if (x in pair) {
        of = kind[x] == "rate" ? "rates" : "times"
        a = files[i] SUBSEP pair[x]
        if (pair[x] == "=") {
          if (x in own) {
            q = own[x]
            if (x in ref) r = fmt(from_ms(ref[x], u), u)
          }
        } else if ((a in ms) && note[a] == "" && ms[a] > 0 && ms[x] > 0) {
          r = fmt(from_ms(ms[a], u), u)
          q = kind[x] == "rate" ? ms[a] / ms[x] : ms[x] / ms[a]
        }
        if (q == "") {
          mark = pair[x] == "=" ? "no ratio counter" : (a in ms) ? "anchor not run" : "anchor missing"
          missing++
        } else {
          q = sprintf("%.2f", q)
        }
        if (goal[x] != "-") {
          g = (kind[x] == "rate" ? ">=" : "<=") goal[x]
          if (q != "" && ((kind[x] == "rate" && q + 0 < goal[x] + 0) || (kind[x] != "rate" && q + 0 > goal[x] + 0))) {
            mark = "OVER GOAL"; over++
          }
        }
      }
      printf "%-28s %-40s %14s %14s %8s %-5s %7s %s\n", files[i], names[i], fmt(from_ms(ms[x], u), u), r, q, of, g, mark
    }
    print "ratio of times: our time divided by the reference time (lower is better, the goal a ceiling)"
    print "ratio of rates: our rate divided by the reference rate (higher is better, the goal a floor)"
    printf "%d row(s) over their goal, %d row(s) with an anchor but no ratio\n", over, missing
  }' "$@"
}

mode=quick
while [ $# -gt 0 ]; do
  case $1 in
    --full) mode=full; shift ;;
    --quick) mode=quick; shift ;;
    --table) mode=table; shift ;;
    --) shift; break ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done

out=$build/bench-results
if [ "$mode" = table ]; then
  set -- "$out"/*.json
  [ -e "$1" ] || { echo "bench.sh: no results in $out" >&2; exit 1; }
  mode=last
  print_table "$@"
  exit 0
fi

# Counts read by the benchmarks; a value already set in the environment wins.
if [ "$mode" = full ]; then
  : "${DB8Z_BENCH_RECORDS:=1000000}" "${OVAK_BENCH_OBJECTS:=1000000}"
else
  : "${DB8Z_BENCH_RECORDS:=5000}" "${OVAK_BENCH_OBJECTS:=50000}"
  OVAK_BENCH_QUICK=1
  export OVAK_BENCH_QUICK
fi
export DB8Z_BENCH_RECORDS OVAK_BENCH_OBJECTS

"$root/scripts/install-deps.sh" || exit 1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DOVAK_BENCH=ON >/dev/null || exit 1
targets=$(for f in "$root"/bench/bench_*.cpp; do basename "$f" .cpp; done)
[ -n "$targets" ] || { echo "bench.sh: no benchmark in bench/" >&2; exit 1; }
# shellcheck disable=SC2086
cmake --build "$build" -j3 --target $targets >"$build/bench-build.log" 2>&1 || {
  tail -n 30 "$build/bench-build.log" >&2
  echo "bench.sh: the build failed (log: $build/bench-build.log)" >&2
  exit 1
}

mkdir -p "$out"
rm -f "$out"/*.json
failed=0
for t in $targets; do
  exe=$(find "$build" -type f -name "$t" -perm -u+x | head -n 1)
  if [ -z "$exe" ]; then
    echo "bench.sh: $t was not built" >&2
    failed=1
    continue
  fi
  echo "running $t ($mode)" >&2
  if ! "$exe" --benchmark_out="$out/$t.json" --benchmark_out_format=json "$@" >"$out/$t.log" 2>&1; then
    echo "bench.sh: $t failed (log: $out/$t.log)" >&2
    failed=1
  fi
done

set -- "$out"/*.json
[ -e "$1" ] || { echo "bench.sh: no results in $out" >&2; exit 1; }
print_table "$@"
exit $failed
