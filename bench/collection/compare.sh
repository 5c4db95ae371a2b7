#!/usr/bin/env bash
# Reading a generated collection of 10,000 request files beside `cat` over the same files.
# Measures a built tree, builds nothing:
#   bench/collection/compare.sh [BUILD_DIR]   (default build/release; ROUNDS=n)
exec "$(dirname "$0")/../pairs.py" --build "${1:-}" \
  "read a 10,000-request collection|bench:collection:BM_ReadCollectionFolder/min_time:2.000/real_time|bench:collection:BM_CatSameFiles/min_time:2.000/real_time|<= 1x"
