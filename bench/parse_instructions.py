#!/usr/bin/env python3
"""Instructions per byte of the grammar on a generated 10,000-line document (the generator of
bench/didchange.py), counted with valgrind: the parse runs once and three times, and the
difference of the two counts is divided by two parses' bytes, so start-up and reading cancel.

Usage: bench/parse_instructions.py [--binary build/release/bench/parse_file] [--lines 10000]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

from didchange import document
from didopen import ROOT


def instructions(binary, path, count):
    """Instructions that `binary` executes parsing `path` `count` times."""
    run = subprocess.run(["valgrind", "--tool=cachegrind", "--cache-sim=no",
                          "--cachegrind-out-file=/dev/null", binary, path, str(count)],
                         capture_output=True, text=True, check=True)
    found = re.search(r"I\s+refs:\s+([\d,]+)", run.stderr)
    if not found:
        sys.exit(f"no instruction count in valgrind's output:\n{run.stderr}")
    return int(found.group(1).replace(",", ""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "bench",
                                                         "parse_file"))
    parser.add_argument("--lines", type=int, default=10000)
    args = parser.parse_args()
    if not os.access(args.binary, os.X_OK):
        sys.exit(f"no program at {args.binary} (build the release preset or pass --binary)")
    text = document(args.lines).encode()
    with tempfile.NamedTemporaryFile(prefix="vorn-bench-", suffix=".vorn") as out:
        out.write(text)
        out.flush()
        once = instructions(args.binary, out.name, 1)
        thrice = instructions(args.binary, out.name, 3)
    per_byte = (thrice - once) / (2 * len(text))
    print(f"{len(text.splitlines())} lines, {len(text)} bytes: "
          f"{per_byte:.1f} instructions per byte of the grammar")


if __name__ == "__main__":
    main()
