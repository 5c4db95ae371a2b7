#!/usr/bin/env python3
"""Runs the generated script corpus through newman, the Bruno runner and Selvor, and compares.

usage: run.py --probe SELVOR_PROBE [--seed N] [--postman N] [--bruno N] [--batch N]
              [--work DIR] [--show N] [--table-rows] [--show-open] [--write-open]
e.g.   python3 tests/tools/script-corpus/run.py --probe build/dev/bin/selvor-probe \
           --seed 7 --postman 5000 --bruno 2000

Each side runs the same cases against one local server of fixed responses: newman on the
Postman collection, the Bruno runner on the Bruno folder (its safe sandbox, the developer one
where safe cannot require the library), and Selvor on each of them imported the way a user
imports them (`app import`), then run by its runner (`runner run`) for the tests' results and
sent one request at a time (`script send`) for the console lines. A case differs when its
pass/fail, its failure message or its console line differs. A difference in a line the import
said it could not translate is counted apart; one that a row of known-differences.md holds
is listed as known; one whose key open-differences.txt holds is a fault still open; any other
makes the exit status 1, and so does an open case that now agrees with its peer (the open list
only shrinks: `--write-open` rewrites it from the run, at the seed and counts it was made for).
The family of node's built-ins (node_builtins.py) is run by node itself too: where a peer's
sandbox gives another result than node and Selvor gives node's, node decides (counted apart).
"""

import argparse
import collections
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, HERE)
import generate  # noqa: E402

NEWMAN_MODULES = os.path.join(ROOT, "third_party", "newman", "node_modules")
# Folders of runs without --work, removed however the run ends.
TEMP_DIRS = []
BRU = os.path.join(ROOT, "third_party", "bruno", "node_modules", ".bin", "bru")

JSON_BODY = {"a": 1, "nothing": None, "list": [1, 2, 3], "s": "😀", "nested": {"list": [1, 2]}}
RESPONSES = {
    "/json": (200, "application/json", json.dumps(JSON_BODY)),
    "/text": (200, "text/plain", "hello text"),
    "/status/404": (404, "application/json", json.dumps({"error": "missing"})),
    "/created": (201, "application/json", json.dumps({"id": 7})),
    "/html": (200, "text/html", "<p>hello</p>"),
    # Past the depth a JSON parser takes.
    "/deep": (200, "application/json", "[" * 200 + "1" + "]" * 200),
    # Deeper than the Bruno runner's report (which holds the body) can be read back.
    "/deeper": (200, "application/json", "[" * 5000 + "1" + "]" * 5000),
    "/deep-broken": (200, "application/json", "[" * 200 + "1" + "]" * 199 + ",}"),
    "/repeated": (200, "application/json", json.dumps(JSON_BODY)),
}
# Headers a response sends twice, by its path.
REPEATED = {"/repeated": [("X-Dup", "first"), ("X-Dup", "second")]}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        status, ctype, text = RESPONSES.get(self.path.split("?")[0], (404, "text/plain", "none"))
        body = text.encode()
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("X-Custom", "yes")
        for k, v in REPEATED.get(self.path.split("?")[0], []):
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def start_server():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


def batches(cases, size):
    """Requests of at most `size` cases (or a case's own smaller batch), each for one
    endpoint; names r0, r1, ..."""
    by_endpoint = collections.OrderedDict()
    for c in cases:
        by_endpoint.setdefault((c.endpoint, c.batch or size), []).append(c)
    out = []
    for (ep, n), group in by_endpoint.items():
        for i in range(0, len(group), n):
            out.append((f"r{len(out)}", ep, group[i:i + n]))
    return out


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


# --- Selvor -------------------------------------------------------------------------------

