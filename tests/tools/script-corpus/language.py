"""Families of ordinary JavaScript for the corpus: functions, objects, errors, dates, async
order, bindings and deep nesting. Each case's body runs inside a test's function and logs its
findings as `console.log("@@ID", ...)`; a case that throws fails its test with the error."""

LOG = 'console.log("@@ID", JSON.stringify({}));'


def log(expr):
    return LOG.replace("{}", expr)


def functions(g):
    p = g.pick
    n = p(["0", "1", "5", "7"])
    forms = [
        f"const r = (function fact(k) {{ return k <= 1 ? 1 : k * fact(k - 1); }})({n}); " + log("r"),
        "var f = function h() { return typeof h; }; " + log("[f(), typeof h]"),
        "const f = function inner() { return inner.name; }; " + log("[f(), f.name]"),
        f"const fib = function fb(k) {{ return k < 2 ? k : fb(k - 1) + fb(k - 2); }}; " + log(f"fib({n})"),
        f"function outer() {{ return inner({n}); function inner(x) {{ return x * 2; }} }} " + log("outer()"),
        log(f"hoisted({n})") + f" function hoisted(x) {{ return x + 1; }}",
        "const r = typeof later; var later = 1; " + log("[r, later]"),
        f"function mk() {{ let c = {n}; return {{ inc: () => ++c, get: () => c }}; }} const a = mk(); a.inc(); a.inc(); const b = mk(); " + log("[a.get(), b.get()]"),
        "const fs = []; for (let i = 0; i < 3; i++) fs.push(() => i); " + log("fs.map((f) => f())"),
        "const fs = []; for (var i = 0; i < 3; i++) fs.push(() => i); " + log("fs.map((f) => f())"),
        f"function d(a, b = a + 1, c = b * 2) {{ return [a, b, c]; }} " + log(f"[d({n}), d({n}, 0), d({n}, undefined, 1)]"),
        "function r(first, ...rest) { return [first, rest.length, rest]; } " + log(f"[r(), r({n}), r(1, 2, {n})]"),
        "function a() { return arguments.length; } " + log(f"[a(), a({n}), a(1, undefined, {n})]"),
        "function a() { return Array.prototype.slice.call(arguments, 1); } " + log(f"a(1, 2, {n})"),
        "function a(x) { return [...arguments].map((v) => v * 2); } " + log(f"a(1, {n})"),
        f"const o = {{ v: {n}, m() {{ return this.v; }}, a: function () {{ return this.v + 1; }} }}; " + log("[o.m(), o.a()]"),
        f"const o = {{ v: {n}, m() {{ return [1, 2].map((x) => x + this.v); }} }}; " + log("o.m()"),
        f"const o = {{ v: {n}, m() {{ const self = this; return [1].map(function (x) {{ return x + self.v; }}); }} }}; " + log("o.m()"),
        f"function P(x) {{ this.x = x; }} P.prototype.get = function () {{ return this.x; }}; " + log(f"new P({n}).get()"),
        f"const add = (a) => (b) => a + b; " + log(f"add({n})(2)"),
        f"const compose = (...fs) => (x) => fs.reduceRight((v, f) => f(v), x); " + log(f"compose((x) => x + 1, (x) => x * 2)({n})"),
        f"function f(x) {{ return x; }} " + log("[f.name, typeof f, f(" + n + ")]"),
        f"const f = {{ g: function () {{}} }}.g; const h = () => 0; " + log("[f.name, h.name]"),
        f"const bound = function (a, b) {{ return this.k + a + b; }}.bind({{ k: {n} }}, 1); " + log("bound(2)"),
        f"function f(a, b) {{ return this.k * a + b; }} " + log(f"[f.call({{ k: 2 }}, {n}, 1), f.apply({{ k: 3 }}, [{n}, 2])]"),
        f"let calls = 0; const memo = {{}}; function sq(x) {{ calls++; return memo[x] ?? (memo[x] = x * x); }} sq({n}); sq({n}); " + log(f"[sq({n}), calls]"),
        "const counter = (() => { let c = 0; return () => ++c; })(); counter(); " + log("counter()"),
        f"const r = [3, 1, 2].sort(function cmp(a, b) {{ return a - b; }}); " + log("r"),
        f"function f() {{ return; }} " + log("[f(), typeof f()]"),
        f"const f = function () {{ return typeof f; }}; " + log("f()"),
        f"function tail(k, acc) {{ if (k === 0) return acc; return tail(k - 1, acc + k); }} " + log(f"tail({n}, 0)"),
        f"const obj = {{ count: {n}, inc() {{ this.count++; return this; }} }}; " + log("obj.inc().inc().count"),
    ]
    return "fn", p(forms)


