#!/usr/bin/env python3
"""Serves the browser build's folder: .wasm as application/wasm (so the browser compiles it
while it downloads), everything revalidated on each load, nothing outside the folder."""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
        ".data": "application/octet-stream",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if self.server.verbose:
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.folder)
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    except OSError as e:
        print(f"firecrew web: cannot serve on {args.host}:{args.port}: {e.strerror}", file=sys.stderr)
        return 2
    server.verbose = args.verbose
    host = args.host if args.host not in ("0.0.0.0", "::") else "127.0.0.1"
    print(f"firecrew web: serving http://{host}:{server.server_address[1]}/ (Ctrl+C stops)", flush=True)
    if args.host in ("0.0.0.0", "::"):
        print("firecrew web: listening on every address; a phone on this network opens http://THIS-MACHINE:"
              f"{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
