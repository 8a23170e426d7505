#!/bin/sh
# Builds every benchmark (bench/bench_*.cpp) in a Release tree, runs each one
# with JSON output and prints one table of figures, with the ratio of ours to
# the reference wherever a benchmark has one (engine against plain SQLite,
# our JSON against nlohmann-json, the interpreter against Lua, ...).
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
# One table over every JSON file. Reference pairs: Engine_X/Sqlite_X and
# Ours_X/Nlohmann_X by name, the few named apart listed below, and entries
# that carry their own "ratio" counter (the Lua comparisons).
print_table() {
  awk -v mode="$mode" '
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
  FNR == 1 { file = FILENAME; sub(/.*\//, "", file); sub(/\.json$/, "", file) }
  /^      "name":/ {
    name = str($0); gsub(/\/(iterations:[0-9]+|manual_time|real_time)/, "", name)
    n++; names[n] = name; files[n] = file; note[name] = ""
  }
  /^      "error_message":/ { note[name] = str($0) }
  /^      "real_time":/ { rt = num($0) }
  /^      "time_unit":/ { unit[name] = str($0); ms[name] = to_ms(rt, unit[name]) }
  /^      "lua_ms":/ { ref[name] = num($0) }
  /^      "ratio":/ { own[name] = num($0) }
  END {
    pair["Ours_FilterWithMethod"] = "Nlohmann_Filter"
    pair["Ours_ReduceWithMethod"] = "Nlohmann_Reduce"
    pair["Ours_SumOfProperty"] = "Nlohmann_Reduce"
    pair["BM_QueryByFormula_Sequential"] = "BM_QueryByFormula_Engine"
    pair["BM_FormLoad"] = "BM_FormParse"
    pair["BM_FormObjectListAgain"] = "BM_FormParse"
    pair["BM_ColourMethod"] = "BM_TokenizeLines"
    pair["BM_PHPCallScriptPhpVersion"] = "BM_Anchor_CgiFcgiPhpVersion"
    pair["BM_HTTPGetKeepAlive"] = "BM_Anchor_CurlOneConnection"
    pair["BM_GtkRepaintFromBackingSurface"] = "BM_PlainCairoPaint"
    pair["BM_OutlineControlDraws40RowsOf100000"] = "BM_PlainPangoDrawsTheSame40Rows"
    for (i = 1; i <= n; i++) {
      x = names[i]
      if (x in pair) continue
      y = x
      if (sub(/^Engine_/, "Sqlite_", y) || sub(/^Ours_/, "Nlohmann_", y)) pair[x] = y
    }
    printf "Benchmarks (%s run)\n", mode
    printf "%-24s %-34s %16s %16s %8s\n", "executable", "benchmark", "time", "reference", "ratio"
    for (i = 1; i <= n; i++) {
      x = names[i]; u = unit[x]
      if (note[x] != "") { printf "%-24s %-34s not run: %s\n", files[i], x, note[x]; continue }
      r = ""; q = ""
      if (x in own) { r = fmt(from_ms(ref[x], u), u); q = sprintf("%.2f", own[x]) }
      else if ((x in pair) && (pair[x] in ms) && note[pair[x]] == "" && ms[pair[x]] > 0) {
        r = fmt(from_ms(ms[pair[x]], u), u); q = sprintf("%.2f", ms[x] / ms[pair[x]])
      }
      printf "%-24s %-34s %16s %16s %8s\n", files[i], x, fmt(from_ms(ms[x], u), u), r, q
    }
    print "ratio: our time divided by the reference time (lower is better)"
  }' "$@"
}

mode=quick
while [ $# -gt 0 ]; do
  case $1 in
    --full) mode=full; shift ;;
    --quick) mode=quick; shift ;;
    --table) mode=table; shift ;;
    --) shift; break ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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
