#!/usr/bin/env bash
# What `scripts/test` takes on an 8-core machine: the dev tree built from an empty build folder,
# then every test, with ninja and ctest limited to 8 jobs each (and, on a machine with more
# CPUs, the whole run held to 8 of them). The compiler cache is off, as on a fresh machine; the
# goal is at most 12 minutes in all. Set-up (`scripts/setup`) runs first and is not timed.
#   bench/test_time/run.sh [BUILD_DIR [CTEST_ARGS...]]   (default build/test-time, emptied first;
#       JOBS=n for another limit, CPUS=list for the CPUs it is held to (default 0 to JOBS-1),
#       CCACHE=1 to keep the cache; TARGETS="a b" and CTEST_ARGS (e.g. -R name) run a part, to
#       check the script at a small scale: its time is then not the figure)
# Takes the machine for a quarter of an hour: run it on a quiet one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(realpath -m "${1:-$root/build/test-time}")"
shift $(($# > 0 ? 1 : 0))
jobs="${JOBS:-8}"
read -r -a targets <<<"${TARGETS:-}"
goal_min=12

"$root/scripts/setup"
source "$root/scripts/env.sh"
[ "${CCACHE:-0}" = 1 ] || export CCACHE_DISABLE=1

# More CPUs than the jobs: the run is held to that many, as the smaller machine would be.
pin=()
cpus="${CPUS:-0-$((jobs - 1))}"
if command -v taskset >/dev/null && { [ -n "${CPUS:-}" ] || [ "$(nproc)" -gt "$jobs" ]; }; then
  pin=(taskset -c "$cpus")
fi

echo "machine: $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "limits: ninja -j $jobs, ctest -j $jobs${pin:+, pinned to CPUs $cpus}"
echo "compiler cache: $([ "${CCACHE_DISABLE:-0}" = 1 ] && echo off || echo on)"
echo "build folder: $build (emptied)"
if [ ${#targets[@]} -gt 0 ] || [ $# -gt 0 ]; then
  echo "a part only (targets: ${targets[*]:-all}; ctest $*): its time is not the figure"
fi

rm -rf "$build"
start=$(date +%s.%N)
"${pin[@]}" cmake --preset dev -B "$build" >/dev/null
"${pin[@]}" cmake --build "$build" -j "$jobs" ${targets[@]:+--target "${targets[@]}"}
built=$(date +%s.%N)

cd "$build"
# As scripts/test runs them: no session bus, and the long tests first from the checkout's record.
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/selvor-test-bus}"
mkdir -p Testing/Temporary
cp "$root/tests/test-costs.txt" Testing/Temporary/CTestCostData.txt
# The window scenarios keep their screenshots, as under scripts/test.
export SELVOR_KEEP_SHOTS="${SELVOR_KEEP_SHOTS:-$build/shots}"
status=0
"${pin[@]}" ctest --output-on-failure -j "$jobs" "$@" || status=$?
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
if [ ${#targets[@]} -gt 0 ] || [ $# -gt 0 ]; then
  echo "a part only: its time is not the figure"
fi
exit "$status"
