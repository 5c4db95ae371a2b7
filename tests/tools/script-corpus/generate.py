"""Seeded generator of small test scripts in Postman and Bruno syntax.

Each case is one test with one assertion, or one library call whose result is logged as
`console.log("@@<id>", JSON.stringify(...))`. The same seed and count always give the same
cases; a case's key is a hash of its syntax and body, so a case keeps its key across seeds.
"""

import hashlib
import re
import random

import language
import libraries
import node_builtins

# Cases drawn of each family of language.py, per syntax; few share a script, as one that
# does not compile fails them all.
LANGUAGE_COUNT = 30
LANGUAGE_BATCH = 10

# Cases of node_builtins.py that share a request's script.
NODE_BATCH = 25

# Values that break naive code. Each is a JavaScript expression valid in both syntaxes.
NUMBERS = ["0", "-0", "1", "2", "3", "1.5", "-2", "NaN", "Infinity", "-Infinity", "1e21",
           "0.1 + 0.2", "2 ** 53", "255", "-7.25", "10"]
STRINGS = ['""', '"a@b.co"', '"2020-01-02T03:04:05Z"', '"2020-02-30"', '"http://x.y/z"',
           '"123e4567-e89b-12d3-a456-426614174000"', '"256.1.1.1"', '"abc"', '"ABC"', '"a b c"', '"😀x"', '"Äö"', '"  pad  "', '"10"', '"1e3"',
           '"hello world"', '"a,b,,c"', '"x\\ny"', '"\\u0000"', '"abcabc"']
ARRAYS = ["[]", "[1, 2, 3]", "[1, 1, 2]", "[1, , 3]", "[[1], [2]]", "[NaN]", '["a", "b"]',
          "[{ a: 1 }, { b: 2 }]", "[3, 1, 2]", "[null, undefined]", '["b", "a", "b"]',
          "[0, -0]", "[1, [2, [3, [4]]]]", '[1, "1"]']
OBJECTS = ["{}", "{ a: 1, b: 2 }", "{ length: 2 }", "{ a: undefined }", "{ a: { b: { c: 1 } } }",
           '{ "x.y": 1 }', '{ 0: "a", length: 1 }', "{ b: 1, a: 2 }", "{ a: [1, 2] }",
           "{ a: null }", '{ 2: "x", 1: "y", b: 0 }']
OTHERS = ["null", "undefined", "true", "false", "new Date(0)",
          'new Date("2020-01-02T03:04:05Z")', "new Set([1, 2])", 'new Map([["a", 1]])', "/ab+c/i",
          "function f() {}"]
ALL_VALUES = NUMBERS + STRINGS + ARRAYS + OBJECTS + OTHERS

TYPES = ["number", "string", "array", "object", "null", "undefined", "boolean", "date",
         "function", "regexp", "set", "map", "NaN"]
PROP_NAMES = ['"a"', '"b"', '"length"', '"x.y"', '"a.b"', '"a.b.c"', '"0"', '"toString"']
MESSAGES = ['"custom message"', '"ctx: 😀"']


class Case:
    def __init__(self, syntax, family, body, endpoint="/json", batch=None):
        self.syntax = syntax
        self.family = family
        self.body = body
        self.endpoint = endpoint
        # At most this many cases share a request's script (None: the run's batch size).
        self.batch = batch
        self.key = hashlib.sha1(f"{syntax}\n{endpoint}\n{body}".encode()).hexdigest()[:10]
        self.id = ""


def fill(template, **values):
    """str.format for the named fields only: other braces are JavaScript's; {{ and }} are one."""
    t = template.replace("{{", "\x00").replace("}}", "\x01")
    for k, v in values.items():
        t = t.replace("{" + k + "}", v)
    return t.replace("\x00", "{").replace("\x01", "}")