def objects(g):
    p = g.pick
    v = p(["0", "3", "-1", "2.5"])
    forms = [
        f"const o = {{ _x: 0, get x() {{ return this._x; }}, set x(v) {{ this._x = v * 2; }} }}; o.x = {v}; " + log("[o.x, o._x]"),
        "const o = { get twice() { return 2 * 2; } }; " + log("o.twice"),
        f"class A {{ constructor(v) {{ this.v = v; }} get double() {{ return this.v * 2; }} static make() {{ return new A({v}); }} }} " + log("A.make().double"),
        f"class A {{ static count = {v}; static inc() {{ return ++A.count; }} }} A.inc(); " + log("A.count"),
        f"class A {{ m() {{ return 'a'; }} }} class B extends A {{ m() {{ return super.m() + 'b'; }} }} " + log("[new B().m(), new B() instanceof A, new A() instanceof B]"),
        f"class A {{ constructor() {{ this.k = {v}; }} }} const a = new A(); " + log("[a instanceof A, a instanceof Object, a.constructor.name, typeof A]"),
        f"class Shape {{ area() {{ return 0; }} toString() {{ return 'Shape ' + this.area(); }} }} class Sq extends Shape {{ constructor(s) {{ super(); this.s = s; }} area() {{ return this.s * this.s; }} }} " + log(f"String(new Sq({v}))"),
        f"const o = {{ b: 1, a: {v} }}; " + log("[Object.keys(o), Object.values(o), Object.entries(o)]"),
        f"const o = Object.assign({{}}, {{ a: 1 }}, {{ b: {v} }}); " + log("o"),
        f"const o = Object.freeze({{ a: {v} }}); o.a = 9; " + log("[o.a, Object.isFrozen(o)]"),
        f"const o = {{ a: {v} }}; Object.defineProperty(o, 'h', {{ value: 1, enumerable: false }}); " + log("[Object.keys(o), o.h]"),
        f"const o = {{ a: {v} }}; " + log("Object.getOwnPropertyNames(o)"),
        f"const o = {{ a: {v} }}; " + log("[o.hasOwnProperty('a'), o.hasOwnProperty('b'), 'a' in o, 'toString' in o]"),
        f"const o = Object.create({{ inherited: {v} }}); o.own = 1; " + log("[o.inherited, Object.keys(o)]"),
        "const keys = Object.keys; " + log("keys({ z: 1, y: 2 })"),
        "const ts = Object.prototype.toString; " + log("[ts.call([]), ts.call(null), ts.call(1), ts.call('s')]"),
        log("[Object.prototype.toString.call(new Date(0)), Object.prototype.toString.call({})]"),
        "const has = Object.prototype.hasOwnProperty; " + log("has.call({ a: 1 }, 'a')"),
        "const slice = Array.prototype.slice; " + log("slice.call([1, 2, 3], 1)"),
        "const m = Math.max; " + log("[m(1, 3, 2), [4, 9].map(Math.sqrt)]"),
        log("['a', 'b'].map(String.prototype.toUpperCase.call, String.prototype.toUpperCase)"),
        f"const o = {{ a: 1, b: {{ c: {v} }} }}; const {{ a, b: {{ c }} }} = o; " + log("[a, c]"),
        f"const o = {{ a: 1, b: {v} }}; const {{ a, ...rest }} = o; " + log("rest"),
        f"const s = {{ a: 1 }}; const t = {{ ...s, b: {v} }}; " + log("[t, s]"),
        f"const k = 'dyn'; const o = {{ [k + 1]: {v} }}; " + log("o"),
        "const o = { 2: 'b', 1: 'a', x: 'c' }; " + log("Object.keys(o)"),
        f"const o = {{ a: {v} }}; delete o.a; " + log("[o, 'a' in o]"),
        f"const o = {{ toJSON() {{ return {v}; }} }}; " + log("o"),
        f"const a = {{ v: {v} }}; const b = a; b.v = 7; " + log("a.v"),
        f"const o = {{ n: {v}, valueOf() {{ return this.n; }} }}; " + log("[o + 1, o * 2]"),
        f"const o = {{}}; o.self = o; " + log("o.self === o"),
        f"class C {{ #p = {v}; get p() {{ return this.#p; }} }} " + log("new C().p"),
        f"const o = {{ a: {v} }}; " + log("Object.getOwnPropertyDescriptor(o, 'a')"),
        "const o = Object.fromEntries([['a', 1], ['b', 2]]); " + log("o"),
        f"const o = {{ get g() {{ return {v}; }} }}; " + log("[Object.keys(o), JSON.stringify(o), 'g' in o]"),
    ]
    return "obj", p(forms)


