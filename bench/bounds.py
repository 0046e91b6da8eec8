#!/usr/bin/env python3
"""Hostile documents through the server binary: for each, the time from sending
"textDocument/didOpen" to its "textDocument/publishDiagnostics", the CPU seconds and peak resident
memory of the server process, and whether a request sent after the didOpen is still answered. One
fresh server per document, under an 8 GB address-space limit so a runaway cannot take the machine
with it. Given several binaries, each document is run on each in turn, so that they are compared
over one stretch of a noisy machine.

The documents ask for far more endpoints or drawn points than they are allowed (connection
statements over bus ranges and bracketed lists, patterns of large polygons and texts), make the
most figure copies allowed under long texts (a pattern's id, a curve's expression rotated or mirrored
many times), or weigh on the pin-alias pass; "at_endpoint_limit" makes exactly 1,000,000 endpoint
nodes from a small text and so runs the whole pipeline, design rule check included, at the budget's
edge. The documents of long names make close to a million endpoints that each name an instance of
up to 16,000 characters.

Usage: bench/bounds.py [--binary build/release/vorn-lsp ...] [--only NAME ...]
"""

import argparse
import os
import sys
import time

from didopen import Server

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEADER = "# vorn-version: 0.6.0\n"
PART = """\
part Chip {
  pins {
    A: input @1
    D: bidirectional @2
    E: bidirectional @3
  }
  symbol: ic
}
"""


def module(name, body, instances=("U1: Chip",)):
    lines = [f"module {name} {{", "  instances {"] + [f"    {i}" for i in instances] + ["  }"]
    return "\n".join(lines) + "\n" + body + "}\n"


def block(name, lines):
    return f"  {name} {{\n" + "".join(f"    {line}\n" for line in lines) + "  }\n"


def bus(i, pin="D"):
    return f"U{i}.{pin}[0:65535]"


