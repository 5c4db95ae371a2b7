#!/usr/bin/env python3
"""Seeded mutation run of script runs, collection reads and imports through the probe.

Scripts come from the Postman collections and .js files of the fixtures, collections from
their opencollection.yml folders, imports from their Postman, Insomnia, OpenAPI and Yaak files.
Each case is mutated from the seed (bytes cut, doubled or replaced, brackets and operators
stacked deep, a line repeated, a file emptied, a huge value, a link out of the folder), run under
a time limit, and counted as a crash (a signal, a sanitizer report, an exit other than 0 or 1)
or a hang (the time limit). A collection is read and then written back (roundtrip); a file it
emptied or broke, or a link it made, that the read does not name is counted as unnamed. The
same seed gives the same cases.

  tests/tools/mutation_run.py --probe build/dev/bin/selvor-probe --seed 87 \
      --scripts 500 --collections 300 --imports 300
"""

import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
FIXTURE_DIRS = [ROOT / "tests" / "fixtures", ROOT.parent.parent / "shared" / "fixtures"]
STACKERS = ["(", "[", "{", "f(", "!", "a = ", "x => ", "`${", "a ? ", "a: ", "new ", "-",
            "f(\"a\" ", ",yield ? yield "]


def script_corpus():
    texts = []
    for base in FIXTURE_DIRS:
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*.js")):
            try:
                texts.append(path.read_text(errors="replace"))
            except OSError:
                pass
        for path in sorted(base.rglob("*.json")):
            if "postman" not in path.name:
                continue
            try:
                doc = json.loads(path.read_text(errors="replace"))
            except (OSError, ValueError):
                continue
            stack = [doc]
            while stack:
                node = stack.pop()
                if isinstance(node, dict):
                    script = node.get("script")
                    if isinstance(script, dict) and isinstance(script.get("exec"), list):
                        texts.append("\n".join(str(x) for x in script["exec"]))
                    stack.extend(node.values())
                elif isinstance(node, list):
                    stack.extend(node)
    return [t for t in texts if t.strip()]


def collection_corpus():
    folders = []
    for base in FIXTURE_DIRS:
        if base.is_dir():
            folders += sorted(p.parent for p in base.rglob("opencollection.yml"))
    return folders


IMPORT_MARKS = ("postman", "insomnia", "openapi", "swagger", "yaak")


def import_corpus():
    files = []
    for base in FIXTURE_DIRS:
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if (path.suffix in (".json", ".yaml", ".yml") and path.is_file()
                    and any(m in str(path).lower() for m in IMPORT_MARKS)
                    and path.stat().st_size < 2_000_000):
                files.append(path)
    return files


def mutate_text(rng, text):
    data = bytearray(text.encode())
    for _ in range(rng.randint(1, 4)):
        kind = rng.randrange(8)
        at = rng.randrange(len(data) + 1)
        if kind == 0 and data:
            del data[at:at + rng.randint(1, 40)]
        elif kind == 1:
            data[at:at] = data[at:at + rng.randint(1, 60)] * rng.randint(2, 50)
        elif kind == 2:
            data[at:at] = bytes(rng.choice(b"()[]{};,'\"`\\/*!?:=<>\n\x00\xff") for _ in
                                range(rng.randint(1, 30)))
        elif kind == 3:
            unit = rng.choice(STACKERS)
            data[at:at] = (unit * rng.choice([100, 5000, 40000])).encode()
        elif kind == 4:
            del data[at:]
        elif kind == 5 and data:
            lines = bytes(data).split(b"\n")
            line = rng.choice(lines)
            data[at:at] = (line + b"\n") * rng.randint(2, 3000)
        elif kind == 6:
            data[at:at] = b"x" * rng.choice([1000, 300000])
        else:
            data[at:at] = rng.choice([b"require('fs')", b"pm.test('t', function(){", b"})",
                                      b"pm.sendRequest({url:'http://127.0.0.1:9',body:{mode:"
                                      b"'file',file:{src:'/etc/passwd'}}})", b"while(true){}"])
    # Past the parser's bound every size is refused alike; a few MB keep the runs quick.
    return bytes(data[:4_000_000])


def classify(proc_result):
    code, err = proc_result
    if code is None:
        return "hang"
    if code < 0 or code not in (0, 1) or b"AddressSanitizer" in err or b"runtime error" in err:
        return "crash"
    return "ok"


def run(cmd, timeout, keep_out=False):
    try:
        p = subprocess.run(cmd, stdout=subprocess.PIPE if keep_out else subprocess.DEVNULL,
                           stderr=subprocess.PIPE, timeout=timeout)
        if keep_out:
            return p.returncode, p.stderr[-20000:], p.stdout + p.stderr
        return p.returncode, p.stderr[-20000:]
    except subprocess.TimeoutExpired:
        return (None, b"", b"") if keep_out else (None, b"")


def read_by_the_reader(target, path):
    """Whether the collection reader reads this file, and so must name it when it is bad."""
    parts = path.relative_to(target).parts
    inner = parts[1:] if parts and parts[0] == ".selvor" else parts
    if any(p.startswith(".") or p == "node_modules" for p in inner[:-1]):
        return False
    return path.suffix.lower() == ".yml"


