#!/usr/bin/env bash
# The runner's 1,000 requests with three checks each beside `newman run` of the same collection
# (goal: 20x newman's pace, 0.05x its time), and the same run with the runner page drawn beside
# the headless one (goal: at most 10 % slower), in alternating rounds of one run. newman is the
# project's (third_party/newman) unless NEWMAN names another. Measures a built tree, builds
# nothing:   bench/runner/compare.sh [BUILD_DIR]   (default build/release; ROUNDS=n)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export NEWMAN="${NEWMAN:-$root/third_party/newman/node_modules/newman/bin/newman.js}"
[ -x "$NEWMAN" ] || { echo "$NEWMAN is missing (scripts/setup installs newman)" >&2; exit 1; }
headless="bench:runner:BM_RunnerThousandChecked/iterations:3/real_time"
exec "$root/bench/pairs.py" --build "${1:-}" \
  "1,000 checked requests beside newman|$headless|bench:runner:BM_NewmanThousandChecked/iterations:1/real_time|<= 0.05x" \
  "the same with the runner page drawn|bench:runner:BM_RunnerThousandCheckedPageDrawn/iterations:3/real_time|$headless|<= 1.1x"