def documents():
    docs = {}
    wide = "[" + ", ".join(f"U{i}" for i in range(1, 1001)) + "].A -> U2.D[0:65535]"
    docs["list_x_range_1000"] = module("M", block("connections", [wide]))
    docs["chain_151"] = module("M", block("connections", [" -> ".join(bus(i) for i in range(151))]))
    for count in (100, 200):
        docs[f"bus_lines_{count}"] = module(
            "M", block("connections", [f"{bus(i)} -> {bus(i + 1)}" for i in range(count)]))

    def polygon(points):
        return "p: polygon place: (0, 0) points: [" + ", ".join(
            f"({i}, {i % 7})" for i in range(points)) + "]"

    docs["polygon3000_grid_1000x100"] = module("M", block("figures", [
        polygon(3000), "g: pattern source: p axis_replicate: (count_x: 1000, count_y: 100, dx: 1, dy: 1)"]))
    docs["polygon1000_x_99999"] = module("M", block("figures", [
        polygon(1000), "g: pattern source: p rotate_around: (0, 0) count: 99999 step_deg: 1"]))
    docs["text10000_x_100000"] = module("M", block("figures", [
        't: figure_text "' + "x" * 10000 + '" place: (0, 0)',
        "g: pattern source: t rotate_around: (0, 0) count: 100000 step_deg: 1"]))
    for count in (60, 80):
        docs[f"circle_grid_modules_{count}"] = "".join(
            module(f"M{m}", block("figures", [
                "c: circle place: (0, 0) radius: 1",
                "g: pattern source: c axis_replicate: (count_x: 11, count_y: 9091, dx: 1, dy: 1)"]))
            for m in range(count))
    # Generated figure copies under long texts: a pattern id, and the expression of a curve that is
    # rotated or mirrored many times.
    for length in (10000, 40000):
        docs[f"circle_grid_id{length}"] = module("M", block("figures", [
            "c: circle place: (0, 0) radius: 1",
            "g" * length + ": pattern source: c axis_replicate: (count_x: 1000, count_y: 100, dx: 1, dy: 1)"]))

    def curve(length):
        return 'p: parametric x: "' + "t+" * (length // 2 - 1) + '10" y: "t" t: (0, 1, 0.5)'

    for length in (10000, 40000):
        docs[f"curve_x{length}_x_99999"] = module("M", block("figures", [
            curve(length), "g: pattern source: p rotate_around: (0, 0) count: 99999 step_deg: 1"]))
    docs["curve_x40000_mirrors_10000"] = module("M", block("figures", [curve(40000)] + [
        f"m{i}: mirror source: p axis_line: from (0, 0) to (1, {i % 7 + 1})" for i in range(10000)]))
    overrides = ", ".join(f"P{i}: ALIAS{i}" for i in range(2000))
    docs["pin_aliases_2000x20"] = module(
        "M", block("connections", [f"U1.D[0:65535] -> U1.E[0:65535]" for _ in range(20)]),
        instances=(f"U1: Chip pins: {{{overrides}}}",))
    # 7 full bus pairs and one of 41,248 elements: 1,000,000 nodes exactly, and no error.
    docs["at_endpoint_limit"] = module("M", block("connections", [
        f"{bus(2 * i)} -> {bus(2 * i + 1)}" for i in range(7)] + ["U20.D[0:41247] -> U21.D[0:41247]"]),
        instances=[f"U{i}: Chip" for i in list(range(14)) + [20, 21]])
    docs = {name: HEADER + PART + text for name, text in docs.items()}

    # Long instance names over many nodes: a bracketed list against a full bus of one long name
    # (983,055 nodes, a text of only header, module and connections block), and seven full bus
    # pairs of long names (917,504 nodes) without declarations and with the instances declared as
    # parts with pin D, so that the rule check walks every node.
    def bare(lines, declared=()):
        instances = block("instances", declared) if declared else ""
        return HEADER + ("" if not declared else PART) + "module M {\n" + instances + \
            block("connections", lines) + "}\n"

    for length in (1000, 2000, 4000, 16000):
        listed = "[" + ", ".join(f"U{i}" for i in range(1, 16)) + "].A"
        docs[f"list15_x_long_bus_{length}"] = bare([f"{listed} -> {'N' * length}.D[0:65535]"])
        names = [(f"{'A' * (length - 1)}{i}", f"{'B' * (length - 1)}{i}") for i in range(7)]
        pairs = [f"{a}.D[0:65535] -> {b}.D[0:65535]" for a, b in names]
        docs[f"long_bus_pairs_{length}"] = bare(pairs)
        docs[f"long_bus_pairs_declared_{length}"] = bare(
            pairs, [f"{name}: Chip" for pair in names for name in pair])
    return docs


EIGHT_GB = 8_000_000 * 1024


def measure(binary, text):
    """Seconds to the publish (None when the server died first), the findings by code, whether the
    request after the didOpen was answered, and how the server finished (`Finished`)."""
    server = Server(binary, address_limit=EIGHT_GB)
    server.initialize()
    uri = "file:///tmp/vorn-bench-bounds/doc.vorn"
    start = time.perf_counter()
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": uri, "languageId": "vorn", "version": 1,
                                             "text": text}}})
    server.send({"jsonrpc": "2.0", "id": 2, "method": "textDocument/documentSymbol",
                 "params": {"textDocument": {"uri": uri}}})
    elapsed, codes, answered = None, {}, False
    try:
        while True:
            message = server.read()
            if message.get("method") == "textDocument/publishDiagnostics":
                elapsed = time.perf_counter() - start
                for d in message["params"]["diagnostics"]:
                    codes[d.get("code")] = codes.get(d.get("code"), 0) + 1
            elif message.get("id") == 2:
                answered = "result" in message
                break
    except (RuntimeError, BrokenPipeError):
        pass  # the server died
    return elapsed, codes, answered, server.finish()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", nargs="+",
                        default=[os.path.join(ROOT, "build", "release", "vorn-lsp")])
    parser.add_argument("--only", nargs="*", help="names of the documents to run")
    args = parser.parse_args()
    for binary in args.binary:
        if not os.access(binary, os.X_OK):
            sys.exit(f"no server binary at {binary}: build the release preset first")
    for number, binary in enumerate(args.binary, 1):
        print(f"server {number}: {binary}")
    print(f"{'document':32} {'server':>6} {'size':>8} {'publish s':>10} {'CPU s':>7} {'peak MiB':>9} "
          f"{'answered':>8}  exit  findings")
    for name, text in documents().items():
        if args.only and name not in args.only:
            continue
        for number, binary in enumerate(args.binary, 1):
            elapsed, codes, answered, finished = measure(binary, text)
            shown = "died" if elapsed is None else f"{elapsed:.3f}"
            findings = ", ".join(f"{code} x{n}" for code, n in sorted(codes.items(), key=str))
            print(f"{name:32} {number:>6} {len(text.encode()):>8} {shown:>10} {finished.cpu:>7.2f} "
                  f"{finished.peak / 2**20:>9.0f} {str(answered):>8}  {finished.status:>4}  "
                  f"{findings}")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
