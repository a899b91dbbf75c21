#!/usr/bin/env python3
"""Reports a test run: the test cases run, and those that passed only on a retry.

    test-report.py CTEST_OUTPUT_LOG LAST_TEST_LOG

CTEST_OUTPUT_LOG is what ctest printed (one line per suite, or per case of a
suite run case by case, and attempt);
LAST_TEST_LOG is its Testing/Temporary/LastTest.log, which keeps the output of
every attempt, passed or not. A case that failed and then passed on a later
attempt of its suite is named; so is a suite that failed and then passed with
no case named failed (it crashed or timed out between cases). The last line
counts the cases: "cases: N passed, N failed, N skipped".
"""
import re
import sys

SUITE_RESULT = re.compile(r'Test\s+#\d+:\s+(\S+)\s+\.*\s*(\*{3}\w+|Passed|\w+)')
CASE_RESULT = re.compile(r'^\[\s+(OK|FAILED|SKIPPED)\s+\] (\S+)(?:, where .*)? \(\d+ ms\)$')


def suite_attempts(path):
    failed, passed = set(), set()
    with open(path, errors='replace') as log:
        for line in log:
            m = SUITE_RESULT.search(line)
            if not m:
                continue
            name, result = m.groups()
            if result == 'Passed':
                passed.add(name)
            elif result.startswith('***') or result in ('Failed', 'Timeout', 'Exception'):
                failed.add(name)
    return failed, passed


def case_results(path):
    ok, failed, skipped = set(), set(), set()
    with open(path, errors='replace') as log:
        for line in log:
            m = CASE_RESULT.match(line.rstrip('\n'))
            if not m:
                continue
            result, name = m.groups()
            {'OK': ok, 'FAILED': failed, 'SKIPPED': skipped}[result].add(name)
    return ok, failed, skipped


def suite_of(case):
    return case.rsplit('.', 1)[0]


def main():
    failed_suites, passed_suites = suite_attempts(sys.argv[1])
    ok, failed, skipped = case_results(sys.argv[2])
    retried_suites = failed_suites & passed_suites
    flaky = sorted(failed & ok)
    named = {suite_of(case) for case in flaky}
    flaky += sorted(s + ' (the suite)' for s in retried_suites if s not in named and s not in flaky)
    if flaky:
        print('Tests that passed only on a retry (flaky: mend them):')
        for name in flaky:
            print('  ' + name)
    print(f'cases: {len(ok)} passed, {len(failed - ok)} failed, {len(skipped - ok - failed)} skipped')


if __name__ == '__main__':
    main()
