#!/usr/bin/env bash
# Imports three documents with bench_import and reads each with another tool in the same run,
# time and peak memory of each: a generated 10,000-request Postman collection and a generated
# 50 MB OpenAPI 3.1 document beside `jq . >/dev/null`, the 1,000-request Insomnia YAML export of
# the shared fixtures beside Python's yaml.safe_load.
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

openapi="$work/openapi.json"
"$bench" --write-openapi="$openapi"
openapi_bytes=$(stat -c %s "$openapi")
read -r api_s api_kb < <(measure "$bench" --benchmark_filter='^BM_ImportOpenApi' \
  --benchmark_min_time=0.01)
read -r api_jq_s api_jq_kb < <(measure jq . "$openapi")

insomnia="$root/../shared/fixtures/import/bench/Kong__insomnia__collection_1000_requests.yaml"
[ -f "$insomnia" ] || insomnia="$root/../../shared/fixtures/import/bench/Kong__insomnia__collection_1000_requests.yaml"
read -r yaml_s yaml_kb < <(SELVOR_IMPORT_BENCH_INSOMNIA="$insomnia" measure "$bench" \
  --benchmark_filter='^BM_ImportInsomniaYaml' --benchmark_min_time=0.01)
read -r py_s py_kb < <(measure python3 -c 'import yaml,sys; yaml.safe_load(open(sys.argv[1]))' \
  "$insomnia")

python3 - "$bytes" "$ours_s" "$ours_kb" "$jq_s" "$jq_kb" "$openapi_bytes" "$api_s" "$api_kb" \
  "$api_jq_s" "$api_jq_kb" "$(stat -c %s "$insomnia")" "$yaml_s" "$yaml_kb" "$py_s" "$py_kb" <<'PY'
import sys
v = sys.argv[1:]
def rows(title, size, ours, ours_kb, other_name, other, other_kb):
    print(f"{title}: {int(size) / 1e6:.1f} MB")
    print(f"  selvor import (with tallies): {float(ours):6.2f} s  peak {float(ours_kb) / 1024:7.1f} MiB")
    print(f"  {other_name:28}: {float(other):6.2f} s  peak {float(other_kb) / 1024:7.1f} MiB")
rows("Postman collection, 10,000 requests", *v[0:3], "jq . >/dev/null", *v[3:5])
rows("OpenAPI 3.1, 2,000 paths", *v[5:8], "jq . >/dev/null", *v[8:10])
rows("Insomnia YAML, 1,000 requests", *v[10:13], "python3 yaml.safe_load", *v[13:15])
PY
