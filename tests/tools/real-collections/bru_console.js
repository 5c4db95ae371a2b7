// Loaded into the Bruno runner (node --require): a script's console lines are written as
// "@@C <JSON text>" lines, so that they can be told from the runner's own output, and each
// request the run itself starts (not one a script runs) begins with a line "@@R <its file>".
const path = require("path");
const util = require("util");

const js = path.join(process.env.BRU_MODULES, "@usebruno", "js", "src", "runtime");
// The runner hands each script run its console as a function named onConsoleLog; a request a
// script runs (bru.runRequest) prints through the runner's own console, not through it.
// The level as Selvor's console writes it before the text.
const LEVEL = { warn: "[WARN] ", info: "[INFO] ", error: "[ERROR] ", debug: "[DEBUG] " };
const mark = (type, args) =>
  process.stdout.write("@@C " + JSON.stringify((LEVEL[type] || "") + util.format(...args)) + "\n");
for (const [file, methods] of [
  ["script-runtime.js", ["runRequestScript", "runResponseScript"]],
  ["test-runtime.js", ["runTests"]],
]) {
  const proto = require(path.join(js, file)).prototype;
  for (const m of methods) {
    const original = proto[m];
    proto[m] = function (...args) {
      const i = args.findIndex((a) => typeof a === "function" && a.name === "onConsoleLog");
      if (i >= 0) args[i] = mark;
      return original.apply(this, args);
    };
  }
}

// Replaced before the runner's command module takes it.
const single = require(path.join(process.env.BRU_MODULES, "@usebruno", "cli", "src", "runner",
  "run-single-request.js"));
const runSingleRequest = single.runSingleRequest;
let depth = 0;
single.runSingleRequest = async function (...args) {
  if (depth === 0) process.stdout.write("@@R " + JSON.stringify(String(args[0] && args[0].pathname)) + "\n");
  depth++;
  try {
    return await runSingleRequest.apply(this, args);
  } finally {
    depth--;
  }
};