def errors(g):
    p = g.pick
    forms = [
        "try { null.x; } catch (e) { " + log("[e.name, e instanceof TypeError]") + " }",
        "try { undefined.x; } catch (e) { " + log("[e.name, e.constructor.name]") + " }",
        "try { notDefinedAnywhere; } catch (e) { " + log("[e.name, e.message]") + " }",
        "try { JSON.parse('{'); } catch (e) { " + log("e.name") + " }",
        "try { (1).toFixed(200); } catch (e) { " + log("e.name") + " }",
        "try { 'abc'.repeat(-1); } catch (e) { " + log("[e.name, e.message]") + " }",
        "try { new Array(-1); } catch (e) { " + log("[e.name, e.message]") + " }",
        "try { (123).toString(1); } catch (e) { " + log("e.name") + " }",
        "try { const f = 5; f(); } catch (e) { " + log("e.name") + " }",
        "try { decodeURIComponent('%'); } catch (e) { " + log("[e.name, e.message]") + " }",
        "try { throw new Error('plain'); } catch (e) { " + log("[e.name, e.message, String(e)]") + " }",
        "try { throw new TypeError('typed'); } catch (e) { " + log("[e.name, e.message, e instanceof Error]") + " }",
        "try { throw new RangeError('far'); } catch (e) { " + log("[e.name, String(e), e instanceof RangeError]") + " }",
        "try { throw new SyntaxError('syn'); } catch (e) { " + log("[e.name, e.message]") + " }",
        "try { throw new ReferenceError('ref'); } catch (e) { " + log("String(e)") + " }",
        "try { throw { code: 7 }; } catch (e) { " + log("e.code") + " }",
        "try { throw 'text'; } catch (e) { " + log("[typeof e, e]") + " }",
        "const out = []; try { out.push('try'); throw new Error('x'); } catch (e) { out.push('catch'); } finally { out.push('finally'); } " + log("out"),
        "const out = []; function f() { try { return 'try'; } finally { out.push('finally'); } } out.push(f()); " + log("out"),
        "function f() { try { throw 1; } catch (e) { return 'catch'; } finally { return 'finally'; } } " + log("f()"),
        "const out = []; for (let i = 0; i < 3; i++) { try { if (i === 1) continue; out.push(i); } finally { out.push('f' + i); } } " + log("out"),
        "const out = []; try { try { throw new Error('inner'); } finally { out.push('inner finally'); } } catch (e) { out.push(e.message); } " + log("out"),
        "class MyErr extends Error { constructor(m) { super(m); this.name = 'MyErr'; } } try { throw new MyErr('mine'); } catch (e) { " + log("[e.name, e.message, e instanceof MyErr, e instanceof Error, String(e)]") + " }",
        "const e = new Error('m'); " + log("[Object.keys(e), e.toString(), typeof e.stack]"),
        "const e = new Error('outer', { cause: 'c' }); " + log("[e.message, e.cause]"),
        "try { [].reduce((a, b) => a + b); } catch (e) { " + log("[e.name, e.message]") + " }",
        "try { new (class A { constructor() { throw new Error('ctor'); } })(); } catch (e) { " + log("e.message") + " }",
        "try { Symbol() + ''; } catch (e) { " + log("e.name") + " }",
        "const o = {}; o.o = o; try { JSON.stringify(o); } catch (e) { " + log("e.name") + " }",
        "try { x.y.z; } catch ({ name }) { " + log("name") + " }",
        "let r; try { r = 'ok'; } catch { r = 'no'; } " + log("r"),
        "throw new TypeError('thrown out of the test');",
        "throw new RangeError('far out');",
        "null.boom;",
    ]
    return "err", p(forms)


