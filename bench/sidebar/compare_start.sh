#!/usr/bin/env bash
# The start on a data folder linking the 10,000-request collection, until the collection is
# installed, in the program's loop and in the real window, beside the build before a change:
# copy that build's bin/bench_sidebar and bin/selvor to bin/bench_sidebar_before and
# bin/selvor_before of the same tree. The goal is at most 200 ms; the memory is in the
# benchmarks' counters. Measures a built tree, builds nothing; the real window needs an X server:
#   xvfb-run -a bench/sidebar/compare_start.sh [BUILD_DIR]   (default build/release; ROUNDS=n)
in_loop="BM_StartWithTheLinkedCollectionUntilInstalled/iterations:5/manual_time"
window="BM_RealWindowStartWithTheLinkedCollection/iterations:5/manual_time"
exec "$(dirname "$0")/../pairs.py" --build "${1:-}" \
  "start, linked collection installed|bench:sidebar:$in_loop|bench:sidebar_before:$in_loop|<= 200 ms" \
  "the same in the real window|bench:sidebar:$window|bench:sidebar_before:$window|<= 200 ms"
