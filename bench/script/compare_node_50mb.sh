#!/bin/sh
# The memory node adds to parse the body of BM_AfterResponseOn50MBJson and
# BM_PostmanReadersOn50MBJson (the same 50 MB of JSON, made the same way), for comparison with
# their peak_added_MB: the peak resident size during JSON.parse of the text, less the resident
# size just before it, and what the parsed value holds of the JavaScript heap. The text is
# made by one process and read by another, so that making it leaves nothing resident.
set -e
body=$(mktemp)
trap 'rm -f "$body"' EXIT
node -e '
const parts = ["{\"items\":["];
let size = parts[0].length;
for (let i = 0; size < 50 * 1024 * 1024; i++) {
  const p = (i ? "," : "") + "{\"id\":" + i + ",\"name\":\"item " + i +
    "\",\"tags\":[\"a\",\"b\"],\"price\":" + (i % 1000) + ".5}";
  parts.push(p);
  size += p.length;
}
parts.push("]}");
require("fs").writeFileSync(process.argv[1], parts.join(""));' "$body"
node --expose-gc -e '
const fs = require("fs");
function statusKb(name) {
  const m = new RegExp(name + ":\\s+(\\d+)").exec(fs.readFileSync("/proc/self/status", "utf8"));
  return Number(m[1]);
}
const text = fs.readFileSync(process.argv[1], "latin1");
global.gc();
// The peak from here on (Linux: 5 resets it to the resident size).
fs.writeFileSync("/proc/self/clear_refs", "5");
const before = statusKb("VmRSS");
const heapBefore = process.memoryUsage().heapUsed;
const t = process.hrtime.bigint();
const v = JSON.parse(text);
const ms = Number(process.hrtime.bigint() - t) / 1e6;
if (v.items.length < 100000 || v.items[0].id !== 0) throw new Error("not parsed");
const peak = statusKb("VmHWM");
global.gc();
const held = process.memoryUsage().heapUsed - heapBefore;
console.log("node", process.version, "JSON.parse of", text.length, "bytes:", ms.toFixed(1),
  "ms, peak added", ((peak - before) / 1024).toFixed(1), "MB, the value holds",
  (held / 1048576).toFixed(1), "MB of heap");' "$body"
