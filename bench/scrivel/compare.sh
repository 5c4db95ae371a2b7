#!/bin/bash
# Runs each program of programs/ in Scrivel (bench_scrivel) and in Lua 5.4, one after the other
# in one run, and prints both times and their ratio. The goal is Scrivel at most 1.5x Lua.
#   bench/scrivel/compare.sh [path/to/bench_scrivel]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bench="${1:-$here/../../build/release/bin/bench_scrivel}"
[ -x "$bench" ] || { echo "build it first: cmake --preset release && cmake --build build/release --target bench_scrivel" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is missing (scripts/setup installs it)" >&2; exit 1; }
export SCRIVEL_BENCH_PROGRAMS="$here/programs"
json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json > "$json"
printf '%-8s %12s %12s %8s\n' program scrivel_ms lua_ms ratio
for p in fib loop string array; do
  s=$(python3 -c "import json,sys
d=json.load(open('$json'))
print(min(b['real_time'] for b in d['benchmarks'] if b['name'].startswith('BM_$p') and b.get('aggregate_name')=='median'))")
  l=$(lua5.4 -e "
    local best = math.huge
    for r = 1, 5 do
      local t = os.clock(); dofile('$here/programs/$p.lua'); best = math.min(best, os.clock() - t)
    end
    print(string.format('%.3f', best * 1000))")
  printf '%-8s %12.3f %12.3f %8.2f\n' "$p" "$s" "$l" "$(python3 -c "print($s / $l)")"
done
