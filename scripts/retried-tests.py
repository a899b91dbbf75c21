#!/usr/bin/env python3
"""Names the tests of a ctest log that failed at least once and then passed.

    retried-tests.py CTEST_OUTPUT_LOG
"""
import re
import sys

RESULT = re.compile(r'Test\s+#\d+:\s+(\S+)\s+\.*\s*(\*{3}\w+|Passed|\w+)')


def main():
    failed, passed = set(), set()
    with open(sys.argv[1], errors='replace') as log:
        for line in log:
            m = RESULT.search(line)
            if not m:
                continue
            name, result = m.groups()
            if result == 'Passed':
                passed.add(name)
            elif result.startswith('***') or result in ('Failed', 'Timeout', 'Exception'):
                failed.add(name)
    for name in sorted(failed & passed):
        print(name)


if __name__ == '__main__':
    main()
