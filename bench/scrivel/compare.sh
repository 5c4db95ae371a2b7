#!/usr/bin/env bash
# Each program of programs/ in Scrivel (bench_scrivel) beside the same program in Lua 5.4, in
# alternating rounds on one CPU; the goal is Scrivel at most 0.6 of Lua's time on each. The
# string program builds its string the way each language does it fast (Lua: table.concat).
# Measures a built tree, builds nothing:
#   bench/scrivel/compare.sh [BUILD_DIR]   (default build/release; ROUNDS=n, CPU=k)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
command -v lua5.4 >/dev/null || { echo "lua5.4 is missing (scripts/setup installs it)" >&2; exit 1; }
export SCRIVEL_BENCH_PROGRAMS="$here/programs"
if command -v taskset >/dev/null; then export PIN="taskset -c ${CPU:-1}"; fi
rows=()
for p in fib loop string array sort split map; do
  # Lua times itself, without its start-up, as the benchmark times Scrivel; both sides count
  # CPU time (os.clock), so that a loaded machine's waits count for neither.
  rows+=("$p|benchcpu:scrivel:BM_$p|ms:cd '$here/programs' && lua5.4 -e \"local t = os.clock(); dofile('$p.lua'); print((os.clock() - t) * 1000)\"|<= 0.6x")
done
ROUNDS="${ROUNDS:-5}" "$here/../pairs.py" --build "${1:-}" "${rows[@]}"