def selvor_side(probe, source, work, items):
    """Imports `source`, runs the imported collection; gives {test name: result}, console."""
    data = os.path.join(work, "data")
    shutil.rmtree(data, ignore_errors=True)
    imp = run([probe, "app", "import", source, "--data", data])
    if imp.returncode != 0:
        raise SystemExit(f"selvor import failed:\n{imp.stdout}\n{imp.stderr}")
    # What the import says it could not translate: "<collection> / <request> — unsupported
    # expression: <text>" and the like.
    flagged = [m.group(1) for m in re.finditer(r"^.+? — unsupported \w+: (.+)$", imp.stdout, re.M)]
    root = os.path.join(data, "imported-collections")
    folder = os.path.join(root, os.listdir(root)[0])
    ran = run([probe, "runner", "run", folder])
    tests = {}
    request_errors = {}
    current = None
    for line in ran.stdout.split("\n"):
        m = re.match(r"^(PASS|FAIL|SKIP) \d+ (.*?)(?: (\d+|-) \d+ms \d+B)?(?: error: (.*))?$",
                     line)
        if m:
            current = m.group(2).split(" › ")[-1]
            if m.group(4):
                request_errors[current] = m.group(4)
            continue
        m = re.match(r"^  ([✓✗-]) (.*?)(?:: (.*))?$", line)
        if m and current is not None:
            tests[m.group(2)] = {"passed": m.group(1) == "✓",
                                 "message": m.group(3), "request": current}
        elif current is not None and tests and line and not line.startswith("Run "):
            # A message of several lines.
            last = list(tests)[-1]
            if tests[last]["message"] is not None:
                tests[last]["message"] += "\n" + line
    console = []
    for rel in items:
        sent = run([probe, "script", "send", folder, rel])
        try:
            doc = json.loads(sent.stdout)
        except json.JSONDecodeError:
            console.append(f"SEND FAILED {rel}: {sent.stderr.strip()}")
            continue
        console += doc["after"]["console"]
        for row in doc["rows"]:
            # The runner and a single send of the same request must agree.
            if row["name"] not in tests:
                request_errors[f"{rel} {row['name']}"] = "a send has this row, the runner not"
            ran_row = tests.setdefault(row["name"], {"passed": row["passed"],
                                                     "message": row["error"], "request": rel})
            if (ran_row["passed"], ran_row["message"]) != (row["passed"], row["error"]):
                request_errors[f"{rel} {row['name']}"] = (
                    f"the runner gives {ran_row['passed']} {ran_row['message']!r}, a send "
                    f"{row['passed']} {row['error']!r}")
        if doc.get("error"):
            request_errors[rel] = doc["error"]
    return tests, console, request_errors, flagged


# --- Postman ------------------------------------------------------------------------------