def dates(g):
    p = g.pick
    forms = [
        'new Date("2024-02-30T00:00:00Z").getTime()', 'new Date("2024-02-29T12:00:00Z").toISOString()',
        "new Date(Date.UTC(2024, 1, 30)).toISOString()", "new Date(Date.UTC(2023, 12, 1)).toISOString()",
        "new Date(Date.UTC(2024, 0, 0)).toISOString()", "new Date(Date.UTC(2024, 0, 31, 25)).toISOString()",
        "new Date(Date.UTC(2024, -1, 1)).toISOString()", "new Date(Date.UTC(99, 0)).getUTCFullYear()",
        'new Date("nope").getTime()', 'String(new Date("nope"))', 'isNaN(new Date("x"))',
        'new Date("nope").toJSON()', '(() => { try { return new Date("x").toISOString(); } catch (e) { return e.name; } })()',
        'new Date("2024-03-10").getTime()', 'new Date("2024-03").toISOString()', 'new Date("2024").toISOString()',
        'new Date("2024-03-10T10:20:30.456Z").getUTCMilliseconds()', 'new Date("2024-03-10T10:20:30+02:00").toISOString()',
        'new Date("2024-03-10T10:20:30.5-05:30").toISOString()', 'new Date("2024-03-10T10:20Z").toISOString()',
        'new Date("2024-03-10T10:20:30").toISOString()', 'new Date("March 7, 2024").getDate()',
        'new Date("Tue, 05 Mar 2024 10:00:00 GMT").toISOString()', 'Date.parse("2024-03-10T00:00:00Z")',
        'Date.parse("garbage")', 'new Date(2024, 0, 15).getMonth()', 'new Date(2024, 0, 15, 10, 30).getHours()',
        'new Date(0).getTimezoneOffset()', 'new Date(0).getDay()', 'new Date(0).getFullYear()',
        'new Date(1e12).toUTCString()', 'new Date(0).toISOString().slice(0, 10)',
        'new Date(86400000 * 365).toISOString()', 'new Date(-1).toISOString()', 'new Date(8.64e15).toISOString()',
        'new Date(8.64e15 + 1).getTime()', 'new Date(Date.UTC(2024, 0, 1)) - new Date(Date.UTC(2023, 0, 1))',
        '(new Date(Date.UTC(2024, 2, 1)) - new Date(Date.UTC(2024, 1, 1))) / 864e5',
        '(() => { const d = new Date(Date.UTC(2024, 0, 31)); d.setUTCMonth(1); return d.toISOString(); })()',
        '(() => { const d = new Date(Date.UTC(2024, 0, 1)); d.setUTCDate(d.getUTCDate() + 45); return d.toISOString(); })()',
        '(() => { const d = new Date(0); d.setUTCHours(48); return d.toISOString(); })()',
        '(() => { const d = new Date(0); d.setTime(1000); return d.getTime(); })()',
        '(() => { const d = new Date(0); d.setUTCFullYear(2020, 1, 29); return d.toISOString(); })()',
        'new Date(new Date(5000)).getTime()', 'new Date(0) < new Date(1)', 'new Date(5) > 3',
        '+new Date(42)', 'new Date(0).valueOf()', 'typeof new Date()', 'new Date(0) instanceof Date',
        'new Date(Date.UTC(2020, 5, 15, 8, 9, 10)).toISOString()', 'Date.UTC(2020)', 'Date.UTC(2020, 1, 29, 24)',
        'new Date("2020-01-01T00:00:00.000Z").toJSON()', 'JSON.stringify({ d: new Date(0) })',
        'new Date(2020, 11, 31, 23, 59, 59).getSeconds()', 'new Date("2024-02-29T00:00:00Z").getUTCDay()',
    ]
    return "date", log(p(forms))


