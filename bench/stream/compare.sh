#!/usr/bin/env bash
# 256 MiB streamed from a local nginx through a headless window beside the curl command line
# fetching the same file from the same server, a send and a fetch in turn (one benchmark run a
# round, which starts its own nginx); the goal holds for every round, so each round's ratio is
# printed, and the worst beside the median. The benchmark's counters give the longest
# main-thread tick. Measures a built tree, builds nothing:
#   bench/stream/compare.sh [BUILD_DIR]   (default build/release; ROUNDS=n)
paired="BM_StreamedSendBesideCurl256MiB/iterations:4/manual_time"
exec "$(dirname "$0")/../pairs.py" --build "${1:-}" --each \
  "stream 256 MiB from local nginx|bench:stream:$paired|counter:stream:$paired:curl_ms|<= 1.05x"
