#!/usr/bin/env python3
"""The corpus run on a small hand-made Bruno family: one request holds a case the Bruno runner
cannot read (`1n`) beside ordinary ones, another holds only ordinary ones. The runner fails
the first request whole; its ordinary cases must still be compared (a request of their own
each) and the `1n` case counted apart with the runner's error, neither a difference nor an
agreement.

usage: bruno_split_test.py --probe SELVOR_PROBE
"""

import argparse
import contextlib
import io
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# Nothing is written into the checkout.
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import generate  # noqa: E402
import run  # noqa: E402

# (body, endpoint): ordinary cases that pass, fail and log, and the one the runner cannot read.
FAMILY = [
    ('expect(1 + 1).to.equal(2);', "/json"),
    ('const big = 1n; expect(typeof big).to.equal("bigint");', "/json"),
    ('expect("a").to.equal("b");', "/json"),
    ('console.log("@@ID", res.getStatus()); expect(res.getBody().a).to.equal(1);', "/json"),
    ('expect(res.getBody()).to.equal("hello text");', "/text"),
]
UNREADABLE = "b1"


def family():
    cases = []
    for i, (body, endpoint) in enumerate(FAMILY):
        c = generate.Case("bruno", "split", body, endpoint)
        c.id = f"b{i}"
        c.body = c.body.replace("@@ID", "@@" + c.id)
        cases.append(c)
    return cases


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--probe", required=True)
    probe = ap.parse_args().probe

    generate.generate = lambda seed, postman, bruno: family()
    # Every result the Bruno side gives, whole requests and cases alone.
    peer = {}
    whole = run.bruno_side

    def bruno_side(*args):
        got = whole(*args)
        peer.update(got[0])
        return got

    run.bruno_side = bruno_side
    sys.argv = ["run.py", "--probe", probe, "--seed", "1", "--postman", "0", "--bruno",
                str(len(FAMILY))]
    out = io.StringIO()
    try:
        with contextlib.redirect_stdout(out):
            status = run.main()
    finally:
        for leftover in run.TEMP_DIRS:
            shutil.rmtree(leftover, ignore_errors=True)
    text = out.getvalue()
    faults = []
    if status != 0:
        faults.append(f"the run's exit status is {status}")
    ordinary = [f"b{i}" for i in range(len(FAMILY)) if f"b{i}" != UNREADABLE]
    missing = [i for i in ordinary if i not in peer]
    if missing:
        faults.append(f"no Bruno result for the ordinary cases {', '.join(missing)}")
    if UNREADABLE in peer:
        faults.append(f"a Bruno result for {UNREADABLE}: {peer[UNREADABLE]}")
    apart = next((line for line in text.split("\n")
                  if "Bruno cases the Bruno runner gives no result for" in line), "")
    if not apart.strip().startswith("1 Bruno cases") or f"{UNREADABLE} (" not in apart:
        faults.append(f"{UNREADABLE} is not the one case counted apart")
    elif f"{UNREADABLE} ()" in apart:
        faults.append(f"{UNREADABLE} is counted apart without the runner's error")
    if "0 differences not in the table" not in text:
        faults.append("a case differs")
    if faults:
        print("\n".join(faults) + "\n\nthe run printed:\n" + text)
        return 1
    print(apart.strip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
