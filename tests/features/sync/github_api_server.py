"""The two calls of `gh repo create OWNER/NAME --private` against a GitHub host, over HTTPS on
127.0.0.1 with a self-signed certificate made at start: the owner's lookup and the create
mutation, which makes an empty bare repository REPOS/OWNER/NAME.git. Each create is logged to
DIR/creates.log as "OWNER/NAME VISIBILITY"; a name that exists already is refused as GitHub
refuses it.

usage: github_api_server.py PORT DIR REPOS
"""
import http.server
import json
import os
import ssl
import subprocess
import sys

port, folder, repos = int(sys.argv[1]), sys.argv[2], sys.argv[3]
cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
               check=True, capture_output=True)


# The owner gh looked up last: the create names it only by its node id.
looked_up = ["me"]


class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self, status, value):
        body = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        prefix = "/api/v3/users/"
        if self.path.startswith(prefix):
            login = self.path[len(prefix):]
            looked_up[0] = login
            return self.answer(200, {"login": login, "type": "User", "node_id": "U_" + login})
        self.answer(404, {"message": "Not Found"})

    def do_POST(self):
        request = json.loads(self.rfile.read(int(self.headers.get("Content-Length") or 0)))
        if self.path != "/api/graphql" or "createRepository" not in request.get("query", ""):
            return self.answer(404, {"message": "Not Found"})
        given = request["variables"]["input"]
        owner = looked_up[0]
        name = given["name"]
        target = os.path.join(repos, owner, name + ".git")
        if os.path.exists(target):
            return self.answer(200, {"data": {"createRepository": None}, "errors": [
                {"type": "UNPROCESSABLE", "path": ["createRepository"],
                 "message": "Name already exists on this account"}]})
        os.makedirs(os.path.dirname(target), exist_ok=True)
        subprocess.run(["git", "init", "-q", "--bare", target], check=True)
        with open(os.path.join(folder, "creates.log"), "a") as log:
            log.write("%s/%s %s\n" % (owner, name, given.get("visibility", "")))
        self.answer(200, {"data": {"createRepository": {"repository": {
            "id": "R_1", "name": name, "owner": {"login": owner},
            "url": "https://github.test/%s/%s" % (owner, name)}}}})

    def log_message(self, fmt, *args):
        sys.stderr.write("%s %s\n" % (self.command, self.path))


server = http.server.HTTPServer(("127.0.0.1", port), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
