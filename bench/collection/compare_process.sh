#!/usr/bin/env bash
# `selvor-probe collection read` of a generated 10,000-request collection as a whole process
# (start, read, the JSON written to /dev/null, exit) beside `cat` of the same files, both on
# one CPU. Measures a built tree, builds nothing:
#   bench/collection/compare_process.sh [BUILD_DIR]   (default build/release; ROUNDS=n, CPU=k)
# Build what it runs with: cmake --build build/release --target selvor-probe
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath "${1:-$here/../../build/release}")"
probe="$build/bin/selvor-probe"
[ -x "$probe" ] || { echo "$probe is missing: build the selvor-probe target" >&2; exit 1; }
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
# The collection bench_collection reads: 200 folders of 50 requests.
python3 - "$dir/bench" <<'PY'
import os, sys
d = sys.argv[1]
os.makedirs(f"{d}/environments")
open(f"{d}/opencollection.yml", "w").write('opencollection: "1.0.0"\ninfo:\n  name: Bench\n')
open(f"{d}/environments/dev.yml", "w").write(
    "name: dev\nvariables:\n  - name: base\n    value: http://127.0.0.1:8080\n")
for f in range(200):
    folder = f"{d}/folder-{f:03}"
    os.makedirs(folder)
    open(f"{folder}/folder.yml", "w").write(f"info:\n  name: Folder {f}\n  type: folder\n  seq: {f}\n")
    for r in range(50):
        open(f"{folder}/request-{r:02}.yml", "w").write(
            f"info:\n  name: Request {r}\n  type: http\n  seq: {r}\n\n"
            f"http:\n  method: POST\n  url: '{{{{base}}}}/api/items/{r}?page=1'\n"
            "  params:\n    - name: page\n      value: '1'\n      type: query\n"
            "  headers:\n    - name: Accept\n      value: application/json\n"
            "    - name: X-Trace\n      value: '{{trace}}'\n"
            f"  body:\n    type: json\n    data: |-\n      {{\n        \"id\": {r},\n"
            "        \"name\": \"item\"\n      }\n  auth: inherit\n\n"
            "runtime:\n  scripts:\n    - type: tests\n      code: |-\n        "
            "test(\"ok\", () => expect(res.status).to.equal(200));\n\n"
            "settings:\n  encodeUrl: true\n  timeout: 0\n")
PY
[ "$("$probe" collection read "$dir/bench" | grep -c '"type": "request"')" = 10000 ] ||
  { echo "the probe did not read 10,000 requests" >&2; exit 1; }
# The anchor as bench_collection runs it; in a file, as a row's sides are split at '|'.
printf '#!/usr/bin/env bash\nfind "$1" -name "*.yml" -print0 | xargs -0 cat > /dev/null\n' > "$dir/cat.sh"
chmod +x "$dir/cat.sh"
if command -v taskset >/dev/null; then export PIN="taskset -c ${CPU:-1}"; fi
ROUNDS="${ROUNDS:-5}" "$here/../pairs.py" --build "$build" \
  "collection read, whole process|cmd:'$probe' collection read '$dir/bench' > /dev/null|cmd:'$dir/cat.sh' '$dir/bench'|<= 1.2x"
