#!/usr/bin/env bash
# Ctrl+O of the 10,000-request folder until the sidebar shows it, in the program's loop and in
# the real window (the first frame with a folder row), beside the build before a change: copy
# that build's bin/bench_sidebar to bin/bench_sidebar_before of the same tree. The goal is at
# most 150 ms with no frame over 16 ms; the frames, stalls, memory and the rest after it are
# in the benchmarks' counters. Measures a built tree, builds nothing; the real window needs an
# X server:
#   xvfb-run -a bench/sidebar/compare_open.sh [BUILD_DIR]   (default build/release; ROUNDS=n)
in_loop="BM_OpenWithCtrlOUntilTheSidebarShowsIt/iterations:3/real_time"
window="BM_RealWindowOpenWithCtrlO/iterations:5/manual_time"
exec "$(dirname "$0")/../pairs.py" --build "${1:-}" \
  "Ctrl+O, 10,000 requests, until drawn|bench:sidebar:$in_loop|bench:sidebar_before:$in_loop|<= 150 ms" \
  "the same in the real window, first folder row|bench:sidebar:$window|bench:sidebar_before:$window|<= 150 ms"
