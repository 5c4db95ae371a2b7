// Runs one Postman collection with newman and writes what the comparison reads.
// Usage: node newman_run.js NODE_MODULES COLLECTION ENVIRONMENT OUT [ITERATIONS [DATA]]
// (ITERATIONS "-" leaves the count to the data file's rows, or one)
// OUT: {"requests": [{"iteration", "path": [folder..., name], "tests": [{name, passed,
//        skipped, message}], "console": [text]}], "variables": [{scope, name, type, value}]}
const fs = require("fs");
const path = require("path");
const util = require("util");

const [modules, file, envFile, out, iterations, data] = process.argv.slice(2);
const newman = require(path.join(modules, "newman"));

// A console line's level as Selvor's console writes it before the text.
const LEVEL = { warn: "[WARN] ", info: "[INFO] ", error: "[ERROR] ", debug: "[DEBUG] " };

const requests = [];
let current = null;
// The run's collection variables as the last script left them: the report's collection keeps
// the variables the file defines.
let collectionVariables = null;
let phase = "prerequest";

function itemPath(item) {
  const names = [];
  for (let at = item; at && typeof at.parent === "function"; at = at.parent()) {
    // The collection is the last parent: it has none of its own.
    if (!at.parent()) break;
    names.unshift(at.name);
  }
  return names;
}

function typed(scope, v) {
  const value = v.value;
  const type = value === null ? "null" : Array.isArray(value) ? "array" : typeof value;
  return { scope, name: v.key, type, value: value === undefined ? null : value };
}

newman
  .run({
    collection: JSON.parse(fs.readFileSync(file, "utf8")),
    environment: JSON.parse(fs.readFileSync(envFile, "utf8")),
    reporters: [],
    timeoutRequest: 10000,
    timeout: 180000,
    iterationCount: iterations && iterations !== "-" ? Number(iterations) : undefined,
    iterationData: data || undefined,
  })
  .on("beforeItem", (err, o) => {
    current = { iteration: o.cursor.iteration, path: itemPath(o.item), tests: [], console: [] };
    requests.push(current);
  })
  .on("beforePrerequest", () => {
    phase = "prerequest";
  })
  .on("beforeTest", () => {
    phase = "test";
  })
  .on("assertion", (err, o) => {
    const e = o.error || err;
    current.tests.push({
      name: o.assertion,
      passed: !e && !o.skipped,
      skipped: !!o.skipped,
      message: e && !o.skipped ? (e.name ? `${e.name}: ${e.message}` : String(e.message)) : null,
    });
  })
  .on("console", (err, o) => {
    // console.clear() is an event of its own, with no text: no line of the console.
    if (current && o.level !== "clear") current.console.push((LEVEL[o.level] || "") + util.format(...o.messages));
  })
  // A script's error as Selvor's run shows it: a failed row named for the script's event (a
  // before-request one also leaves the request unsent there, which run.py tells apart).
  .on("exception", (err, o) => {
    const e = o.error || err;
    if (!current) return;
    current.tests.push({
      name: phase === "prerequest" ? "before-request script" : "tests script",
      passed: false,
      skipped: false,
      message: e && e.name ? `${e.name}: ${e.message}` : String(e && e.message),
    });
  })
  .on("script", (err, o) => {
    const scope = o && o.execution && o.execution.collectionVariables;
    if (scope && scope.values) collectionVariables = scope;
  })
  .on("done", (err, summary) => {
    if (err) {
      process.stderr.write(String(err) + "\n");
      process.exit(1);
    }
    const variables = [];
    summary.environment.values.each((v) => variables.push(typed("environment", v)));
    // A disabled row is no variable (get() does not find it); of a name listed again, the last
    // row listed wins the comparison, as the last enabled one wins get().
    (collectionVariables ? collectionVariables.values : summary.collection.variables).each((v) => {
      if (!v.disabled) variables.push(typed("collection", v));
    });
    summary.globals.values.each((v) => variables.push(typed("global", v)));
    fs.writeFileSync(out, JSON.stringify({ requests, variables }));
  });
