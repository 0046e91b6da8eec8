#!/usr/bin/env python3
"""Time from sending "textDocument/didChange" to receiving its "textDocument/publishDiagnostics",
through the server binary over pipes, for a project of 1,000, 10,000 and 100,000 lines: a project
file beside the document, `use` statements of several built-in libraries, parts of its own, and
modules whose instances and connections the rule check walks. Each sample is one keystroke: the
change is sent only after the publication of the message before it (the didOpen's for the first)
has been read, and ends at the publication of its own text. Beside the times, the server's CPU
time per keystroke (steadier on a loaded machine).

Usage: bench/didchange.py [--binary build/release/vorn-lsp] [--runs 40] [--lines 1000 10000 100000]
"""

import argparse
import os
import statistics
import sys
import tempfile

sys.dont_write_bytecode = True  # importing the other scripts leaves no __pycache__ here

from didopen import ROOT, Server

PROJECT = 'project {\n  name: "bench"\n  version: "0.1.0"\n}\n'

HEADER = """\
# vorn-version: 0.6.0
use passive::{Resistor, Capacitor}
use semiconductor::{LED, Diode}
use connector::{Connector2}
use power::{PWR, GND}

/// A two-pin fuse of the project's own.
part Link {
  params {
    rating: Ampere = 1
  }
  pins {
    a: passive @1
    b: passive @2
  }
  symbol: fuse
}

"""


def stage(index):
    """Instances of one filter stage and the connections that chain them to the next stage."""
    instances = [f"    r{index}: Resistor(value: {index % 90 + 1}k)",
                 f"    c{index}: Capacitor(value: {index % 9 + 1}00n)",
                 f"    d{index}: LED",
                 f"    f{index}: Link(rating: {index % 3 + 1})"]
    connections = [f"    r{index}.p2 -> c{index}.p1",
                   f"    c{index}.p2 -> gnd.pin",
                   f"    r{index}.p2 -> d{index}.a",
                   f"    d{index}.k -> f{index}.a",
                   f"    f{index}.b -> gnd.pin",
                   f"    r{index}.p1 -> {'j1.pin_1' if index == 0 else f'r{index - 1}.p2'}"]
    return instances, connections


def module(name, first, count):
    instances, connections = ["    j1: Connector2", "    vcc: PWR", "    gnd: GND"], \
        ["    j1.pin_2 -> gnd.pin", "    vcc.pin -> j1.pin_1"]
    for index in range(first, first + count):
        more_instances, more_connections = stage(index)
        instances += more_instances
        connections += more_connections
    return [f"/// Filter bank {name}.", f"module {name} {{", "  instances {"] + instances + \
        ["  }", "  connections {"] + connections + ["  }", "}", ""]


def document(line_count):
    """About `line_count` lines: the first module (the one the rule check walks) holds half of
    them, further modules of 10 stages the rest."""
    lines = HEADER.splitlines()
    stages = max(1, (line_count // 2) // 10)
    lines += module("Top", 0, stages)
    index = 0
    while len(lines) < line_count:
        lines += module(f"Bank{index}", 0, 10)
        index += 1
    return "\n".join(lines) + "\n"


def project(directory, name):
    """A project folder with its project file: the uri of a document `name` in it."""
    project_dir = os.path.join(directory, "project")
    os.makedirs(project_dir, exist_ok=True)
    with open(os.path.join(project_dir, "bench.vproj"), "w") as out:
        out.write(PROJECT)
    return f"file://{project_dir}/{name}"


def did_open(uri, text):
    return {"jsonrpc": "2.0", "method": "textDocument/didOpen",
            "params": {"textDocument": {"uri": uri, "languageId": "vorn", "version": 1,
                                        "text": text}}}


def did_change(uri, version, text):
    return {"jsonrpc": "2.0", "method": "textDocument/didChange",
            "params": {"textDocument": {"uri": uri, "version": version},
                       "contentChanges": [{"text": text}]}}


def measure(binary, line_count, runs, directory):
    uri = project(directory, f"main{line_count}.vorn")
    text = document(line_count)
    server = Server(binary)
    server.initialize()
    server.time_to_publish(did_open(uri, text), uri)
    times = []
    codes = {}
    cpu = 0.0
    for run in range(runs + 3):  # the first runs warm up and are not counted
        if run == 3:
            cpu = server.cpu()
        # A keystroke: the text changes in a comment at its end, so the findings stay the same.
        changed = text + f"// edit {run}\n"
        elapsed, published = server.time_to_publish(did_change(uri, run + 2, changed), uri)
        if run >= 3:
            times.append(elapsed)
        codes = {}
        for diagnostic in published["diagnostics"]:
            codes[diagnostic.get("code")] = codes.get(diagnostic.get("code"), 0) + 1
    cpu = (server.cpu() - cpu) / runs
    server.close()
    return len(text.splitlines()), len(text.encode()), codes, times, cpu


def percentile(sorted_values, fraction):
    return sorted_values[min(len(sorted_values) - 1, int(fraction * len(sorted_values)))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "vorn-lsp"))
    parser.add_argument("--runs", type=int, default=40)
    parser.add_argument("--lines", type=int, nargs="+", default=[1000, 10000, 100000])
    args = parser.parse_args()
    if not os.access(args.binary, os.X_OK):
        sys.exit(f"no server binary at {args.binary} (build the release preset or pass --binary)")
    print(f"didChange -> publishDiagnostics through {args.binary} ({args.runs} runs each)")
    medians, cpus = [], []
    with tempfile.TemporaryDirectory(prefix="vorn-bench-") as directory:
        for line_count in args.lines:
            lines, size, codes, times, cpu = measure(args.binary, line_count, args.runs,
                                                     directory)
            ms = sorted(t * 1000 for t in times)
            medians.append(statistics.median(ms))
            cpus.append(cpu)
            print(f"{lines:6d} lines {size / 1024:7.1f} KiB  p50 {medians[-1]:8.2f} ms  "
                  f"p90 {percentile(ms, 0.9):8.2f} ms  min {ms[0]:8.2f} ms  "
                  f"server CPU {cpu * 1000:8.2f} ms each  findings {codes}")
    for index in range(1, len(medians)):
        print(f"ratio {args.lines[index]}/{args.lines[index - 1]} lines: p50 "
              f"{medians[index] / medians[index - 1]:.2f}, server CPU "
              f"{cpus[index] / cpus[index - 1]:.2f}")


if __name__ == "__main__":
    main()
