#!/usr/bin/env bash
# Formats the same 100 MB JSON body with bench_json_format and with `jq .`, in alternating
# rounds, and prints both medians and their ratio; the goal is at least 40x jq's pace (0.025x its
# time), and within 2x a `cp` of the body (3x with the row index). Measures a built tree, builds nothing: bench/json_format/compare_jq.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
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
export SELVOR_JSON_BENCH_FILE="$file"
echo "body: $(( $(stat -c %s "$file") >> 20 )) MiB"
"$root/bench/pairs.py" --build "${1:-}" \
  "pretty-print the body|bench:json_format:BM_PrettyPrint/iterations:3|cmd:jq . '$file'|<= 0.025x" \
  "pretty-print the body|bench:json_format:BM_PrettyPrint/iterations:3|cmd:cp '$file' '$work/copy.json'|<= 2x" \
  "pretty-print and index the body|bench:json_format:BM_PrettyPrintAndIndex/iterations:3|cmd:cp '$file' '$work/copy.json'|<= 3x"
