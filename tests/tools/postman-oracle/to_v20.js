// Turns Postman v2.1 collections into v2.0 with the postman-collection-transformer that
// newman 6.2.2 bundles. It has no direct path between the two, so each goes v2.1 -> v1 -> v2.0.
// Usage: node to_v20.js NODE_MODULES OUT_DIR FILE...; each FILE is written to OUT_DIR under its
// own name.
const fs = require("fs");
const path = require("path");

const [modules, outDir, ...files] = process.argv.slice(2);
const transformer = require(path.join(modules, "postman-collection-transformer"));

function convert(collection, inputVersion, outputVersion) {
  let out;
  transformer.convert(collection, { inputVersion, outputVersion, retainIds: true }, (err, c) => {
    if (err) throw err;
    out = c;
  });
  return out;
}

for (const file of files) {
  const v21 = JSON.parse(fs.readFileSync(file, "utf8"));
  const v1 = convert(v21, "2.1.0", "1.0.0");
  const v20 = convert(v1, "1.0.0", "2.0.0");
  fs.writeFileSync(path.join(outDir, path.basename(file)), JSON.stringify(v20, null, 2) + "\n");
}
