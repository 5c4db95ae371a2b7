#!/usr/bin/env bash
# What `scripts/test` takes on an 8-core machine: the dev tree built from an empty build folder,
# then every test, with ninja and ctest limited to 8 jobs each (and, on a machine with more
# CPUs, the whole run held to 8 of them). The compiler cache is off, as on a fresh machine; the
# goal is at most 12 minutes in all. Set-up (`scripts/setup`) runs first and is not timed.
#   bench/test_time/run.sh [BUILD_DIR]   (default build/test-time, emptied first;
#                                         JOBS=n for another limit, CCACHE=1 to keep the cache)
# Takes the machine for a quarter of an hour: run it on a quiet one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(realpath -m "${1:-$root/build/test-time}")"
jobs="${JOBS:-8}"
goal_min=12

"$root/scripts/setup"
source "$root/scripts/env.sh"
[ "${CCACHE:-0}" = 1 ] || export CCACHE_DISABLE=1

# More CPUs than the jobs: the run is held to that many, as the smaller machine would be.
pin=()
if command -v taskset >/dev/null && [ "$(nproc)" -gt "$jobs" ]; then
  pin=(taskset -c "0-$((jobs - 1))")
fi

echo "machine: $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "limits: ninja -j $jobs, ctest -j $jobs${pin:+, pinned to CPUs 0-$((jobs - 1))}"
echo "compiler cache: $([ "${CCACHE_DISABLE:-0}" = 1 ] && echo off || echo on)"
echo "build folder: $build (emptied)"

rm -rf "$build"
start=$(date +%s.%N)
"${pin[@]}" cmake --preset dev -B "$build" >/dev/null
"${pin[@]}" cmake --build "$build" -j "$jobs"
built=$(date +%s.%N)

cd "$build"
# As scripts/test runs them: no session bus, and the long tests first from the checkout's record.
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/selvor-test-bus}"
mkdir -p Testing/Temporary
cp "$root/tests/test-costs.txt" Testing/Temporary/CTestCostData.txt
status=0
"${pin[@]}" ctest --output-on-failure -j "$jobs" || status=$?
done_at=$(date +%s.%N)

python3 - "$start" "$built" "$done_at" "$goal_min" "$status" <<'PY'
import sys
start, built, done, goal, status = (float(a) for a in sys.argv[1:])
total = (done - start) / 60
print(f"build: {(built - start) / 60:.1f} min, tests: {(done - built) / 60:.1f} min, "
      f"in all: {total:.1f} min (goal <= {goal:.0f} min: {'met' if total <= goal else 'NOT met'})")
if status:
    print("some tests failed: the time is of a run that did not pass")
PY
exit "$status"
