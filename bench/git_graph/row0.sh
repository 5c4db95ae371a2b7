#!/usr/bin/env bash
# Opens the Git Graph page on REPO in the window, as a user would, and prints the milliseconds
# from the click to the first frame holding row 0 (the probe's "element_ms"), last.
#   bench/git_graph/row0.sh BUILD_DIR REPO
# The window opens a copy of REPO as a collection: an untracked opencollection.yml is written
# into REPO (a benchmark's own repository) when it has none. Under Xvfb when there is no display.
set -euo pipefail
build=$1 repo=$2
[ -f "$repo/opencollection.yml" ] ||
  printf 'opencollection: "1.0.0"\ninfo:\n  name: Generated\n' >"$repo/opencollection.yml"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
run=("$build/bin/selvor-probe" window elements --data "$data" --collection "$repo"
  --click collection-git-toggle-button --click git-history-button --until git-graph-row-0)
if [ -z "${DISPLAY:-}" ]; then run=(xvfb-run -a -s "-screen 0 1600x1000x24" "${run[@]}"); fi
out=$("${run[@]}" 2>/dev/null | grep '"until"')
sed -E 's/.*"element_ms": ([0-9.]+).*/\1/' <<<"$out"
