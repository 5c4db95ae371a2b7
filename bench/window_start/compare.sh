#!/usr/bin/env bash
# Start-up to the first frame in a real window, selvor on a fresh data folder beside the smallest
# Qt window, both timed by the X server: from the launch until it reports the first drawing into
# the program's window. The goal is at most 1.2x (the resident memory, at most 1.5x, is in the
# `rss_mib` counters; the time to the window mapped, in `mapped_ms`). With a copy of the build before a change (bin/bench_window_start_before beside
# bin/selvor_before), that build's start is timed beside it too. Measures a built tree, builds
# nothing; needs an X server:
#   xvfb-run -a bench/window_start/compare.sh [BUILD_DIR]   (default build/release; ROUNDS=n)
build="${1:-$(dirname "$0")/../../build/release}"
ours="BM_SelvorFreshStartUntilFirstFrame/iterations:10/manual_time"
rows=("start to the first frame, fresh data folder|bench:window_start:$ours|bench:window_start:BM_MinimalQtWindowUntilFirstFrame/iterations:10/manual_time|<= 1.2x")
if [ -x "$build/bin/bench_window_start_before" ]; then
  rows+=("the same beside the build before|bench:window_start:$ours|bench:window_start_before:$ours|<= 1x")
fi
exec "$(dirname "$0")/../pairs.py" --build "$build" "${rows[@]}"