def script_case(probe, work, seed, index, corpus, timeout):
    rng = random.Random(f"{seed}/script/{index}")
    text = mutate_text(rng, rng.choice(corpus))
    syntax = rng.choice(["postman", "bruno"])
    kind = rng.choice(["tests", "before-request"])
    path = Path(work) / f"script-{index}.js"
    path.write_bytes(text)
    verdict = classify(
        run([probe, "script", "run", str(path), "--kind", kind, "--syntax", syntax], timeout))
    if verdict == "ok":
        path.unlink()
    return ("script", index, verdict, str(path))


def collection_case(probe, work, seed, index, corpus, timeout):
    rng = random.Random(f"{seed}/collection/{index}")
    source = rng.choice(corpus)
    target = Path(work) / f"collection-{index}"
    shutil.copytree(source, target, symlinks=True)
    files = sorted(p for p in target.rglob("*") if p.is_file() and not p.is_symlink())
    # What the read must name: files emptied or broken, and links made.
    damaged = set()
    for step in range(rng.randint(1, 3)):
        if not files:
            break
        victim = rng.choice(files)
        kind = rng.randrange(6)
        if kind == 0:
            victim.write_bytes(b"")
            damaged.add(victim)
        elif kind == 1:
            victim.write_bytes(b"info: " + b"x" * rng.choice([1000, 1_000_000]) + b"\n")
            damaged.add(victim)
        elif kind == 2:
            link = victim.parent / f"link-{index}-{step}.yml"
            link.symlink_to("/etc/passwd")
            damaged.add(link)
        elif kind == 3:
            link = victim.parent / f"out-{index}-{step}"
            link.symlink_to("/etc")
            damaged.add(link)
        else:
            try:
                victim.write_bytes(mutate_text(rng, victim.read_text(errors="replace")))
            except OSError:
                pass
    code, err, out = run([probe, "collection", "read", str(target)], timeout, keep_out=True)
    verdict = classify((code, err))
    if verdict == "ok" and code == 0:
        for path in sorted(damaged):
            # Environment files and links there are the environment reader's, which names files
            # it cannot read but passes over links.
            if "environments" in path.relative_to(target).parts and path.is_symlink():
                continue
            if not path.is_symlink() and not read_by_the_reader(target, path):
                continue
            if path.is_symlink() and not read_by_the_reader(target, path.parent / "x.yml"):
                continue
            if str(path).encode() not in out:
                verdict = "unnamed"
                break
    elif verdict == "ok" and not err.strip():
        verdict = "unnamed"
    if verdict == "ok":
        verdict = classify(run([probe, "collection", "roundtrip", str(target)], timeout))
    if verdict == "ok":
        shutil.rmtree(target)
    return ("collection", index, verdict, str(target))


def import_case(probe, work, seed, index, corpus, timeout):
    rng = random.Random(f"{seed}/import/{index}")
    source = rng.choice(corpus)
    path = Path(work) / f"import-{index}{source.suffix}"
    path.write_bytes(mutate_text(rng, source.read_text(errors="replace")))
    verdict = classify(run([probe, "import", "file", str(path)], timeout))
    if verdict == "ok":
        path.unlink()
    return ("import", index, verdict, str(path))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--probe", default=str(ROOT / "build/dev/bin/selvor-probe"))
    parser.add_argument("--seed", type=int, default=87)
    parser.add_argument("--scripts", type=int, default=500)
    parser.add_argument("--collections", type=int, default=300)
    parser.add_argument("--imports", type=int, default=300)
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--keep", help="folder for the failing cases (default: a temporary one)")
    args = parser.parse_args()

    scripts, collections, imports = script_corpus(), collection_corpus(), import_corpus()
    if not scripts or not collections or not imports:
        sys.exit("no fixtures found")
    work = args.keep or tempfile.mkdtemp(prefix="selvor-mutation-")
    os.makedirs(work, exist_ok=True)
    counts = {}
    failures = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        jobs = [pool.submit(script_case, args.probe, work, args.seed, i, scripts, args.timeout)
                for i in range(args.scripts)]
        jobs += [pool.submit(collection_case, args.probe, work, args.seed, i, collections,
                             args.timeout) for i in range(args.collections)]
        jobs += [pool.submit(import_case, args.probe, work, args.seed, i, imports, args.timeout)
                 for i in range(args.imports)]
        for job in concurrent.futures.as_completed(jobs):
            what, index, verdict, path = job.result()
            counts[(what, verdict)] = counts.get((what, verdict), 0) + 1
            if verdict != "ok":
                failures.append((what, index, verdict, path))
    for what in ("script", "collection", "import"):
        print(f"{what} runs: {sum(v for (w, _), v in counts.items() if w == what)}, "
              f"crashes: {counts.get((what, 'crash'), 0)}, hangs: {counts.get((what, 'hang'), 0)}"
              + (f", unnamed: {counts.get((what, 'unnamed'), 0)}" if what == "collection" else ""))
    for failure in sorted(failures):
        print("%s %d %s: %s" % failure)
    if not failures and not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
