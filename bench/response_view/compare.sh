#!/usr/bin/env bash
# A frame scrolling the 100 MiB body as received beside a frame scrolling it formatted; the goal
# is at most 8 ms a frame. Measures a built tree, builds nothing:
#   bench/response_view/compare.sh [BUILD_DIR]   (default build/release; ROUNDS=n)
exec "$(dirname "$0")/../pairs.py" --build "${1:-}" \
  "scroll the 100 MiB body as received|bench:response_view:BM_ScrollReceivedFrame|bench:response_view:BM_ScrollFrame/1|<= 8 ms"
