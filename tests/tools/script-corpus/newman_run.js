// Runs a Postman collection with newman and writes each test's result and each console line.
// Usage: node newman_run.js NODE_MODULES COLLECTION OUT
// OUT: {"tests": {name: {"passed": bool, "message": text|null}}, "console": [text, ...]}
const fs = require("fs");
const path = require("path");
const util = require("util");

const [modules, file, out] = process.argv.slice(2);
const newman = require(path.join(modules, "newman"));

const tests = {};
const lines = [];
newman
  .run({ collection: JSON.parse(fs.readFileSync(file, "utf8")), reporters: [] })
  .on("assertion", (err, o) => {
    const e = o.error || err;
    tests[o.assertion] = {
      passed: !e,
      message: e ? (e.name ? `${e.name}: ${e.message}` : String(e.message)) : null,
    };
  })
  .on("console", (err, o) => {
    lines.push(util.format(...o.messages));
  })
  .on("exception", (err, o) => {
    lines.push("EXCEPTION " + (o.error ? o.error.message : String(err)));
  })
  .on("done", (err) => {
    if (err) {
      process.stderr.write(String(err) + "\n");
      process.exit(1);
    }
    fs.writeFileSync(out, JSON.stringify({ tests, console: lines }));
  });
