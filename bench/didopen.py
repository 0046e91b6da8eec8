#!/usr/bin/env python3
"""Time from sending "textDocument/didOpen" to receiving its "textDocument/publishDiagnostics",
through the server binary over pipes, for generated documents of 1,000 and 10,000 lines.

Usage: bench/didopen.py [--binary build/release/vorn-lsp] [--runs 15] [--lines 1000 10000]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PART = """\
/// A two-pin resistor.
part Resistor {
  params {
    resistance: Ohm = 10k
  }
  pins {
    a: passive @1
    b: passive @2
  }
  symbol: resistor
}

"""


def module(index, instances):
    lines = [f"/// Divider chain {index}.", f"module Chain{index} {{", "  ports {",
             "    vin: power in", "    gnd: ground in", "  }", "  instances {"]
    lines += [f"    r{i}: Resistor(resistance: {i + 1}k)" for i in range(instances)]
    lines += ["  }", "  connections {", "    vin -> r0.a"]
    lines += [f"    r{i}.b -> r{i + 1}.a" for i in range(instances - 1)]
    lines += [f"    r{instances - 1}.b -> gnd", "  }", "}", ""]
    return lines


def document(line_count):
    """A valid source text of about `line_count` lines: one part and modules of 20 resistors."""
    lines = ["# vorn-version: 0.6.0", ""] + PART.splitlines()
    index = 0
    while len(lines) < line_count:
        lines += module(index, 20)
        index += 1
    return "\n".join(lines) + "\n"


class Server:
    def __init__(self, binary):
        self.proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)

    def send(self, message):
        body = json.dumps(message).encode()
        self.proc.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.proc.stdin.flush()

    def read(self):
        length = None
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("server output ended")
            line = line.strip()
            if not line:
                break
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value)
        return json.loads(self.proc.stdout.read(length))

    def initialize(self):
        self.send({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {}})
        self.read()
        self.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})

    def time_to_publish(self, message, uri):
        """Sends `message` and waits for the findings of `uri`: the seconds taken, and their
        parameters."""
        start = time.perf_counter()
        self.send(message)
        while True:
            reply = self.read()
            if reply.get("method") == "textDocument/publishDiagnostics" and \
                    reply["params"]["uri"] == uri:
                return time.perf_counter() - start, reply["params"]

    def close(self):
        self.send({"jsonrpc": "2.0", "id": "bye", "method": "shutdown"})
        self.send({"jsonrpc": "2.0", "method": "exit"})
        self.proc.stdin.close()
        self.proc.stdout.read()
        status = self.proc.wait(timeout=30)
        errors = self.proc.stderr.read()
        if status != 0 or errors:
            raise RuntimeError(f"server exited with {status}, stderr {errors[:200]!r}")


def measure(binary, line_count, runs, directory):
    text = document(line_count)
    server = Server(binary)
    server.initialize()
    times = []
    findings = None
    for run in range(runs + 1):  # the first run warms up and is not counted
        uri = f"file://{directory}/doc{line_count}_{run}.vorn"
        message = {"jsonrpc": "2.0", "method": "textDocument/didOpen",
                   "params": {"textDocument": {"uri": uri, "languageId": "vorn", "version": 1,
                                               "text": text}}}
        elapsed, published = server.time_to_publish(message, uri)
        findings = len(published["diagnostics"])
        if run > 0:
            times.append(elapsed)
    server.close()
    return len(text.splitlines()), len(text.encode()), findings, times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "vorn-lsp"))
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--lines", type=int, nargs="+", default=[1000, 10000])
    args = parser.parse_args()
    if not os.access(args.binary, os.X_OK):
        sys.exit(f"no server binary at {args.binary} (build the release preset or pass --binary)")
    with tempfile.TemporaryDirectory(prefix="vorn-bench-") as directory:
        print(f"didOpen -> publishDiagnostics through {args.binary} ({args.runs} runs each)")
        for line_count in args.lines:
            lines, size, findings, times = measure(args.binary, line_count, args.runs, directory)
            ms = sorted(t * 1000 for t in times)
            print(f"{lines:6d} lines {size / 1024:7.1f} KiB  findings {findings}  "
                  f"median {statistics.median(ms):8.2f} ms  min {ms[0]:8.2f} ms  max {ms[-1]:8.2f} ms")


if __name__ == "__main__":
    main()
