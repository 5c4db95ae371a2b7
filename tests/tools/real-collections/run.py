#!/usr/bin/env python3
"""Runs the shared fixtures' real collections through newman or the Bruno runner and through
Selvor's runner, side by side, and compares.

usage: run.py --probe SELVOR_PROBE [--set SET] [--only REGEX] [--work DIR] [--jobs N]
             [--shard K/N --results DIR] [--table-rows]
       run.py --check-open DIR

The collections: the reductions of cases/ (set `cases`), the shared fixtures' published ones
(set `published`) and the users' real collections of real-collections/, real-collections-2/
and real-collections-3/ (sets `real`, `real-2` and `real-3`): each run once (over its data
file's rows where it ships one) and once more with three iterations. `--shard K/N` runs the
K-th of N lists of the runs, dealt by the times of run-times.txt; each shard writes what it ran
and matched into `--results`, and `--check-open` reads them all at the end.

Every request of a collection, and every URL its scripts name, goes to one local server that
answers any path and method alike: literal hosts in the collection's text become the server's
origin, and an environment (the collection's own first one, or one of ours) sets each variable
that starts a request's URL to it; form parts that read files the fixtures do not carry are
left out. Both sides run the same copy with the same environment.
Compared, for each run of a request (keyed by iteration, its folders and name, and how many
times it ran before in the iteration): each test's verdict and failure message, paired by
the tests' names (a row one side lacks shifts none after it), and the console lines; then the order the requests ran in, and at the end of the
run every variable's value and type (Postman: the
environment, collection variables and globals; Bruno: the environment and the scripts' own
variables, read by a last request only the peer runs).
A difference whose two sides are alike but for digits (random and time values: neither side's
clock nor random source is fixed) is counted apart. One a row of known-differences.md holds is
listed; one a row of open-differences.md holds is a fault still to mend; any other makes the
exit status 1, and so does an open row that nothing matches any more once all its runs were
made (in this run, or over the shards for --check-open).
"""

import argparse
import concurrent.futures
from collections import Counter
import difflib
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import yaml

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
NEWMAN_MODULES = os.path.join(ROOT, "third_party", "newman", "node_modules")
BRU = os.path.join(ROOT, "third_party", "bruno", "node_modules", ".bin", "bru")


def shared_fixtures():
    for up in ("..", os.path.join("..", "..")):
        d = os.path.abspath(os.path.join(ROOT, up, "shared", "fixtures"))
        if os.path.isdir(d):
            return d
    raise SystemExit("the shared fixtures folder (../shared/fixtures) is missing")


# One collection of the corpus: its kind ("postman", "bruno" for a YAML folder, "bru" for a
# folder of .bru files), its name, its file or folder, and a Postman collection's own
# environment and data files (None where it ships none).
def entry(kind, name, source, env=None, data=None):
    return {"kind": kind, "name": name, "source": source, "env": env, "data": data}


def published(fixtures):
    out = []
    pm = os.path.join(fixtures, "postman")
    for f in sorted(os.listdir(pm)):
        if f.endswith(".json"):
            out.append(entry("postman", f[:-len(".postman_collection.json")], os.path.join(pm, f)))
    oc = os.path.join(fixtures, "opencollection")
    for d in sorted(os.listdir(oc)):
        if os.path.isdir(os.path.join(oc, d)):
            out.append(entry("bruno", d, os.path.join(oc, d)))
    # The Bruno runner's own folders (.bru files) that carry scripts or tests.
    bru = os.path.join(fixtures, "import", "bruno")
    for d in sorted(os.listdir(bru)) if os.path.isdir(bru) else []:
        folder = os.path.join(bru, d)
        if os.path.exists(os.path.join(folder, "bruno.json")) and carries_scripts(folder):
            out.append(entry("bru", d, folder))
    return out


def users(folder):
    """A folder of users' collections: `postman/<id>.json` beside its `<id>__env.json` and
    `<id>__data.csv|json`, and `bruno/<owner>__<repo>/` (a .bru folder, or a YAML one)."""
    out = []
    pm = os.path.join(folder, "postman")
    files = set(os.listdir(pm)) if os.path.isdir(pm) else set()
    for f in sorted(files):
        if not f.endswith(".json") or re.search(r"__(env|data)\.json$", f):
            continue
        id_ = f[:-len(".json")]
        data = next((d for d in (id_ + "__data.csv", id_ + "__data.json") if d in files), None)
        out.append(entry("postman", id_, os.path.join(pm, f),
                         os.path.join(pm, id_ + "__env.json") if id_ + "__env.json" in files
                         else None, os.path.join(pm, data) if data else None))
    bru = os.path.join(folder, "bruno")
    for d in sorted(os.listdir(bru)) if os.path.isdir(bru) else []:
        root = os.path.join(bru, d)
        if os.path.exists(os.path.join(root, "bruno.json")):
            out.append(entry("bru", d, root))
        elif os.path.exists(os.path.join(root, "opencollection.yml")):
            out.append(entry("bruno", d, root))
    return out


def collections(fixtures, set_):
    if set_ == "published":
        return published(fixtures)
    if set_ == "cases":
        return users(os.path.join(HERE, "cases"))
    return users(os.path.join(fixtures, {"real": "real-collections",
                                         "real-2": "real-collections-2",
                                         "real-3": "real-collections-3"}[set_]))


SETS = ("cases", "published", "real", "real-2", "real-3")
# The iteration counts each collection runs with: once (its data file's rows where it ships
# one), then three times.
ITERATIONS = (None, 3)


# Collections the test leaves out until their differences are mended or recorded (`--only`
# runs them). None at present.
NOT_YET_COMPARED = set()

# Runs that are not compared (collection, iterations) and why: they would hold their entry for
# minutes and leave no result to compare.
NOT_COMPARED = {
    ("baotram204__Restful-Booking__Restful_Booker", 1): "never ends against the local server",
    ("baotram204__Restful-Booking__Restful_Booker", 3): "never ends against the local server",
    ("lleks__Postman-Automation-GoogleAPI__GoogleMapsAPI", 1): "never ends against the local server",
    ("lleks__Postman-Automation-GoogleAPI__GoogleMapsAPI", 3): "never ends against the local server",
}

# Texts of a collection changed in both sides' copies, as its hosts are: (collection, pattern,
# replacement). A wait the collection makes proves nothing of either runner.
REWRITES = [
    # Five busy waits of 90 s (the collection's `cip_settle_wait_ms`, which bru.getVar never
    # reads), each side: cut to a second.
    ("leoapsilva__banking", r"\|\| 90000\b", "|| 1000"),
    # A 60 s pause while a token is not set, which against the local server it never is.
    ("David-Lang__poc-secrets-bruno-collection", r"setTimeout\(resolve, 60000\)",
     "setTimeout(resolve, 600)"),
]


