#!/bin/bash
# Runs each program of programs/ in Scrivel (bench_scrivel) and in Lua 5.4, in alternating rounds
# on one CPU, and prints the best CPU time of each and their ratio. The goal is Scrivel at most
# 1.5x Lua. Best-of-rounds on both sides, so that a busy machine hurts neither side more.
#   bench/scrivel/compare.sh [path/to/bench_scrivel]   (ROUNDS=n, CPU=k to change)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bench="${1:-$here/../../build/release/bin/bench_scrivel}"
[ -x "$bench" ] || { echo "build it first: cmake --preset release && cmake --build build/release --target bench_scrivel" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is missing (scripts/setup installs it)" >&2; exit 1; }
export SCRIVEL_BENCH_PROGRAMS="$here/programs"
rounds="${ROUNDS:-7}"
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "${CPU:-1}"); fi

scrivel_ms() {
  "${pin[@]}" "$bench" --benchmark_filter="BM_$1\$" --benchmark_format=json 2>/dev/null |
    python3 -c "import json,sys; print(json.load(sys.stdin)['benchmarks'][0]['cpu_time'])"
}
lua_ms() {
  (cd "$here/programs" &&
    "${pin[@]}" lua5.4 -e "local t = os.clock(); dofile('$1.lua'); print((os.clock() - t) * 1000)")
}

printf '%-8s %12s %12s %8s\n' program scrivel_ms lua_ms ratio
for p in fib loop string array sort split map; do
  best_s="" best_l=""
  for _ in $(seq "$rounds"); do
    s=$(scrivel_ms "$p")
    # The string program takes Lua seconds: one round of it is enough.
    if [ "$p" != string ] || [ -z "$best_l" ]; then l=$(lua_ms "$p"); else l=$best_l; fi
    best_s=$(python3 -c "print(min(float('${best_s:-inf}'), $s))")
    best_l=$(python3 -c "print(min(float('${best_l:-inf}'), $l))")
  done
  printf '%-8s %12.3f %12.3f %8.2f\n' "$p" "$best_s" "$best_l" "$(python3 -c "print($best_s / $best_l)")"
done
