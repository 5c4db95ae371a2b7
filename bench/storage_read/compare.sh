#!/usr/bin/env bash
# The start-up read of a data folder of 10,000 requests beside cat over the same files.
set -euo pipefail
cd "$(dirname "$0")/../.."
export root=$PWD
source scripts/env.sh
test -f build/release/build.ninja || cmake --preset release > /dev/null
cmake --build build/release -j8 --target bench_storage_read > /dev/null
build/release/bin/bench_storage_read "$@"
