#!/usr/bin/env bash
# 256 MiB streamed from a local nginx through a headless window beside the curl command line
# fetching the same file; the goal is at most 1.5x curl. The benchmark's counters give the
# longest main-thread tick (goal: 8 ms). Measures a built tree, builds nothing:
#   bench/stream/compare.sh [BUILD_DIR]   (default build/release; ROUNDS=n)
exec "$(dirname "$0")/../pairs.py" --build "${1:-}" \
  "stream 256 MiB from local nginx|bench:stream:BM_StreamedSend256MiB/iterations:3/real_time|bench:stream:BM_CurlCommandLine256MiB/iterations:3/real_time|<= 1.5x"
