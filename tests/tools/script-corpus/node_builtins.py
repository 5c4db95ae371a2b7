"""A corpus family made from node's own built-ins.

For each built-in object the peers give scripts, node is asked which names its constructor and
its prototype have (`Object.getOwnPropertyNames`), and which global functions a fresh context
has. Every such name is either carried, with the calls below (a few typical argument shapes
each; the array methods that take a callback also with callbacks that return numbers, texts,
objects and undefined), or refused, with its reason. A name node has that neither table holds,
or a name a table holds that node lacks, stops the generator: the family grows with node.
"""

import json
import subprocess

# Built-in objects, each with its prototype's names where it has one. "globals" are the
# functions of a fresh context's global object (node's own additions, such as setTimeout, are
# not JavaScript's).
OWNERS = ["Array", "String", "Object", "Number", "Math", "JSON", "Date", "RegExp", "Map", "Set",
          "Promise", "Boolean", "Function", "Symbol"]

NODE_NAMES = r"""
const vm = require("vm");
const out = {};
for (const name of %s) {
  const o = globalThis[name];
  out[name] = Object.getOwnPropertyNames(o);
  if (typeof o === "function" && o.prototype)
    out[name + ".prototype"] = Object.getOwnPropertyNames(o.prototype);
}
out.globals = vm.runInNewContext(
  "Object.getOwnPropertyNames(globalThis).filter((k) => typeof globalThis[k] === 'function' && /^[a-z]/.test(k))");
process.stdout.write(JSON.stringify(out));
""" % json.dumps(OWNERS)


