#!/usr/bin/env bash
# The Git Graph on the generated repository of 100,000 commits, each row beside git in the same
# rounds: 400 rows ready (git, parse, lanes) without and with a commit-graph file beside
# `git log --graph --oneline --all -n 400`; parse and lanes of 100,000 rows from text in memory
# beside `git log --graph --oneline --all`; row 0 of the page after the click in the window,
# beside the same 400-row log (the goal: that log plus the refresh's other reads).
# Measures a built tree, builds nothing (bench_git_graph and selvor-probe):
#   bench/git_graph/compare.sh [BUILD_DIR]   (default build/release; ROUNDS=n)
# The repositories are made beside bench_git_graph by its first run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/release}" && pwd)
"$build/bin/bench_git_graph" --benchmark_filter=BM_GitLogGraph400 >/dev/null 2>&1
plain=$build/bin/bench_git_status_repo graphed=$build/bin/bench_git_graph_clone
log400="log --graph --oneline --all -n 400"
exec "$here/../pairs.py" --build "$build" \
  "400 rows ready, no commit-graph file|bench:git_graph:BM_GraphRowsReady400/0|bench:git_graph:BM_GitLogGraph400/0|<= 1.1x" \
  "400 rows ready, a commit-graph file|bench:git_graph:BM_GraphRowsReady400/1|bench:git_graph:BM_GitLogGraph400/1|<= 1.1x" \
  "parse and lanes of 100,000 rows|bench:git_graph:BM_ParseAndLanes100k/iterations:3|cmd:git -C $plain log --graph --oneline --all|<= 0.1x" \
  "row 0 after the click, no commit-graph file|ms:$here/row0.sh $build $plain|cmd:git -C $plain $log400|anchor + 71 ms" \
  "row 0 after the click, a commit-graph file|ms:$here/row0.sh $build $graphed|cmd:git -C $graphed $log400|anchor + 71 ms"
