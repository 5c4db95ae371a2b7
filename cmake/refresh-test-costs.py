#!/usr/bin/env python3
"""Rewrites tests/test-costs.txt from a full ctest run of a build directory.

The record holds two kinds of line, both "name runs seconds": what each registered test took
(CTest reads these to start the long tests first) and what each case of 1 s or more took inside
its process (cmake/TestGroups.cmake reads these to give a long case a test of its own and to cut
a suite's groups). The case times come from the run's log, so a case that ran inside a group is
measured too; after the new record is written the registration is made again and each test's
cost is the sum of its cases plus what a start of its binary costs.
Never refresh from a run with --schedule-random or from a partial run.
Usage: refresh-test-costs.py BUILD_DIR RECORD"""
import os
import re
import statistics
import subprocess
import sys

CASE_LINE = re.compile(r'\[ +(?:OK|FAILED|SKIPPED) +\] (\S+) \((\d+) ms\)$')
TEST_HEAD = re.compile(r'^\d+/\d+ Test: (.+)$')
CASE_RECORD_MS = 1000


def read_log(build):
    """Per case its gtest time, and per test its wall time and the cases it ran."""
    cases, tests, current = {}, {}, None
    path = os.path.join(build, 'Testing', 'Temporary', 'LastTest.log')
    with open(path, encoding='utf-8', errors='replace') as log:
        for line in log:
            line = line.rstrip('\n')
            head = TEST_HEAD.match(line)
            if head:
                current = head.group(1)
                tests[current] = {'cases': [], 'seconds': None}
                continue
            case = CASE_LINE.search(line)
            if case and current is not None:
                cases[case.group(1)] = int(case.group(2))
                tests[current]['cases'].append(case.group(1))
                continue
            took = re.match(r'^Test time = +([0-9.]+) sec$', line)
            if took and current is not None:
                tests[current]['seconds'] = float(took.group(1))
    return cases, tests


def registrations(build):
    """Per registered gtest test the cases its filter names."""
    out = {}
    for root, _, files in os.walk(build):
        for name in files:
            if not name.endswith('_groups.cmake'):
                continue
            text = open(os.path.join(root, name), encoding='utf-8').read()
            binary = re.search(r'^set\(binary \[==\[(.+?)\]==\]\)', text, re.M).group(1)
            for test, cases in re.findall(
                    r'^add_test\(\[==\[(.+?)\]==\] \S+ \[==\[--gtest_filter=(.+?)\]==\]', text, re.M):
                out[test] = (binary, cases.split(':'))
    return out


def main():
    build, record = sys.argv[1], sys.argv[2]
    cases, tests = read_log(build)
    walls = {name: t['seconds'] for name, t in tests.items() if t['seconds'] is not None}
    # A binary's start and exit: what its tests took beyond their cases.
    before = registrations(build)
    starts = {}
    for test, (binary, _) in before.items():
        if test in tests and walls.get(test) is not None:
            ran = sum(cases.get(c, 0) for c in tests[test]['cases']) / 1000
            starts.setdefault(binary, []).append(max(0.0, walls[test] - ran))
    start = {b: statistics.median(v) for b, v in starts.items()}

    case_lines = {c: ms / 1000 for c, ms in cases.items() if ms >= CASE_RECORD_MS}
    costs = dict(case_lines)
    # The groups' costs steer how the quick cases they do not name are cut, so the record is
    # written and the registration made again until the groups stay the same.
    after = None
    for _ in range(5):
        write_record(record, costs)
        listing = subprocess.run(['ctest', '--test-dir', build, '-N'], check=True,
                                 capture_output=True, text=True).stdout
        made = registrations(build)
        if made == after:
            break
        after = made
        costs = dict(case_lines)
        for test, (binary, members) in after.items():
            if test in walls and tests[test]['cases'] == members:
                costs[test] = walls[test]
            else:
                costs[test] = start.get(binary, 0.5) + sum(cases.get(c, 0) for c in members) / 1000
        # Tests that are not gtest groups (scripts, checks) keep what they took.
        for name in re.findall(r'^ +Test +#\d+: (.+)$', listing, re.M):
            if name not in after and name in walls:
                costs[name] = walls[name]
    write_record(record, costs)


def write_record(record, costs):
    with open(record, 'w', encoding='utf-8') as out:
        for name, seconds in sorted(costs.items(), key=lambda kv: (-kv[1], kv[0])):
            out.write(f'{name} 1 {seconds:.2f}\n')
        out.write('---\n')


if __name__ == '__main__':
    main()
