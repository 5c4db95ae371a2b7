// Sends a Postman collection with newman 6.2.2 to a local httpbin and writes what httpbin
// echoed, so that Selvor's sends of the same collection can be compared with it.
// Usage: node wire.js NODE_MODULES HTTPBIN COLLECTION OUT_DIR
// The collection is first pointed at httpbin and made repeatable; OUT_DIR/collection.json is
// that collection (Selvor imports this same file) and OUT_DIR/echoes.json holds one echo per
// request in run order (null when the exchange failed). Pointing:
// - scripts are dropped (they send more requests and change variables);
// - auth other than basic, bearer and API key is dropped (the rest signs with clocks and
//   nonces or fetches tokens);
// - each URL becomes "{{httpbin}}/anything/" and what followed its host;
// - "{{$name}}" placeholders become the fixed text "dyn-name";
// - every other "{{name}}" used gets a collection variable "v-name" unless one is defined;
// - file rows and file bodies are dropped (nothing is read from this machine).
const fs = require("fs");
const path = require("path");

const [modules, httpbin, file, outDir] = process.argv.slice(2);
const newman = require(path.join(modules, "newman"));

const keptAuth = new Set(["noauth", "basic", "bearer", "apikey"]);

function rawUrl(url) {
  if (typeof url === "string") return url;
  if (!url) return "";
  if (typeof url.raw === "string") return url.raw;
  const host = Array.isArray(url.host) ? url.host.join(".") : url.host || "";
  const p = Array.isArray(url.path) ? url.path.join("/") : url.path || "";
  const q = (url.query || []).filter((r) => !r.disabled).map((r) => `${r.key}=${r.value ?? ""}`);
  return host + (p ? "/" + p : "") + (q.length ? "?" + q.join("&") : "");
}

function pointed(raw) {
  let rest = raw.trim().replace(/^[a-z]+:\/\//i, "");
  const cut = rest.search(/[/?#]/);
  rest = cut < 0 ? "" : rest.slice(cut);
  return "{{httpbin}}/anything" + (rest.startsWith("/") ? rest : "/" + rest);
}

function point(node) {
  delete node.event;
  if (node.auth && !keptAuth.has(node.auth.type)) delete node.auth;
  if (node.request !== undefined) {
    let req = node.request;
    if (typeof req === "string") req = node.request = { url: req, method: "GET" };
    req.url = pointed(rawUrl(req.url));
    if (req.auth && !keptAuth.has(req.auth.type)) delete req.auth;
    const body = req.body;
    if (body && (body.mode === "file" || body.mode === "binary")) delete req.body;
    if (body && Array.isArray(body.formdata))
      body.formdata = body.formdata.filter((row) => row.type !== "file");
  }
  for (const child of node.item || []) point(child);
}

const collection = JSON.parse(fs.readFileSync(file, "utf8"));
point(collection);
let text = JSON.stringify(collection).replace(/\{\{\s*\$([A-Za-z0-9_.]+)\s*\}\}/g, "dyn-$1");
const doc = JSON.parse(text);
const defined = new Map((doc.variable || []).map((v) => [v.key, v]));
defined.set("httpbin", { key: "httpbin", value: httpbin });
for (const [, name] of text.matchAll(/\{\{([^{}$]+?)\}\}/g))
  if (!defined.has(name)) defined.set(name, { key: name, value: "v-" + name.trim() });
doc.variable = [...defined.values()].map((v) => (v.key === "httpbin" ? { key: "httpbin", value: httpbin } : v));
fs.mkdirSync(outDir, { recursive: true });
fs.writeFileSync(path.join(outDir, "collection.json"), JSON.stringify(doc, null, 2) + "\n");

const echoes = [];
newman
  .run({ collection: doc, reporters: [], timeoutRequest: 10000 })
  .on("request", (err, o) => {
    let echo = null;
    try {
      if (!err && o.response) echo = JSON.parse(o.response.stream.toString("utf8"));
    } catch (e) {
      echo = null;
    }
    echoes.push(echo);
  })
  .on("done", (err) => {
    if (err) throw err;
    fs.writeFileSync(path.join(outDir, "echoes.json"), JSON.stringify(echoes, null, 2) + "\n");
  });
