#!/usr/bin/env bash
# Formats the same 100 MB JSON body with bench_json_format and with `jq .`, in one run, and
# prints both times and their ratio. Usage: bench/json_format/compare_jq.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build/release}"
bench="$build/bench/bench_json_format"
[ -x "$bench" ] || bench="$(find "$build" -name bench_json_format -type f -perm -u+x | head -n1)"
[ -x "$bench" ] || { echo "bench_json_format not found under $build" >&2; exit 1; }
command -v jq >/dev/null || { echo "jq is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/body.json"
python3 - "$file" <<'PY'
import random, sys
random.seed(7)
parts, size, i = ['['], 1, 0
while size < 100 * 1024 * 1024:
    item = ('{"id":%d,"name":"user-%d","email":"u%d@example.com","score":%d.%d,"active":%s,'
            '"tags":["alpha","beta","gamma"],"address":{"city":"Lisbon","zip":"%d",'
            '"geo":[38.7223,-9.1393]},"note":null,"bio":"Lorem ipsum dolor sit amet, '
            'consectetur adipiscing elit \\u00e9\\n"}') % (
        i, random.randrange(100000), random.randrange(1000000), random.randrange(10000),
        random.randrange(100), random.choice(['true', 'false']), 10000 + random.randrange(89999))
    parts.append((',' if i else '') + item)
    size += len(parts[-1])
    i += 1
parts.append(']')
open(sys.argv[1], 'w').write(''.join(parts))
PY
bytes=$(stat -c %s "$file")

ours_ms=$(SELVOR_JSON_BENCH_FILE="$file" "$bench" --benchmark_filter='^BM_PrettyPrint/' \
  --benchmark_format=json 2>/dev/null |
  python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print(b["real_time"])')

runs=3
start=$(date +%s%N)
for _ in $(seq $runs); do jq . "$file" >/dev/null; done
end=$(date +%s%N)
jq_ms=$(python3 -c "print(($end - $start) / 1e6 / $runs)")

python3 - "$bytes" "$ours_ms" "$jq_ms" <<'PY'
import sys
size, ours, jq = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
print(f"body: {size / 2**20:.1f} MiB")
print(f"selvor pretty_print_json: {ours:9.1f} ms  ({size / 2**20 / (ours / 1000):7.1f} MiB/s)")
print(f"jq .                    : {jq:9.1f} ms  ({size / 2**20 / (jq / 1000):7.1f} MiB/s)")
print(f"ratio (jq / selvor)     : {jq / ours:9.1f}x")
PY
