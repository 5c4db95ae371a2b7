"""A corpus family of what real collections ask of the peers' sandboxes: the libraries their
scripts require and hold as values, node's console, the data row's object, repeated headers,
deep bodies and variables set to null. The same cases at every seed.

Each row is (family, the syntaxes it runs in, body, endpoint); a body uses `{expect}` for the
syntax's expect and `{log}(...)` for the logged finding.
"""

BOTH = ("postman", "bruno")
PM = ("postman",)
BRU = ("bruno",)

SCHEMA = ('{ type: "object", required: ["id", "name"], properties: '
          '{ a: { type: "string" }, nothing: { type: "number" } } }')
# The same rules with the properties first: the failures come in the schema's order.
SCHEMA_PROPERTIES_FIRST = ('{ type: "object", properties: { a: { type: "string" }, '
                           'nothing: { type: "number" } }, required: ["id", "name"] }')

CASES = [
    # Libraries held as values and used through them.
    ("lib:chai", BOTH, 'const chai = require("chai"); chai.expect(1).to.equal(1); '
     '{log}([typeof chai.expect, typeof chai.assert, typeof chai.assert.equal]);', "/json"),
    ("lib:chai", BOTH, 'const chai = require("chai"); chai.assert.equal(1, 2, "one is two");',
     "/json"),
    ("lib:chai", BOTH, 'const { expect } = require("chai"); expect([1, 2]).to.have.lengthOf(3);',
     "/json"),
    ("lib:ajv", BOTH, 'const ajv = require("ajv"); const v = new ajv({ allErrors: true }); '
     '{log}([typeof ajv, typeof v, typeof v.compile, typeof v.validate]);', "/json"),
    ("lib:ajv", BOTH, 'const Ajv = require("ajv"); const ajv = new Ajv({ allErrors: true }); '
     f'const check = ajv.compile({SCHEMA}); const ok = check(pm_body()); '
     '{log}([ok, check.errors]);', "/json"),
    ("lib:ajv", BOTH, 'const Ajv = require("ajv"); const ajv = new Ajv(); '
     f'{{log}}([ajv.validate({SCHEMA}, pm_body()), ajv.errors]);', "/json"),
    ("lib:ajv", BOTH, 'const Ajv = require("ajv"); const ajv = new Ajv({ allErrors: true }); '
     f'ajv.validate({SCHEMA_PROPERTIES_FIRST}, pm_body()); {{log}}(ajv.errorsText());', "/json"),
    # ajv checks a format it knows; tv4 checks none.
    ("lib:ajv", BOTH, 'const Ajv = require("ajv"); const ajv = new Ajv(); '
     '{log}([ajv.validate({ properties: { s: { format: "uri" } } }, pm_body()), ajv.errors]);',
     "/json"),
    ("lib:ajv", BOTH, 'const Ajv = require("ajv"); const check = new Ajv({ allErrors: true })'
     '.compile({ properties: { s: { format: "email" }, a: { format: "date-time" } } }); '
     '{log}([check({ s: "x", a: "y" }), check.errors]);', "/json"),
    ("lib:tv4", PM, '{log}(tv4.validate(pm_body(), { properties: { s: { format: "uri" } } }));',
     "/json"),
    ("lib:tv4", PM, f'{{log}}([typeof tv4, typeof tv4.addSchema, tv4.validate(pm_body(), {SCHEMA})]);',
     "/json"),
    ("lib:tv4", PM, 'const t = tv4; t.addSchema("urn:s", { type: "string" }); '
     '{log}([t.validate(1, { $ref: "urn:s" }), t.error && t.error.message]);', "/json"),
    ("lib:url", BOTH, 'const url = require("url"); '
     '{log}([typeof url, typeof url.parse, url.parse("http://h.x:81/p?q=1").query]);', "/json"),
    ("lib:assert", BRU, 'const assert = require("assert"); {log}(typeof assert); '
     'assert.strictEqual(1, 1);', "/json"),
    ("lib:axios", BRU, 'const axios = require("axios"); '
     '{log}([typeof axios, typeof axios.get, typeof axios.post]);', "/json"),
    # node's console: every member is there.
    ("lib:console", BOTH, 'console.clear(); '
     '{log}(["log", "info", "warn", "error", "debug", "trace", "clear", "dir", "table", '
     '"time", "timeEnd", "count", "assert", "group", "groupEnd"]'
     '.map((k) => typeof console[k]));', "/json"),
    # The data row's object: a run without a data file has an empty row.
    ("lib:iterationData", PM, 'pm.iterationData.set("k", "v"); '
     '{log}([pm.iterationData.get("k"), pm.iterationData.has("k")]); '
     'pm.iterationData.unset("k"); pm.iterationData.clear(); '
     '{log}(pm.iterationData.toObject());', "/json"),
    # A header the response repeats: the last one.
    ("lib:header", PM, 'pm.response.to.have.header("X-Dup", "second");', "/repeated"),
    ("lib:header", PM, 'pm.response.to.have.header("X-Dup", "first");', "/repeated"),
    ("lib:header", PM, '{log}([pm.response.headers.get("X-Dup"), '
     'pm.response.headers.all().filter((h) => h.key.toLowerCase() === "x-dup").map((h) => h.value)]);',
     "/repeated"),
    # A surplus argument of a response word is dropped.
    ("lib:header", PM, 'pm.response.to.have.status(404, "Not there");', "/repeated"),
    # A body nested deeper than a parser takes.
    ("lib:deep", PM, '{log}(typeof pm.response.json());', "/deep"),
    ("lib:deep", PM, '{log}(typeof pm.response.json());', "/deeper"),
    ("lib:deep", BRU, '{log}(typeof res.getBody());', "/deep"),
    ("lib:deep", PM, 'pm.response.json();', "/deep-broken"),
    ("lib:deep", PM, '{log}(typeof pm.response.text());', "/deep-broken"),
    # null set into a variable.
    ("lib:null", PM, 'pm.environment.set("vn", null); '
     '{log}([pm.environment.get("vn"), pm.environment.has("vn"), '
     '"vn" in pm.environment.toObject()]);', "/json"),
    ("lib:null", PM, 'pm.collectionVariables.set("vn", null); '
     '{log}([pm.collectionVariables.get("vn"), pm.collectionVariables.toObject().vn]);',
     "/json"),
    ("lib:null", BRU, 'bru.setVar("vn", null); {log}([bru.getVar("vn"), bru.hasVar("vn")]);',
     "/json"),
    ("lib:null", BRU, 'bru.setEnvVar("vn", null); {log}(bru.getEnvVar("vn"));', "/json"),
    # A script that throws while a request it sent is pending: the callback still runs. Script
    # text of its own (the test is the case's id), so the throw ends the script; one such case
    # only, as every one fails a row of the same name.
    ("lib:sendRequest:script", PM, 'pm.test("@@ID".slice(2), function () {}); '
     'pm.sendRequest(pm.request.url.toString(), function (err, res) { '
     '{log}(["callback", err, res.code]); }); throw new Error("while pending");', "/json"),
    # Schema failures in the schema's order.
    ("lib:schema", PM, f'pm.response.to.have.jsonSchema({SCHEMA});', "/json"),
    ("lib:schema", PM, f'pm.response.to.have.jsonSchema({SCHEMA_PROPERTIES_FIRST});', "/json"),
    ("lib:schema", PM, f'{{log}}(tv4.validateMultiple(pm_body(), {SCHEMA_PROPERTIES_FIRST})'
     '.errors.map((e) => e.message));', "/json"),
    ("lib:schema", PM, f'{{log}}(tv4.validateMultiple(pm_body(), {SCHEMA}).errors.map((e) => e.message));',
     "/json"),
    ("lib:schema", BOTH, f'pm_schema_check({SCHEMA_PROPERTIES_FIRST});', "/json"),
    ("lib:schema", BRU, f'expect(res.getBody()).to.have.jsonSchema({SCHEMA_PROPERTIES_FIRST}, '
     '{ allErrors: true });', "/json"),
    ("lib:schema", BRU, f'expect(res.getBody()).to.have.jsonSchema({SCHEMA}, '
     '{ allErrors: true });', "/json"),
]


