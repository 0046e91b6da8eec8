#!/usr/bin/env python3
"""The server's peak resident memory while it reads one large "textDocument/didOpen", and what
becomes of the server when the message does not fit under an address-space limit.

One fresh server per binary: it opens a small document, then the large one, then answers a
documentSymbol request on the small one. The large document's URI ends in ".txt" unless --vorn is
given, so no analysis follows the reading and the peak is the reading's own. Prints, per binary,
the peak RSS (from wait4) in MiB and as a multiple of the message's size, the exit status, and
what the server sent back: "published" for the large document's publication, "told" for a
window/showMessage, and whether the request after it was answered.

Usage: bench/read_memory.py [--binary A [B ...]] [--mib 200] [--limit-mib 0] [--vorn]
"""

import argparse
import json
import os
import sys

from didopen import Server

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SMALL = "# vorn-version: 0.6.0\nmodule M {\n}\n"
LINE = "// a line of a very long document\n"


def large_frame(uri, mib):
    """The didOpen of a text of `mib` MiB, framed, built as bytes without a JSON encoder."""
    line = LINE.replace("\n", "\\n").encode()
    text = line * (mib * 1024 * 1024 // len(line))
    head = json.dumps({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                       "params": {"textDocument": {"uri": uri, "languageId": "vorn", "version": 1,
                                                   "text": ""}}})
    before, after = head.encode().split(b'"text": ""')
    body = before + b'"text": "' + text + b'"' + after
    return b"Content-Length: %d\r\n\r\n" % len(body) + body, len(body)


def run(binary, frame, size, limit_mib, large_uri):
    server = Server(binary, address_limit=limit_mib * 1024 * 1024)
    small = "file:///tmp/vorn-bench-read/small.vorn"
    seen = []
    answered = False
    try:
        server.initialize()
        server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                     "params": {"textDocument": {"uri": small, "languageId": "vorn", "version": 1,
                                                 "text": SMALL}}})
        server.read()
        server.send_frame(frame)
        server.send({"jsonrpc": "2.0", "id": 2, "method": "textDocument/documentSymbol",
                     "params": {"textDocument": {"uri": small}}})
        while True:
            message = server.read()
            method = message.get("method")
            if method == "textDocument/publishDiagnostics" and \
                    message["params"]["uri"] == large_uri:
                seen.append("published")
            elif method == "window/showMessage":
                seen.append("told: " + message["params"]["message"])
            elif message.get("id") == 2:
                answered = "result" in message
                break
    except (RuntimeError, BrokenPipeError, json.JSONDecodeError):
        pass  # the server died
    finished = server.finish()
    return finished.peak, finished.status, seen, answered, finished.errors


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", nargs="+",
                        default=[os.path.join(ROOT, "build", "release", "vorn-lsp")])
    parser.add_argument("--mib", type=int, default=200, help="size of the large document's text")
    parser.add_argument("--limit-mib", type=int, default=0, help="address-space limit, 0 for none")
    parser.add_argument("--vorn", action="store_true", help="a .vorn URI: analysed once read")
    args = parser.parse_args()
    for binary in args.binary:
        if not os.access(binary, os.X_OK):
            sys.exit(f"no server binary at {binary}")
    large = "file:///tmp/vorn-bench-read/large." + ("vorn" if args.vorn else "txt")
    frame, size = large_frame(large, args.mib)
    limit = f"{args.limit_mib} MiB" if args.limit_mib else "none"
    print(f"didOpen of {size / 2**20:.1f} MiB ({large}), address-space limit {limit}")
    for binary in args.binary:
        peak, status, seen, answered, errors = run(binary, frame, size, args.limit_mib, large)
        print(f"{binary}: peak {peak / 2**20:.0f} MiB ({peak / size:.2f}x the message), "
              f"exit {status}, answered after it: {answered}, sent: {seen or 'nothing'}")
        if errors:
            print(f"  stderr: {errors[:200]}")


if __name__ == "__main__":
    main()
