#!/bin/sh
# Times ajv 8, xml2js 0.6.2 and the response query of bruno_bench.cpp in node, for comparison
# with BM_SchemaValidationOf5MB, BM_Xml2jsOf5MB and BM_ResponseQueryOver10000Items (run the
# benchmark from a release build). MODULES names a node_modules folder holding ajv and xml2js,
# installed outside the repository.
NODE_PATH=${MODULES:?set MODULES to a node_modules folder with ajv and xml2js} node -e '
const Ajv = require("ajv"); const xml2js = require("xml2js");
let s = "["; for (let i = 0; s.length < 5 * 1024 * 1024; i++) s += (i ? "," : "") + "{\"id\":" + i + ",\"name\":\"item\",\"tags\":[\"a\",\"b\"],\"price\":1.5}";
const data = JSON.parse(s + "]");
const schema = { type: "array", items: { type: "object", required: ["id", "name"], properties: {
  id: { type: "integer", minimum: 0 }, name: { type: "string", maxLength: 10 },
  tags: { type: "array", items: { type: "string" } }, price: { type: "number" } } } };
const validate = new Ajv({ allErrors: true, strict: false }).compile(schema);
let t = process.hrtime.bigint(); validate(data);
console.log("ajv, 5 MB:", Number(process.hrtime.bigint() - t) / 1e6, "ms");
let xml = "<root>"; for (let i = 0; xml.length < 5 * 1024 * 1024; i++) xml += "<item id=\"" + i + "\"><name>item</name><price>1.5</price></item>";
xml += "</root>";
t = process.hrtime.bigint(); xml2js.parseString(xml, () => {});
console.log("xml2js, 5 MB:", Number(process.hrtime.bigint() - t) / 1e6, "ms");
const body = { data: { items: [] } }; for (let i = 0; i < 10000; i++) body.data.items.push({ id: i, tags: ["x"] });
t = process.hrtime.bigint(); body.data.items.filter((i) => i.id % 2 === 0).length;
console.log("query over 10^4 items (filter):", Number(process.hrtime.bigint() - t) / 1e6, "ms");'
