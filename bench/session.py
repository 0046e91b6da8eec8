#!/usr/bin/env python3
"""Figures of whole editing sessions with the server binary over pipes, on the project documents of
bench/didchange.py or (--document plain) those of bench/didopen.py.

Sub-commands (each starts its own server; --binary picks another one, and given more than once
runs each sub-command with each binary in turn, --rounds times, so their figures come from one run):
  keystroke     a keystroke, didChange to its publication, at 10,000 and 100,000 lines (a server
                for each, typed into in turn): its time, the server's CPU time (every thread) and
                its page faults (minor and major), each per keystroke, and the ratio of the sizes
  symbols       time of "textDocument/documentSymbol", request to the answer's last byte (the
                client's decoding left out), at 10,000 and 100,000 lines, and the answer's size
  findings      time of a keystroke, didChange to its publication, in a document whose first
                module holds N = 20,000 and 80,000 findings: two-pin instances left unconnected,
                one a line, and duplicate instances all on one line
                (both also give the server's CPU time per request or keystroke, freeing the
                answer after it is written included)
  lag           at 100,000 lines, 20 changes sent every 150 ms whatever the server does: how late
                each publication arrives after the change it belongs to (each change adds an
                instance named after its number, so its findings name the change)
  memory        VmHWM/VmRSS of the server process (/proc/<pid>/status): the peak while opening and
                changing the 100,000-line document, what stays after it is closed, and the RSS
                each of 20 open documents of 10,000 lines adds
  instructions  instructions per keystroke (valgrind --tool=cachegrind --cache-sim=no) at 10,000
                and 100,000 lines: a session of didOpen and K keystrokes less the same session
                without the keystrokes, divided by K; --broken gives the document a syntax error
                (an unfinished module at its end, a bad line in the middle of its first module, or
                one at its start), as while someone types new code
  finding-instructions  the same for the documents of findings (their ratio, free of noise)
  all           each of the above in turn

Usage: bench/session.py SUB-COMMAND [--binary build/release/vorn-lsp ...] [options; see --help]
"""

import argparse
import json
import os
import re
import statistics
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # importing the other scripts leaves no __pycache__ here

import didchange
import didopen
from didchange import did_change, did_open, project
from didopen import ROOT, Server

MIB = 1024 * 1024

# The generated documents: didchange.py's project (the default) or didopen.py's chains of
# resistors; the first module of either has an instances block.
DOCUMENTS = {"project": didchange.document, "plain": didopen.document}


def opened(binary, directory, name, text, wrapper=()):
    """A server with `text` open as document `name` of the project, its publication read."""
    server = Server(binary, wrapper)
    server.initialize()
    uri = project(directory, name)
    server.time_to_publish(did_open(uri, text), uri)
    return server, uri


def median_ms(seconds):
    return statistics.median(seconds) * 1000


def sample(server, runs, step):
    """Runs `step(run)` (which returns the seconds taken and more) `runs` times after one run that
    warms up: the seconds of each run, the server's CPU seconds per run, and the rest of what the
    last run returned."""
    step(0)
    times, cpu = [], server.cpu()
    for run in range(1, runs + 1):
        elapsed, *rest = step(run)
        times.append(elapsed)
    return times, (server.cpu() - cpu) / runs, rest


def faults(server):
    """Page faults of the server process so far, minor and major, over every thread."""
    with open(f"/proc/{server.proc.pid}/stat") as stat:
        fields = stat.read().rpartition(")")[2].split()
    return int(fields[7]) + int(fields[9])  # minflt and majflt, counted from the state field


def print_ratios(sizes, unit, medians, cpus):
    for index in range(1, len(sizes)):
        print(f"ratio {sizes[index]}/{sizes[index - 1]} {unit}: p50 "
              f"{medians[index] / medians[index - 1]:.2f}, server CPU "
              f"{cpus[index] / cpus[index - 1]:.2f}")


