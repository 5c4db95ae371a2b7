#!/bin/sh
# Times the npm libraries in node on the scripts of libraries_bench.cpp (run the benchmark from a
# release build). NODE_PATH names a folder holding lodash, moment and crypto-js.
node -e '
const CryptoJS = require("crypto-js"), moment = require("moment"), _ = require("lodash");
const time = (label, fn) => { const t = process.hrtime.bigint(); fn(); console.log(label + ":", Number(process.hrtime.bigint() - t) / 1e6, "ms"); };
time("CryptoJS.PBKDF2, default rounds", () => CryptoJS.PBKDF2("secret", "salt").toString());
time("moment format of 10^5 dates", () => { let n = 0; for (let i = 0; i < 100000; i++) n += moment.utc(1700000000000 + i * 60000).format("YYYY-MM-DD HH:mm:ss").length; });
const items = []; for (let i = 0; i < 10000; i++) items.push({ id: (i * 7919) % 10000, group: "g" + (i % 100) });
time("_.sortBy of 10^4 objects", () => _.sortBy(items, "id"));
time("_.groupBy of 10^4 objects", () => _.groupBy(items, "group"));'
