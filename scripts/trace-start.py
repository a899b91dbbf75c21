#!/usr/bin/env python3
"""Starts a program with the start-up trace on, the start taken here to the
microsecond (the kernel keeps a process's start in clock ticks).

    scripts/trace-start.py build/velmora FILE...
"""
import os
import sys
import time

if len(sys.argv) < 2:
    sys.exit(__doc__)
os.environ["VELMORA_TRACE_STARTUP"] = "1"
os.environ["VELMORA_TRACE_T0"] = repr(time.clock_gettime(time.CLOCK_BOOTTIME))
os.execv(sys.argv[1], sys.argv[1:])