def typed_in_turn(args, directory, binary, texts, name):
    """One server a text, all open at once and typed into in turn, a few keystrokes each time, so
    that their ratios come from one stretch of a noisy machine. The first keystroke of each turn is
    not counted (it finds the caches filled by another server), and each turn ends with a short
    wait, so the work a server does after its publication is counted with it. A keystroke changes
    a comment at the end of the text, so the findings stay the same. For each text: the seconds to
    each publication, the server CPU seconds and page faults per keystroke, and the last findings
    published."""
    sessions = []
    for index, text in enumerate(texts):
        server, uri = opened(binary, directory, f"{name}{index}.vorn", text)
        sessions.append({"text": text, "server": server, "uri": uri, "times": [], "cpu": 0.0,
                         "faults": 0})
    turn, version = 5, 2
    for first in range(0, args.runs, turn):
        for session in sessions:
            server, uri, text = session["server"], session["uri"], session["text"]
            for run in range(-1, min(turn, args.runs - first)):
                if run == 0:
                    time.sleep(0.05)
                    cpu, first_fault = server.cpu(), faults(server)
                elapsed, session["published"] = server.time_to_publish(
                    did_change(uri, version, text + f"// edit {version}\n"), uri)
                version += 1
                if run >= 0:
                    session["times"].append(elapsed)
            time.sleep(0.05)
            session["cpu"] += server.cpu() - cpu
            session["faults"] += faults(server) - first_fault
    for session in sessions:
        session["server"].close()
    return [(session["times"], session["cpu"] / args.runs, session["faults"] / args.runs,
             session["published"]) for session in sessions]


def keystroke(args, directory, binary):
    print(f"keystroke -> publication ({args.runs} runs each)")
    texts = [args.document(line_count) for line_count in args.lines]
    medians, cpus = [], []
    for text, (times, cpu, faults_each, _) in zip(
            texts, typed_in_turn(args, directory, binary, texts, "keystroke")):
        medians.append(median_ms(times))
        cpus.append(cpu)
        print(f"{len(text.splitlines()):7d} lines  p50 {medians[-1]:8.2f} ms  "
              f"min {min(times) * 1000:8.2f} ms  server CPU {cpu * 1000:8.2f} ms  "
              f"page faults {faults_each:8.0f} each")
    print_ratios(args.lines, "lines", medians, cpus)


def symbols(args, directory, binary):
    print(f"documentSymbol, request to answer ({args.runs} runs each)")
    medians, cpus = [], []
    for line_count in args.lines:
        text = args.document(line_count)
        server, uri = opened(binary, directory, f"symbols{line_count}.vorn", text)
        times, cpu, (size, _) = sample(server, args.runs, lambda run: server.request(
            "textDocument/documentSymbol", {"textDocument": {"uri": uri}}, f"s{run}"))
        server.close()
        medians.append(median_ms(times))
        cpus.append(cpu)
        print(f"{len(text.splitlines()):7d} lines  answer {size / 1024:8.1f} KiB  "
              f"p50 {medians[-1]:8.2f} ms  min {min(times) * 1000:8.2f} ms  "
              f"server CPU {cpu * 1000:8.2f} ms each")
    print_ratios(args.lines, "lines", medians, cpus)


def loose_module(instance_lines):
    return "\n".join(didchange.HEADER.splitlines() + ["module Loose {", "  instances {"] +
                     instance_lines + ["  }", "}", ""])