def rewritten(source, text):
    for name, pattern, replacement in REWRITES:
        if os.path.basename(source.rstrip(os.sep)).startswith(name) or \
                f"{os.sep}{name}{os.sep}" in source:
            text = re.sub(pattern, replacement, text)
    return text

# How long each run took when last recorded (`--record-times`), which the shards are dealt
# by; a run not recorded counts as RUN_COST.
TIMES = os.path.join(HERE, "run-times.txt")
RUN_COST = 10.0


def read_times():
    out = {}
    if os.path.exists(TIMES):
        for line in open(TIMES, encoding="utf-8"):
            parts = line.split(None, 2)
            if len(parts) == 3 and not line.startswith("#"):
                out[(parts[2].strip(), int(parts[1]))] = float(parts[0])
    return out


def dealt(runs, shards, times):
    """The runs in `shards` lists of about equal time: the longest first, each to the list
    with the least so far (and within a list, the longest first)."""
    cost = lambda r: times.get((r[0]["name"], r[1] or 1), RUN_COST)
    lists, totals = [[] for _ in range(shards)], [0.0] * shards
    for r in sorted(runs, key=lambda r: (-cost(r), r[0]["name"], r[1] or 1)):
        at = totals.index(min(totals))
        lists[at].append(r)
        totals[at] += cost(r)
    return lists


def carries_scripts(folder):
    for top, _, files in os.walk(folder):
        for f in files:
            if f.endswith(".bru") and re.search(
                    r"^(tests|script:pre-request|script:post-response|assert) \{",
                    open(os.path.join(top, f), encoding="utf-8").read(), re.M):
                return True
    return False


# --- The server ---------------------------------------------------------------------------

BODY = json.dumps({"ok": True}).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self):
        n = int(self.headers.get("Content-Length") or 0)
        if n:
            self.rfile.read(n)
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(BODY)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(BODY)

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = do_HEAD = do_OPTIONS = answer

    def log_message(self, *args):
        pass


def start_server():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


# --- Pointing a collection at the server ------------------------------------------------

# Any literal origin but those of schemas, which scripts and files name and never fetch.
HOST = re.compile(r"https?://(?!(?:json-schema\.org|schema\.getpostman\.com)\b)"
                  r"[A-Za-z0-9.-]+(?::\d+)?")
LEADING_VAR = re.compile(r"^\s*\{\{([^{}]+)\}\}")


def point_at(text, origin):
    return HOST.sub(origin, text)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


# --- Postman ------------------------------------------------------------------------------

def postman_environment(env_file, names, origin):
    """The rows both sides run with: the collection's own environment's enabled values (its
    hosts at `origin`), then each variable that starts a URL set to `origin`."""
    rows = []
    if env_file:
        doc = json.loads(point_at(open(env_file, encoding="utf-8").read(), origin))
        for v in doc.get("values") or []:
            if v.get("enabled", True) and v.get("key") and v["key"] not in names:
                value = v.get("value")
                rows.append((v["key"], value if isinstance(value, str) else
                             "" if value is None else json.dumps(value)))
    return rows + [(n, origin) for n in names]


def url_text(url):
    """A URL map without its raw text, written as the map's parts say (as newman's URL
    object writes itself)."""
    part = lambda v: ".".join(v) if isinstance(v, list) else (v or "")
    text = (url["protocol"] + "://" if url.get("protocol") else "") + part(url.get("host"))
    if url.get("port"):
        text += ":" + str(url["port"])
    path = url.get("path")
    if path:
        text += "/" + ("/".join(p if isinstance(p, str) else (p or {}).get("value", "")
                                for p in path) if isinstance(path, list) else path.lstrip("/"))
    query = [q for q in url.get("query") or [] if isinstance(q, dict) and not q.get("disabled")]
    if query:
        text += "?" + "&".join(q.get("key") or "" if q.get("value") is None else
                               f"{q.get('key') or ''}={q['value']}" for q in query)
    return text


