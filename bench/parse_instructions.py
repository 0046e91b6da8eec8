#!/usr/bin/env python3
"""Instructions per byte of the grammar on a generated 10,000-line document (the generator of
bench/didchange.py), counted with valgrind: the parse runs once and three times, and the
difference of the two counts is divided by two parses' bytes, so start-up and reading cancel.
With --unfinished, also parsed as the server parses (handing the items over), as it is and with an
unfinished module at its end ("module Unfinished {"), as while someone types one: the cost of the
syntax error beside that of the valid text.

Usage: bench/parse_instructions.py [--binary build/release/bench/parse_file] [--lines 10000]
                                   [--unfinished]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

from didchange import document
from didopen import ROOT


def instructions(binary, path, count, mode, fails):
    """Instructions that `binary` executes parsing `path` `count` times in `mode` (a list of extra
    arguments); every parse must fail when `fails`, else succeed."""
    run = subprocess.run(["valgrind", "--tool=cachegrind", "--cache-sim=no",
                          "--cachegrind-out-file=/dev/null", binary, path, str(count), *mode],
                         capture_output=True, text=True)
    if run.returncode != (3 if fails else 0):
        sys.exit(f"parse_file exited with {run.returncode}:\n{run.stdout}{run.stderr}")
    found = re.search(r"I\s+refs:\s+([\d,]+)", run.stderr)
    if not found:
        sys.exit(f"no instruction count in valgrind's output:\n{run.stderr}")
    return int(found.group(1).replace(",", ""))


def per_byte(binary, text, mode=(), fails=False):
    with tempfile.NamedTemporaryFile(prefix="vorn-bench-", suffix=".vorn") as out:
        out.write(text)
        out.flush()
        once = instructions(binary, out.name, 1, mode, fails)
        thrice = instructions(binary, out.name, 3, mode, fails)
    return (thrice - once) / (2 * len(text))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "bench",
                                                         "parse_file"))
    parser.add_argument("--lines", type=int, default=10000)
    parser.add_argument("--unfinished", action="store_true",
                        help="also the document with an unfinished module, parsed as the server does")
    args = parser.parse_args()
    if not os.access(args.binary, os.X_OK):
        sys.exit(f"no program at {args.binary} (build the release preset or pass --binary)")
    text = document(args.lines).encode()
    print(f"{len(text.splitlines())} lines, {len(text)} bytes: "
          f"{per_byte(args.binary, text):.1f} instructions per byte of the grammar")
    if args.unfinished:
        handed = per_byte(args.binary, text, ["handed"])
        unfinished = per_byte(args.binary, text + b"module Unfinished {\n", ["handed"], fails=True)
        print(f"handing the items over: {handed:.1f} per byte; with an unfinished module at the "
              f"end: {unfinished:.1f} per byte ({unfinished / handed:.2f}x)")


if __name__ == "__main__":
    main()
