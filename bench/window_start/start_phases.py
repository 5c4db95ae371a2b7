#!/usr/bin/env python3
"""Where the start to the first frame goes, seen from outside: for selvor on a fresh data folder
and the smallest Qt window (and selvor_before, a copy of the build before a change, when it is
there), in alternating rounds, the median and range in milliseconds since the launch of
  main      the loader done: every library mapped and relocated (start_shim.c, preloaded)
  + MARK    selvor's own SELVOR_STARTUP_TRACE marks, which count from its main
  mapped    the X server maps the program's window
  drawn     the X server reports the first drawing into it (what the start benchmark times)
The watcher and the shim are compiled here with cc; nothing of the tree is built. Needs an X
server, and a release tree:
  xvfb-run -a bench/window_start/start_phases.py [BUILD_DIR]   (ROUNDS=n, PIN="taskset -c 13-14")
"""
import os
import re
import shlex
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build", "release")
rounds = int(os.environ.get("ROUNDS", "11"))
pin = shlex.split(os.environ.get("PIN", ""))
programs = [os.path.join(build, "bin", p) for p in ("selvor", "selvor_before", "minimal_qt_window")]
programs = [p for p in programs if os.access(p, os.X_OK)]
if not programs:
    raise SystemExit(f"nothing built in {build}/bin: cmake --build {build} --target selvor "
                     "minimal_qt_window")

scratch = tempfile.mkdtemp()
watch, shim = os.path.join(scratch, "start_watch"), os.path.join(scratch, "start_shim.so")
subprocess.run(["cc", "-O2", os.path.join(HERE, "start_watch.c"), "-o", watch, "-lxcb"], check=True)
subprocess.run(["cc", "-O2", "-shared", "-fPIC", os.path.join(HERE, "start_shim.c"), "-o", shim,
                "-ldl"], check=True)

seen = {p: {} for p in programs}
for _ in range(rounds):
    for program in programs:
        run = subprocess.run([watch, "1"] + pin + [program], capture_output=True, text=True,
                             env=dict(os.environ, LD_PRELOAD=shim))
        out = run.stdout
        found = re.search(r"mapped ([\d.-]+) drawn ([\d.-]+)", out)
        if not found or float(found.group(2)) < 0:
            raise SystemExit(f"{program} drew no frame (status {run.returncode}):\n{out}{run.stderr}")
        times = {"mapped": float(found.group(1)), "drawn": float(found.group(2))}
        for line in out.splitlines():
            shimmed = re.match(r"\[shim\] main (\S+) ([\d.-]+)", line)
            if shimmed and os.path.basename(shimmed.group(1)) == os.path.basename(program):
                times.setdefault("main", float(shimmed.group(2)))
        for line in out.splitlines():
            mark = re.match(r"\[startup\] (.+?)\s+([\d.]+) ms", line)
            if mark and "main" in times:
                times.setdefault("+ " + mark.group(1), times["main"] + float(mark.group(2)))
        for name, ms in times.items():
            seen[program].setdefault(name, []).append(ms)
subprocess.run(["rm", "-rf", scratch])

load = os.getloadavg()
print(f"load {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} on {os.cpu_count()} CPUs, {rounds} rounds, "
      f"ms since the launch, median (range)")
for program in programs:
    print(os.path.basename(program))
    for name, values in sorted(seen[program].items(), key=lambda kv: statistics.median(kv[1])):
        values.sort()
        print(f"  {name:34} {statistics.median(values):7.2f}  ({values[0]:.1f}-{values[-1]:.1f})")
