#!/usr/bin/env python3
"""Runs a benchmark beside its anchor, in alternating rounds of one run, and prints each median
beside its anchor's with the ratio, the goal and the machine's load. Each side is a Google
Benchmark of a built program ("bench:FOLDER:NAME": bench_FOLDER of the build folder, its real
time; "benchcpu:FOLDER:NAME": its CPU time, beside an anchor that reports its own CPU time),
a shell command ("cmd:...", its wall time), a command that prints its own milliseconds
last ("ms:...") or a counter in milliseconds of a Google Benchmark ("counter:FOLDER:NAME:COUNTER",
for a benchmark that times its anchor beside it: when both sides of a row name one benchmark, a
round runs it once and reads both from that run). PIN="taskset -c 1" runs both sides on one CPU. A goal is "<= 50 ms" (our
median) or "<= 1.5x" (ours over the anchor's). With --each, every round is printed with its
ratio, and the worst round beside the medians: a ratio goal is then judged by that round.

  bench/pairs.py [--build DIR] [--rounds N] [--each] ROW...     ROW = "label|ours|anchor|goal"

Nothing is built here: a program that is missing is named with the command that builds it."""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import shlex
import time

PIN = shlex.split(os.environ.get("PIN", ""))
HERE = os.path.dirname(os.path.abspath(__file__))


def program_path(build, folder):
    path = os.path.join(build, "bin", f"bench_{folder}")
    if not os.access(path, os.X_OK):
        raise SystemExit(f"{path} is not built: cmake --preset release && "
                         f"cmake --build build/release -j 3 --target bench_{folder}")
    return path


def benchmark_run(program, name, cache):
    """The first iteration run of benchmark `name`, run once a round."""
    key = (program, name)
    if key not in cache:
        out = subprocess.run(
            PIN + [program, f"--benchmark_filter=^{name}$", "--benchmark_format=json"],
            check=True, capture_output=True, text=True).stdout
        runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
        if not runs:
            raise SystemExit(f"{program} has no benchmark {name}")
        if "error_message" in runs[0]:
            raise SystemExit(f"{name}: {runs[0]['error_message']}")
        cache[key] = runs[0]
    return cache[key]


def run_side(side, build, cache):
    kind, _, rest = side.partition(":")
    if kind == "ms":
        out = subprocess.run(PIN + ["bash", "-c", rest], check=True, capture_output=True,
                             text=True).stdout
        return float(out.split()[-1])
    if kind == "cmd":
        start = time.perf_counter()
        subprocess.run(PIN + ["bash", "-c", rest], check=True, stdout=subprocess.DEVNULL)
        return (time.perf_counter() - start) * 1000
    if kind in ("bench", "benchcpu"):
        folder, _, name = rest.partition(":")
        run = benchmark_run(program_path(build, folder), name, cache)
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}[run["time_unit"]]
        return run["cpu_time" if kind == "benchcpu" else "real_time"] * scale
    if kind == "counter":
        folder, _, rest = rest.partition(":")
        name, _, counter = rest.rpartition(":")
        run = benchmark_run(program_path(build, folder), name, cache)
        if counter not in run:
            raise SystemExit(f"{name} has no counter {counter}")
        return float(run[counter])
    raise SystemExit(f"a side is bench:FOLDER:NAME, benchcpu:FOLDER:NAME, "
                     f"counter:FOLDER:NAME:COUNTER, cmd:COMMAND or ms:COMMAND, not {side!r}")


def verdict(goal, ours, anchor):
    m = re.fullmatch(r"\s*<=\s*([\d.]+)\s*(ms|x)\s*", goal)
    if not m:
        return ""
    limit = float(m.group(1))
    value = ours if m.group(2) == "ms" else ours / anchor
    return "met" if value <= limit else "not met"


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="",
                        help="the release tree (default build/release of this checkout)")
    parser.add_argument("--rounds", type=int, default=int(os.environ.get("ROUNDS", 3)))
    parser.add_argument("--each", action="store_true",
                        help="print every round, and judge a ratio goal by the worst")
    parser.add_argument("rows", nargs="+")
    args = parser.parse_args()
    build = args.build or os.path.join(HERE, "..", "build", "release")
    for row in args.rows:
        for side in row.split("|")[1:3]:
            if side.startswith(("bench:", "benchcpu:", "counter:")):
                program_path(build, side.split(":")[1])
    load = os.getloadavg()
    print(f"load {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} on {os.cpu_count()} CPUs, "
          f"medians of {args.rounds} rounds")
    print(f"{'work':<44} {'ours ms':>10} {'anchor ms':>10} {'ratio':>7}  goal")
    for row in args.rows:
        label, ours_side, anchor_side, goal = row.split("|")
        ours, anchor = [], []
        for k in range(args.rounds):
            cache = {}
            ours.append(run_side(ours_side, build, cache))
            anchor.append(run_side(anchor_side, build, cache))
            if args.each:
                print(f"{'  round ' + str(k + 1):<44} {ours[-1]:>10.2f} {anchor[-1]:>10.2f} "
                      f"{ours[-1] / anchor[-1]:>6.2f}x")
                sys.stdout.flush()
        o, a = statistics.median(ours), statistics.median(anchor)
        if args.each:
            w = max(range(len(ours)), key=lambda k: ours[k] / anchor[k])
            print(f"{label + ', median':<44} {o:>10.2f} {a:>10.2f} {o / a:>6.2f}x")
            worst = ours[w] / anchor[w]
            print(f"{label + ', worst round':<44} {ours[w]:>10.2f} {anchor[w]:>10.2f} "
                  f"{worst:>6.2f}x  {goal} {verdict(goal, ours[w], anchor[w])}".rstrip())
        else:
            print(f"{label:<44} {o:>10.2f} {a:>10.2f} {o / a:>6.2f}x  {goal} "
                  f"{verdict(goal, o, a)}".rstrip())
        sys.stdout.flush()


if __name__ == "__main__":
    main()
