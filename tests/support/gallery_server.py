"""A theme extension gallery for the tests, serving the files of one folder.

GET /extensions?...                     -> listing.json (each query is appended to queries.log)
GET /extensions/ID/VERSION/download     -> ID-VERSION.tar.gz
Anything missing answers 404.
usage: gallery_server.py PORT FOLDER
"""
import os
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote, urlsplit

folder = sys.argv[2]


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        parts = urlsplit(self.path)
        segments = [unquote(s) for s in parts.path.split("/") if s]
        name = None
        if segments == ["extensions"]:
            with open(os.path.join(folder, "queries.log"), "a") as log:
                log.write(parts.query + "\n")
            name = "listing.json"
        elif len(segments) == 4 and segments[0] == "extensions" and segments[3] == "download":
            name = segments[1] + "-" + segments[2] + ".tar.gz"
        path = os.path.join(folder, name) if name and "/" not in name else None
        if not path or not os.path.isfile(path):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