def postman_copy(source, origin, into):
    """The collection with its hosts at `origin` (URL maps become their raw text, which both
    sides read alike) and the names of the variables that start a URL."""
    doc = json.loads(rewritten(source, point_at(open(source, encoding="utf-8").read(), origin)))
    # The Postman API's export (and a run's export beside its environment) holds the collection
    # under "collection"; the import reads it there, newman runs it as one with no requests.
    if "item" not in doc and isinstance(doc.get("collection"), dict) and \
            "item" in doc["collection"]:
        doc = doc["collection"]
    names = set()

    def walk(items):
        for it in items:
            walk(it.get("item", []))
            req = it.get("request")
            if not isinstance(req, dict):
                continue
            # A form part that reads a file the collection does not carry: newman leaves it
            # out with a warning, Selvor asks first, which no one answers in a headless run.
            body = req.get("body")
            if isinstance(body, dict) and isinstance(body.get("formdata"), list):
                body["formdata"] = [p for p in body["formdata"] if p.get("type") != "file"]
            url = req.get("url")
            if isinstance(url, dict):
                url = req["url"] = url.get("raw") or url_text(url)
            m = LEADING_VAR.match(url or "")
            if m:
                names.add(m.group(1))
    walk(doc.get("item", []))
    path = os.path.join(into, "collection.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False)
    return path, sorted(names)


def newman_side(coll, rows, iterations, data, work):
    env = os.path.join(work, "environment.json")
    with open(env, "w", encoding="utf-8") as f:
        json.dump({"name": "peer", "values": [
            {"key": k, "value": v, "type": "default", "enabled": True} for k, v in rows]}, f)
    out = os.path.join(work, "newman.json")
    r = run(["node", os.path.join(HERE, "newman_run.js"), NEWMAN_MODULES, coll, env, out,
             str(iterations or "-"), data or ""], timeout=600)
    if r.returncode != 0 or not os.path.exists(out):
        raise RuntimeError(f"newman failed on {coll}:\n{r.stdout}\n{r.stderr}")
    doc = json.load(open(out, encoding="utf-8"))
    reqs = [{"iteration": q["iteration"], "name": " › ".join(q["path"]), "tests": q["tests"],
             "console": q["console"]} for q in doc["requests"]]
    return reqs, doc["variables"]


def selvor_postman(probe, coll, rows, run_args, work):
    data = os.path.join(work, "data")
    imp = run([probe, "app", "import", coll, "--data", data], timeout=300)
    if imp.returncode != 0:
        raise RuntimeError(f"selvor import failed on {coll}:\n{imp.stdout}\n{imp.stderr}")
    root = os.path.join(data, "imported-collections")
    folder = os.path.join(root, os.listdir(root)[0])
    os.makedirs(os.path.join(folder, "environments"), exist_ok=True)
    with open(os.path.join(folder, "environments", "peer.yml"), "w", encoding="utf-8") as f:
        yaml.safe_dump({"name": "peer", "variables": [{"name": k, "value": v}
                                                      for k, v in rows]}, f)
    return selvor_run(probe, folder, "peer", run_args)


# --- Bruno --------------------------------------------------------------------------------

DUMP_NAME = "zz peer variables"
DUMP_SCRIPT = """\
const typed = (scope, all) => Object.keys(all || {}).map((name) => {
  const value = all[name];
  const type = value === null ? "null" : Array.isArray(value) ? "array" : typeof value;
  return { scope, name, type, value: value === undefined ? null : value };
});
console.log("@@VARS " + JSON.stringify([].concat(
  typed("environment", bru.getAllEnvVars()), typed("local", bru.getAllVars()))));
"""


def pointed_copy(source, origin, into, ext, url_variable):
    """Copies the folder with its files of `ext` pointed at `origin`; gives the variables that
    start a URL there (`url_variable`'s group)."""
    shutil.copytree(source, into)
    names = set()
    for top, _, files in os.walk(into):
        os.chmod(top, 0o755)
        for f in files:
            p = os.path.join(top, f)
            os.chmod(p, 0o644)
            if not f.endswith(ext):
                continue
            text = rewritten(source, point_at(open(p, encoding="utf-8").read(), origin))
            with open(p, "w", encoding="utf-8") as out:
                out.write(text)
            names.update(m.group(1) for m in re.finditer(url_variable, text, re.M))
    return names


def bruno_copy(source, origin, into):
    """A copy with its hosts at `origin` and an environment that sets each variable starting a
    URL there; gives the environment's file and name."""
    names = pointed_copy(source, origin, into, ".yml", r"^\s*url:\s*[\"']?\{\{([^{}]+)\}\}")
    envs = os.path.join(into, "environments")
    files = sorted(f for f in os.listdir(envs) if f.endswith(".yml")) if os.path.isdir(envs) else []
    if files:
        path = os.path.join(envs, files[0])
        doc = yaml.safe_load(open(path, encoding="utf-8")) or {}
    else:
        os.makedirs(envs, exist_ok=True)
        path = os.path.join(envs, "peer.yml")
        doc = {"name": "peer", "variables": []}
    rows = doc.setdefault("variables", []) or []
    doc["variables"] = rows
    for n in sorted(names):
        row = next((r for r in rows if r.get("name") == n), None)
        if row is None:
            rows.append({"name": n, "value": origin})
        else:
            row["value"] = origin
    with open(path, "w", encoding="utf-8") as f:
        yaml.safe_dump(doc, f, allow_unicode=True, sort_keys=False)
    # The Bruno runner finds an environment by its file, Selvor by its name.
    return os.path.relpath(path, into), doc.get("name") or os.path.splitext(os.path.basename(path))[0]


def bru_copy(source, origin, into):
    """A .bru folder with its hosts at `origin`; gives the environment's name (its file's,
    None when the folder has none) and the variables that start a URL."""
    names = pointed_copy(source, origin, into, ".bru", r"^\s*url:\s*\{\{([^{}]+)\}\}")
    envs = os.path.join(into, "environments")
    files = sorted(f for f in os.listdir(envs) if f.endswith(".bru")) if os.path.isdir(envs) else []
    if not files:
        os.makedirs(envs, exist_ok=True)
        with open(os.path.join(envs, "peer.bru"), "w", encoding="utf-8") as f:
            f.write("vars {\n}\n")
        files = ["peer.bru"]
    # The URL variables, written into the environment both sides read.
    path = os.path.join(envs, files[0])
    text = open(path, encoding="utf-8").read()
    for n in sorted(names):
        text, hits = re.subn(r"^(\s*)~?" + re.escape(n) + r":.*$", lambda m: f"{m.group(1)}{n}: {origin}",
                             text, flags=re.M)
        if not hits:
            text = re.sub(r"^vars \{\n", lambda m: m.group(0) + f"  {n}: {origin}\n", text, count=1,
                          flags=re.M)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return files[0][:-len(".bru")]


def add_dump_request(folder, origin):
    if os.path.exists(os.path.join(folder, "bruno.json")):
        code = "\n".join("  " + line for line in DUMP_SCRIPT.splitlines())
        with open(os.path.join(folder, "zz-peer-variables.bru"), "w", encoding="utf-8") as f:
            f.write(f"meta {{\n  name: {DUMP_NAME}\n  type: http\n  seq: 999999\n}}\n\n"
                    f"get {{\n  url: {origin}/\n}}\n\nscript:post-response {{\n{code}\n}}\n")
        return
    with open(os.path.join(folder, "zz-peer-variables.yml"), "w", encoding="utf-8") as f:
        yaml.safe_dump({"info": {"name": DUMP_NAME, "type": "http", "seq": 999999},
                        "http": {"method": "GET", "url": origin + "/"},
                        "runtime": {"scripts": [{"type": "after-response", "code": DUMP_SCRIPT}]}},
                       f, sort_keys=False)


def folder_names(root, parts):
    """The folders of a path as the collection names them: a folder.bru's meta name (a .bru
    folder), else the directory's own name."""
    out, at = [], root
    for d in parts:
        at = os.path.join(at, d)
        name = d
        f = os.path.join(at, "folder.bru")
        if os.path.exists(f):
            with open(f, encoding="utf-8") as fh:
                text = fh.read()
            m = re.search(r"^meta \{\n(?:(?!\}\n).*\n)*?\s*name:\s*(.*?)\s*$", text, re.M)
            if m and m.group(1):
                name = m.group(1)
        out.append(name)
    return out


def bruno_side(folder, env, origin, iterations, work):
    add_dump_request(folder, origin)
    report = os.path.join(work, "bru.json")
    env_vars = dict(os.environ, BRU_MODULES=os.path.join(ROOT, "third_party", "bruno", "node_modules"),
                    NODE_OPTIONS="--require " + os.path.join(HERE, "bru_console.js"))
    env_args = ["--env", env] if os.path.exists(os.path.join(folder, "bruno.json")) else \
        ["--env-file", env]
    count = ["--iteration-count", str(iterations)] if iterations else []
    r = run([BRU, "run", "-r", *env_args, *count, "--reporter-json", report], cwd=folder,
            timeout=600, env=env_vars)
    try:
        iterations_run = json.load(open(report, encoding="utf-8"))
    except (OSError, ValueError):
        raise RuntimeError(f"bru run failed in {folder} ({r.returncode}):\n{r.stdout[-3000:]}\n"
                           f"{r.stderr[-3000:]}")
    results = []
    for at, it in enumerate(iterations_run):
        for res in it["results"]:
            res.setdefault("iterationIndex", it.get("iterationIndex", at))
            results.append(res)
    # Each request's lines, by its file, in the order the runner started them.
    runs, variables = [], []
    for line in r.stdout.split("\n"):
        if line.startswith("@@R "):
            runs.append((os.path.relpath(json.loads(line[len("@@R "):]), folder), []))
        elif line.startswith("@@C "):
            text = json.loads(line[len("@@C "):])
            if text.startswith("@@VARS "):
                variables = json.loads(text[len("@@VARS "):])
            elif runs:
                runs[-1][1].append(text)
    console_of = {}
    for i, res in enumerate(results):
        # The runner names a .bru request's path without its ending.
        at = next((n for n, (p, _) in enumerate(runs)
                   if p in (res["path"], res["path"] + ".bru")), None)
        if at is not None:
            console_of[i] = runs.pop(at)[1]
    reqs = []
    for i, res in enumerate(results):
        if res["name"] == DUMP_NAME:
            continue
        tests = []
        for t in res.get("preRequestTestResults", []) + res.get("postResponseTestResults", []) + \
                res.get("assertionResults", []) + res.get("testResults", []):
            # An assertion row is reported by its two sides; Selvor names it "<lhs> <rhs>".
            name = t.get("description") or (
                f"{t.get('lhsExpr')} {t.get('rhsExpr')}" if "lhsExpr" in t else "")
            tests.append({"name": name, "passed": t["status"] == "pass", "skipped":
                          t["status"] == "skip", "message": t.get("error")})
        # Its folders as the path names them, then its own name.
        folders = folder_names(folder, res["path"].split("/")[:-1])
        # A request the runner did not send: its before-request script failed (or the
        # exchange did), the error its only word.
        unsent = res.get("error") if (res.get("response") or {}).get("status") == "error" else None
        reqs.append({"iteration": res.get("iterationIndex", 0),
                     "name": " › ".join(folders + [res["name"]]),
                     "tests": tests, "console": console_of.get(i, []), "unsent": unsent})
    return reqs, variables


# --- Selvor -------------------------------------------------------------------------------

def selvor_bru(probe, folder, env, run_args, work):
    """A .bru folder as a user brings it in: imported, then run with the same environment."""
    data = os.path.join(work, "data")
    imp = run([probe, "app", "import", folder, "--data", data], timeout=300)
    if imp.returncode != 0:
        raise RuntimeError(f"selvor import failed on {folder}:\n{imp.stdout}\n{imp.stderr}")
    root = os.path.join(data, "imported-collections")
    return selvor_run(probe, os.path.join(root, os.listdir(root)[0]), env, run_args)


SENT = re.compile(r"^(PASS|FAIL) (\d+) (.*) (?:\d+|-) \d+ms \d+B(?: error: .*)?$")
SKIPPED = re.compile(r"^SKIP (\d+) (.*)$")
RESULT_START = re.compile(r"^(PASS|FAIL|SKIP|NOTE|VAR|Run) ")


def selvor_run(probe, folder, env, run_args):
    ran = run([probe, "runner", "run", folder, "--env", env, "--details", *run_args],
              timeout=600)
    reqs, variables, current = [], [], None
    names = None
    for line in ran.stdout.split("\n"):
        if line.startswith("  console "):
            current["console"].append(json.loads(line[len("  console "):]))
        elif line.startswith("  tests "):
            current["tests"] = json.loads(line[len("  tests "):])
            if current.get("unsent") is not None:
                current["tests"].insert(0, {"name": "before-request script", "passed": False,
                                            "skipped": False, "message": current["unsent"]})
        elif line.startswith("VAR "):
            _, scope, rest = line.split(" ", 2)
            name, pos = json.JSONDecoder().raw_decode(rest)
            type_, value = rest[pos:].strip().split(" ", 1)
            variables.append({"scope": scope, "name": name, "type": type_,
                              "value": json.loads(value)})
        elif (m := SENT.match(line)):
            error = re.search(r" error: before-request script: (.*)$", line)
            failed = re.search(r" error: (.*)$", line)
            current = {"iteration": int(m.group(2)), "name": m.group(3),
                       "tests": [], "console": [], "unsent": error.group(1) if error else None,
                       "no_response": failed.group(1) if failed and not error else None}
            reqs.append(current)
        elif (m := SKIPPED.match(line)):
            # "SKIP <iteration> <folder › … › name> <reason>": the name is the longest request
            # name the line holds there.
            if names is None:
                names = request_names(probe, folder)
            where = " › " + m.group(2)
            leaf = next((n for n in names if (" › " + n + " ") in where), None)
            path = where[3:where.index(" › " + leaf + " ") + 3 + len(leaf)] if leaf else where[3:]
            current = {"iteration": int(m.group(1)), "console": [], "tests": [], "unsent": None,
                       "name": path}
            reqs.append(current)
        elif current is not None and current["unsent"] is not None and line and \
                not line.startswith("  ") and not RESULT_START.match(line):
            # The rest of a message of several lines.
            current["unsent"] += "\n" + line
    if not reqs and ran.returncode != 0:
        raise RuntimeError(f"selvor runner failed on {folder}:\n{ran.stdout}\n{ran.stderr}")
    return reqs, variables


def request_names(probe, folder):
    plan = run([probe, "runner", "plan", folder])
    rows = json.loads(plan.stdout)["rows"]
    return sorted({r["name"] for r in rows if r["kind"] == "request"}, key=len, reverse=True)


# --- Comparison ---------------------------------------------------------------------------

def keyed(reqs):
    out, seen = {}, {}
    for q in reqs:
        k = (q["iteration"], q["name"])
        seen[k] = seen.get(k, 0) + 1
        out[(q["iteration"], q["name"], seen[k])] = q
    return out


def test_text(t):
    if t is None:
        return "no test"
    if t.get("skipped"):
        return f"skip {t['name']}"
    return f"pass {t['name']}" if t["passed"] else f"fail {t['name']}: {t.get('message') or ''}"


# The Bruno runner's row for a script that threw, and the row Selvor shows for it.
SCRIPT_ROWS = {"Pre-Request Script Error": "before-request script",
               "Post-Response Script Error": "after-response script",
               "Test Script Error": "tests script"}


def script_rows_agree(peer, ours):
    """A script's error on both sides, told alike but for the row's name and the error's
    class name, which Selvor writes before the message and the Bruno runner does not."""
    if not peer or not ours or peer["passed"] or ours["passed"]:
        return False
    if SCRIPT_ROWS.get(peer["name"]) != ours["name"]:
        return False
    return re.sub(r"^\w*Error: ", "", ours.get("message") or "") == (peer.get("message") or "")


def by_name(na, nb):
    """For each of `na`, the place in `nb` of the test of its name (the k-th of that name)."""
    free = {}
    for j, n in enumerate(nb):
        free.setdefault(n, []).append(j)
    return [free[n].pop(0) for n in na]


def aligned(na, nb):
    """The two lists of test names paired up, the rows one side lacks paired with None, so a
    missing or extra row shifts none of the rows after it."""
    pairs = []
    for tag, i1, i2, j1, j2 in difflib.SequenceMatcher(None, na, nb, autojunk=False).get_opcodes():
        n = max(i2 - i1, j2 - j1) if tag == "replace" else 0
        if tag == "equal":
            pairs += zip(range(i1, i2), range(j1, j2))
        elif tag == "replace":
            pairs += [(i1 + k if i1 + k < i2 else None, j1 + k if j1 + k < j2 else None)
                      for k in range(n)]
        elif tag == "delete":
            pairs += [(i, None) for i in range(i1, i2)]
        else:
            pairs += [(None, j) for j in range(j1, j2)]
    return pairs


def var_text(v):
    return "unset" if v is None else f"{v['type']} {json.dumps(v['value'], ensure_ascii=False)}"


def compare(name, peer, ours, peer_vars, our_vars, scopes, same=None):
    """Each difference: (what, peer text, Selvor text); `same` (a list of one count) counts the
    peer's tests that gave the same result in Selvor."""
    diffs = []
    same = same if same is not None else [0]
    # The import keeps a folder's request names apart ("get", "get_1"); newman and the Bruno
    # runner run two requests of one name, which the keys tell apart by their count. Only a
    # name whose namesake Selvor ran too, where the peer ran that name more often, is read so.
    ran = lambda reqs: Counter((q["iteration"], q["name"]) for q in reqs)
    peer_runs, our_runs = ran(peer), ran(ours)
    for q in ours:
        m = re.match(r"^(.*)_\d+$", q["name"])
        base = m and (q["iteration"], m.group(1))
        if m and q["name"] not in {k[1] for k in peer_runs} and our_runs[base] and \
                peer_runs[base] > our_runs[base]:
            q["name"] = m.group(1)
    p, o = keyed(peer), keyed(ours)
    # The order the requests ran in: the first place where the two differ.
    po, oo = [k for k in p if k in o], [k for k in o if k in p]
    for i, (x, y) in enumerate(zip(po, oo)):
        if x != y:
            diffs.append((f"order {i + 1}", f"{x[0]} {x[1]} #{x[2]}", f"{y[0]} {y[1]} #{y[2]}"))
            break
    for k in list(p) + [k for k in o if k not in p]:
        where = f"{k[0]} {k[1]} #{k[2]}"
        a, b = p.get(k), o.get(k)
        if a is None or b is None:
            diffs.append((f"request {where}", "ran" if a else "did not run",
                          "ran" if b else "did not run"))
            continue
        if b.get("unsent") is not None and a.get("unsent") is not None and \
                re.sub(r"^\w*Error: ", "", b["unsent"]) == a["unsent"]:
            # Neither sent it, for the same before-request script error (the Bruno runner's
            # way, which Selvor follows for Bruno scripts).
            continue
        if b.get("unsent") is not None:
            # Selvor does not send a request whose before-request script failed: one
            # difference for the request, whatever its tests and console lines would be.
            if a["tests"][:1] == b["tests"][:1]:
                peer_text = "sent after the same before-request script error"
            else:
                peer_text = "sent: " + (test_text(a["tests"][0]) if a["tests"] else "no test")
            diffs.append((f"unsent {where}", peer_text, f"not sent: {b['unsent']}"))
            continue
        if b.get("no_response") is not None and \
                all(t["name"] == "before-request script" for t in b["tests"]):
            # The exchange failed: Selvor runs no tests without a response, newman runs them
            # against an empty one (a failed before-request script's row comes before).
            diffs.append((f"noresponse {where}", f"tests run: {len(a['tests'])}",
                          f"error: {b['no_response']}"))
            continue
        ta_all, tb_all = [test_text(t) for t in a["tests"]], [test_text(t) for t in b["tests"]]
        na, nb = [t["name"] for t in a["tests"]], [t["name"] for t in b["tests"]]
        if na != nb and sorted(na) == sorted(nb):
            # The same tests in another order: one difference, not one for each place; then
            # each is compared with its namesake.
            if sorted(map(mask, ta_all)) == sorted(map(mask, tb_all)):
                diffs.append((f"tests order {where}", "\n".join(ta_all), "\n".join(tb_all)))
            pairs = list(zip(range(len(na)), by_name(na, nb)))
        else:
            pairs = aligned(na, nb)
        for i, j in pairs:
            ta = a["tests"][i] if i is not None else None
            tb = b["tests"][j] if j is not None else None
            if test_text(ta) == test_text(tb):
                same[0] += ta is not None
                continue
            what = "script row" if script_rows_agree(ta, tb) else "test"
            diffs.append((f"{what} {where} {(i if i is not None else j) + 1}", test_text(ta),
                          test_text(tb)))
        if a["console"] != b["console"]:
            order = "console order" if sorted(map(mask, a["console"])) == \
                sorted(map(mask, b["console"])) and list(map(mask, a["console"])) != \
                list(map(mask, b["console"])) else "console"
            diffs.append((f"{order} {where}", "\n".join(a["console"]), "\n".join(b["console"])))
    # A collection's variable without a key has no name in newman's report.
    pv = {(v["scope"], v.get("name", "")): v for v in peer_vars if v["scope"] in scopes}
    ov = {(v["scope"], v.get("name", "")): v for v in our_vars if v["scope"] in scopes}
    for k in list(pv) + [k for k in ov if k not in pv]:
        if var_text(pv.get(k)) != var_text(ov.get(k)):
            diffs.append((f"variable {k[0]} {k[1]}", var_text(pv.get(k)), var_text(ov.get(k))))
    return diffs


# Differences of values that a script draws at random (not digits only), counted with those of
# random and time values: (collection, what, the peer's text, how the script draws it).
RANDOM_VALUES = [
    (r"^mkornaszewska__restful-booker-postman__restful-booker$",
     r"^variable environment additionalNeeds$", "", "_.shuffle(list)[0]"),
    (r"^EnriDv__Postman-Practico1__GoRest$", r"^variable environment todoStatus$",
     r'^string "(pending|completed)"$', "statusList[Math.floor(Math.random() * 2)]"),
    # Each side's own lists of names, words and addresses.
    (r"^OWASP__crAPI__crAPI$",
     r"^(console \d+ Signup example\.com #1|variable collection (new_)?(name|email)|"
     r"variable collection password)$",
     r"^(X-Forwarded-For  setting XFF to \S+\n)?[^\s@]+@example\.com |^string \"",
     "{{$randomFirstName}}, {{$randomIP}} and the like"),
    (r"^PrzemekKozakQA__GAD-Postman-tests__Users_tests$", r"^test ",
     r"expected undefined to deeply equal '(?:[^'\\]|\\.)*'$",
     "{{$randomEmail}}, {{$randomFirstName}}"),
    (r"^katiaMbacha__postman-tests__Exo1$", r"^(test \d+ .* #1 [34]|variable collection )",
     r"expected undefined to deeply equal '(?:[^'\\]|\\.)*'$|^string ",
     "{{$randomFirstName}}, {{$randomCity}}"),
    (r"^kirstyaameredith__postman-api-automation__JSONPlaceholder_API_Tests$",
     r"^(console \d+ (Individual Tests › (Create New Post|Update Post|Create New Comment)|"
     r"CRUD Workflow › Workflow (2 - Update|5 - Create New) Post|"
     r"Comments Workflow › Comments 3 - Add New Comment) #1|variable collection "
     r"(postBody|updateBody|workflowUpdatedBody|workflowNewPostBody|userPostsNewBody|"
     r"comment(s)?(New)?(Body|Email)))$",
     r"^(=== |string \")", "list[Math.floor(Math.random() * n)]"),
    # The type too: newman's run ends with the limit as text, not reduced further.
    (r"^vinaye009__OnlineStoreAPI-Postman-Automation__Products$",
     r"^variable collection (limit|sort)$", "", "{{$randomInt}} % 20 + 1, _.random(2)"),
    (r"^dawidpodsiadly__postman-api-automated__postman-collection$",
     r"^variable collection user\w+$", "", "a random pick from a list, Math.random() < 0.5"),
    (r"^(AbdelrahmanFahmy0__Restful-Booker-Project|islamtoba__Restful_Booking_Project|"
     r"mhassan-cpu__Restfull-Booker)__Restful_Booker$",
     r"^(test \d+ Booking › (Get Booking|Update Booking|Get Booking After Update|UpdateBooking) "
     r"#1 \d+|variable collection (additionalneeds|meal)|console \d+ 2- Booking › 2\.[13] )",
     r"expected undefined to (deeply )?equal '\w+'$|^string \"\w+\"$|^Total Price: \d+\nRandom Meal: ",
     "a meal and a name picked from a list with Math.random"),
    (r"^(AsNTsHv__GoRest__GoRest|gisbey__simple-books-api-collection__Simple_Books_API)$",
     r"^(test \d+ patch #1 1|variable collection (randomTestEmail|email))$",
     r"expected undefined to deeply equal '[^']*@[^']*'$|^string \"[^\"]*@[^\"]*\"$", "{{$randomEmail}}"),
    (r"^EnriDv__Postman-Practico1__GoRest$",
     r"^(test \d+ Comment › Update Comment #1 2|variable environment (comment|post)Body|"
     r"variable environment (post|todo)Title)$",
     r"expected undefined to deeply equal '[^']*'$|^string \"", "{{$randomLoremWords}}, {{$randomLoremSentences}}"),
    (r"^EraLaD__Swagger-PetStore__Swagger_Petstore$",
     r"^variable collection (petsname|complete|(first|last)name\d|email\d|password\d)$", r"^string \"",
     "{{$randomFirstName}}, {{$randomEmail}}, {{$randomPassword}}, {{$randomBoolean}}"),
    (r"^EraLaD__Swagger-PetStore__Swagger_Petstore$",
     r"^console \d+ (user › login|store › User login) › Logs user into the system - successful operation #1$",
     r"^Username= \w+ \| Password= \S+$", "{{$randomUserName}}, {{$randomPassword}}"),
    (r"^IzaSuper__postman-Simple-Grocery-Store-API__Simple_Grocery_Store_API$",
     r"^(console \d+ A\. Register new API client › REGISTER API client- 201 #1|"
     r"variable environment random(String|Email))$", r"^(\w{10}\n\w{10}@gmail\.com|string \"\w{10}(@gmail\.com)?\")$",
     "ten letters picked with Math.random"),
    (r"^MidhunNai__Restfull_Booker_API__Restful_Booker$",
     r"^(test \d+ Get Single Booking › Get Single Booking endpoint #1 7|variable collection (first|last)Name)$",
     r"expected undefined to deeply equal '[A-Z]+'$|^string \"[A-Z]+\"$", "capitals picked with Math.random"),
    (r"^afzal-ahmed-qa__PostmanCollection-PetStore__Swagger_Petstore$",
     r"^variable environment random(Name|CategoryName|TagName\d|PhotoUrl\d)$", r"^string \"",
     "Math.random().toString(36)"),
    (r"^moh-essamb__Restful-Booker__Restful_Booker$",
     r"^variable collection ((first|last)Name|depositPaid|additionalNeeds)(Update)?$", r"^string \"",
     "{{$randomFirstName}}, {{$randomBoolean}}, a pick from a list"),
    (r"^muhamadfazzamuharam__PostmanReportsTestPractice__Restful_Booker$",
     r"^(test \d+ (Partial )?Update Booking #1 2|variable collection (partialU|u)pdated(First|Last)Name)$",
     r"expected undefined to deeply equal '[^']*'$|^string \"", "{{$randomFirstName}}, {{$randomLastName}}"),
    (r"^sthefanyricardo__testes-api-postman-newman__serve_rest_adm$",
     r"^(console \d+ (register / sign up › Realizar cadastro|usuarios › (Cadastrar|Editar) usuário|"
     r"(produtos › )?Cadastrar produto › Cadastrar produto|produtos › Cadastrar produto) #1|"
     r"variable global (user(Adm|Aux)(Name|Email|Password)|product(Name|Desc)))$",
     r"^(Nome gerado|Senha gerada|Nome produto gerado): |^string \"",
     "{{$randomFullName}}, {{$randomEmail}}, {{$randomPassword}}, {{$randomProductName}}"),
    (r"^tihomirbozhinovski__Postman-Course-Collections__Simple_Grocery_Store_API_SCRIPTS$",
     r"^console \d+ Scripts › Random Email #1$", r"^\w+@outlook\.com$", "letters picked with Math.random"),
    # Each request's method picked at random from a list, and names from {{$randomFirstName}}:
    # which of the sends' checks fail is chance (an error's own words are compared).
    (r"^misaelljr__PetStoreAPIAutomation_Postman__Swagger_Petstore$",
     r"^(test \d+ (pet › Deletes a pet|user › Delete user) #1 \d+|variable collection "
     r"(\w+_MethodRandom|postDuplicado\w+|postIDInvalido\w+|updatePetIDInexistente|"
     r"retornarLogsUser_\w+|animalImage|companyName|status(Pet|Order)|user(First|Last)?Name))$",
     r"^(?!.*expected Error: )", "methods[Math.floor(Math.random() * n)], {{$randomFirstName}}"),
    # The third set's drawn names, words and picks.
    (r"^HarshSharmaQA__postman-collections-gorest__gorest$", r"^variable global email$",
     r'^string "Harsh\w+@gmail\.com"$', "Math.random().toString(36) in an address"),
    (r"^Ranumkhan123__QoderAPI-Postman-Automation__QoderAPICollection$",
     r"^variable collection username$", r"^string ", "{{$randomUserName}}"),
    (r"^adequatica__postman-collections__Randomization_Testing_of_Filter_Handler_in_Postman$",
     r"^variable environment randomFormat$", r"^string ", "_.sample(formats)"),
    (r"^herdian-chandra__postman-automation__Automation_Restful-Booker$",
     r"^variable collection G_(first|last)name$", r"^string ", "{{$randomFirstName}}, {{$randomLastName}}"),
    (r"^lukefitz1__postman-api-tests-executor__SPIRE_API$",
     r"^(variable environment random_name|console \d+ Artwork › POST artwork #1)$", "",
     "{{$randomAdjective}} and {{$randomInt}}"),
    (r"^edsonj82__petstore-api-bruno$", r"^variable local (petName|petBreed|storeStatus)$",
     r"^string ", "a pick from a list with Math.random"),
    # An HMAC of the request's time.
    (r"^HashKeyGlobal__hashkey-global-api-postman__HashKey_v1_Global_Sample_as_of_June_2024$",
     r"^variable environment signature$", r"^string \"[0-9a-f]{64}\"$", "HmacSHA256 of a Date.now() query"),
]


def drawn_at_random(collection, what, peer):
    return any(re.search(c, collection) and re.search(w, what) and re.search(p, peer)
               for c, w, p, _ in RANDOM_VALUES)


def mask(t):
    """A text with its digits and UUIDs masked. chai writes a zero with its sign ("+0"), so a
    time of 0 ms on one side and 2 on the other differ in more than digits."""
    return re.sub(r"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}|\d+",
                  "#", re.sub(r"(?<![\w)])[+-](?=0(?![\d.]))", "", t))


def by_chance(peer, ours):
    """Alike but for digits: a random or time value on each side. chai cuts a long text short
    ("…"), where more digits on one side cut it at another place: where both sides are cut as
    often, they are compared up to the first cut and after the last."""
    if peer == ours:
        return False
    a, b = mask(peer), mask(ours)
    if a == b:
        return True
    cuts = a.count("…")
    if not cuts or b.count("…") != cuts:
        return False
    first = min(a.index("…"), b.index("…"))
    return first >= 20 and a[:first] == b[:first] and \
        a[a.rindex("…"):] == b[b.rindex("…"):]


class Row:
    """| collection | what | peer | Selvor | why |: each of the first four a regular
    expression that must be found in the collection's name, the difference's key ("test 0
    Login #1 2", "console …", "variable environment token", "request …") and each side's
    text; empty matches anything."""

    def __init__(self, cells):
        self.cells = cells
        self.res = [re.compile(c.strip().strip("`").replace("\\|", "|"), re.S) for c in cells[:4]]
        self.used = 0

    def matches(self, collection, what, peer, ours):
        return all(r.search(t) for r, t in zip(self.res, (collection, what, peer, ours)))


def read_rows(file):
    rows = []
    for line in open(os.path.join(HERE, file), encoding="utf-8"):
        if not line.startswith("|") or line.startswith("|--") or line.startswith("| collection"):
            continue
        cells = [c.replace("\\|", "|") for c in re.split(r"(?<!\\)\|", line.strip()[1:-1])]
        if len(cells) >= 5:
            rows.append(Row(cells))
    return rows


def one_collection(c, iterations, probe, origin, work):
    start = time.monotonic()
    name, tests, same, diffs = one_run(c, iterations, probe, origin, work)
    return name, tests, same, diffs, time.monotonic() - start


def one_run(c, iterations, probe, origin, work):
    try:
        return compared(c, iterations, probe, origin, work)
    except subprocess.TimeoutExpired as e:
        # A run that never ends (a loop that waits for an answer the local server never gives)
        # is one difference, not the end of the whole comparison.
        late = f"did not end in {e.timeout:.0f} s"
        ours = e.cmd[0] == probe
        return c["name"], 0, 0, [(f"run {iterations or 1}", "ended" if ours else late,
                               late if ours else "not run")]
    except RuntimeError as e:
        # One side could not run the collection at all: one difference, with its output.
        return c["name"], 0, 0, [(f"run {iterations or 1}", "ended", str(e))]


def compared(c, iterations, probe, origin, work):
    kind, name, source = c["kind"], c["name"], c["source"]
    work = os.path.join(work, f"{name}-n{iterations}" if iterations else name)
    # A run again into the same --work starts the collection's folder afresh (the copies and
    # the import would fail on, or read, what the last run left).
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    run_args = (["--iterations", str(iterations)] if iterations else []) + \
        (["--data", c["data"]] if c["data"] else [])
    if kind == "postman":
        coll, names = postman_copy(source, origin, work)
        rows = postman_environment(c["env"], names, origin)
        peer, peer_vars = newman_side(coll, rows, iterations, c["data"], work)
        ours, our_vars = selvor_postman(probe, coll, rows, run_args, work)
        scopes = ("environment", "collection", "global")
    elif kind == "bru":
        env = bru_copy(source, origin, os.path.join(work, "peer"))
        bru_copy(source, origin, os.path.join(work, "selvor"))
        peer, peer_vars = bruno_side(os.path.join(work, "peer"), env, origin, iterations, work)
        ours, our_vars = selvor_bru(probe, os.path.join(work, "selvor"), env, run_args, work)
        scopes = ("environment", "local")
    else:
        env_file, env = bruno_copy(source, origin, os.path.join(work, "peer"))
        bruno_copy(source, origin, os.path.join(work, "selvor"))
        peer, peer_vars = bruno_side(os.path.join(work, "peer"), env_file, origin, iterations, work)
        ours, our_vars = selvor_run(probe, os.path.join(work, "selvor"), env, run_args)
        scopes = ("environment", "local")
    tests = sum(len(q["tests"]) for q in peer)
    same = [0]
    diffs = compare(name, peer, ours, peer_vars, our_vars, scopes, same)
    return name, tests, same[0], diffs


def run_key(c, n):
    return f"{n or 1} {c['name']}"


def unused_open_rows(still_open, done, planned, chosen_names):
    """The open rows nothing matched whose runs were all made: a row naming collections, when
    every planned run of those it names was made; a row for any collection, when every planned
    run was."""
    out = []
    for r in still_open:
        if r.used:
            continue
        if r.cells[0].strip():
            mine = [k for k in planned if r.res[0].search(k.split(" ", 1)[1])]
            due = bool(mine) and all(k in done for k in mine) and \
                any(r.res[0].search(n) for n in chosen_names)
        else:
            due = bool(planned) and all(k in done for k in planned)
        if due:
            out.append(r)
    return out


def check_open(results, set_names):
    """The last entry over the shards: every open row matched something in one of them."""
    still_open = read_rows("open-differences.md")
    done, planned, names = set(), set(), set()
    files = sorted(f for f in os.listdir(results) if f.endswith(".json")) \
        if os.path.isdir(results) else []
    for f in files:
        doc = json.load(open(os.path.join(results, f), encoding="utf-8"))
        done.update(doc["done"])
        planned.update(doc["planned"])
        names.update(doc["collections"])
        for r in still_open:
            r.used += doc["open_used"].get("|".join(r.cells[:4]), 0)
    missing = [s for s in set_names if not any(f.startswith(s + "-") for f in files)]
    unused = unused_open_rows(still_open, done, planned, names)
    print(f"{len(files)} shards, {len(done)} of {len(planned)} runs made"
          + (f"; no results of {', '.join(missing)}" if missing else ""))
    for r in unused:
        print(f"open row matched nothing (mended? take it out): {'|'.join(r.cells[:2])}")
    return 1 if unused else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--probe")
    ap.add_argument("--set", choices=SETS, action="append",
                    help="the collections to run (again for several; all when not given)")
    ap.add_argument("--iterations", type=int, choices=[1, 3], action="append",
                    help="only the runs of this many iterations (1: the single run)")
    ap.add_argument("--dir", action="append", default=[],
                    help="also run this folder laid out like a set (postman/, bruno/); no set unless --set")
    ap.add_argument("--only", help="run the collections whose name this finds")
    ap.add_argument("--work", help="keep the copies and the peers' reports here")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--shard", help="K/N: only the K-th of N lists of about equal time "
                                    "(run-times.txt) of the chosen runs")
    ap.add_argument("--results", help="write which runs were made and which open rows they "
                                      "matched here, for --check-open")
    ap.add_argument("--check-open", metavar="RESULTS",
                    help="read the shards' results: fail where an open row matched nothing")
    ap.add_argument("--record-times", action="store_true",
                    help="write each run's time into run-times.txt")
    ap.add_argument("--show-chance", action="store_true",
                    help="print the differences counted as random or time values")
    ap.add_argument("--table-rows", action="store_true",
                    help="print each unlisted difference as a row for known-differences.md")
    a = ap.parse_args()
    if a.check_open:
        return check_open(a.check_open, a.set or SETS)
    if not a.probe:
        raise SystemExit("--probe is needed to run collections")
    for need in (BRU, os.path.join(NEWMAN_MODULES, "newman"), a.probe):
        if not os.path.exists(need):
            raise SystemExit(f"{need} is missing: run scripts/setup and build selvor-probe")
    if shutil.which("node") is None:
        raise SystemExit("node is missing: the peers cannot start")
    fixtures = shared_fixtures()
    sets = a.set or ([] if a.dir else SETS)
    every = [c for s in sets for c in collections(fixtures, s)] + \
        [c for d in a.dir for c in users(d)]
    planned = [(c, n) for n in ITERATIONS for c in every
               if c["name"] not in NOT_YET_COMPARED and (c["name"], n or 1) not in NOT_COMPARED]
    counts = [n for n in ITERATIONS if not a.iterations or (n or 1) in a.iterations]
    runs = [(c, n) for n in counts for c in every
            if (re.search(a.only, c["name"]) if a.only else c["name"] not in NOT_YET_COMPARED)
            and (a.only or (c["name"], n or 1) not in NOT_COMPARED)]
    times = read_times()
    if a.shard:
        k, n = (int(x) for x in a.shard.split("/"))
        runs = dealt(runs, n, times)[k - 1]
    else:
        runs.sort(key=lambda r: -times.get((r[0]["name"], r[1] or 1), RUN_COST))
    chosen = {c["name"] for c, _ in runs}
    work = a.work or tempfile.mkdtemp(prefix="real-collections-")
    os.makedirs(work, exist_ok=True)
    server, origin = start_server()
    known, still_open = read_rows("known-differences.md"), read_rows("open-differences.md")
    unlisted, chance, listed, opened, tests, same = [], 0, 0, 0, 0, 0
    took_by_run = {}
    try:
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            futures = [pool.submit(one_collection, c, n, a.probe, origin, work) for c, n in runs]
            for (c, n), fut in zip(runs, futures):
                name, count, agreeing, diffs, took = fut.result()
                took_by_run[(name, n or 1)] = took
                tests += count
                same += agreeing
                for what, peer, ours in diffs:
                    if by_chance(peer, ours) or drawn_at_random(name, what, peer):
                        chance += 1
                        if a.show_chance:
                            print(f"alike but for chance: {name}: {what}\n  peer:   {peer}\n"
                                  f"  selvor: {ours}")
                        continue
                    row = next((r for r in known if r.matches(name, what, peer, ours)), None)
                    if row:
                        row.used += 1
                        listed += 1
                        continue
                    row = next((r for r in still_open if r.matches(name, what, peer, ours)), None)
                    if row:
                        row.used += 1
                        opened += 1
                        continue
                    unlisted.append((name, what, peer, ours))
    finally:
        server.shutdown()
        if not a.work:
            shutil.rmtree(work, ignore_errors=True)
    longest = max(took_by_run.items(), key=lambda kv: kv[1], default=None)
    print(f"{len(chosen)} collections, {len(runs)} runs, {tests} peer tests ({same} of them the "
          f"same in Selvor): {len(unlisted)} differences not "
          f"listed, {listed} listed, {opened} open, {chance} alike but for digits "
          "(random or time values)" +
          (f"; the longest run {longest[1]:.0f} s ({longest[0][0]}, {longest[0][1]})"
           if longest else ""))
    for r in known + still_open:
        if r.used:
            print(f"  {r.used:4d} × {r.cells[4].strip()[:100]}")
    done = [run_key(c, n) for c, n in runs]
    planned_keys = [run_key(c, n) for c, n in planned]
    if a.results:
        os.makedirs(a.results, exist_ok=True)
        label = "-".join(sets) + ("-" + a.shard.replace("/", "-of-") if a.shard else "")
        with open(os.path.join(a.results, label + ".json"), "w", encoding="utf-8") as f:
            json.dump({"done": done, "planned": planned_keys, "collections": sorted(chosen),
                       "open_used": {"|".join(r.cells[:4]): r.used for r in still_open if r.used}},
                      f)
        unused = []
    else:
        unused = unused_open_rows(still_open, set(done), planned_keys, chosen)
    for r in unused:
        print(f"open row matched nothing (mended? take it out): {'|'.join(r.cells[:2])}")
    if a.record_times:
        times.update(took_by_run)
        with open(TIMES, "w", encoding="utf-8") as f:
            f.write("# seconds, iterations, collection: each run's time when last recorded "
                    "(run.py --record-times), which the shards are dealt by\n")
            for (name, n), t in sorted(times.items(), key=lambda kv: (-kv[1], kv[0])):
                f.write(f"{t:.1f} {n} {name}\n")
    for name, what, peer, ours in unlisted:
        print(f"\n{name}: {what}\n  peer:   {peer}\n  selvor: {ours}")
        if a.table_rows:
            cell = lambda t: re.escape(t).replace("|", "\\|").replace("\n", "\\n")[:200]
            print(f"| `{re.escape(name)}` | `{cell(what)}` | `{cell(peer)}` | `{cell(ours)}` | WHY |")
    return 1 if unlisted or unused else 0


if __name__ == "__main__":
    sys.exit(main())
