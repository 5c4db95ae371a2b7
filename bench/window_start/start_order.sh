#!/usr/bin/env bash
# Writes src/main/start_order.txt: the functions of selvor that a start on a fresh data folder
# runs until its first frame, then those it runs in the seconds after (the collections, the
# tool probes), which the release link lays side by side in that order. The kernel maps a
# program's text a block around each page a start touches, so start-up code spread over the
# whole binary made most of it resident. A stale list only costs that again, never the build.
# Needs valgrind and an X server, and a release tree:
#   xvfb-run -a bench/window_start/start_order.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build/release}"
out="$here/../../src/main/start_order.txt"
program="$build/bin/selvor"
[ -x "$program" ] || { echo "start_order: no $program (cmake --build $build --target selvor)" >&2; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/data"
XDG_DATA_HOME="$scratch/data" SELVOR_STARTUP_TRACE="$scratch/trace.txt" \
  valgrind --tool=callgrind --demangle=no --dump-instr=no --compress-strings=no \
  --callgrind-out-file="$scratch/run.out.%p" "$program" >"$scratch/log.txt" 2>&1 &
pid=$!
for _ in $(seq 1200); do
  grep -qs "first frame" "$scratch/trace.txt" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -qs "first frame" "$scratch/trace.txt" || { cat "$scratch/log.txt" >&2; exit 1; }
# The profile until the first frame, then that of the next seconds; then the program ends
# without running anything more. A dump is whole once its last line, the totals, is written.
dump() {
  callgrind_control --dump "$pid" >/dev/null
  for _ in $(seq 600); do
    [ -s "$scratch/run.out.$pid.$1" ] && tail -n 5 "$scratch/run.out.$pid.$1" | grep -q '^totals:' &&
      return
    sleep 0.1
  done
}
dump 1
sleep 10
dump 2
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
python3 - "$program" "$scratch/run.out.$pid" "$out" <<'EOF'
import os, sys
program, dumps, out = sys.argv[1:]

# The functions of the program's own process in one dump (the crash capture's helper process
# writes dumps of its own).
def functions(path):
    found, ours = set(), False
    for line in open(path, errors="replace"):
        if line.startswith("ob="):
            ours = os.path.realpath(line[3:].strip()) == os.path.realpath(program)
        elif line.startswith("fn=") and ours and not line[3:].startswith("0x"):
            found.add(line[3:].strip())
    return found

first = functions(dumps + ".1")
after = functions(dumps + ".2") - first
# Each part sorted, so that the list changes only where the start does: a part is touched whole.
with open(out, "w") as f:
    f.write("".join(n + "\n" for n in sorted(first) + sorted(after)))
print(f"start_order: {len(first)} functions until the first frame, {len(after)} after, in {out}")
EOF