def body_of(syntax, body):
    expect = "pm.expect" if syntax == "postman" else "expect"
    response_body = "pm.response.json()" if syntax == "postman" else "res.getBody()"
    body = body.replace("{expect}", expect).replace("pm_body()", response_body)
    # pm_schema_check(schema): ajv's own messages for the body against the schema.
    if "pm_schema_check(" in body:
        start = body.index("pm_schema_check(")
        end = body.rindex(");")
        schema = body[start + len("pm_schema_check("):end]
        body = (body[:start] + 'const Ajv = require("ajv"); const ajv = new Ajv({ allErrors: true }); '
                f'const ok = ajv.validate({schema}, {response_body}); '
                '{log}([ok, ajv.errors.map((e) => e.message)]);' + body[end + 2:])
    # `{log}(x)` logs JSON.stringify(x) under the case's id.
    while "{log}(" in body:
        start = body.index("{log}(")
        depth, i = 0, start + len("{log}")
        while True:
            depth += {"(": 1, ")": -1}.get(body[i], 0)
            if depth == 0:
                break
            i += 1
        body = (body[:start] + 'console.log("@@ID", JSON.stringify' + body[start + 5:i + 1] +
                ")" + body[i + 1:])
    return body


def forms():
    """(syntax, family, body, endpoint) of every row, each syntax it runs in."""
    out = []
    for family, syntaxes, body, endpoint in CASES:
        for syntax in syntaxes:
            out.append((syntax, family, body_of(syntax, body), endpoint))
    return out
