#!/bin/sh
# Times node on the programs of js_bench.cpp, for comparison with BM_JsonParseAndStringify5MB and
# BM_ComparatorSortOf10000Objects and BM_ForEachMutationOver10000Objects (run the benchmark
# from a release build).
node -e '
let s = "["; for (let i = 0; s.length < 5 * 1024 * 1024; i++) s += (i ? "," : "") + "{\"id\":" + i + ",\"name\":\"item\",\"tags\":[\"a\",\"b\"],\"price\":1.5}";
s += "]";
let t = process.hrtime.bigint(); const v = JSON.parse(s); const out = JSON.stringify(v);
console.log("json 5 MB parse+stringify:", Number(process.hrtime.bigint() - t) / 1e6, "ms");
const items = []; for (let i = 0; i < 10000; i++) items.push({ id: (i * 7919) % 10000 });
t = process.hrtime.bigint(); items.sort((a, b) => a.id - b.id);
console.log("comparator sort of 10^4 objects:", Number(process.hrtime.bigint() - t) / 1e6, "ms");
t = process.hrtime.bigint(); const each = []; for (let i = 0; i < 10000; i++) each.push({ n: i });
each.forEach((o) => { o.n *= 10; });
if (each[9999].n !== 99990) throw new Error("not changed");
console.log("forEach changing 10^4 objects:", Number(process.hrtime.bigint() - t) / 1e6, "ms");'