def async_order(g):
    p = g.pick
    v = p(["1", "5", "\"x\""])
    forms = [
        f"const out = []; (async () => {{ const v = await Promise.resolve({v}); out.push('await ' + v); }})(); out.push('sync after'); setTimeout(() => console.log(\"@@ID\", JSON.stringify(out)), 0);",
        f"const out = []; async function f() {{ out.push('start'); await null; out.push('after await'); return {v}; }} f().then((r) => out.push('then ' + r)); out.push('sync'); setTimeout(() => console.log(\"@@ID\", JSON.stringify(out)), 0);",
        f"const out = []; Promise.resolve({v}).then((x) => out.push('then ' + x)); out.push('sync'); setTimeout(() => console.log(\"@@ID\", JSON.stringify(out)), 0);",
        "const out = []; setTimeout(() => out.push('timeout'), 0); Promise.resolve().then(() => out.push('micro')); out.push('sync'); setTimeout(() => console.log(\"@@ID\", JSON.stringify(out)), 20);",
        "const out = []; setTimeout(() => out.push('b'), 30); setTimeout(() => out.push('a'), 0); setTimeout(() => console.log(\"@@ID\", JSON.stringify(out)), 60);",
        "const out = []; setTimeout(() => out.push(1), 0); setTimeout(() => out.push(2), 0); setTimeout(() => console.log(\"@@ID\", JSON.stringify(out)), 0);",
        f"const out = []; new Promise((res) => {{ out.push('executor'); res({v}); }}).then((x) => out.push('then ' + x)); out.push('sync'); setTimeout(() => console.log(\"@@ID\", JSON.stringify(out)), 0);",
        "const out = []; Promise.resolve(1).then((x) => { out.push(x); return x + 1; }).then((x) => out.push(x)); Promise.resolve('b').then((x) => out.push(x)); setTimeout(() => console.log(\"@@ID\", JSON.stringify(out)), 0);",
        "const out = []; Promise.reject(new Error('no')).catch((e) => out.push('caught ' + e.message)).finally(() => out.push('finally')); out.push('sync'); setTimeout(() => console.log(\"@@ID\", JSON.stringify(out)), 0);",
        "const out = []; (async () => { try { await Promise.reject(new Error('r')); } catch (e) { out.push('caught ' + e.message); } })(); out.push('sync'); setTimeout(() => console.log(\"@@ID\", JSON.stringify(out)), 0);",
        "const out = []; Promise.all([1, Promise.resolve(2), new Promise((r) => setTimeout(() => r(3), 1))]).then((vs) => console.log(\"@@ID\", JSON.stringify(vs)));",
        "Promise.race([new Promise((r) => setTimeout(() => r('slow'), 5)), Promise.resolve('fast')]).then((v) => console.log(\"@@ID\", JSON.stringify(v)));",
        "Promise.allSettled([Promise.resolve(1), Promise.reject(new Error('e'))]).then((rs) => console.log(\"@@ID\", JSON.stringify(rs.map((r) => r.status))));",
        "const out = []; let x = 0; (async () => { await 0; x = 1; })(); out.push(x); setTimeout(() => { out.push(x); console.log(\"@@ID\", JSON.stringify(out)); }, 0);",
        "const out = []; const p = new Promise((r) => setTimeout(() => r('late'), 2)); p.then((v) => { out.push(v); console.log(\"@@ID\", JSON.stringify(out)); }); out.push('first');",
        f"(async () => {{ const a = await {v}; const b = await Promise.resolve(2); console.log(\"@@ID\", JSON.stringify([a, b])); }})();",
        "const out = []; async function a() { out.push('a1'); await b(); out.push('a2'); } async function b() { out.push('b'); } a(); out.push('s'); setTimeout(() => console.log(\"@@ID\", JSON.stringify(out)), 0);",

        "let k = 0; setTimeout(function poll() { if (++k < 3) setTimeout(poll, 0); else console.log(\"@@ID\", JSON.stringify(k)); }, 0);",
        "const out = []; Promise.resolve().then(() => out.push('p1')).then(() => out.push('p2')); (async () => { out.push('a0'); await null; out.push('a1'); })(); setTimeout(() => console.log(\"@@ID\", JSON.stringify(out)), 0);",
    ]
    if g.syntax == "postman":
        # The Bruno runner's safe sandbox has no queueMicrotask, clearTimeout or setInterval.
        forms += [
            "const out = []; queueMicrotask(() => out.push('micro')); out.push('sync'); setTimeout(() => console.log(\"@@ID\", JSON.stringify(out)), 0);",
            "const out = []; const id = setTimeout(() => out.push('never'), 0); clearTimeout(id); setTimeout(() => console.log(\"@@ID\", JSON.stringify(out)), 1);",
            "let n = 0; const id = setInterval(() => { n++; if (n === 3) { clearInterval(id); console.log(\"@@ID\", JSON.stringify(n)); } }, 1);",
        ]
    return "async", p(forms)


