#!/usr/bin/env bash
# Saving a profile of 10,000 requests: a full first save, and a save after one edit.
set -euo pipefail
cd "$(dirname "$0")/../.."
export root=$PWD
source scripts/env.sh
test -f build/release/build.ninja || cmake --preset release > /dev/null
cmake --build build/release -j8 --target bench_storage > /dev/null
build/release/bin/bench_storage "$@"