def postman_collection(reqs, base):
    items = []
    for name, ep, group in reqs:
        items.append({
            "name": name,
            "request": {"method": "GET", "url": base + ep},
            "event": [{"listen": "test", "script": {
                "type": "text/javascript", "exec": [generate.script_line(c) for c in group]}}],
        })
    return {"info": {"name": "corpus", "schema":
                     "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
            "item": items}


def newman_side(coll_file, work):
    out = os.path.join(work, "newman.json")
    r = run(["node", os.path.join(HERE, "newman_run.js"), NEWMAN_MODULES, coll_file, out])
    if r.returncode != 0 or not os.path.exists(out):
        raise SystemExit(f"newman failed:\n{r.stdout}\n{r.stderr}")
    doc = json.load(open(out, encoding="utf-8"))
    return doc["tests"], doc["console"]


# --- Bruno --------------------------------------------------------------------------------

def needs_developer(c):
    # The libraries' family is what real collections ask of the runner, which runs them in
    # its developer sandbox by default; its axios loads in the safe one only.
    return 'require("lodash")' in c.body


def bruno_folder(reqs, base, into):
    os.makedirs(into)
    with open(os.path.join(into, "bruno.json"), "w") as f:
        json.dump({"version": "1", "name": "corpus", "type": "collection"}, f)
    rels = []
    for sandbox in ("safe", "developer"):
        os.makedirs(os.path.join(into, sandbox))
        with open(os.path.join(into, sandbox, "folder.bru"), "w") as f:
            f.write(f"meta {{\n  name: {sandbox}\n}}\n")
        seq = 1
        for name, ep, group in reqs:
            group = [c for c in group if needs_developer(c) == (sandbox == "developer")]
            if not group:
                continue
            lines = "\n".join("  " + generate.script_line(c) for c in group)
            text = (f"meta {{\n  name: {name}\n  type: http\n  seq: {seq}\n}}\n\n"
                    f"get {{\n  url: {base}{ep}\n}}\n\ntests {{\n{lines}\n}}\n")
            seq += 1
            with open(os.path.join(into, sandbox, name + ".bru"), "w", encoding="utf-8") as f:
                f.write(text)
            rels.append(f"{sandbox}/{name}.yml")
    return rels


def bruno_side(folder, work):
    """Runs the Bruno folder; gives {test name: result}, console, and {request path: error} for
    the requests whose script the runner failed whole (no test of theirs has a result)."""
    tests, console, failed = {}, [], {}
    for sandbox in ("safe", "developer"):
        if not any(n.endswith(".bru") and n != "folder.bru"
                   for n in os.listdir(os.path.join(folder, sandbox))):
            continue
        report = os.path.join(work, f"bru-{sandbox}.json")
        r = run([BRU, "run", sandbox, "--sandbox", sandbox, "--reporter-json", report],
                cwd=folder)
        if not os.path.exists(report):
            raise SystemExit(f"bru run failed:\n{r.stdout}\n{r.stderr}")
        console += [line for line in r.stdout.split("\n") if line.startswith("@@")]
        for it in json.load(open(report, encoding="utf-8")):
            for res in it["results"]:
                for t in res.get("testResults", []):
                    if t.get("isScriptError"):
                        # Its comment stripper cannot read one case (`1n`): the whole script
                        # fails before any test runs.
                        failed[res["path"]] = t.get("error") or ""
                        continue
                    tests[t["description"]] = {"passed": t["status"] == "pass",
                                               "message": t.get("error")}
    return tests, console, failed


def bruno_split(reqs, failed, base, work):
    """Runs each case of the requests the runner failed whole in a request of its own, so the
    cases it can read are still compared; gives their results, console, and {case id: error}
    for the cases it gives no result for even alone."""
    alone = []
    for name, ep, group in reqs:
        for sandbox in ("safe", "developer"):
            if f"{sandbox}/{name}" in failed:
                alone += [(f"{name}x{i}", ep, [c]) for i, c in enumerate(group)
                          if needs_developer(c) == (sandbox == "developer")]
    folder = os.path.join(work, "corpus-bruno-alone")
    shutil.rmtree(folder, ignore_errors=True)
    bruno_folder(alone, base, folder)
    split_work = os.path.join(work, "bruno-alone")
    os.makedirs(split_work, exist_ok=True)
    tests, console, still = bruno_side(folder, split_work)
    none = {}
    for name, _, (c,) in alone:
        sandbox = "developer" if needs_developer(c) else "safe"
        if f"{sandbox}/{name}" in still:
            none[c.id] = still[f"{sandbox}/{name}"]
    return tests, console, none


# --- node ---------------------------------------------------------------------------------

NODE_SHIM = """\
const tests = {};
function test(name, fn) {
  try { fn(); tests[name] = { passed: true, message: null }; }
  catch (e) { tests[name] = { passed: false, message: e && e.name ? `${e.name}: ${e.message}` : String(e) }; }
}
const pm = { test };
"""


def node_side(cases, work):
    """The cases of node_builtins' family as node itself runs them, each in a test's function:
    {id: result}, console lines. Where a peer's sandbox differs from node, node decides."""
    picked = [c for c in cases if c.family.startswith("node:")]
    if not picked:
        return {}, []
    path = os.path.join(work, "node-cases.js")
    with open(path, "w", encoding="utf-8") as f:
        f.write(NODE_SHIM + "\n".join(generate.script_line(c) for c in picked) +
                "\nsetTimeout(() => process.stderr.write(JSON.stringify(tests)), 50);\n")
    r = run(["node", path])
    try:
        tests = json.loads(r.stderr.strip().split("\n")[-1])
    except (json.JSONDecodeError, IndexError):
        raise SystemExit(f"node failed on the built-in family:\n{r.stdout}\n{r.stderr}")
    return tests, [line for line in r.stdout.split("\n") if line.startswith("@@")]


# --- Comparison ---------------------------------------------------------------------------

def console_by_case(lines):
    out = {}
    for line in lines:
        m = re.match(r"^@@([pb]\d+)(?: (.*))?$", line, re.S)
        if m:
            out.setdefault(m.group(1), []).append(m.group(2) or "")
    return out


def result_text(t, lines):
    if t is None:
        return "no result"
    text = "pass" if t["passed"] else f"fail: {t['message']}"
    if lines:
        text += " | log: " + " / ".join(lines)
    return text


class Known:
    """One row of known-differences.md: | case | peer | Selvor | why |.

    The case cell is a case key (10 hex digits) or a regular expression over the case's
    script line; a peer or Selvor cell written `/.../` is a regular expression the result
    text must match (anywhere). Beside a key, any other text is that side's result exactly;
    beside a regular expression, it only describes it.
    """

    def __init__(self, cells):
        self.cells = cells
        self.case, self.peer, self.ours = (self.pattern(c) for c in cells[:3])
        # A row for one case holds that case's results as they were: a change shows.
        if self.case and self.case[0] == "key":
            self.peer, self.ours = (p or ("text", c.strip()) for p, c in
                                    ((self.peer, cells[1]), (self.ours, cells[2])))
        self.used = 0

    @staticmethod
    def pattern(cell):
        # A `/regex/` may be followed by words that describe it: the regex still holds.
        m = re.match(r"^\s*`(/.*/)`\s*\(", cell, re.S)
        cell = m.group(1) if m else cell.strip().strip("`")
        if re.fullmatch(r"[0-9a-f]{10}", cell):
            return ("key", cell)
        if len(cell) > 1 and cell.startswith("/") and cell.endswith("/"):
            return ("re", re.compile(cell[1:-1].replace("\\|", "|")))
        return None

    @staticmethod
    def holds(p, text, key=None):
        if p is None:
            return True
        if p[0] == "key":
            return key == p[1]
        if p[0] == "text":
            return text == p[1]
        return p[1].search(text) is not None

    def matches(self, c, peer, ours):
        if self.case is None:
            return False
        return (self.holds(self.case, generate.script_line(c), c.key) and
                self.holds(self.peer, peer) and self.holds(self.ours, ours))


def read_known():
    rows = []
    path = os.path.join(HERE, "known-differences.md")
    for line in open(path, encoding="utf-8"):
        if not line.startswith("|") or line.startswith("|--") or line.startswith("| case"):
            continue
        # A cell may hold an escaped bar.
        cells = [c.replace("\\|", "|") for c in re.split(r"(?<!\\)\|", line.strip()[1:-1])]
        if len(cells) >= 4:
            rows.append(Known(cells))
    return rows


OPEN_FILE = os.path.join(HERE, "open-differences.txt")
OPEN_HEAD = """\
# Faults in Selvor still to mend: the cases of the `peer` test's seed that give another result
# than their peer. These are not decisions; a decision or a peer's fault is a row of
# known-differences.md. Mend a case and take its line out (or rewrite the file with
# `python3 tests/tools/script-corpus/run.py --probe build/dev/bin/selvor-probe --write-open`);
# the test fails while a listed case agrees, so the list only shrinks.
"""


def read_open():
    """The open list: {key: its line}, and the run it was written for ("seed 88 2000 1000")."""
    keys, run_of = {}, None
    if not os.path.exists(OPEN_FILE):
        return keys, run_of
    for line in open(OPEN_FILE, encoding="utf-8"):
        m = re.match(r"^# run: (.*)$", line)
        if m:
            run_of = m.group(1).strip()
        m = re.match(r"^([0-9a-f]{10})\b", line)
        if m:
            keys[m.group(1)] = line.rstrip("\n")
    return keys, run_of


def write_open(run_of, diffs):
    with open(OPEN_FILE, "w", encoding="utf-8") as f:
        f.write(OPEN_HEAD + f"# run: {run_of}\n")
        for c, _, _ in sorted(diffs, key=lambda d: (d[0].family, d[0].id)):
            f.write(f"{c.key} {c.id} {c.family}\n")


def main():
    # A case's script may hold half of a surrogate pair, which UTF-8 cannot print as it is.
    if hasattr(sys.stdout, "reconfigure"):
        sys.stdout.reconfigure(errors="backslashreplace")
    ap = argparse.ArgumentParser()
    ap.add_argument("--probe", required=True)
    ap.add_argument("--seed", type=int, default=88)
    ap.add_argument("--postman", type=int, default=2000)
    ap.add_argument("--bruno", type=int, default=1000)
    ap.add_argument("--batch", type=int, default=100)
    ap.add_argument("--work", help="keep the collections and the peers' reports here")
    ap.add_argument("--show", type=int, default=1000, help="differences to print")
    ap.add_argument("--table-rows", action="store_true",
                    help="also print each difference as a row for known-differences.md")
    ap.add_argument("--show-open", action="store_true",
                    help="also print the differences open-differences.txt holds")
    ap.add_argument("--write-open", action="store_true",
                    help="rewrite open-differences.txt with this run's unlisted differences")
    ap.add_argument("--family", help="run only the cases of the families this finds")
    a = ap.parse_args()
    this_run = f"seed {a.seed} {a.postman} {a.bruno}"
    for need in (BRU, os.path.join(NEWMAN_MODULES, "newman")):
        if (a.bruno if need == BRU else a.postman) and not os.path.exists(need):
            raise SystemExit(f"{need} is missing: run scripts/setup")

    work = a.work or tempfile.mkdtemp(prefix="script-corpus-")
    if not a.work:
        TEMP_DIRS.append(work)
    os.makedirs(work, exist_ok=True)
    server, base = start_server()
    cases = generate.generate(a.seed, a.postman, a.bruno)
    if a.family:
        cases = [c for c in cases if re.search(a.family, c.family)]
    pm_cases = [c for c in cases if c.syntax == "postman"]
    bru_cases = [c for c in cases if c.syntax == "bruno"]

    peer_tests, peer_console, ours_tests, ours_console, errors = {}, [], {}, [], {}
    # Bruno cases the runner gives no result for: neither a difference nor an agreement.
    no_peer_result = {}
    flagged = []
    if pm_cases:
        reqs = batches(pm_cases, a.batch)
        coll_file = os.path.join(work, "corpus.postman_collection.json")
        with open(coll_file, "w", encoding="utf-8") as f:
            json.dump(postman_collection(reqs, base), f, ensure_ascii=False, indent=1)
        t, c = newman_side(coll_file, work)
        peer_tests.update(t)
        peer_console += c
        pm_work = os.path.join(work, "selvor-postman")
        os.makedirs(pm_work, exist_ok=True)
        t, c, e, f = selvor_side(a.probe, coll_file, pm_work, [n + ".yml" for n, _, _ in reqs])
        flagged += f
        ours_tests.update(t)
        ours_console += c
        errors.update(e)
    if bru_cases:
        reqs = batches(bru_cases, a.batch)
        folder = os.path.join(work, "corpus-bruno")
        shutil.rmtree(folder, ignore_errors=True)
        rels = bruno_folder(reqs, base, folder)
        t, c, failed = bruno_side(folder, work)
        peer_tests.update(t)
        peer_console += c
        if failed:
            t, c, no_peer_result = bruno_split(reqs, failed, base, work)
            peer_tests.update(t)
            peer_console += c
        bru_work = os.path.join(work, "selvor-bruno")
        os.makedirs(bru_work, exist_ok=True)
        t, c, e, f = selvor_side(a.probe, folder, bru_work, rels)
        flagged += f
        ours_tests.update(t)
        ours_console += c
        errors.update(e)
    server.shutdown()
    node_tests, node_console = node_side(cases, work)
    node_lines = console_by_case(node_console)

    peer_lines = console_by_case(peer_console)
    ours_lines = console_by_case(ours_console)
    known = read_known()
    open_keys, open_run = read_open()
    if a.write_open:
        if a.family:
            raise SystemExit("--write-open writes the whole run's list: leave out --family")
        if open_run and open_run != this_run:
            raise SystemExit(f"open-differences.txt is for {open_run}; this run is {this_run}")
        open_keys = {}
    diffs, listed, told, still_open, mended, node_decides = [], [], [], [], [], []
    no_result = []
    for c in cases:
        if c.syntax == "bruno" and c.id in no_peer_result:
            no_result.append(c)
            continue
        p, o = peer_tests.get(c.id), ours_tests.get(c.id)
        pl, ol = peer_lines.get(c.id, []), ours_lines.get(c.id, [])
        same = (p is not None and o is not None and p["passed"] == o["passed"] and
                (p["passed"] or (p["message"] or "") == (o["message"] or "")) and pl == ol)
        if same:
            if c.key in open_keys:
                mended.append(c)
            continue
        pr, orr = result_text(p, pl), result_text(o, ol)
        if c.family.startswith("node:") and c.id in node_tests and \
                result_text(node_tests[c.id], node_lines.get(c.id, [])) == orr:
            # The peer's sandbox differs from node; Selvor gives node's result.
            node_decides.append((c, pr, orr))
            if c.key in open_keys:
                mended.append(c)
            continue
        said = next((f for f in flagged if f in c.body), None)
        if said:
            # The import said it could not translate this: not a silent difference.
            told.append((c, said))
            continue
        row = next((k for k in known if k.matches(c, pr, orr)), None)
        if row:
            row.used += 1
            listed.append((c, pr, orr))
            if c.key in open_keys:
                # A decision now, not a fault still open: the open list drops it.
                mended.append(c)
        elif c.key in open_keys:
            still_open.append((c, pr, orr))
        else:
            diffs.append((c, pr, orr))
    if a.write_open:
        write_open(this_run, diffs)
        print(f"wrote {len(diffs)} open differences to {OPEN_FILE}")
        still_open, diffs = diffs, []
    # At the run the list was written for, a listed key the run no longer makes is stale.
    run_keys = {c.key for c in cases}
    stale = (sorted(k for k in open_keys if k not in run_keys)
             if open_run == this_run and not a.family else [])

    print(f"seed {a.seed}: {len(pm_cases)} Postman and {len(bru_cases)} Bruno cases; "
          f"{len(diffs)} differences not in the table, {len(listed)} listed ones, "
          f"{len(still_open)} open faults (open-differences.txt)")
    if no_result:
        print(f"  {len(no_result)} Bruno cases the Bruno runner gives no result for (it fails "
              "their script whole, even alone), not compared: "
              + ", ".join(f"{c.id} ({no_peer_result[c.id]})" for c in no_result))
    if node_decides:
        print(f"  {len(node_decides)} built-in cases where the peer differs from node and Selvor "
              "gives node's result: "
              + ", ".join(sorted(set(c.family[5:] for c, _, _ in node_decides))))
    if told:
        print(f"  {len(told)} differ where the import said it could not translate: "
              + ", ".join(sorted(set(t for _, t in told))))
    for k in known:
        if k.used:
            print(f"  listed {k.used:4d}: {k.cells[3].strip()[:90]}")
    for err_req, err in errors.items():
        print(f"request error in {err_req}: {err}")
    shown = diffs + (still_open if a.show_open else [])
    for c, pr, orr in shown[:a.show]:
        mark = " (open)" if c.key in open_keys else ""
        print(f"\n{c.id} {c.key} [{c.family}]{mark} {c.endpoint}\n  {generate.script_line(c)}\n"
              f"  peer:   {pr}\n  selvor: {orr}")
    if a.table_rows and diffs:
        print("\nrows for known-differences.md (write the reason; keep only decisions and "
              "peers' faults):")
        for c, pr, orr in diffs:
            cell = lambda t: t.replace("|", "\\|").replace("\n", " ")
            print(f"| `{c.key}` | {cell(pr)} | {cell(orr)} | WHY |")
    by_family = collections.Counter(c.family.split(" ")[0] for c, _, _ in shown)
    if shown:
        print("\nby family:")
        for fam, n in sorted(by_family.items(), key=lambda x: (-x[1], x[0])):
            print(f"  {n:4d} {fam}")
    if mended or stale:
        print(f"\n{len(mended)} cases of open-differences.txt now agree with their peer or "
              f"are rows of known-differences.md, {len(stale)} are no longer generated; "
              "take them out:")
        for c in mended:
            print(f"  {open_keys[c.key]}")
        for k in stale:
            print(f"  {open_keys[k]}")
        print("or rewrite the list: python3 tests/tools/script-corpus/run.py --probe "
              f"{a.probe} --seed {a.seed} --postman {a.postman} --bruno {a.bruno} --write-open")
    if a.work:
        print(f"\nwork folder: {work}")
    return 1 if diffs or mended or stale else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    finally:
        for leftover in TEMP_DIRS:
            shutil.rmtree(leftover, ignore_errors=True)
