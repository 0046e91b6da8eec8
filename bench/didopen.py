#!/usr/bin/env python3
"""Time from sending "textDocument/didOpen" to receiving its "textDocument/publishDiagnostics",
through the server binary over pipes, for generated documents of 1,000 and 10,000 lines.

Usage: bench/didopen.py [--binary build/release/vorn-lsp] [--runs 15] [--lines 1000 10000]
"""

import argparse
import collections
import glob
import json
import os
import resource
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


Finished = collections.namedtuple("Finished", "status peak cpu errors")


class Server:
    """The server binary over pipes; `wrapper` is a command that runs it (valgrind, say)."""

    def __init__(self, binary, wrapper=(), address_limit=0):
        """`address_limit`: the bytes of address space the server may take, 0 for no limit."""
        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (address_limit, address_limit))

        self.proc = subprocess.Popen([*wrapper, binary], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     preexec_fn=limit if address_limit else None)

    @staticmethod
    def frame(message):
        body = json.dumps(message).encode()
        return b"Content-Length: %d\r\n\r\n" % len(body) + body

    def send(self, message):
        self.send_frame(self.frame(message))

    def send_frame(self, frame):
        self.proc.stdin.write(frame)
        self.proc.stdin.flush()

    def read(self):
        return json.loads(self.read_body())

    def read_body(self):
        """The next message's body, undecoded: timing stops here, before the client's own
        decoding."""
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
        return self.proc.stdout.read(length)

    def initialize(self):
        self.send({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {}})
        self.read()
        self.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})

    def time_to_publish(self, message, uri):
        """Sends `message` and waits for the findings of `uri` it causes: the seconds taken, and
        their parameters. The server publishes each document's findings in the order of its
        messages, so the caller must have read the publications of the earlier messages first; a
        publication that carries a version older than the message's is skipped as well."""
        version = message["params"]["textDocument"].get("version")

        def belongs(reply):
            if reply.get("method") != "textDocument/publishDiagnostics":
                return False
            params = reply["params"]
            return params["uri"] == uri and \
                (version is None or params.get("version", version) >= version)

        elapsed, _, reply = self.exchange(message, belongs)
        return elapsed, reply["params"]

    def request(self, method, params, id_):
        """Sends a request and waits for its answer: the seconds taken up to the answer's last
        byte, the answer's body size in bytes, and its decoded result."""
        elapsed, size, reply = self.exchange(
            {"jsonrpc": "2.0", "id": id_, "method": method, "params": params},
            lambda reply: reply.get("id") == id_)
        return elapsed, size, reply.get("result")

    def exchange(self, message, awaited):
        """Sends `message` and reads until a message for which `awaited` holds: the seconds up to
        its last byte (encoding and decoding, the client's own work, left out), its size in bytes,
        and the message."""
        frame = self.frame(message)
        start = time.perf_counter()
        self.send_frame(frame)
        while True:
            body = self.read_body()
            elapsed = time.perf_counter() - start
            reply = json.loads(body)
            if awaited(reply):
                return elapsed, len(body), reply

    def status(self, field):
        """A line of the server's /proc status in bytes, for "VmRSS" or "VmHWM"."""
        with open(f"/proc/{self.proc.pid}/status") as status:
            for line in status:
                name, _, value = line.partition(":")
                if name == field:
                    return int(value.split()[0]) * 1024
        raise RuntimeError(f"no {field} in the status of process {self.proc.pid}")

    def cpu(self):
        """Seconds of CPU the server's threads have used so far, from the scheduler's own count
        in nanoseconds: steadier than times on a loaded machine, where waiting for a core is not
        work."""
        seconds = 0.0
        for task in glob.glob(f"/proc/{self.proc.pid}/task/*/schedstat"):
            with open(task) as schedstat:
                seconds += int(schedstat.read().split()[0]) / 1e9
        return seconds

    def close(self):
        self.send({"jsonrpc": "2.0", "id": "bye", "method": "shutdown"})
        self.send({"jsonrpc": "2.0", "method": "exit"})
        self.proc.stdin.close()
        self.proc.stdout.read()
        status = self.proc.wait(timeout=30)
        errors = self.proc.stderr.read()
        if status != 0 or errors:
            raise RuntimeError(f"server exited with {status}, stderr {errors[:200]!r}")

    def finish(self):
        """Shuts the server down if it still runs and waits for it: its exit status, its peak RSS
        in bytes, the CPU seconds of all its threads (user and system, counted by the kernel even
        when it died) and what it wrote to standard error."""
        try:
            self.send({"jsonrpc": "2.0", "id": "bye", "method": "shutdown"})
            self.send({"jsonrpc": "2.0", "method": "exit"})
            self.proc.stdin.close()
        except BrokenPipeError:
            pass  # it died
        self.proc.stdout.read()
        errors = self.proc.stderr.read().decode(errors="replace").strip()
        _, status, usage = os.wait4(self.proc.pid, 0)
        self.proc.returncode = os.waitstatus_to_exitcode(status)
        return Finished(self.proc.returncode, usage.ru_maxrss * 1024,
                        usage.ru_utime + usage.ru_stime, errors)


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
