#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Serves the web edition's folder of static files on 127.0.0.1.

A file with a precompressed sibling (NAME.gz, written by the build) is sent as that sibling with
Content-Encoding: gzip to a browser that accepts gzip, and as itself to one that does not. Only
files inside the folder are served; the module goes out as application/wasm, so that the browser
compiles it while it arrives. With --log, each answer is printed as one line on the standard
output: the path, the status, the bytes of the body and "gzip" or "identity".

usage: serve_site.py FOLDER [--port=N] [--log]
"""
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".bin": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".css": "text/css; charset=utf-8",
    ".zip": "application/zip",
}


def accepts_gzip(header):
    """Whether an Accept-Encoding header allows gzip (a q of 0 refuses it)."""
    allowed = False
    for item in header.split(","):
        name, _, parameters = item.strip().partition(";")
        name = name.strip().lower()
        if name not in ("gzip", "*"):
            continue
        quality = 1.0
        for parameter in parameters.split(";"):
            key, _, value = parameter.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if name == "gzip":
            return quality > 0
        allowed = quality > 0
    return allowed


def make_handler(root, log):
    class SiteHandler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        # The headers and the body go out in two writes: without this the body waits for the
        # browser's delayed acknowledgement (40 ms on Linux).
        disable_nagle_algorithm = True
        server_version = "TAVIK"
        sys_version = ""

        def resolve(self):
            """The file a request names, or None when it names none inside the folder."""
            path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
            if "\0" in path or not path.startswith("/"):
                return None
            if path.endswith("/"):
                path += "index.html"
            file = os.path.realpath(os.path.join(root, path.lstrip("/")))
            if os.path.commonpath([root, file]) != root or not os.path.isfile(file):
                return None
            return file

        def answer(self, with_body):
            file = self.resolve()
            if file is None:
                self.send_error_page(404, "Not Found")
                return
            extension = os.path.splitext(file)[1]
            encoding = "identity"
            sent = file
            if accepts_gzip(self.headers.get("Accept-Encoding", "")) and os.path.isfile(
                file + ".gz"
            ):
                sent, encoding = file + ".gz", "gzip"
            with open(sent, "rb") as stream:
                body = stream.read()
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(extension, "application/octet-stream"))
            self.send_header("Content-Length", str(len(body)))
            # The service worker keeps the page for offline use; the server always answers
            # with the files as they are now.
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Vary", "Accept-Encoding")
            if encoding == "gzip":
                self.send_header("Content-Encoding", "gzip")
            self.end_headers()
            # Logged before the body goes out: once the browser has a file, its line is written.
            if log:
                print(f"{self.command} {self.path} 200 {len(body)} {encoding}", flush=True)
            if with_body:
                self.wfile.write(body)

        def send_error_page(self, status, reason):
            body = f"{status} {reason}\n".encode()
            self.send_response(status)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if log:
                print(f"{self.command} {self.path} {status} {len(body)} identity", flush=True)
            if self.command != "HEAD":
                self.wfile.write(body)

        def do_GET(self):
            self.answer(True)

        def do_HEAD(self):
            self.answer(False)

        def log_message(self, format, *arguments):
            pass

    return SiteHandler


def main(arguments):
    folder, port, log = None, 8080, False
    for argument in arguments:
        if argument.startswith("--port="):
            port = int(argument[len("--port=") :])
        elif argument == "--log":
            log = True
        elif folder is None and not argument.startswith("--"):
            folder = argument
        else:
            print(__doc__.strip().splitlines()[-1], file=sys.stderr)
            return 2
    if folder is None or not os.path.isdir(folder):
        print("serve_site.py: no such folder: " + str(folder), file=sys.stderr)
        return 2
    root = os.path.realpath(folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), make_handler(root, log))
    server.daemon_threads = True
    print(f"Serving {root} on http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
