#!/usr/bin/env bash
# Reading a generated collection of 10,000 request files beside `cat` over the same files.
set -euo pipefail
cd "$(dirname "$0")/../.."
export root=$PWD
source scripts/env.sh
test -f build/release/build.ninja || cmake --preset release > /dev/null
cmake --build build/release -j8 --target bench_collection > /dev/null
build/release/bin/bench_collection "$@"