def node_names():
    """{"Array": [...], "Array.prototype": [...], ..., "globals": [...]} as node gives them."""
    r = subprocess.run(["node", "-e", NODE_NAMES], capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit(f"node could not list its built-ins:\n{r.stderr}")
    return json.loads(r.stdout)


def qualified(owner, name):
    return name if owner == "globals" else f"{owner}.{name}"


# Callbacks that return what is not a boolean: numbers, texts, objects, undefined, null, NaN.
CALLBACKS = ["(x) => x", "(x) => x % 2", "(x, i) => i - 1", "(x) => (x ? \"t\" : \"\")",
             "(x) => String(x)", "(x) => ({ v: x })", "(x) => (x > 1 ? [] : undefined)",
             "() => {}", "(x) => (x === 2 ? null : NaN)"]
# The array the callback cases walk: a zero, a hole-free run, one text.
WALKED = "[0, 1, 2, 3]"

# Methods of arrays that read a callback's result, and how each is called with one.
CALLBACK_FORMS = {
    "every": "{a}.every({cb})", "some": "{a}.some({cb})", "filter": "{a}.filter({cb})",
    "find": "{a}.find({cb})", "findIndex": "{a}.findIndex({cb})",
    "findLast": "{a}.findLast({cb})", "findLastIndex": "{a}.findLastIndex({cb})",
    "map": "{a}.map({cb})", "flatMap": "{a}.flatMap({cb})",
    "forEach": "(() => {{ const out = []; {a}.forEach((x, i) => out.push(({cb})(x, i))); return out; }})()",
}

# The calls of each carried name. A name with no call here, and not refused, is no more than
# read ("typeof Math.PI", "Math.PI").
CARRIED = {
    # --- Array -----------------------------------------------------------------------------
    "Array.isArray": ["Array.isArray([1])", "Array.isArray({ length: 0 })", "Array.isArray(\"a\")"],
    "Array.from": ["Array.from(\"ab😀\")", "Array.from({ length: 3 }, (_, i) => i * i)",
                   "Array.from(new Set([1, 1, 2]))", "Array.from([1, 2], (x) => ({ x }))",
                   "Array.from(new Map([[\"a\", 1]]))"],
    "Array.of": ["Array.of(7)", "Array.of(1, \"a\", null)", "Array.of()"],
    "Array.prototype.length": ["[1, 2, 3].length", "[].length", "[1, , 3].length"],
    "Array.prototype.at": ["[1, 2, 3].at(-1)", "[1, 2, 3].at(0)", "[1, 2, 3].at(5)", "[1, 2, 3].at(1.7)"],
    "Array.prototype.concat": ["[1].concat([2, [3]], 4)", "[].concat()", "[1].concat(\"ab\", { a: 1 })"],
    "Array.prototype.copyWithin": ["[1, 2, 3, 4, 5].copyWithin(0, 3)", "[1, 2, 3, 4, 5].copyWithin(-2, 0, 2)"],
    "Array.prototype.fill": ["[1, 2, 3].fill(0)", "new Array(3).fill(\"x\")", "[1, 2, 3, 4].fill(9, 1, -1)"],
    "Array.prototype.find": ["[5, 12, 8].find((x) => x > 6)", "[].find((x) => x)"],
    "Array.prototype.findIndex": ["[5, 12, 8].findIndex((x) => x > 6)", "[1].findIndex((x) => x > 6)"],
    "Array.prototype.findLast": ["[5, 12, 8].findLast((x) => x > 6)", "[1].findLast((x) => x > 6)"],
    "Array.prototype.findLastIndex": ["[5, 12, 8].findLastIndex((x) => x > 6)", "[1].findLastIndex((x) => x > 6)"],
    "Array.prototype.lastIndexOf": ["[1, 2, 1].lastIndexOf(1)", "[1, 2, 1].lastIndexOf(3)", "[1, 2, 1].lastIndexOf(1, -2)"],
    "Array.prototype.pop": ["(() => { const a = [1, 2]; return [a.pop(), a]; })()", "[].pop()"],
    "Array.prototype.push": ["(() => { const a = [1]; return [a.push(2, 3), a]; })()", "(() => { const a = []; return [a.push(), a]; })()"],
    "Array.prototype.reverse": ["[1, 2, 3].reverse()", "(() => { const a = [1, 2]; a.reverse(); return a; })()"],
    "Array.prototype.shift": ["(() => { const a = [1, 2]; return [a.shift(), a]; })()", "[].shift()"],
    "Array.prototype.unshift": ["(() => { const a = [1]; return [a.unshift(), a]; })()", "(() => { const a = []; a.unshift([1], 2); return a; })()", "(() => { const a = [3]; return [a.unshift(1, 2), a]; })()"],
    "Array.prototype.slice": ["[1, 2, 3, 4].slice(1, -1)", "[1, 2, 3].slice()", "[1, 2, 3].slice(-2)", "[1, 2, 3].slice(5)"],
    "Array.prototype.sort": ["[3, 1, 10, 2].sort()", "[3, 1, 10, 2].sort((a, b) => b - a)",
                             "[\"b\", \"a\", \"C\"].sort()", "[{ n: 2 }, { n: 1 }].sort((a, b) => a.n - b.n)",
                             "[1, 2, 3].sort(() => 0)", "[undefined, 3, 1].sort()"],
    "Array.prototype.splice": ["(() => { const a = [1, 2, 3, 4]; return [a.splice(1, 2), a]; })()",
                               "(() => { const a = [1, 2]; return [a.splice(1, 0, \"x\", \"y\"), a]; })()",
                               "(() => { const a = [1, 2, 3]; return [a.splice(-1), a]; })()"],
    "Array.prototype.includes": ["[1, 2, NaN].includes(NaN)", "[1, 2].includes(\"1\")", "[1, 2, 3].includes(1, 1)"],
    "Array.prototype.indexOf": ["[1, 2, 3].indexOf(2)", "[NaN].indexOf(NaN)", "[1, 2, 1].indexOf(1, 1)"],
    "Array.prototype.join": ["[1, 2, 3].join()", "[1, null, undefined, 2].join(\"-\")", "[[1, 2], 3].join(\";\")", "[].join()"],
    "Array.prototype.keys": ["[...[\"a\", \"b\"].keys()]"],
    "Array.prototype.entries": ["[...[\"a\", \"b\"].entries()]"],
    "Array.prototype.values": ["[...[\"a\", \"b\"].values()]"],
    "Array.prototype.forEach": ["(() => { let s = 0; [1, 2, 3].forEach((x) => { s += x; }); return s; })()",
                                "[1].forEach((x) => x)"],
    "Array.prototype.filter": ["[1, 2, 3, 4].filter((x) => x > 2)", "[1, \"a\", 2].filter((x, i) => i !== 1)"],
    "Array.prototype.flat": ["[1, [2, [3]]].flat(0)", "[[], [[]]].flat(2)", "[1, [2, [3, [4]]]].flat()", "[1, [2, [3, [4]]]].flat(Infinity)", "[[1], [], [2]].flat(1)"],
    "Array.prototype.flatMap": ["[1, 2].flatMap((x) => [x, x * 2])", "[\"a b\", \"c\"].flatMap((s) => s.split(\" \"))"],
    "Array.prototype.map": ["[1, 2, 3].map((x) => x * 2)", "[\"1\", \"2\", \"3\"].map(Number)", "[1, 2].map((x, i) => x + i)"],
    "Array.prototype.every": ["[1, 2, 3].every((x) => x > 0)", "[].every((x) => x)", "[1, 2].every(Number.isInteger)"],
    "Array.prototype.some": ["[1, 2, 3].some((x) => x > 2)", "[].some((x) => x)"],
    "Array.prototype.reduce": ["[1, 2, 3, 4].reduce((a, b) => a + b)", "[1, 2, 3].reduce((a, b) => a + b, 10)",
                               "[[\"a\", 1], [\"b\", 2]].reduce((o, [k, v]) => ({ ...o, [k]: v }), {})",
                               "[\"x\"].reduce((a, b) => a + b)"],
    "Array.prototype.reduceRight": ["[[1], [2]].reduceRight((a, b) => a.concat(b), [])", "[\"a\", \"b\", \"c\"].reduceRight((a, b) => a + b)", "[1, 2, 3].reduceRight((a, b) => a - b, 0)"],
    "Array.prototype.toString": ["[1, [2, 3], null].toString()", "[].toString()"],
    "Array.prototype.toLocaleString": ["[1, \"a\"].toLocaleString()"],
    "Array.prototype.toReversed": ["(() => { const a = [1, 2, 3]; return [a.toReversed(), a]; })()"],
    "Array.prototype.toSorted": ["(() => { const a = [3, 1, 2]; return [a.toSorted(), a]; })()", "[3, 1, 2].toSorted((a, b) => b - a)"],
    "Array.prototype.toSpliced": ["(() => { const a = [1, 2, 3]; return [a.toSpliced(1, 1, \"x\"), a]; })()"],
    "Array.prototype.with": ["[1, 2, 3].with(1, 9)", "[1, 2, 3].with(-1, 0)"],
    # --- String ----------------------------------------------------------------------------
    "String.fromCharCode": ["String.fromCharCode(72, 105)", "String.fromCharCode()"],
    "String.fromCodePoint": ["String.fromCodePoint()", "String.fromCodePoint(128512, 65)", "String.fromCodePoint(97)"],
    "String.raw": ["String.raw`a\\n${1 + 1}b`", "String.raw({ raw: [\"x\", \"y\"] }, 1, 2)"],
    "String.prototype.length": ["\"abc\".length", "\"\".length", "\"Äö\".length"],
    "String.prototype.at": ["\"abc\".at(-1)", "\"abc\".at(0)", "\"abc\".at(9)"],
    "String.prototype.charAt": ["\"abc\".charAt(1)", "\"abc\".charAt(9)", "\"abc\".charAt()"],
    "String.prototype.charCodeAt": ["\"abc\".charCodeAt(1)", "\"abc\".charCodeAt(9)", "\"Ä\".charCodeAt(0)"],
    "String.prototype.codePointAt": ["\"a😀\".codePointAt(2)", "\"abc\".codePointAt()", "\"abc\".codePointAt(0)", "\"😀\".codePointAt(0)", "\"a\".codePointAt(3)"],
    "String.prototype.concat": ["\"a\".concat(\"b\", 1, null)", "\"a\".concat()"],
    "String.prototype.endsWith": ["\"abc\".endsWith(\"c\")", "\"abc\".endsWith(\"b\", 2)", "\"abc\".endsWith(\"\")"],
    "String.prototype.includes": ["\"abc\".includes(\"b\")", "\"abc\".includes(\"d\")", "\"abc\".includes(\"a\", 1)"],
    "String.prototype.indexOf": ["\"abcabc\".indexOf(\"c\")", "\"abc\".indexOf(\"d\")", "\"abcabc\".indexOf(\"a\", 1)", "\"abc\".indexOf(\"\")"],
    "String.prototype.isWellFormed": ["\"abc\".isWellFormed()"],
    "String.prototype.lastIndexOf": ["\"abcabc\".lastIndexOf(\"b\")", "\"abc\".lastIndexOf(\"d\")", "\"abcabc\".lastIndexOf(\"b\", 3)"],
    "String.prototype.localeCompare": ["\"a\".localeCompare(\"b\")", "\"b\".localeCompare(\"a\")", "\"a\".localeCompare(\"a\")"],
    "String.prototype.match": ["\"a1b22\".match(/\\d+/g)", "\"abc\".match(/x/)", "\"abc\".match(/b/).index"],
    "String.prototype.matchAll": ["[...\"a1b22\".matchAll(/\\d+/g)].map((m) => m[0])"],
    "String.prototype.normalize": ["\"e\\u0301\".normalize().length", "\"é\".normalize(\"NFD\").length"],
    "String.prototype.padEnd": ["\"ab\".padEnd(5, \"-\")", "\"ab\".padEnd(4)", "\"abc\".padEnd(2)"],
    "String.prototype.padStart": ["\"5\".padStart(3, \"0\")", "\"ab\".padStart(4)", "\"abc\".padStart(6, \"xy\")"],
    "String.prototype.repeat": ["\"ab\".repeat(3)", "\"ab\".repeat(0)"],
    "String.prototype.replace": ["\"a-b-c\".replace(\"-\", \"+\")", "\"a-b-c\".replace(/-/g, \"+\")",
                                 "\"abc\".replace(/(b)/, \"[$1]\")", "\"abc\".replace(\"b\", (m) => m.toUpperCase())"],
    "String.prototype.replaceAll": ["\"a-b-c\".replaceAll(\"-\", \"+\")", "\"aaa\".replaceAll(\"a\", \"$&$&\")"],
    "String.prototype.search": ["\"aBc\".search(/b/i)", "\"a😀b\".search(\"b\")", "\"abc\".search()", "\"abc\".search(/c/)", "\"abc\".search(\"x\")"],
    "String.prototype.slice": ["\"abcdef\".slice(1, 3)", "\"abcdef\".slice(-2)", "\"abc\".slice(5)"],
    "String.prototype.split": ["\"a,b,,c\".split(\",\")", "\"abc\".split(\"\")", "\"a1b2\".split(/\\d/)", "\"a,b,c\".split(\",\", 2)", "\"abc\".split()"],
    "String.prototype.substr": ["\"abcdef\".substr(1, 3)", "\"abcdef\".substr(-2)"],
    "String.prototype.substring": ["\"abcdef\".substring(1, 3)", "\"abcdef\".substring(3, 1)", "\"abc\".substring(-1)"],
    "String.prototype.startsWith": ["\"abc\".startsWith(\"a\")", "\"abc\".startsWith(\"b\", 1)", "\"abc\".startsWith(\"c\")"],
    "String.prototype.toString": ["\"abc\".toString()"],
    "String.prototype.toWellFormed": ["\"abc\".toWellFormed()"],
    "String.prototype.trim": ["\"  a b  \".trim()", "\"\\t\\na\\n\".trim()"],
    "String.prototype.trimStart": ["\"  a  \".trimStart()"],
    "String.prototype.trimLeft": ["\"  a  \".trimLeft()"],
    "String.prototype.trimEnd": ["\"  a  \".trimEnd()"],
    "String.prototype.trimRight": ["\"  a  \".trimRight()"],
    "String.prototype.toLocaleLowerCase": ["\"ABC\".toLocaleLowerCase()"],
    "String.prototype.toLocaleUpperCase": ["\"abc\".toLocaleUpperCase()"],
    "String.prototype.toLowerCase": ["\"AbÄ\".toLowerCase()"],
    "String.prototype.toUpperCase": ["\"abä\".toUpperCase()"],
    "String.prototype.valueOf": ["\"abc\".valueOf()"],
    # --- Object ----------------------------------------------------------------------------
    "Object.assign": ["Object.assign({}, { a: 1 }, { b: 2 })", "Object.assign({ a: 1 }, { a: 2 }, null)"],
    "Object.getOwnPropertyDescriptor": ["Object.getOwnPropertyDescriptor({ a: 1 }, \"a\")", "Object.getOwnPropertyDescriptor({}, \"a\")"],
    "Object.getOwnPropertyNames": ["Object.getOwnPropertyNames(\"ab\")", "Object.getOwnPropertyNames({ b: 1, a: 2 })", "Object.getOwnPropertyNames([1])"],
    "Object.hasOwn": ["Object.hasOwn({ a: 1 }, \"a\")", "Object.hasOwn({ a: 1 }, \"b\")"],
    "Object.is": ["Object.is(NaN, NaN)", "Object.is(0, -0)", "Object.is(\"a\", \"a\")"],
    "Object.create": ["Object.keys(Object.create({ a: 1 }))", "Object.create({ a: 1 }).a"],
    "Object.defineProperty": [
        "(() => { const o = {}; Object.defineProperty(o, \"a\", { value: 1, enumerable: true }); return o; })()",
        "(() => { const o = { a: 1 }; const r = Object.defineProperty(o, \"h\", { value: 2 }); return [o, o.h, r.h, Object.keys(r)]; })()",
        "(() => { const o = {}; Object.defineProperty(o, \"g\", { enumerable: true, get: () => 5 }); return [o.g, o, Object.keys(o)]; })()",
        "(() => { const o = { _v: 1 }; Object.defineProperty(o, \"v\", { get() { return this._v; }, set(x) { this._v = x * 2; } }); o.v = 3; return [o.v, o]; })()",
        "(() => { const o = { a: 1 }; Object.defineProperty(o, \"a\", { value: 2 }); return [o, o.a]; })()",
        "(() => { try { Object.defineProperty({}, \"a\", 1); return \"none\"; } catch (e) { return String(e); } })()",
        "(() => { try { Object.defineProperty(null, \"a\", {}); return \"none\"; } catch (e) { return String(e); } })()",
        "(() => { try { Object.defineProperty({}, \"a\", { set: \"s\" }); return \"none\"; } catch (e) { return String(e); } })()",
    ],
    "Object.freeze": ["(() => { const o = Object.freeze({ a: 1 }); o.a = 2; return o.a; })()", "Object.isFrozen(Object.freeze({}))"],
    "Object.isFrozen": ["Object.isFrozen({})", "Object.isFrozen(Object.freeze({ a: 1 }))"],
    "Object.keys": ["Object.keys({ b: 1, a: 2, 1: 0 })", "Object.keys([\"x\", \"y\"])", "Object.keys(\"ab\")"],
    "Object.entries": ["Object.entries({ a: 1, b: [2] })", "Object.entries([\"x\"])"],
    "Object.fromEntries": ["Object.fromEntries([[\"a\", 1], [\"b\", 2]])", "Object.fromEntries(new Map([[\"k\", \"v\"]]))"],
    "Object.values": ["Object.values({ a: 1, b: \"x\" })", "Object.values([1, 2])"],
    "Object.prototype.hasOwnProperty": ["({ a: 1 }).hasOwnProperty(\"a\")", "({ a: 1 }).hasOwnProperty(\"toString\")"],
    "Object.prototype.toString": ["({}).toString()", "Object.prototype.toString.call([])", "Object.prototype.toString.call(null)"],
    "Object.prototype.valueOf": ["({ a: 1 }).valueOf()"],
    "Object.prototype.toLocaleString": ["({}).toLocaleString()"],
    # --- Number ----------------------------------------------------------------------------
    "Number.isFinite": ["Number.isFinite(1)", "Number.isFinite(Infinity)", "Number.isFinite(\"1\")"],
    "Number.isInteger": ["Number.isInteger(5)", "Number.isInteger(5.5)", "Number.isInteger(\"5\")"],
    "Number.isNaN": ["Number.isNaN(NaN)", "Number.isNaN(\"x\")"],
    "Number.isSafeInteger": ["Number.isSafeInteger(2 ** 53)", "Number.isSafeInteger(2 ** 53 - 1)"],
    "Number.parseFloat": ["Number.parseFloat(\"1.5e3x\")", "Number.parseFloat(\"x\")"],
    "Number.parseInt": ["Number.parseInt(\"42px\")", "Number.parseInt(\"ff\", 16)", "Number.parseInt(\"0x1A\")"],
    "Number.prototype.toExponential": ["(-0.000123).toExponential(1)", "(2.5).toExponential(0)", "(0).toExponential(2)", "(123456789).toExponential()", "(1e21).toExponential(3)", "(1234.5).toExponential(2)", "(0.00015).toExponential()", "(5).toExponential(0)"],
    "Number.prototype.toFixed": ["(1.005).toFixed(2)", "(1234.5678).toFixed(1)", "(-1.5).toFixed(0)", "(1e21).toFixed(2)"],
    "Number.prototype.toPrecision": ["(1.25).toPrecision(2)", "(0.0000001234).toPrecision(2)", "(-42).toPrecision(5)", "(0).toPrecision(3)", "(1e21).toPrecision(3)", "(5).toPrecision()", "(99.99).toPrecision(3)", "(123.456).toPrecision(4)", "(0.000123).toPrecision(2)", "(123456).toPrecision(2)"],
    "Number.prototype.toString": ["(255).toString(16)", "(255).toString(2)", "(-0).toString()", "(1.5).toString()", "(0.5).toString(2)"],
    "Number.prototype.valueOf": ["(5).valueOf()", "(2.5).valueOf()"],
    "Number.prototype.toLocaleString": ["(1234.5).toLocaleString()", "(1234567).toLocaleString(\"en-US\")"],
    # --- Math ------------------------------------------------------------------------------
    "Math.abs": ["Math.abs(-2.5)", "Math.abs(\"-3\")", "Math.abs(null)"],
    "Math.ceil": ["Math.ceil(1.2)", "Math.ceil(-1.8)"],
    "Math.floor": ["Math.floor(1.8)", "Math.floor(-1.2)"],
    "Math.max": ["Math.max(1, 3, 2)", "Math.max()", "Math.max(1, NaN)", "Math.max(...[4, 9])"],
    "Math.min": ["Math.min(1, 3, 2)", "Math.min()", "Math.min(\"2\", 5)"],
    "Math.pow": ["Math.pow(2, 10)", "Math.pow(4, 0.5)", "Math.pow(-8, 1 / 3)"],
    "Math.random": ["typeof Math.random()", "Math.random() < 1"],
    "Math.round": ["Math.round(2.5)", "Math.round(-2.5)", "Math.round(1.4)"],
    "Math.sign": ["Math.sign(-3)", "Math.sign(0)", "Math.sign(\"5\")"],
    "Math.sqrt": ["Math.sqrt(16)", "Math.sqrt(-1)", "Math.sqrt(2)"],
    "Math.trunc": ["Math.trunc(-4.7)", "Math.trunc(4.7)"],
    "Math.hypot": ["Math.hypot(3, 4)", "Math.hypot()"],
    "Math.log": ["Math.log(Math.E)", "Math.log(0)"],
    "Math.log10": ["Math.log10(1000)", "Math.log10(2)"],
    "Math.log2": ["Math.log2(8)", "Math.log2(3)"],
    "Math.exp": ["Math.exp(0)", "Math.exp(1)"],
    "Math.cbrt": ["Math.cbrt(27)", "Math.cbrt(-8)"],
    "Math.sin": ["Math.sin(0)", "Math.sin(Math.PI / 2)"],
    "Math.cos": ["Math.cos(0)", "Math.cos(Math.PI)"],
    "Math.tan": ["Math.tan(0)", "Math.tan(1)"],
    "Math.atan": ["Math.atan(1)"],
    "Math.atan2": ["Math.atan2(1, 1)", "Math.atan2(0, -1)"],
    "Math.asin": ["Math.asin(1)"],
    "Math.acos": ["Math.acos(1)", "Math.acos(2)"],
    # --- JSON ------------------------------------------------------------------------------
    "JSON.parse": ["JSON.parse(\"[1, {\\\"a\\\": null}]\")", "JSON.parse(\"\\\"x\\\"\")",
                   "JSON.parse(\"{\\\"a\\\": 1}\", (k, v) => (typeof v === \"number\" ? v * 10 : v))"],
    "JSON.stringify": ["JSON.stringify({ a: [1, \"b\"], c: undefined })", "JSON.stringify([undefined, NaN])",
                       "JSON.stringify({ a: 1, b: 2 }, [\"b\"])", "JSON.stringify({ a: [1] }, null, 2)"],
    # --- Date ------------------------------------------------------------------------------
    "Date.now": ["typeof Date.now()", "Date.now() > 1e12"],
    "Date.parse": ["Date.parse(\"2020-01-02T03:04:05Z\")", "Date.parse(\"nope\")", "Date.parse(\"2020-01-02\")"],
    "Date.UTC": ["Date.UTC(2020, 1, 29)", "Date.UTC(2020, 0, 1, 12, 30)", "Date.UTC(2020)"],
    "Date.prototype.toString": ["typeof new Date(0).toString()"],
    "Date.prototype.toISOString": ["new Date(0).toISOString()", "new Date(Date.UTC(2020, 1, 29, 1, 2, 3, 4)).toISOString()"],
    "Date.prototype.toUTCString": ["new Date(0).toUTCString()", "new Date(1e12).toUTCString()"],
    "Date.prototype.toGMTString": ["new Date(0).toGMTString()"],
    "Date.prototype.toJSON": ["new Date(0).toJSON()", "new Date(NaN).toJSON()"],
    "Date.prototype.getTime": ["new Date(5).getTime()", "new Date(\"x\").getTime()"],
    "Date.prototype.valueOf": ["new Date(5).valueOf()"],
    "Date.prototype.setTime": ["(() => { const d = new Date(0); return [d.setTime(1000), d.getTime()]; })()"],
    "Date.prototype.getTimezoneOffset": ["typeof new Date(0).getTimezoneOffset()"],
    "Date.prototype.getUTCDate": ["new Date(Date.UTC(2020, 1, 29)).getUTCDate()"],
    "Date.prototype.getUTCDay": ["new Date(Date.UTC(2020, 1, 29)).getUTCDay()"],
    "Date.prototype.getUTCFullYear": ["new Date(Date.UTC(2020, 1, 29)).getUTCFullYear()"],
    "Date.prototype.getUTCHours": ["new Date(Date.UTC(2020, 1, 29, 13)).getUTCHours()"],
    "Date.prototype.getUTCMilliseconds": ["new Date(Date.UTC(2020, 1, 29, 13, 0, 0, 7)).getUTCMilliseconds()"],
    "Date.prototype.getUTCMinutes": ["new Date(Date.UTC(2020, 1, 29, 13, 45)).getUTCMinutes()"],
    "Date.prototype.getUTCMonth": ["new Date(Date.UTC(2020, 1, 29)).getUTCMonth()"],
    "Date.prototype.getUTCSeconds": ["new Date(Date.UTC(2020, 1, 29, 13, 45, 59)).getUTCSeconds()"],
    "Date.prototype.setUTCDate": ["(() => { const d = new Date(Date.UTC(2020, 0, 31)); d.setUTCDate(32); return d.toISOString(); })()"],
    "Date.prototype.setUTCFullYear": ["(() => { const d = new Date(Date.UTC(2020, 1, 29)); d.setUTCFullYear(2021); return d.toISOString(); })()"],
    "Date.prototype.setUTCHours": ["(() => { const d = new Date(0); d.setUTCHours(25, 30); return d.toISOString(); })()"],
    "Date.prototype.setUTCMilliseconds": ["(() => { const d = new Date(0); d.setUTCMilliseconds(1500); return d.toISOString(); })()"],
    "Date.prototype.setUTCMinutes": ["(() => { const d = new Date(0); d.setUTCMinutes(90); return d.toISOString(); })()"],
    "Date.prototype.setUTCMonth": ["(() => { const d = new Date(Date.UTC(2020, 0, 31)); d.setUTCMonth(1); return d.toISOString(); })()"],
    "Date.prototype.setUTCSeconds": ["(() => { const d = new Date(0); d.setUTCSeconds(61); return d.toISOString(); })()"],
    # The machine's own time zone: only what holds in every zone is compared.
    "Date.prototype.getDate": ["typeof new Date(0).getDate()"],
    "Date.prototype.getDay": ["typeof new Date(0).getDay()"],
    "Date.prototype.getFullYear": ["new Date(2020, 5, 15).getFullYear()"],
    "Date.prototype.getHours": ["new Date(2020, 5, 15, 10).getHours()"],
    "Date.prototype.getMilliseconds": ["new Date(2020, 5, 15, 10, 0, 0, 9).getMilliseconds()"],
    "Date.prototype.getMinutes": ["new Date(2020, 5, 15, 10, 42).getMinutes()"],
    "Date.prototype.getMonth": ["new Date(2020, 5, 15).getMonth()"],
    "Date.prototype.getSeconds": ["new Date(2020, 5, 15, 10, 42, 17).getSeconds()"],
    "Date.prototype.setDate": ["(() => { const d = new Date(2020, 0, 31); d.setDate(32); return [d.getMonth(), d.getDate()]; })()"],
    "Date.prototype.setFullYear": ["(() => { const d = new Date(2020, 1, 29); d.setFullYear(2021); return [d.getMonth(), d.getDate()]; })()"],
    "Date.prototype.setHours": ["(() => { const d = new Date(2020, 0, 1); d.setHours(25); return [d.getDate(), d.getHours()]; })()"],
    "Date.prototype.setMilliseconds": ["(() => { const d = new Date(2020, 0, 1); d.setMilliseconds(1001); return [d.getSeconds(), d.getMilliseconds()]; })()"],
    "Date.prototype.setMinutes": ["(() => { const d = new Date(2020, 0, 1); d.setMinutes(61); return [d.getHours(), d.getMinutes()]; })()"],
    "Date.prototype.setMonth": ["(() => { const d = new Date(2020, 0, 31); d.setMonth(1); return [d.getMonth(), d.getDate()]; })()"],
    "Date.prototype.setSeconds": ["(() => { const d = new Date(2020, 0, 1); d.setSeconds(61); return [d.getMinutes(), d.getSeconds()]; })()"],
    "Date.prototype.toDateString": ["typeof new Date(0).toDateString()"],
    "Date.prototype.toTimeString": ["typeof new Date(0).toTimeString()"],
    # --- RegExp ----------------------------------------------------------------------------
    "RegExp.prototype.exec": ["/a(b)?/.exec(\"xab\")", "/z/.exec(\"abc\")", "/(\\d+)-(\\d+)/.exec(\"10-20\").slice(1)"],
    "RegExp.prototype.test": ["/^a/i.test(\"Abc\")", "/x/.test(\"abc\")"],
    "RegExp.prototype.flags": ["/a/gi.flags", "/a/.flags"],
    "RegExp.prototype.global": ["/a/g.global", "/a/.global"],
    "RegExp.prototype.ignoreCase": ["/a/i.ignoreCase", "/a/.ignoreCase"],
    "RegExp.prototype.multiline": ["/a/m.multiline", "/a/.multiline"],
    "RegExp.prototype.source": ["/a+b/.source", "new RegExp(\"x/y\").source"],
    "RegExp.prototype.toString": ["/a+b/gi.toString()", "String(new RegExp(\"a\", \"g\"))"],
    # --- Map, Set --------------------------------------------------------------------------
    "Map.prototype.get": ["new Map([[\"a\", 1]]).get(\"a\")", "new Map().get(\"a\")"],
    "Map.prototype.set": ["(() => { const m = new Map(); m.set(\"a\", 1).set(\"b\", 2); return [...m]; })()"],
    "Map.prototype.has": ["new Map([[\"a\", 1]]).has(\"a\")", "new Map([[1, 1]]).has(\"1\")"],
    "Map.prototype.delete": ["(() => { const m = new Map([[\"a\", 1]]); return [m.delete(\"a\"), m.delete(\"a\"), m.size]; })()"],
    "Map.prototype.clear": ["(() => { const m = new Map([[\"a\", 1]]); m.clear(); return m.size; })()"],
    "Map.prototype.entries": ["[...new Map([[\"a\", 1], [\"b\", 2]]).entries()]"],
    "Map.prototype.forEach": ["(() => { const out = []; new Map([[\"a\", 1]]).forEach((v, k) => out.push(k + v)); return out; })()"],
    "Map.prototype.keys": ["[...new Map([[\"a\", 1], [\"b\", 2]]).keys()]"],
    "Map.prototype.size": ["new Map([[\"a\", 1], [\"b\", 2]]).size", "new Map().size"],
    "Map.prototype.values": ["[...new Map([[\"a\", 1], [\"b\", 2]]).values()]"],
    "Set.prototype.has": ["new Set([1, 2]).has(2)", "new Set([1]).has(\"1\")"],
    "Set.prototype.add": ["(() => { const s = new Set(); s.add(1).add(1).add(2); return [...s]; })()"],
    "Set.prototype.delete": ["(() => { const s = new Set([1]); return [s.delete(1), s.delete(1), s.size]; })()"],
    "Set.prototype.clear": ["(() => { const s = new Set([1, 2]); s.clear(); return s.size; })()"],
    "Set.prototype.entries": ["[...new Set([\"a\"]).entries()]"],
    "Set.prototype.forEach": ["(() => { const out = []; new Set([\"a\", \"b\"]).forEach((v) => out.push(v)); return out; })()"],
    "Set.prototype.size": ["new Set([1, 1, 2]).size", "new Set().size"],
    "Set.prototype.values": ["[...new Set([1, 2]).values()]"],
    "Set.prototype.keys": ["[...new Set([1, 2]).keys()]"],
    # --- Promise ---------------------------------------------------------------------------
    # Each logs when it settles, after the test's function has returned.
    "Promise.all": ["@Promise.all([1, Promise.resolve(2)])", "@Promise.all([])"],
    "Promise.allSettled": ["@Promise.allSettled([Promise.resolve(1), Promise.reject(new Error(\"e\"))]).then((rs) => rs.map((r) => r.status))"],
    "Promise.any": ["@Promise.any([Promise.reject(new Error(\"e\")), Promise.resolve(2)])"],
    "Promise.race": ["@Promise.race([Promise.resolve(\"fast\"), new Promise((r) => setTimeout(() => r(\"slow\"), 5))])"],
    "Promise.resolve": ["@Promise.resolve(5)", "@Promise.resolve(Promise.resolve(\"x\"))"],
    "Promise.reject": ["@Promise.reject(new Error(\"no\")).catch((e) => e.message)"],
    "Promise.prototype.then": ["@Promise.resolve(1).then((x) => x + 1)", "@Promise.resolve(1).then()"],
    "Promise.prototype.catch": ["@Promise.reject(new Error(\"e\")).catch((e) => \"caught \" + e.message)"],
    "Promise.prototype.finally": ["@Promise.resolve(3).finally(() => 9)"],
    # --- Boolean, Function, Symbol ---------------------------------------------------------
    "Boolean.prototype.toString": ["true.toString()", "false.toString()"],
    "Boolean.prototype.valueOf": ["true.valueOf()"],
    "Function.prototype.apply": ["Math.max.apply(null, [1, 5, 2])", "(function (a, b) { return this.k + a + b; }).apply({ k: 1 }, [2, 3])"],
    "Function.prototype.bind": ["(function (a, b) { return this.k + a + b; }).bind({ k: 1 }, 2)(3)"],
    "Function.prototype.call": ["(function (a) { return this.k + a; }).call({ k: 1 }, 2)", "Array.prototype.slice.call([1, 2, 3], 1)"],
    "Function.prototype.name": ["(function named() {}).name"],
    "Function.prototype.length": ["((a, b) => a).length"],
    "Symbol.prototype.toString": ["Symbol(\"s\").toString()"],
    "Symbol.prototype.description": ["Symbol(\"s\").description"],
    "Symbol.iterator": ["typeof Symbol.iterator"],
    # --- The global functions --------------------------------------------------------------
    "parseFloat": ["parseFloat(\"3.14abc\")", "parseFloat(\".5\")", "parseFloat(\"x\")"],
    "parseInt": ["parseInt(\"42px\")", "parseInt(\"ff\", 16)", "parseInt(\"  -7\")", "parseInt(\"x\")"],
    "decodeURI": ["decodeURI(\"a%20b%2F\")"],
    "decodeURIComponent": ["decodeURIComponent(\"a%20b%2F%F0%9F%98%80\")"],
    "encodeURI": ["encodeURI(\"a b/ü?x=1&y#z\")"],
    "encodeURIComponent": ["encodeURIComponent(\"a b/ü?x=1&y#z\")"],
    "isFinite": ["isFinite(\"12\")", "isFinite(Infinity)", "isFinite(null)"],
    "isNaN": ["isNaN(\"x\")", "isNaN(\"12\")", "isNaN(undefined)"],
    # --- Read, not called ------------------------------------------------------------------
    "Math.E": ["Math.E"], "Math.LN10": ["Math.LN10"], "Math.LN2": ["Math.LN2"],
    "Math.LOG10E": ["Math.LOG10E"], "Math.LOG2E": ["Math.LOG2E"], "Math.PI": ["Math.PI"],
    "Math.SQRT1_2": ["Math.SQRT1_2"], "Math.SQRT2": ["Math.SQRT2"],
    "Math.acosh": ["Math.acosh(1)"], "Math.asinh": ["Math.asinh(0)"], "Math.atanh": ["Math.atanh(0)"],
    "Math.clz32": ["Math.clz32(1)", "Math.clz32(0)"], "Math.cosh": ["Math.cosh(0)"],
    "Math.expm1": ["Math.expm1(0)"], "Math.fround": ["Math.fround(5.5)", "Math.fround(5.05)"],
    "Math.imul": ["Math.imul(3, 4)", "Math.imul(0xffffffff, 5)"], "Math.log1p": ["Math.log1p(0)"],
    "Math.sinh": ["Math.sinh(0)"], "Math.tanh": ["Math.tanh(0)"],
    "Number.EPSILON": ["Number.EPSILON"], "Number.MAX_SAFE_INTEGER": ["Number.MAX_SAFE_INTEGER"],
    "Number.MAX_VALUE": ["Number.MAX_VALUE"], "Number.MIN_SAFE_INTEGER": ["Number.MIN_SAFE_INTEGER"],
    "Number.MIN_VALUE": ["Number.MIN_VALUE"], "Number.NEGATIVE_INFINITY": ["String(Number.NEGATIVE_INFINITY)"],
    "Number.NaN": ["String(Number.NaN)"], "Number.POSITIVE_INFINITY": ["String(Number.POSITIVE_INFINITY)"],
    "Object.getPrototypeOf": ["Object.getPrototypeOf([]) === Array.prototype", "Object.getPrototypeOf(Object.create(null))"],
    "Object.isSealed": ["Object.isSealed({})", "Object.isSealed(Object.seal({ a: 1 }))"],
    "Object.seal": ["(() => { const o = Object.seal({ a: 1 }); o.b = 2; o.a = 3; return o; })()"],
    "Object.isExtensible": ["Object.isExtensible({})", "Object.isExtensible(Object.preventExtensions({}))"],
    "Object.preventExtensions": ["(() => { const o = Object.preventExtensions({ a: 1 }); o.b = 2; return o; })()"],
    "Object.defineProperties": [
        "(() => { const o = {}; Object.defineProperties(o, { a: { value: 1, enumerable: true }, b: { value: 2 } }); return [o, o.b]; })()",
        "(() => { const o = Object.defineProperties({ k: 0 }, { g: { get: () => 7, enumerable: true } }); return [o.g, Object.keys(o)]; })()",
    ],
    "Object.getOwnPropertyDescriptors": ["Object.getOwnPropertyDescriptors({ a: 1 })"],
    "Object.prototype.isPrototypeOf": ["Array.prototype.isPrototypeOf([])", "Object.prototype.isPrototypeOf({})"],
    "Object.prototype.propertyIsEnumerable": ["({ a: 1 }).propertyIsEnumerable(\"a\")", "[1].propertyIsEnumerable(\"length\")"],
    "Function.prototype.toString": ["typeof (function f() {}).toString()"],
    "Symbol.prototype.valueOf": ["typeof Symbol(\"s\").valueOf()"],
    "Symbol.for": ["Symbol.for(\"app\") === Symbol.for(\"app\")", "Symbol.for(\"app\").toString()"],
    "Symbol.keyFor": ["Symbol.keyFor(Symbol.for(\"k\"))", "Symbol.keyFor(Symbol(\"k\"))"],
    "Date.prototype.toLocaleDateString": ["typeof new Date(0).toLocaleDateString()"],
    "Date.prototype.toLocaleString": ["typeof new Date(0).toLocaleString()"],
    "Date.prototype.toLocaleTimeString": ["typeof new Date(0).toLocaleTimeString()"],
    "RegExp.prototype.sticky": ["/a/y.sticky", "/a/.sticky"],
    "RegExp.prototype.unicode": ["/a/u.unicode", "/a/.unicode"],
    "RegExp.prototype.dotAll": ["/a/s.dotAll", "/a/.dotAll"],
    "RegExp.prototype.hasIndices": ["/a/d.hasIndices", "/a/.hasIndices"],
    "RegExp.prototype.unicodeSets": ["/a/.unicodeSets"],
    "eval": ["eval(\"1 + 2\")"],
}


# What every built-in constructor has: its length, its name, its prototype, and the
# prototype's constructor.
for _owner in OWNERS:
    if _owner in ("Math", "JSON"):
        continue
    CARRIED.setdefault(f"{_owner}.length", [f"{_owner}.length"])
    CARRIED.setdefault(f"{_owner}.name", [f"{_owner}.name"])
    CARRIED.setdefault(f"{_owner}.prototype", [f"typeof {_owner}.prototype"])
    CARRIED.setdefault(f"{_owner}.prototype.constructor", [f"{_owner}.prototype.constructor === {_owner}"])

# Names refused on purpose, each with its reason and the call that shows the refusal: the
# script fails "X is not supported in Selvor's scripts" naming it.
HTML = "an HTML wrapper, out of use since HTML 4; build the markup as a text"
LEGACY_REGEXP = ("the last match kept on the RegExp constructor, a legacy of one shared state; "
                 "read the groups of exec's or match's result")
WELL_KNOWN = ("a well-known symbol, a hook into the language's own protocols, which scripts do "
              "not define their values through")
REFUSED = {
    "String.prototype.anchor": (HTML, "\"a\".anchor(\"n\")"),
    "String.prototype.big": (HTML, "\"a\".big()"),
    "String.prototype.blink": (HTML, "\"a\".blink()"),
    "String.prototype.bold": (HTML, "\"a\".bold()"),
    "String.prototype.fixed": (HTML, "\"a\".fixed()"),
    "String.prototype.fontcolor": (HTML, "\"a\".fontcolor(\"red\")"),
    "String.prototype.fontsize": (HTML, "\"a\".fontsize(7)"),
    "String.prototype.italics": (HTML, "\"a\".italics()"),
    "String.prototype.link": (HTML, "\"a\".link(\"u\")"),
    "String.prototype.small": (HTML, "\"a\".small()"),
    "String.prototype.strike": (HTML, "\"a\".strike()"),
    "String.prototype.sub": (HTML, "\"a\".sub()"),
    "String.prototype.sup": (HTML, "\"a\".sup()"),
    "escape": ("deprecated, and not UTF-8: encodeURIComponent encodes a text", "escape(\"a b\")"),
    "unescape": ("deprecated, and not UTF-8: decodeURIComponent decodes a text", "unescape(\"a%20b\")"),
    "Date.prototype.getYear": ("deprecated: the year less 1900; getFullYear gives the year", "new Date(0).getYear()"),
    "Date.prototype.setYear": ("deprecated: setFullYear sets the year", "new Date(0).setYear(99)"),
    "RegExp.prototype.compile": ("deprecated: it changes a literal in place; new RegExp makes another", "/a/.compile(\"b\")"),
    "Function.prototype.arguments": ("a strict-mode error in JavaScript itself; a function reads its own arguments", "(function f() {}).arguments"),
    "Function.prototype.caller": ("a strict-mode error in JavaScript itself, and no script needs its caller", "(function f() {}).caller"),
    "Object.getOwnPropertySymbols": ("symbol-keyed properties are not kept on scripts' objects", "Object.getOwnPropertySymbols({})"),
    "Object.setPrototypeOf": ("an object's prototype is fixed when it is made; Object.create makes one with another", "Object.setPrototypeOf({}, null)"),
    "Object.prototype.__proto__": ("the legacy accessor of the prototype, which the scripts' objects do not link", "({}).__proto__"),
    "Object.prototype.__defineGetter__": ("legacy: a getter is written in the object literal or with Object.defineProperty", "({}).__defineGetter__(\"a\", () => 1)"),
    "Object.prototype.__defineSetter__": ("legacy: a setter is written in the object literal or with Object.defineProperty", "({}).__defineSetter__(\"a\", () => 1)"),
    "Object.prototype.__lookupGetter__": ("legacy: Object.getOwnPropertyDescriptor reads a getter", "({}).__lookupGetter__(\"a\")"),
    "Object.prototype.__lookupSetter__": ("legacy: Object.getOwnPropertyDescriptor reads a setter", "({}).__lookupSetter__(\"a\")"),
}
for _n in ["$&", "$'", "$+", "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$9", "$_", "$`",
           "input", "lastMatch", "lastParen", "leftContext", "rightContext"]:
    REFUSED["RegExp." + _n] = (LEGACY_REGEXP, f"RegExp[{json.dumps(_n)}]")
for _n in ["asyncDispose", "asyncIterator", "dispose", "hasInstance", "isConcatSpreadable",
           "match", "matchAll", "replace", "search", "species", "split", "toPrimitive",
           "toStringTag", "unscopables"]:
    REFUSED["Symbol." + _n] = (WELL_KNOWN, f"typeof Symbol.{_n}")

# Refused now, each carried by a call that fails naming it; "not carried yet" marks one a
# later change may carry.
REFUSED.update({
    "Array.prototype.toLocaleString": ("the machine's locale decides it: join gives the items",
        "[1, \"a\"].toLocaleString()"),
    "Number.prototype.toLocaleString": ("the machine's locale decides it: toFixed gives digits the same everywhere",
        "(1234.5).toLocaleString()"),
    "Object.getOwnPropertyDescriptor": ("property attributes are not kept on scripts' objects",
        "Object.getOwnPropertyDescriptor({ a: 1 }, \"a\")"),
    "Object.getOwnPropertyDescriptors": ("property attributes are not kept on scripts' objects",
        "Object.getOwnPropertyDescriptors({ a: 1 })"),
    "Object.getPrototypeOf": ("the built-ins' prototypes are no objects of the scripts; instanceof tells a class",
        "Object.getPrototypeOf([]) === Array.prototype"),
    "Object.prototype.isPrototypeOf": ("the built-ins' prototypes are no objects of the scripts; instanceof tells a class",
        "Array.prototype.isPrototypeOf([])"),
    "Object.prototype.propertyIsEnumerable": ("property attributes are not kept on scripts' objects: hasOwnProperty tells a member",
        "({ a: 1 }).propertyIsEnumerable(\"a\")"),
    "Object.prototype.valueOf": ("an object is its own value: the object itself is what it gives",
        "({ a: 1 }).valueOf()"),
    "Object.prototype.toLocaleString": ("the machine's locale decides it: toString gives the text",
        "({}).toLocaleString()"),
    "String.prototype.localeCompare": ("the machine's locale decides the order: < and > compare texts the same everywhere",
        "\"a\".localeCompare(\"b\")"),
    "String.prototype.matchAll": ("not carried yet: exec in a loop with a g pattern gives every match",
        "[...\"a1b22\".matchAll(/\\d+/g)].map((m) => m[0])"),
    "Function.prototype.length": ("a function's count of declared parameters is not kept with it",
        "((a, b) => a).length"),
    "Symbol.for": ("symbols are not values of the scripts: a text names a key",
        "Symbol.for(\"app\") === Symbol.for(\"app\")"),
    "Symbol.iterator": ("symbols are not values of the scripts: a text names a key",
        "typeof Symbol.iterator"),
    "Symbol.keyFor": ("symbols are not values of the scripts: a text names a key",
        "Symbol.keyFor(Symbol.for(\"k\"))"),
    "Symbol.prototype": ("symbols are not values of the scripts: a text names a key",
        "typeof Symbol.prototype"),
    "Symbol.prototype.constructor": ("symbols are not values of the scripts: a text names a key",
        "Symbol.prototype.constructor === Symbol"),
    "Symbol.prototype.description": ("symbols are not values of the scripts: a text names a key",
        "Symbol(\"s\").description"),
    "Symbol.prototype.toString": ("symbols are not values of the scripts: a text names a key",
        "Symbol(\"s\").toString()"),
    "Symbol.prototype.valueOf": ("symbols are not values of the scripts: a text names a key",
        "typeof Symbol(\"s\").valueOf()"),
    "Array.prototype": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "typeof Array.prototype"),
    "Array.prototype.constructor": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "Array.prototype.constructor === Array"),
    "String.prototype": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "typeof String.prototype"),
    "String.prototype.constructor": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "String.prototype.constructor === String"),
    "Object.prototype": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "typeof Object.prototype"),
    "Object.prototype.constructor": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "Object.prototype.constructor === Object"),
    "Number.prototype": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "typeof Number.prototype"),
    "Number.prototype.constructor": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "Number.prototype.constructor === Number"),
    "Date.prototype": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "typeof Date.prototype"),
    "Date.prototype.constructor": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "Date.prototype.constructor === Date"),
    "RegExp.prototype": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "typeof RegExp.prototype"),
    "RegExp.prototype.constructor": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "RegExp.prototype.constructor === RegExp"),
    "Map.prototype": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "typeof Map.prototype"),
    "Map.prototype.constructor": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "Map.prototype.constructor === Map"),
    "Set.prototype": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "typeof Set.prototype"),
    "Set.prototype.constructor": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "Set.prototype.constructor === Set"),
    "Promise.prototype": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "typeof Promise.prototype"),
    "Promise.prototype.constructor": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "Promise.prototype.constructor === Promise"),
    "Boolean.prototype": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "typeof Boolean.prototype"),
    "Boolean.prototype.constructor": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "Boolean.prototype.constructor === Boolean"),
    "Function.prototype": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "typeof Function.prototype"),
    "Function.prototype.constructor": ("a built-in's prototype is no object of the scripts: its methods are called on values (Array.prototype.slice.call works)",
        "Function.prototype.constructor === Function"),
})
for _name in REFUSED:
    CARRIED.pop(_name, None)


