#!/bin/sh
# newman -n 1000 of the request and test script that bench_script's BM_PostmanTypicalTests
# runs on a fixed response, against a local server URL (nginx or httpbin serving /get?a=1).
# usage: compare_newman.sh URL [NEWMAN]
set -e
url=${1:?usage: compare_newman.sh URL [NEWMAN]}
newman=${2:-newman}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
node -e '
const exec = [
  "pm.test(\"status\", () => { pm.response.to.have.status(200); });",
  "pm.test(\"json\", () => { pm.expect(pm.response.json()).to.be.an(\"object\"); });",
  "pm.test(\"args\", () => { pm.expect(pm.response.json().args).to.eql({ a: \"1\" }); });",
  "pm.test(\"url\", () => { pm.expect(pm.response.json().url).to.include(\"/get\"); });",
  "pm.test(\"header\", () => { pm.expect(pm.response.json().headers).to.have.property(\"Host\"); });"];
console.log(JSON.stringify({ info: { name: "typical", schema: "https://schema.getpostman.com/json/collection/v2.1.0/collection.json" },
  item: [{ name: "typical", event: [{ listen: "test", script: { exec } }], request: { method: "GET", url: process.argv[1] } }] }));
' "$url/get?a=1" > "$dir/c.json"
start=$(date +%s.%N)
"$newman" run "$dir/c.json" -n 1000 --reporters json --reporter-json-export "$dir/out.json" >/dev/null || true
end=$(date +%s.%N)
echo "newman -n 1000: $(echo "$end - $start" | bc) s"