def q(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


class Gen:
    def __init__(self, rng, syntax):
        self.r = rng
        self.syntax = syntax
        self.expect = "pm.expect" if syntax == "postman" else "expect"

    def pick(self, seq):
        return self.r.choice(seq)

    def value(self):
        return self.pick(ALL_VALUES)

    def log(self, expr):
        return f'console.log("@@ID", JSON.stringify({expr}));'

    # chai chains: a subject, a chain of words, an optional `not` and message.
    def chai(self):
        r = self.r
        neg = ".not" if r.random() < 0.3 else ""
        msg = ""
        if r.random() < 0.15:
            msg = ", " + self.pick(MESSAGES)
        v = self.value()
        word, chain = self.pick(self.chai_words)(v, neg, msg)
        subject = v
        if r.random() < 0.1:
            subject_msg = self.pick(MESSAGES)
            return word, f"{self.expect}({subject}, {subject_msg}){chain};"
        return word, f"{self.expect}({subject}){chain};"

    @property
    def chai_words(self):
        p = self.pick
        r = self.r

        def equal(v, n, m):
            w = p(["equal", "equals", "eq", "eql", "deep.equal", "strictEqual"])
            if w == "strictEqual":
                w = "equal"
            other = v if r.random() < 0.4 else self.value()
            return w, f".to{n}.{w}({other}{m})"

        def a_type(v, n, m):
            w = p(["a", "an"])
            return "a", f".to{n}.be.{w}({q(p(TYPES))}{m})"

        def flags(v, n, m):
            w = p(["ok", "true", "false", "null", "undefined", "NaN", "empty", "finite",
                   "exist", "sealed", "frozen", "extensible", "arguments"])
            return w, f".to{n}.be.{w}"

        def include(v, n, m):
            w = p(["include", "includes", "contain", "contains", "deep.include", "own.include",
                   "nested.include"])
            arg = p(ALL_VALUES + ['"a"', '"b"', "{ a: 1 }", "{ b: 2 }", "{ a: { b: { c: 1 } } }",
                                  '{ "a.b": [1, 2] }', "2", '"😀"'])
            return w.split(".")[-1] if "." not in w else w, f".to{n}.{w}({arg}{m})"

        def members(v, n, m):
            mod = p(["", "include.", "ordered.", "deep.", "include.deep.", "deep.ordered.",
                     "include.ordered."])
            arg = p(ARRAYS + ["[1]", "[2, 1]", "[{ a: 1 }]", "[1, 2, 3, 4]", "[NaN]"])
            return mod + "members", f".to{n}.have.{mod}members({arg}{m})"

        def prop(v, n, m):
            mod = p(["", "own.", "nested.", "deep.", "deep.own.", "deep.nested."])
            name = p(PROP_NAMES)
            if r.random() < 0.5:
                val = p(ALL_VALUES[:30] + ["{ c: 1 }", "[1, 2]", "2", "1"])
                return mod + "property", f".to{n}.have.{mod}property({name}, {val}{m})"
            return mod + "property", f".to{n}.have.{mod}property({name})"

        def own_prop(v, n, m):
            w = p(["ownProperty", "haveOwnProperty"])
            return w, f".to{n}.have.{w}({p(PROP_NAMES)})"

        def keys(v, n, m):
            mod = p(["", "any.", "all.", "deep.", "any.deep."])
            verb = p(["have", "contain", "include"])
            args = p(['"a"', '"a", "b"', '["a", "b"]', '{ a: 1 }', '"length"', '"0"', '[]',
                      '"b", "a"'])
            return mod + "keys", f".to{n}.{verb}.{mod}keys({args})"

        def length(v, n, m):
            w = p(["lengthOf", "length", "lengthOf.above", "length.within", "lengthOf.below",
                   "length.at.least", "length.at.most", "lengthOf.gt", "length.lte"])
            k = p(["0", "1", "2", "3"])
            if w.endswith("within"):
                return w, f".to{n}.have.{w}(1, 2{m})"
            return w, f".to{n}.have.{w}({k}{m})"

        def compare(v, n, m):
            w = p(["above", "gt", "greaterThan", "below", "lt", "lessThan", "least", "gte",
                   "most", "lte"])
            k = p(NUMBERS[:8] + ['new Date(1)'])
            if w in ("least", "most"):
                return w, f".to{n}.be.at.{w}({k}{m})"
            return w, f".to{n}.be.{w}({k}{m})"

        def within(v, n, m):
            lo, hi = p([("0", "2"), ("1", "1"), ("-1", "Infinity"), ("2", "1"), ("1.5", "3")])
            return "within", f".to{n}.be.within({lo}, {hi}{m})"

        def close(v, n, m):
            w = p(["closeTo", "approximately"])
            k, d = p([("1", "0.5"), ("0.3", "1e-9"), ("2", "0"), ("1.5", "0.1"), ("-2", "1")])
            return w, f".to{n}.be.{w}({k}, {d}{m})"

        def match(v, n, m):
            w = p(["match", "matches"])
            re = p(["/ab+c/", "/^a/i", "/\\d+/", "/😀/u", "/^$/", "/b/g"])
            return "match", f".to{n}.{w}({re}{m})"

        def string(v, n, m):
            return "string", f".to{n}.have.string({p(STRINGS)}{m})"

        def one_of(v, n, m):
            mod = p(["", "deep."])
            arg = p(['[1, 2, 3]', '[null, undefined]', '[NaN]', '["abc", "ABC"]', '[[1, 2, 3]]',
                     '[{ a: 1, b: 2 }]', '[]'])
            return mod + "oneOf", f".to{n}.be.{mod}oneOf({arg}{m})"

        def instance(v, n, m):
            w = p(["instanceOf", "instanceof"])
            c = p(["Array", "Object", "Date", "Number", "String", "Map", "Set", "RegExp",
                   "Function", "Error"])
            return "instanceOf", f".to{n}.be.an.{w}({c}{m})"

        def satisfy(v, n, m):
            f = p(["(x) => x", "function (x) { return x > 1; }", "(x) => typeof x === \"string\"",
                   "(x) => Array.isArray(x)"])
            return "satisfy", f".to{n}.satisfy({f}{m})"

        def respond(v, n, m):
            meth = p(['"toString"', '"toUpperCase"', '"push"', '"getTime"', '"nothing"',
                      '"hasOwnProperty"'])
            return "respondTo", f".to{n}.respondTo({meth}{m})"

        def throw(v, n, m):
            w = p(["throw", "throws", "Throw"])
            arg = p(["", "Error", "TypeError", "RangeError", '"boom"', "/bo+m/", "SyntaxError"])
            return "throw", f"{n}.to.{w}({arg})"

        def big(v, n, m):
            return "deep.equal", f".to{n}.deep.equal({self.value()})"

        def compound(v, n, m):
            c = p(['.to.be.an("array").that.includes(2)', '.to.be.an("object").that.has.property("a")',
                   '.to.be.a("string").and.have.lengthOf(3)', '.to.exist.and.not.be.empty',
                   '.to.have.property("a").that.is.a("number")',
                   '.to.have.property("a").which.equals(1)', '.to.be.ok.and.be.an("array")',
                   '.to.have.lengthOf(3).and.include(1)', '.to.be.a("number").above(1).and.below(3)',
                   '.to.have.nested.property("a.b").that.deep.equals({ c: 1 })'])
            return "compound", c

        def schema(v, n, m):
            sch = p(['{ type: "string", format: "email" }', '{ type: "string", format: "date-time" }',
                     '{ type: "string", format: "uri" }', '{ type: "string", format: "uuid" }',
                     '{ type: "string", format: "ipv4" }', '{ type: "string", format: "date" }',
                     '{ type: "integer" }', '{ type: "number", minimum: 0 }',
                     '{ type: "array", items: { type: "number" }, uniqueItems: true }',
                     '{ type: "object", required: ["a"], properties: { a: { type: "number" } } }',
                     '{ type: "string", minLength: 2, pattern: "^a" }', '{ type: ["null", "boolean"] }',
                     '{ enum: [1, "abc", null] }', '{ type: "object", additionalProperties: false }'])
            return "jsonSchema", f".to{n}.have.jsonSchema({sch}{m})"

        return [compound, schema, equal, equal, a_type, a_type, flags, flags, include, include, members, members,
                prop, prop, own_prop, keys, keys, length, length, compare, within, close, match,
                string, one_of, instance, satisfy, respond, big]

    # A function subject for the throw words replaces the value.
    def throw_case(self):
        fns = ["() => { throw new Error(\"boom\"); }", "() => { throw new TypeError(\"bad\"); }",
               "() => { throw new RangeError(\"far\"); }", "() => null", "() => undefinedName + 1",
               "() => JSON.parse(\"{\")", "() => { throw \"boom\"; }", "() => [].reduce((a, b) => a)"]
        n = ".not" if self.r.random() < 0.3 else ""
        w = self.pick(["throw", "throws", "Throw"])
        arg = self.pick(["", "Error", "TypeError", "RangeError", '"boom"', "/bo+m/",
                         "SyntaxError", "Error, \"boom\""])
        return "throw", f"{self.expect}({self.pick(fns)}).to{n}.{w}({arg});"

    def fail_case(self):
        if self.syntax == "postman":
            body = self.pick(['pm.expect.fail("stop");', "pm.expect.fail(1, 2, \"differ\");",
                              "pm.expect.fail(1, 2, undefined, \">\");", "pm.expect.fail();"])
        else:
            body = self.pick(['expect.fail("stop");', "expect.fail(1, 2, \"differ\");",
                              "expect.fail();"])
        return "fail", body

    def assert_case(self):
        forms = ["assert.equal({a}, {b})", "assert.strictEqual({a}, {b})",
                 "assert.deepEqual({a}, {b})", "assert.isTrue({a})", "assert.isNull({a})",
                 "assert.isArray({a})", "assert.include({a}, {b})", "assert.lengthOf({a}, 2)",
                 "assert.notEqual({a}, {b})", "assert.isOk({a})", "assert.typeOf({a}, \"string\")"]
        f = fill(self.pick(forms), a=self.value(), b=self.value())
        return "assert", f + ";"

    # Library calls, each logged.
    def lodash(self):
        p = self.pick
        calls = [
            "_.chunk({arr}, 2)", "_.uniq({arr})", "_.flatten({arr})", "_.flattenDeep({arr})",
            "_.get({obj}, {path})", "_.get({obj}, {path}, \"dflt\")", "_.has({obj}, {path})",
            "_.pick({obj}, [\"a\"])", "_.omit({obj}, [\"a\"])", "_.sortBy({arr})",
            "_.groupBy([1.5, 1.2, 2.1], Math.floor)", "_.times(3, String)", "_.times(3)",
            "_.round(1.005, 2)", "_.round(-0.5)", "_.sum({arr})", "_.isEqual({v}, {v2})",
            "_.keys({obj})", "_.values({obj})", "_.map({arr}, String)", "_.filter({arr}, Boolean)",
            "_.find({arr}, (x) => x > 1)", "_.merge({ a: [1] }, { a: [2, 3], b: 1 })",
            "_.cloneDeep({obj})", "_.camelCase({str})", "_.kebabCase({str})",
            "_.snakeCase({str})", "_.padStart({str}, 6, \"*\")", "_.range(0, 5, 2)", "_.range(3)",
            "_.zip([1, 2], [\"a\", \"b\"])", "_.difference({arr}, [1])",
            "_.intersection({arr}, [1, 2])", "_.isEmpty({v})", "_.size({v})",
            "_.capitalize({str})", "_.trim({str})", "_.repeat(\"ab\", 3)", "_.last({arr})",
            "_.first({arr})", "_.compact({arr})", "_.uniqBy([1.5, 1.2, 2], Math.floor)",
            "_.countBy([\"a\", \"b\", \"a\"])", "_.keyBy([{ id: 1 }, { id: 2 }], \"id\")",
            "_.orderBy([{ a: 2 }, { a: 1 }], [\"a\"], [\"desc\"])", "_.isString({v})",
            "_.isNumber({v})", "_.isPlainObject({v})", "_.toArray({v})", "_.clamp(10, 0, 5)",
            "_.inRange(3, 2, 4)", "_.max({arr})", "_.min({arr})", "_.mean([1, 2, 3])",
            "_.startsWith({str}, \"a\")", "_.escape(\"<a href='x'>&</a>\")", "_.words({str})",
            "_.template(\"hi <%= name %>\")({ name: \"x\" })", "_.set({ a: 1 }, \"b.c\", 2)",
            "_.fromPairs([[\"a\", 1]])", "_.toPairs({obj})", "_.invert({ a: \"x\" })",
            "_.mapValues({ a: 1, b: 2 }, (x) => x * 2)", "_.reverse([1, 2, 3])",
            "_.indexOf({arr}, 2)", "_.includes({v}, 1)", "_.join({arr}, \"-\")",
            "_.defaults({ a: 1 }, { a: 2, b: 3 })", "_.assign({ a: 1 }, { b: 2 })",
            "_.random(0, 0)", "_.isNil({v})", "_.upperFirst({str})", "_.split(\"a-b\", \"-\")",
        ]
        c = p(calls)
        expr = fill(c, arr=p(ARRAYS), obj=p(OBJECTS), path=p(PROP_NAMES + ['["a", "b"]']),
                        v=self.value(), v2=self.value(), str=p(STRINGS))
        name = c.split("(")[0]
        return name, expr

    def moment(self):
        p = self.pick
        base = p(['moment.utc("2020-01-02T03:04:05Z")', "moment.utc(0)",
                  'moment.utc("2024-02-29")', 'moment.utc("2020-13-45")',
                  'moment.utc("2021-06-15 10:20", "YYYY-MM-DD HH:mm")', "moment.utc(1e12)"])
        tail = p(['.format()', '.format("YYYY-MM-DD")', '.format("dddd, MMMM Do YYYY, h:mm:ss a")',
                  '.format("X x Q W E")', '.add(1, "day").toISOString()',
                  '.subtract(1, "month").format()', '.startOf("month").format()',
                  '.endOf("year").toISOString()', '.unix()', '.valueOf()', '.isValid()',
                  '.diff(moment.utc(0), "days")', '.diff(moment.utc(0))', '.toISOString()',
                  '.day()', '.month()', '.year()', '.daysInMonth()', '.utcOffset()',
                  '.toObject()', '.get("hour")', '.isBefore(moment.utc())', '.toJSON()',
                  '.isLeapYear()', '.week()', '.dayOfYear()', '.clone().hour(5).format()',
                  '.isSame(moment.utc(0), "year")', '.fromNow === undefined',
                  '.locale()', '.toArray()'])
        other = ["moment.duration(90, \"minutes\").asHours()", "moment.isMoment(moment.utc(0))",
                 "moment.duration(3600000).humanize()", "moment.utc(0).isAfter(moment.utc(1))",
                 "moment.max(moment.utc(0), moment.utc(5)).valueOf()",
                 "moment.unix(0).utc().format()"]
        if self.r.random() < 0.2:
            e = p(other)
        else:
            e = base + tail
        return "moment" + (e.split(")")[-2].split("(")[0] if "." in e else ""), e

    def crypto(self):
        p = self.pick
        s = p(['"abc"', '""', '"😀"', '"Hello, World"'])
        calls = ["CryptoJS.MD5({s}).toString()", "CryptoJS.SHA1({s}).toString()",
                 "CryptoJS.SHA256({s}).toString()", "CryptoJS.SHA512({s}).toString()",
                 "CryptoJS.SHA224({s}).toString()", "CryptoJS.SHA384({s}).toString()",
                 "CryptoJS.SHA3({s}).toString()", "CryptoJS.RIPEMD160({s}).toString()",
                 "CryptoJS.HmacSHA256({s}, \"key\").toString()",
                 "CryptoJS.HmacSHA1({s}, \"key\").toString(CryptoJS.enc.Base64)",
                 "CryptoJS.HmacMD5({s}, \"key\").toString()",
                 "CryptoJS.enc.Base64.stringify(CryptoJS.enc.Utf8.parse({s}))",
                 "CryptoJS.enc.Hex.stringify(CryptoJS.enc.Utf8.parse({s}))",
                 "CryptoJS.enc.Utf8.stringify(CryptoJS.enc.Base64.parse(\"aGk=\"))",
                 "CryptoJS.SHA256({s}).toString(CryptoJS.enc.Base64)",
                 "CryptoJS.MD5({s}).sigBytes", "CryptoJS.enc.Latin1.parse({s}).toString()",
                 "CryptoJS.PBKDF2(\"p\", \"s\", { keySize: 4, iterations: 2 }).toString()",
                 "CryptoJS.AES.decrypt(CryptoJS.AES.encrypt({s}, \"k\").toString(), \"k\").toString(CryptoJS.enc.Utf8)",
                 "CryptoJS.lib.WordArray.create([1, 2]).toString()"]
        c = p(calls)
        return "CryptoJS." + c.split("(")[0].split(".", 1)[1], fill(c, s=s)

    def buffer(self):
        p = self.pick
        calls = ['Buffer.from({s}).toString("base64")', 'Buffer.from({s}).toString("hex")',
                 'Buffer.from("aGk=", "base64").toString()', 'Buffer.from("6869", "hex").toString()',
                 'Buffer.byteLength({s})', 'Buffer.from({s}).length',
                 'Buffer.concat([Buffer.from("a"), Buffer.from("b")]).toString()',
                 'Buffer.from([1, 2, 3, 4]).readUInt16BE(0)', 'Buffer.from([1, 2, 3, 4]).readInt32LE(0)',
                 'Buffer.from([255]).readInt8(0)', 'Buffer.from({s}).toJSON()',
                 'Buffer.isBuffer(Buffer.from("a"))', 'Buffer.from("abc").slice(1).toString()',
                 'Buffer.from("abc").equals(Buffer.from("abc"))', 'Buffer.alloc(3)',
                 'Buffer.from("abc").indexOf("c")', 'Buffer.from({s}).toString("utf8", 0, 2)',
                 'Buffer.from("hi").toString("latin1")', '[...Buffer.from("ab")]',
                 'Buffer.compare(Buffer.from("a"), Buffer.from("b"))',
                 'Buffer.from("a").toString("base64url")']
        c = p(calls)
        word = re.findall(r"\.(\w+)\(", c)[-1]
        return "Buffer." + word, fill(c, s=p(['"abc"', '""', '"😀"', '"Äö"']))

    def json(self):
        p = self.pick
        forms = ["JSON.stringify({v}, null, 2)", "JSON.stringify({v}, [\"a\"])",
                 "JSON.stringify({v}, (k, x) => typeof x === \"number\" ? x * 2 : x)",
                 "JSON.stringify({v}, null, \"--\")", "JSON.stringify({v}, null, 20)",
                 "JSON.stringify({ a: [1, { b: 2 }] }, (k, x) => k === \"b\" ? undefined : x)",
                 "JSON.parse({t})", "JSON.parse({t}, (k, x) => typeof x === \"number\" ? x + 1 : x)",
                 "JSON.stringify({v})", "JSON.parse(\"1e400\")", "JSON.parse(\"[1, 2\")",
                 "JSON.stringify({ toJSON() { return 5; } })", "JSON.stringify(\"\\u2028😀\")",
                 "JSON.stringify({ a: 1, b: [1, 2] }, [\"b\"], 1)"]
        f = p(forms)
        e = fill(f, v=self.value(), t=p(['"{\\"a\\": [1, 2, null]}"', '"\\"x\\""', '"-0"', '"{"',
                                          '"[1, 2, 3]"', '" 7 "', '"{\\"__proto__\\": 1}"']))
        fam = "JSON." + ("parse" if "parse" in f else "stringify") + \
              ("+reviver" if "parse" in f and "=>" in f else "") + \
              ("+replacer" if "stringify" in f and ("=>" in f or "[\"" in f) else "") + \
              ("+space" if ", null," in f or "], 1)" in f else "")
        if "null, " in f or "], 1)" in f:
            # Keep indented text on one console line.
            e = f"JSON.stringify({e})"
        return fam, e

    def atob(self):
        p = self.pick
        forms = ['btoa("hi")', 'atob("aGk=")', 'btoa("")', 'atob("")', 'atob("aGk")',
                 'btoa("Äö")', 'atob(btoa("\\u00ff"))']
        return "atob/btoa", p(forms)

    def builtin(self):
        p = self.pick
        forms = [
            "[1, 2, 3, 4].reduce((a, b) => a + b)", "[1, 2, 3].reduce((a, b) => a + b, 10)",
            "[3, 1, 10, 2].sort()", "[3, 1, 10, 2].sort((a, b) => a - b)", "{arr}.map(String)",
            "{arr}.map(Number)", "[\"1\", \"2\", \"3\"].map(parseInt)", "{arr}.filter(Boolean)",
            "{arr}.indexOf(NaN)", "{arr}.includes(NaN)", "{arr}.join()", "{arr}.flat()",
            "{arr}.flat(Infinity)", "{arr}.slice(-2)", "{arr}.concat([4])", "{arr}.reverse()",
            "Array.from({{ length: 3 }}, (_, i) => i * 2)", "Array.of(7)", "Array.isArray({v})",
            "{arr}.findIndex((x) => x > 1)", "{arr}.some((x) => x > 2)", "{arr}.every(Number.isInteger)",
            "{arr}.length", "Object.keys({obj})", "Object.values({obj})", "Object.entries({obj})",
            "Object.assign({{}}, {obj}, {{ z: 1 }})", "Object.fromEntries([[\"a\", 1]])",
            "Object.is(-0, 0)", "Object.is(NaN, NaN)", "Object.keys(Object.freeze({obj}))",
            "Object.getOwnPropertyNames({obj})", "(() => {{ const o = Object.freeze({{ a: 1 }}); o.a = 2; return o.a; }})()",
            "Object.keys(Object.create({{ a: 1 }}, {{ b: {{ value: 2, enumerable: true }} }}))",
            "{{ ...{obj}, a: 9 }}", "String({v})", "Number({v})", "Boolean({v})",
            "parseInt({str})", "parseFloat({str})", "parseInt(\"ff\", 16)", "(255).toString(16)",
            "(255).toString(2)", "(-0).toString()", "(1234.5678).toFixed(2)", "(0.000001234).toExponential(2)",
            "(1e21).toLocaleString === undefined", "(123.456).toPrecision(4)", "Number.isNaN({v})",
            "isNaN({v})", "Number.isInteger({v})", "Number.isSafeInteger(2 ** 53)",
            "Number.MAX_SAFE_INTEGER", "Number.EPSILON > 0", "Math.cbrt(27)", "Math.max()",
            "Math.min(1, NaN)", "Math.round(-0.5)", "Math.round(2.5)", "Math.sign(-3)",
            "Math.trunc(-4.7)", "Math.hypot(3, 4)", "Math.pow(2, 0.5)", "Math.floor(-1.5)",
            "Math.abs(-0)", "Math.log10(1000)", "Math.sqrt(-1)", "Math.max(...{arr})",
            "{str}.split(\"\")", "{str}.length", "{str}.toUpperCase()", "{str}.trim()",
            "{str}.padStart(8, \"-\")", "{str}.padEnd(8)", "{str}.repeat(2)", "{str}.charAt(0)",
            "{str}.charCodeAt(0)", "{str}.codePointAt(0)", "{str}.slice(-2)", "{str}.substring(1, 3)",
            "{str}.indexOf(\"b\")", "{str}.lastIndexOf(\"b\")", "{str}.replace(\"b\", \"X\")",
            "{str}.replace(/b/g, \"X\")", "{str}.replaceAll(\"b\", \"X\")", "{str}.startsWith(\"a\")",
            "{str}.endsWith(\"c\")", "{str}.includes(\"b\")", "{str}.at(-1)", "[...{str}]",
            "{str}.split(\",\")", "{str}.normalize(\"NFD\").length", "{str}.localeCompare(\"b\")",
            "Array.from({str}.matchAll(/b/g), (m) => m.index)", "{str}.match(/(?<first>a)(b)?/)",
            "/(?<y>\\d{{4}})-(?<m>\\d\\d)/.exec(\"on 2020-05\").groups",
            "/a/gi.flags", "new RegExp(\"a+\", \"g\").source", "/x/y.test(\"ax\")",
            "String.fromCharCode(72, 105)", "String.fromCodePoint(128512)", "encodeURIComponent({str})",
            "encodeURI(\"a b/ü?x=1&y\")", "decodeURIComponent(\"%F0%9F%98%80\")", 
            "typeof {v}", "{v} == null", "{v} === {v}", "[] + {{}}", "[1] == 1", "\"b\" + \"a\" + +\"a\" + \"a\"",
            "null + 1", "undefined + 1", "\"5\" * \"2\"", "1 / 0", "-1 / 0", "0 / 0", "7 % -3",
            "-7 % 3", "2 ** -1", "~~3.7", "5 >>> 1", "-5 >> 1", "1 << 31", "0.1 * 3",
            "new Date(0).toISOString()", "new Date(\"2020-01-02T03:04:05Z\").getTime()",
            "new Date(Date.UTC(2020, 0, 31)).toISOString()", "new Date(\"nope\").getTime()",
            "new Date(0).getUTCDay()", "new Date(86400000).toJSON()", "typeof Date.now()",
            "new Date(Date.UTC(2020, 1, 29, 12)).getUTCHours()", "JSON.stringify(new Date(0))",
            "[...new Set([1, 1, 2, NaN, NaN])]", "new Set([1, 2]).size", "new Map([[\"a\", 1]]).get(\"a\")",
            "[...new Map([[\"a\", 1], [\"b\", 2]]).keys()]", "Array.from(new Set(\"hello\"))",
            "(() => {{ try {{ return undefinedName; }} catch (e) {{ return e.name; }} }})()",
            "(() => {{ try {{ null.x; }} catch (e) {{ return e.constructor.name; }} }})()",
            "(() => {{ try {{ JSON.parse(\"{{\"); }} catch (e) {{ return e.name; }} }})()",
            "new Error(\"m\").message", "String(new TypeError(\"t\"))", "[10, 1, 5].toString()",
            "Symbol(\"s\").toString()", "typeof Symbol.iterator", 
            "[1, 2, 3].at(-1)", "Object.entries({{ b: 1, 2: 0, a: 3, 1: 0 }})", "`${{ {v} }}`",
        ]
        f = p(forms)
        e = fill(f, arr=p(ARRAYS), obj=p(OBJECTS), v=self.value(), str=p(STRINGS))
        return "builtin:" + builtin_family(f), e

    # pm.response / res over the fixed response of the case's endpoint.
    def response_pm(self):
        p = self.pick
        ep = p(["/json", "/text", "/status/404", "/created", "/html"])
        forms = ["pm.response.to.have.status({code})", "pm.response.to.have.status({reason})",
                 "pm.response.to.be.ok", "pm.response.to.be.success", "pm.response.to.be.error",
                 "pm.response.to.be.clientError", "pm.response.to.be.notFound",
                 "pm.response.to.not.be.ok", "pm.response.to.have.header(\"Content-Type\")",
                 "pm.response.to.have.header(\"content-type\", \"application/json\")",
                 "pm.response.to.have.header(\"X-Missing\")", "pm.response.to.be.json",
                 "pm.response.to.have.jsonBody(\"a\")", "pm.response.to.have.jsonBody(\"a\", 1)",
                 "pm.response.to.have.jsonBody(\"nested.list[1]\", 2)",
                 "pm.response.to.have.body(\"hello text\")", "pm.response.to.have.body(/hel+o/)",
                 "pm.response.to.not.have.body(\"x\")", "pm.response.to.have.statusCodeClass(2)",
                 "pm.response.to.have.statusCode({code})", "pm.response.to.be.withBody",
                 "pm.response.to.have.responseTime.below(100000)",
                 "pm.expect(pm.response.code).to.equal({code})",
                 "pm.expect(pm.response.status).to.equal({reason})",
                 "pm.expect(pm.response.json()).to.have.property(\"nothing\").that.is.null",
                 "pm.expect(pm.response.json().list).to.include.members([2, 1])",
                 "pm.expect(pm.response.headers.get(\"Content-Type\")).to.include(\"json\")",
                 "pm.expect(pm.response.text()).to.include(\"hello\")",
                 "pm.expect(pm.response.responseSize).to.be.above(0)",
                 "pm.expect(pm.response).to.have.property(\"code\", {code})",
                 "pm.expect(pm.response.headers.has(\"X-Custom\")).to.be.true",
                 "pm.expect(pm.response.json()).to.deep.equal({{ a: 1, nothing: null, list: [1, 2, 3], s: \"😀\", nested: {{ list: [1, 2] }} }})"]
        logs = ["pm.response.code", "pm.response.status", "pm.response.json()", "pm.response.text()",
                "pm.response.headers.get(\"x-custom\")", "pm.response.json().nothing",
                "pm.response.headers.has(\"content-type\")", "pm.response.reason()",
                "pm.response.json().list.length", "pm.response.size().body"]
        code = p(["200", "404", "201", "500"])
        reason = p(['"OK"', '"Not Found"', '"Created"'])
        if self.r.random() < 0.3:
            return "response:log", self.log(p(logs)), ep
        f = fill(p(forms), code=code, reason=reason)
        w = f.split("(")[0].replace("pm.response.to.", "").replace("pm.expect", "expect")
        return "response:" + w, f + ";", ep

    def response_bru(self):
        p = self.pick
        ep = p(["/json", "/text", "/status/404", "/created", "/html"])
        forms = ["expect(res.getStatus()).to.equal({code})", "expect(res.status).to.equal({code})",
                 "expect(res.getBody()).to.have.property(\"nothing\").that.is.null",
                 "expect(res.getBody()).to.have.property(\"a\", 1)",
                 "expect(res.body.list).to.have.ordered.members([1, 2, 3])",
                 "expect(res.getHeader(\"content-type\")).to.include(\"json\")",
                 "expect(res.getHeader(\"X-Custom\")).to.equal(\"yes\")",
                 "expect(res.getStatusText()).to.equal({reason})",
                 "expect(res.getBody()).to.deep.equal({{ a: 1, nothing: null, list: [1, 2, 3], s: \"😀\", nested: {{ list: [1, 2] }} }})",
                 "expect(res.getBody()).to.be.a(\"string\")",
                 "expect(res.getResponseTime()).to.be.a(\"number\")",
                 "expect(res.getHeaders()).to.have.property(\"content-type\")"]
        logs = ["res.getStatus()", "res.getBody()", "res.body", "res.getHeader(\"x-custom\")",
                "res.status", "res.getStatusText()", "res.getBody().nothing",
                "bru.getEnvName()", "bru.getVar(\"nope\")", "bru.interpolate(\"a{{x}}b\")",
                "(() => { bru.setVar(\"k\", 5); return bru.getVar(\"k\"); })()",
                "(() => { bru.setVar(\"o\", { a: null }); return bru.getVar(\"o\"); })()",
                "bru.hasVar(\"nope\")", "res.getHeaders()[\"x-custom\"]", "typeof res.getSize"]
        code = p(["200", "404", "201"])
        reason = p(['"OK"', '"Not Found"', '"Created"'])
        if self.r.random() < 0.35:
            e = p(logs)
            return "response:log " + e.split("(")[0], self.log(e), ep
        f = fill(p(forms), code=code, reason=reason)
        return "response:" + f.split(")")[0].split("(")[-1][:20], f + ";", ep

    # Variables and request facts; a case's own variable is named after its id.
    def variables(self):
        p = self.pick
        v = p(NUMBERS[:8] + STRINGS[:8] + ['{ a: 1 }', '[1, 2]', "null", "undefined", "true",
                                          'new Date(0)'])
        if self.syntax == "postman":
            scope = p(["pm.variables", "pm.collectionVariables", "pm.environment", "pm.globals"])
            forms = [f'(() => {{ {scope}.set("v@@ID", {v}); return {scope}.get("v@@ID"); }})()',
                     f'(() => {{ {scope}.set("v@@ID", {v}); return typeof {scope}.get("v@@ID"); }})()',
                     f'(() => {{ {scope}.set("v@@ID", {v}); return {scope}.has("v@@ID"); }})()',
                     f'(() => {{ {scope}.set("v@@ID", {v}); {scope}.unset("v@@ID"); return {scope}.get("v@@ID"); }})()',
                     f'{scope}.has("nothing")', f'{scope}.get("nothing")',
                     f'(() => {{ {scope}.set("v@@ID", {v}); return pm.variables.replaceIn("<{{{{v@@ID}}}}>"); }})()',
                     'pm.variables.replaceIn("{{nothing}} {{$nothing}}")', "pm.info.eventName",
                     "pm.info.iteration", "pm.info.iterationCount", "typeof pm.info.requestId",
                     "pm.request.method", "pm.request.url.getPath()", "pm.request.url.toString().startsWith(\"http://127.0.0.1\")",
                     "pm.request.headers.has(\"nope\")", "pm.request.url.getQueryString()",
                     "typeof pm.response.responseTime"]
        else:
            forms = [f'(() => {{ bru.setVar("v@@ID", {v}); return bru.getVar("v@@ID"); }})()',
                     f'(() => {{ bru.setVar("v@@ID", {v}); return typeof bru.getVar("v@@ID"); }})()',
                     f'(() => {{ bru.setVar("v@@ID", {v}); return bru.hasVar("v@@ID"); }})()',
                     f'(() => {{ bru.setVar("v@@ID", {v}); bru.deleteVar("v@@ID"); return bru.getVar("v@@ID"); }})()',
                     f'(() => {{ bru.setVar("v@@ID", {v}); return bru.interpolate("<{{{{v@@ID}}}}>"); }})()',
                     f'(() => {{ bru.setEnvVar("v@@ID", {v}); return bru.getEnvVar("v@@ID"); }})()',
                     'bru.getEnvVar("nothing")', 'bru.getProcessEnv("NO_SUCH_VARIABLE_HERE")',
                     "req.getMethod()", "req.getUrl().startsWith(\"http://127.0.0.1\")",
                     'req.getHeader("nope")', "req.getName()", "typeof res.getResponseTime()",
                     "bru.interpolate(\"{{nothing}}\")"]
        f = p(forms)
        name = re.sub(r"\(.*", "", f.replace("(() => { ", "")).strip()
        return "variables:" + name.split(" ")[0], f

    def case(self):
        r = self.r.random()
        if r < 0.42:
            word, body = self.chai()
            return Case(self.syntax, "chai:" + word, body)
        if r < 0.46:
            word, body = self.throw_case()
            return Case(self.syntax, "chai:" + word, body)
        if r < 0.47:
            word, body = self.fail_case()
            return Case(self.syntax, "chai:" + word, body)
        if r < 0.49 and self.syntax == "bruno":
            # Bruno's sandbox has node's assert; Postman's has none.
            word, body = self.assert_case()
            return Case(self.syntax, "chai:" + word, body)
        if r < 0.58:
            fam, body, ep = self.response_pm() if self.syntax == "postman" else self.response_bru()
            return Case(self.syntax, fam, body, ep)
        if r < 0.66:
            fam, e = self.lodash()
            return Case(self.syntax, "lodash:" + fam, self.lib_prefix("lodash") + self.log(e))
        if r < 0.72:
            fam, e = self.moment()
            return Case(self.syntax, "moment", self.lib_prefix("moment") + self.log(e))
        if r < 0.78:
            fam, e = self.crypto()
            return Case(self.syntax, fam, self.lib_prefix("crypto-js") + self.log(e))
        if r < 0.83:
            fam, e = self.buffer()
            return Case(self.syntax, fam, self.log(e))
        if r < 0.88:
            fam, e = self.json()
            return Case(self.syntax, fam, self.log(e))
        if r < 0.90:
            fam, e = self.atob()
            return Case(self.syntax, fam, self.log(e))
        if r < 0.94:
            fam, e = self.variables()
            return Case(self.syntax, fam, self.log(e))
        fam, e = self.builtin()
        return Case(self.syntax, fam, self.log(e))

    def lib_prefix(self, module):
        names = {"lodash": "_", "moment": "moment", "crypto-js": "CryptoJS"}
        # Postman's global `_` is an older lodash than its require("lodash"); the one
        # lodash Selvor emulates is the required one.
        if self.syntax == "postman" and module == "crypto-js":
            return ""
        return f'const {names[module]} = require("{module}"); '


def builtin_family(form):
    """The member a built-in form exercises: Math.cbrt, Array.reduce, String.padEnd, ..."""
    m = re.search(r"\b(Math|Number|Object|Array|String|JSON|Date|Symbol)\.(\w+)", form)
    if m:
        return f"{m.group(1)}.{m.group(2)}"
    m = re.search(r"\{(arr|str)\}\.(\w+)", form)
    if m:
        return ("Array." if m.group(1) == "arr" else "String.") + m.group(2)
    m = re.search(r"new (\w+)\(.*?\)\.(\w+)", form)
    if m:
        return f"{m.group(1)}.{m.group(2)}"
    m = re.search(r"\)\.(\w+)", form)
    if m and not form.startswith("(() =>"):
        return "Number." + m.group(1) if re.match(r"\(-?[\d.]", form) else m.group(1)
    if "catch" in form:
        return "try/catch"
    if re.match(r"^(parseInt|parseFloat|encodeURI\w*|decodeURI\w*|isNaN|String|Number|Boolean)\(", form):
        return form.split("(")[0]
    if form.startswith("/"):
        return "RegExp"
    if form.startswith("[...") or form.startswith("{{ ..."):
        return "spread"
    return "operator"


def generate(seed, postman_count, bruno_count, language_count=LANGUAGE_COUNT):
    """The cases of one seed: Postman first, then Bruno; ids are p<n> and b<n>. Each syntax's
    library and chai cases come first, then up to `language_count` cases of each family of
    language.py, drawn from a stream of their own so that the first ones stay as they were,
    then node_builtins' family and libraries' one, the same at every seed."""
    out = []
    for syntax, count, tag in (("postman", postman_count, "p"), ("bruno", bruno_count, "b")):
        if count == 0:
            continue
        g = Gen(random.Random(f"{seed}:{syntax}"), syntax)
        seen = set()
        for i in range(count):
            c = g.case()
            # A repeat adds nothing: draw again, a few times.
            for _ in range(8):
                if c.key not in seen:
                    break
                c = g.case()
            seen.add(c.key)
            c.id = f"{tag}{i}"
            c.body = c.body.replace("@@ID", "@@" + c.id)
            out.append(c)
        lg = Gen(random.Random(f"{seed}:{syntax}:language"), syntax)
        n = count
        for family in language.FAMILIES:
            for _ in range(language_count):
                for _ in range(8):
                    fam, body = family(lg)
                    c = Case(syntax, fam, body, batch=LANGUAGE_BATCH)
                    if c.key not in seen:
                        break
                else:
                    continue
                seen.add(c.key)
                c.id = f"{tag}{n}"
                n += 1
                c.body = c.body.replace("@@ID", "@@" + c.id)
                out.append(c)
        # Every built-in name node has, carried or refused, in each syntax; then what real
        # collections ask of the sandboxes' libraries, one case a request.
        fixed = [Case(syntax, fam, body, batch=NODE_BATCH) for fam, body in node_forms()]
        fixed += [Case(syntax, fam, body, endpoint, batch=1)
                  for case_syntax, fam, body, endpoint in libraries.forms() if case_syntax == syntax]
        for c in fixed:
            if c.key in seen:
                continue
            seen.add(c.key)
            c.id = f"{tag}{n}"
            n += 1
            c.body = c.body.replace("@@ID", "@@" + c.id)
            out.append(c)
    return out


_node_forms = None


def node_forms():
    """node_builtins' cases, read from node once a run."""
    global _node_forms
    if _node_forms is None:
        _node_forms = node_builtins.forms()
    return _node_forms


def script_line(c):
    """The whole test statement of a case; a case of a family ending ":script" is script text
    of its own, with its test inside."""
    if c.family.endswith(":script"):
        return c.body
    fn = "pm.test" if c.syntax == "postman" else "test"
    return f'{fn}("{c.id}", function () {{ {c.body} }});'
