#!/usr/bin/env bash
# One request of the 10,000-request collection edited in its tab and saved with Ctrl+S, until
# the storage writer has written its file, beside the same save in the collection cut to 46
# files; the goal is at most 10 ms. Measures a built tree, builds nothing:
#   bench/sidebar/compare_save.sh [BUILD_DIR]   (default build/release; ROUNDS=n)
exec "$(dirname "$0")/../pairs.py" --build "${1:-}" \
  "Ctrl+S until the file is written, 10,000 requests|bench:sidebar:BM_CtrlSUntilTheEditedFileIsWritten/1/iterations:10/real_time|bench:sidebar:BM_CtrlSUntilTheEditedFileIsWritten/0/iterations:10/real_time|<= 10 ms"
