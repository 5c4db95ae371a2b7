#!/usr/bin/env bash
# 256 MiB streamed from a local nginx through a headless window beside the curl command line
# fetching the same file from the same server, a send and a fetch in turn (one benchmark run a
# round, which starts its own nginx). Sixteen pairs a round: a transfer's time here swings by a
# third with where its receiving thread runs beside nginx, and in rounds of four pairs curl
# against itself already strayed past 5%. The goal holds for every round, so each round's ratio is
# printed, and the worst beside the median. The first row is curl against itself in rounds of the
# same shape: how far a round strays between two identical clients, the finest a round judges.
# The benchmark's counters give the longest main-thread tick. Measures a built tree, builds
# nothing:
#   bench/stream/compare.sh [BUILD_DIR]   (default build/release; ROUNDS=n)
paired="BM_StreamedSendBesideCurl256MiB/iterations:16/manual_time"
control="BM_CurlBesideCurl256MiB/iterations:16/manual_time"
exec "$(dirname "$0")/../pairs.py" --build "${1:-}" --each \
  "curl beside curl, same rounds|bench:stream:$control|counter:stream:$control:curl_ms|" \
  "stream 256 MiB from local nginx|bench:stream:$paired|counter:stream:$paired:curl_ms|<= 1.05x"
