#!/usr/bin/env bash
# The start-up read of a data folder of 10,000 requests beside cat over the same files.
# Measures a built tree, builds nothing:
#   bench/storage_read/compare.sh [BUILD_DIR]   (default build/release; ROUNDS=n)
exec "$(dirname "$0")/../pairs.py" --build "${1:-}" \
  "start-up read of a 10,000-request data folder|bench:storage_read:BM_StartupRead/min_time:3.000/real_time|bench:storage_read:BM_CatSameFiles/min_time:3.000/real_time|<= 1x"
