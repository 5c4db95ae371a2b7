"""An HTTP server for upload tests: keeps every POST and answers with the given statuses.

Each request N (from 1) is saved as DIR/N.type (its Content-Type) and DIR/N.body; the Nth
request gets the Nth status, later ones the last.
usage: recording_server.py PORT DIR STATUS...
"""
import os
import sys
from http.server import BaseHTTPRequestHandler, HTTPServer

port, folder, statuses = int(sys.argv[1]), sys.argv[2], [int(s) for s in sys.argv[3:]]
count = 0


class Handler(BaseHTTPRequestHandler):
    def do_POST(self):
        global count
        count += 1
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with open(os.path.join(folder, f"{count}.type"), "w") as f:
            f.write(self.headers.get("Content-Type", ""))
        with open(os.path.join(folder, f"{count}.body"), "wb") as f:
            f.write(body)
        status = statuses[min(count, len(statuses)) - 1]
        reply = b'{"id":"1"}'
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


HTTPServer(("127.0.0.1", port), Handler).serve_forever()
