#!/usr/bin/env bash
# 256 MiB streamed from a local nginx through a headless window beside the curl command line
# fetching the same file, in alternating rounds; the goal holds for every round, so each
# round's ratio is printed, and the worst beside the median. The benchmark's counters give the
# longest main-thread tick. Measures a built tree, builds nothing:
#   bench/stream/compare.sh [BUILD_DIR]   (default build/release; ROUNDS=n)
exec "$(dirname "$0")/../pairs.py" --build "${1:-}" --each \
  "stream 256 MiB from local nginx|bench:stream:BM_StreamedSend256MiB/iterations:3/real_time|bench:stream:BM_CurlCommandLine256MiB/iterations:3/real_time|<= 1.05x"