def check(names):
    """The names node has that neither table holds, and those the tables hold that node
    lacks: a run with either stops."""
    have = {qualified(o, n) for o, ns in names.items() for n in ns}
    listed = set(CARRIED) | set(REFUSED)
    return sorted(have - listed), sorted(listed - have)


def log(expr):
    if expr.startswith("@"):
        # A promise: its value once it settles, or what it was rejected with.
        return (f"({expr[1:]}).then((v) => console.log(\"@@ID\", JSON.stringify(v)), "
                f"(e) => console.log(\"@@ID\", \"rejected\", String(e)));")
    return f"console.log(\"@@ID\", JSON.stringify({expr}));"


def forms():
    """(family, body) of every case: each carried name's calls, the callback methods with each
    callback, and each refused name's call."""
    names = node_names()
    unknown, gone = check(names)
    if unknown or gone:
        raise SystemExit(
            "node's built-ins and the corpus's tables differ: carry or refuse each name in "
            "tests/tools/script-corpus/node_builtins.py\n"
            + "".join(f"  node has, the tables lack: {n}\n" for n in unknown)
            + "".join(f"  the tables hold, node lacks: {n}\n" for n in gone))
    out = []
    for name in sorted(CARRIED):
        for f in CARRIED[name]:
            out.append(("node:" + name, log(f)))
    for method in sorted(CALLBACK_FORMS):
        # A refused method's own call shows its refusal; callbacks add nothing to it.
        if "Array.prototype." + method not in CARRIED:
            continue
        for cb in CALLBACKS:
            out.append(("node:callback:Array.prototype." + method,
                        log(CALLBACK_FORMS[method].format(a=WALKED, cb=cb))))
    for name in sorted(REFUSED):
        if REFUSED[name][1]:
            out.append(("node:refused:" + name, log(REFUSED[name][1])))
    return out