def bindings(g):
    p = g.pick
    v = p(["1", "\"a\"", "[1]", "{ a: 1 }"])
    forms = [
        f"const k = {v}; k = 2; " + log("k"),
        f"const k = {v}; k += 1; " + log("k"),
        f"const k = 0; k++; " + log("k"),
        f"for (const i = 0; i < 2; i++) {{}} " + log("'done'"),
        f"const arr = [{v}]; arr.push(2); arr[0] = 3; " + log("[typeof arr, arr]"),
        f"const o = {{ a: {v} }}; o.a = 2; " + log("o.a"),
        f"let x = {v}; x = 2; " + log("x"),
        f"let x = 1; {{ let x = {v}; }} " + log("x"),
        f"var x = 1; {{ var x = {v}; }} " + log("x"),
        f"const x = 1; {{ const x = {v}; }} " + log("x"),
        f"let x = 1; if (true) {{ let x = 2; x = {v}; }} " + log("x"),
        f"const out = []; for (const v of [1, 2]) out.push(v); " + log("out"),
        f"const out = []; for (const k in {{ a: 1, b: 2 }}) out.push(k); " + log("out"),
        f"try {{ x = y + 1; let y = {v}; }} catch (e) {{ " + log("e.name") + " }",
        f"function f() {{ const c = {v}; c = 5; }} f();",
        f"const c = {v}; const g = () => {{ c = 3; }}; try {{ g(); }} catch (e) {{ " + log("[e.name, e.message]") + " }",
        f"const [a, b] = [{v}, 2]; a = 3; " + log("a"),
        f"const {{ a }} = {{ a: {v} }}; " + log("a"),
        f"let a = 1, b = 2; [a, b] = [b, a]; " + log("[a, b]"),
        f"var v1 = {v}; var v1; " + log("v1"),
        f"let u; " + log("[u === undefined, typeof u]"),
        f"const o = Object.freeze({{ a: {v} }}); " + log("(() => { 'use strict'; try { o.a = 2; return 'no error'; } catch (e) { return e.name; } })()"),
        f"const x = {v}; function shadow() {{ const x = 9; return x; }} " + log("[shadow(), x]"),
        f"const out = []; for (let i = 0; i < 3; i++) {{ const j = i * 2; out.push(j); }} " + log("out"),
    ]
    return "binding", p(forms)


def nesting(g):
    p = g.pick
    depth = int(p(["3", "6", "9", "12"]))
    kind = p(["timeouts", "ternary", "functions", "ifs", "object", "array", "arrows", "calls", "parens"])
    if kind == "timeouts":
        body = "console.log(\"@@ID\", JSON.stringify(\"deep\"));"
        for _ in range(depth):
            body = f"setTimeout(function () {{ {body} }}, 0);"
        return "nesting:" + kind, body
    if kind == "ternary":
        codes = [200 + i for i in range(depth)]
        expr = '"other"'
        for c in reversed(codes):
            expr = f'code === {c} ? "c{c}" : {expr}'
        return "nesting:" + kind, f"const code = {200 + depth - 1}; " + log(expr)
    if kind == "functions":
        body = "return 'in';"
        for i in range(depth):
            body = f"function f{i}() {{ {body} }} return f{i}();"
        return "nesting:" + kind, f"function top() {{ {body} }} " + log("top()")
    if kind == "ifs":
        ifs = depth * 2
        body = "n++;"
        for i in range(ifs):
            body = f"if (n >= 0) {{ n++; {body} }}"
        return "nesting:" + kind, f"let n = 0; {body} " + log("n")
    if kind == "object":
        lit = "1"
        for _ in range(depth * 2):
            lit = f"{{ a: {lit} }}"
        return "nesting:" + kind, f"const o = {lit}; " + log("JSON.stringify(o).length")
    if kind == "array":
        lit = "1"
        for _ in range(depth * 2):
            lit = f"[{lit}]"
        return "nesting:" + kind, f"const a = {lit}; " + log("JSON.stringify(a).length")
    if kind == "arrows":
        expr = "x"
        for i in range(depth):
            expr = f"((x) => {expr})({i})"
        return "nesting:" + kind, log(expr)
    if kind == "calls":
        expr = "[1]"
        for _ in range(depth):
            expr = f"[{expr}].map((v) => v)"
        return "nesting:" + kind, log(f"JSON.stringify({expr})")
    expr = "1"
    for i in range(depth * 2):
        expr = f"({expr} + {i})"
    return "nesting:" + kind, log(expr)


FAMILIES = [functions, objects, errors, dates, async_order, bindings, nesting]
