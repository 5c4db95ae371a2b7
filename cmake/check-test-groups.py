#!/usr/bin/env python3
"""Checks one test binary's CTest registration (cmake/TestGroups.cmake): every case the binary
lists is run by exactly one test, under the label its peer filter gives it, and no test names a
case the binary does not have. A case lost there would never run and never fail.
Usage: check-test-groups.py BINARY REGISTRATION [PEER_FILTER]"""
import re
import subprocess
import sys


def listed(binary, gtest_filter):
    args = [binary, '--gtest_list_tests']
    if gtest_filter:
        args.append('--gtest_filter=' + gtest_filter)
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    names, suite = [], None
    for line in out.splitlines():
        text = line.split('#', 1)[0].rstrip()
        if line.startswith('  '):
            if suite is not None and text.strip():
                names.append(suite + text.strip())
        elif text.endswith('.') and ' ' not in text:
            suite = text
    return names


def registered(path):
    text = open(path, encoding='utf-8').read()
    tests = {}
    for name, cases in re.findall(r'^add_test\(\[==\[(.+?)\]==\] \S+ \[==\[--gtest_filter=(.+?)\]==\]',
                                  text, re.M):
        if name in tests:
            sys.exit(f'{path}: the test {name} is registered twice')
        tests[name] = {'cases': cases.split(':'), 'label': None}
    for name, label in re.findall(r'^set_tests_properties\(\[==\[(.+?)\]==\] PROPERTIES .* LABELS (\w+)',
                                  text, re.M):
        tests[name]['label'] = label
    return tests


def main():
    binary, registration = sys.argv[1], sys.argv[2]
    peers = sys.argv[3] if len(sys.argv) > 3 else ''
    labels = {}
    if peers:
        labels.update((name, 'peer') for name in listed(binary, peers))
        labels.update((name, 'unit') for name in listed(binary, '-' + peers))
    else:
        labels.update((name, 'unit') for name in listed(binary, ''))
    runs = {}
    problems = []
    for test, entry in registered(registration).items():
        for case in entry['cases']:
            if case in runs:
                problems.append(f'{case} runs in {runs[case]} and in {test}')
            runs[case] = test
            if case not in labels:
                problems.append(f'{test} names {case}, which {binary} does not list')
            elif entry['label'] != labels[case]:
                problems.append(f'{case} is labelled {entry["label"]} in {test}, not {labels[case]}')
    problems += [f'{case} is run by no test' for case in labels if case not in runs]
    for problem in problems:
        print(problem)
    print(f'{len(labels)} cases in {len(set(runs.values()))} tests')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
