#!/usr/bin/env bash
# A save after one edit of a 10,000-request profile, through the storage writer, and its
# planning alone, each beside one file replaced and flushed. Measures a built tree, builds
# nothing:
#   bench/storage/compare.sh [BUILD_DIR]   (default build/release; ROUNDS=n)
anchor="bench:storage:BM_OneFileReplaced/min_time:1.000/real_time"
exec "$(dirname "$0")/../pairs.py" --build "${1:-}" \
  "save after one edit, 10,000 requests|bench:storage:BM_SaveAfterOneEdit/min_time:2.000/real_time|$anchor|<= 50 ms" \
  "its planning alone|bench:storage:BM_PlanAfterOneEdit/1/min_time:2.000/real_time|$anchor|<= 2 ms" \
  "its planning, the edit not told|bench:storage:BM_PlanAfterOneEdit/0/min_time:2.000/real_time|$anchor|<= 50 ms"
