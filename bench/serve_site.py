#!/usr/bin/env python3
"""Serves a directory on 127.0.0.1 for the benchmark: HTTP/1.1 with keep-alive,
Content-Length and single byte ranges, GET and HEAD, with a fixed delay before every answer.
Writes the chosen port to --port-file once it listens; with --log-file, one line
"METHOD PATH" per request."""
import argparse
import http.server
import os
import re
import socketserver
import sys
import threading
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    delay = 0.0
    log = None
    log_lock = threading.Lock()

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.answer(True)

    def do_HEAD(self):
        self.answer(False)

    def answer(self, with_body):
        if self.log is not None:
            with self.log_lock:
                self.log.write("%s %s\n" % (self.command, self.path))
                self.log.flush()
        time.sleep(self.delay)
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as source:
            data = source.read()
        start, status = self.range_start(len(data))
        body = data[start:]
        self.send_response(status)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Accept-Ranges", "bytes")
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def range_start(self, size):
        match = re.fullmatch(r"bytes=(\d+)-", self.headers.get("Range", ""))
        if not match or int(match.group(1)) >= size:
            return 0, 200
        return int(match.group(1)), 206


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A client that closes its connection early (a stopped transfer) is not an error here.
        if not isinstance(sys.exc_info()[1], (ConnectionError, BrokenPipeError)):
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True)
    parser.add_argument("--delay-ms", type=float, default=0.0)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log-file")
    args = parser.parse_args()
    if args.log_file:
        Handler.log = open(args.log_file, "a")
    os.chdir(args.root)
    Handler.delay = args.delay_ms / 1000.0
    server = Server(("127.0.0.1", 0), Handler)
    with open(args.port_file + ".tmp", "w") as out:
        out.write(str(server.server_address[1]))
    os.rename(args.port_file + ".tmp", args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
