#!/usr/bin/env bash
# Imports a generated 10,000-request Postman collection with bench_import and reads the same
# file with `jq . >/dev/null`, in one run: time and peak memory of each.
# Usage: bench/import/compare_jq.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build/release}"
bench="$build/bench/bench_import"
[ -x "$bench" ] || bench="$(find "$build" -name bench_import -type f -perm -u+x | head -n1)"
[ -x "$bench" ] || { echo "bench_import not found under $build" >&2; exit 1; }
command -v jq >/dev/null || { echo "jq is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/collection.json"
python3 - "$file" <<'PY'
import json, sys
items = []
for folder in range(100):
    requests = []
    for i in range(100):
        n = folder * 100 + i
        requests.append({
            "name": f"Request {n}",
            "event": [{"listen": "test", "script": {"type": "text/javascript", "exec": [
                'pm.test("status", () => pm.response.to.have.status(200));',
                'pm.environment.set("last", pm.response.json().id);']}}],
            "request": {
                "method": "POST",
                "header": [{"key": "Content-Type", "value": "application/json"},
                           {"key": "X-Request", "value": str(n)}],
                "body": {"mode": "raw", "options": {"raw": {"language": "json"}},
                         "raw": json.dumps({"id": n, "name": f"item {n}", "tags": ["a", "b"]},
                                           indent=2)},
                "url": {"raw": "{{base}}/items/%d?page=1&size=20" % n, "host": ["{{base}}"],
                        "path": ["items", str(n)],
                        "query": [{"key": "page", "value": "1"}, {"key": "size", "value": "20"}]},
                "description": "Generated request %d. " % n + "Lorem ipsum dolor sit amet. " * 3},
            "response": []})
    items.append({"name": f"Folder {folder}", "item": requests})
doc = {"info": {"name": "Bench", "schema":
       "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}, "item": items}
open(sys.argv[1], "w").write(json.dumps(doc, indent="\t"))
PY
bytes=$(stat -c %s "$file")

measure() { # prints "seconds peak_kb" of one run of the command
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1
  cat "$work/time"
}
read -r ours_s ours_kb < <(SELVOR_IMPORT_BENCH_FILE="$file" measure "$bench" \
  --benchmark_filter='^BM_ImportPostman' --benchmark_min_time=0.01)
read -r jq_s jq_kb < <(measure jq . "$file")

python3 - "$bytes" "$ours_s" "$ours_kb" "$jq_s" "$jq_kb" <<'PY'
import sys
size, ours, ours_kb, jq, jq_kb = int(sys.argv[1]), *map(float, sys.argv[2:])
print(f"collection: {size / 1e6:.1f} MB, 10,000 requests")
print(f"selvor import (with tallies): {ours:6.2f} s  peak {ours_kb / 1024:7.1f} MiB")
print(f"jq . >/dev/null             : {jq:6.2f} s  peak {jq_kb / 1024:7.1f} MiB")
PY
