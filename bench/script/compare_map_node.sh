#!/usr/bin/env bash
# A Map of 10,000 keys set and then each got, as a Postman script (BM_MapOf10000KeysSetAndGot)
# beside node running the same program, in alternating rounds. Measures a built tree:
#   bench/script/compare_map_node.sh [BUILD_DIR]   (default build/release; ROUNDS=n)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program='const m = new Map();
for (let i = 0; i < 10000; i++) m.set("k" + i, i);
let sum = 0;
for (let i = 0; i < 10000; i++) sum += m.get("k" + i);
if (sum !== 49995000) throw new Error("wrong sum");
if (m.size !== 10000) throw new Error("wrong size");'
# node times itself without its start-up, as the benchmark times the script's run.
node_side="ms:node -e 'const t = process.hrtime.bigint(); $program
console.log(Number(process.hrtime.bigint() - t) / 1e6)'"
"$here/../pairs.py" --build "${1:-}" "Map of 10,000 keys set and got|bench:script:BM_MapOf10000KeysSetAndGot|$node_side|-"