def unconnected(finding_count):
    """A first module of `finding_count` / 2 instances of a two-pin part, one a line, none
    connected: each pin is one "Unconnected pin" finding."""
    return loose_module([f"    u{index}: Link" for index in range(finding_count // 2)])


def duplicates(finding_count):
    """A first module of about `finding_count` / 3 instances of one name on one line: each is a
    duplicate but the first, each leaves two pins unconnected."""
    return loose_module(["    " + " ".join(["u: Link"] * ((finding_count + 1) // 3))])


SHAPES = {"one a line": unconnected, "on one line": duplicates}


def findings(args, directory, binary):
    print(f"keystroke -> publication of many findings ({args.runs} runs each)")
    for shape, make in SHAPES.items():
        texts = [make(finding_count) for finding_count in args.findings]
        medians, cpus = [], []
        for times, cpu, _, published in typed_in_turn(args, directory, binary, texts, "findings"):
            medians.append(median_ms(times))
            cpus.append(cpu)
            print(f"{len(published['diagnostics']):7d} findings {shape:11s} "
                  f"p50 {medians[-1]:8.2f} ms  min {min(times) * 1000:8.2f} ms  "
                  f"server CPU {cpu * 1000:8.2f} ms each")
        print_ratios(args.findings, f"findings {shape}", medians, cpus)


def marked(text, number):
    """`text` with an unconnected resistor named after `number` first in the first module, so the
    findings published for it say which change they belong to."""
    at = text.index("  instances {\n") + len("  instances {\n")
    return text[:at] + f"    mark{number}: Resistor\n" + text[at:]


MARK = re.compile(r"\bmark(\d+)\.")


def mark_of(published):
    for diagnostic in published["diagnostics"]:
        found = MARK.search(diagnostic["message"])
        if found:
            return int(found.group(1))
    raise RuntimeError("a publication without the mark of its change")


def lag(args, directory, binary):
    text = args.document(args.lines[-1])
    server, uri = opened(binary, directory, "lag.vorn", text)
    # One analysis, timed alone: the yardstick of "late".
    alone = [server.time_to_publish(did_change(uri, number + 2, marked(text, number)), uri)[0]
             for number in range(3)]
    analysis = statistics.median(alone)
    first = 3
    frames = [server.frame(did_change(uri, first + number + 2, marked(text, first + number)))
              for number in range(args.changes)]
    arrivals = []  # (seconds, change number) of each publication
    failures = []

    def listen():
        try:
            while not arrivals or arrivals[-1][1] != args.changes - 1:
                body = server.read_body()
                now = time.perf_counter()
                reply = json.loads(body)
                if reply.get("method") == "textDocument/publishDiagnostics" and \
                        reply["params"]["uri"] == uri:
                    arrivals.append((now, mark_of(reply["params"]) - first))
        except Exception as failure:  # reported by the main thread
            failures.append(failure)

    listener = threading.Thread(target=listen)
    listener.start()
    sent = []
    start = time.perf_counter()
    for number, frame in enumerate(frames):
        time.sleep(max(0.0, start + number * args.interval - time.perf_counter()))
        sent.append(time.perf_counter())
        server.send_frame(frame)
    listener.join()
    if failures:
        raise failures[0]
    server.close()
    lines = len(text.splitlines())
    print(f"{lines} lines, {args.changes} changes every {args.interval * 1000:.0f} ms; "
          f"one change analysed alone: {analysis * 1000:.1f} ms (median of 3)")
    print("publication of change: lag after that change (ms)")
    lags = [(number, (at - sent[number]) * 1000) for at, number in arrivals]
    print("  " + "  ".join(f"{number + 1}:{late:.0f}" for number, late in lags))
    last = (arrivals[-1][0] - sent[-1]) * 1000
    print(f"publications {len(arrivals)}; lag first {lags[0][1]:.0f} ms, last {lags[-1][1]:.0f} ms"
          f", growth {lags[-1][1] - lags[0][1]:.0f} ms; last publication "
          f"{last:.0f} ms after the last change = {last / (analysis * 1000):.2f} analyses")


def memory(args, directory, binary):
    big = args.document(args.lines[-1])
    server, uri = opened(binary, directory, "big.vorn", big)
    for number in range(2):
        server.time_to_publish(did_change(uri, number + 2, big + f"// edit {number}\n"), uri)
    peak = server.status("VmHWM")
    held = server.status("VmRSS")
    server.time_to_publish({"jsonrpc": "2.0", "method": "textDocument/didClose",
                            "params": {"textDocument": {"uri": uri}}}, uri)
    # The server frees the document after its last publication; the answer to a request sent
    # next comes once that is done.
    server.request("textDocument/documentSymbol", {"textDocument": {"uri": uri}}, "settled")
    closed = server.status("VmRSS")
    server.close()
    size = len(big.encode())
    print(f"{len(big.splitlines())} lines ({size / MIB:.2f} MiB) opened and changed twice: "
          f"peak {peak / MIB:.1f} MiB = {peak / size:.1f}x the text; "
          f"RSS while open {held / MIB:.1f} MiB; after its close {closed / MIB:.1f} MiB")

    small = args.document(args.lines[0])
    server = Server(binary)
    server.initialize()
    before = server.status("VmRSS")
    for number in range(args.documents):
        uri = project(directory, f"small{number}.vorn")
        server.time_to_publish(did_open(uri, small), uri)
    after = server.status("VmRSS")
    server.close()
    size = len(small.encode())
    each = (after - before) / args.documents
    print(f"{args.documents} documents of {len(small.splitlines())} lines ({size / 1024:.0f} KiB): "
          f"RSS {before / MIB:.1f} -> {after / MIB:.1f} MiB, {each / MIB:.2f} MiB each = "
          f"{each / size:.1f}x the text")


def broken(text, where):
    """`text` with a syntax error `where` ("end", "middle" of the first module, "start"), or as it
    is ("none")."""
    lines = text.splitlines(keepends=True)
    if where == "end":
        return text + "module Unfinished {\n"
    if where == "middle":
        first = lines.index("module Top {\n")
        last = lines.index("}\n", first)
        at = (first + last) // 2
    elif where == "start":
        at = 1  # below the version header
    else:
        return text
    return "".join(lines[:at] + ["    ! broken\n"] + lines[at:])


def instructions_of(args, directory, binary, text, keystrokes, name):
    """Instructions of a whole session under cachegrind: didOpen, then `keystrokes` changes."""
    out = os.path.join(directory, f"cachegrind.{name}")
    wrapper = ["valgrind", "--tool=cachegrind", "--cache-sim=no", f"--cachegrind-out-file={out}",
               f"--log-file={out}.log"]
    server, uri = opened(binary, directory, f"{name}.vorn", text, wrapper)
    for number in range(keystrokes):
        server.time_to_publish(did_change(uri, number + 2, text + f"// edit {number}\n"), uri)
    server.close()
    with open(out) as summary:
        for line in summary:
            if line.startswith("summary:"):
                return int(line.split()[1])
    raise RuntimeError(f"no summary in {out}")


def per_keystroke(args, directory, binary, text, name):
    """Instructions per keystroke on `text`, and those of the session without keystrokes."""
    base = instructions_of(args, directory, binary, text, 0, f"{name}.open")
    typed = instructions_of(args, directory, binary, text, args.keystrokes, f"{name}.typed")
    return (typed - base) / args.keystrokes, base


def instructions(args, directory, binary):
    print(f"instructions per keystroke: sessions with {args.keystrokes} keystrokes less sessions "
          f"without, under cachegrind; syntax error: {args.broken}")
    counts = []
    for line_count in args.lines:
        text = broken(args.document(line_count), args.broken)
        each, base = per_keystroke(args, directory, binary, text, f"lines{line_count}")
        counts.append(each)
        size = len(text.encode())
        print(f"{len(text.splitlines()):7d} lines  {counts[-1] / 1e6:9.1f} M per keystroke  "
              f"({counts[-1] / size:.0f} per byte; the didOpen session {base / 1e6:.1f} M)")
    for index in range(1, len(counts)):
        print(f"ratio {args.lines[index]}/{args.lines[index - 1]} lines: "
              f"{counts[index] / counts[index - 1]:.2f}")


def finding_instructions(args, directory, binary):
    print(f"instructions per keystroke with many findings: as instructions, {args.keystrokes} "
          f"keystrokes")
    for shape, make in SHAPES.items():
        counts = []
        for finding_count in args.findings:
            text = make(finding_count)
            counts.append(per_keystroke(args, directory, binary, text, f"findings{finding_count}")[0])
            print(f"{finding_count:7d} findings {shape:11s} {counts[-1] / 1e6:9.1f} M "
                  f"per keystroke")
        for index in range(1, len(counts)):
            print(f"ratio {args.findings[index]}/{args.findings[index - 1]} findings {shape}: "
                  f"{counts[index] / counts[index - 1]:.2f}")


COMMANDS = {"keystroke": keystroke, "symbols": symbols, "findings": findings, "lag": lag,
            "memory": memory, "instructions": instructions, "finding-instructions": finding_instructions}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=[*COMMANDS, "all"])
    parser.add_argument("--binary", action="append",
                        help="a server binary (default build/release/vorn-lsp); more than one are "
                        "alternated")
    parser.add_argument("--rounds", type=int, default=1,
                        help="times each sub-command runs with each binary")
    parser.add_argument("--lines", type=int, nargs="+", default=[10000, 100000],
                        help="document sizes (lag and the peak of memory take the last, the open "
                        "documents of memory the first)")
    parser.add_argument("--runs", type=int, default=10,
                        help="samples of keystroke, symbols and findings")
    parser.add_argument("--findings", type=int, nargs="+", default=[20000, 80000])
    parser.add_argument("--changes", type=int, default=20, help="changes of lag")
    parser.add_argument("--interval", type=float, default=0.150, help="seconds between changes")
    parser.add_argument("--documents", type=int, default=20, help="open documents of memory")
    parser.add_argument("--keystrokes", type=int, default=3, help="keystrokes of instructions")
    parser.add_argument("--broken", choices=["none", "end", "middle", "start"], default="none",
                        help="where the documents of instructions have a syntax error")
    parser.add_argument("--document", choices=DOCUMENTS, default="project",
                        help="the documents of keystroke, symbols, lag, memory and instructions")
    args = parser.parse_args()
    args.document = DOCUMENTS[args.document]
    binaries = args.binary or [os.path.join(ROOT, "build", "release", "vorn-lsp")]
    for binary in binaries:
        if not os.access(binary, os.X_OK):
            sys.exit(f"no server binary at {binary} (build the release preset or pass --binary)")
    with tempfile.TemporaryDirectory(prefix="vorn-bench-") as directory:
        for name, command in COMMANDS.items():
            if args.command not in (name, "all"):
                continue
            for round_ in range(args.rounds):
                for binary in binaries:
                    print(f"== {name} (round {round_ + 1}), server {binary}")
                    command(args, directory, binary)
                    sys.stdout.flush()


if __name__ == "__main__":
    main()
