"""An OAuth 2.0 authorization server for the tests: oauthlib behind http.server.

Clients: "selvor" with secret "s3cret" (code with PKCE, client credentials, password, refresh)
and "browser" (implicit). The user "ada" with password "lovelace" signs in at once.
usage: oauth_server.py PORT
"""
import json
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from oauthlib.oauth2 import RequestValidator, Server

codes = {}
tokens = {}
log = []


class Validator(RequestValidator):
    def client_authentication_required(self, request, *args, **kwargs):
        return request.client_id != "browser"

    def authenticate_client(self, request, *args, **kwargs):
        cid, secret = request.client_id, request.client_secret
        if not cid and request.headers.get("Authorization", "").startswith("Basic "):
            import base64
            raw = base64.b64decode(request.headers["Authorization"][6:]).decode()
            cid, _, secret = raw.partition(":")
        if cid == "selvor" and secret == "s3cret":
            request.client = type("Client", (), {"client_id": cid})()
            request.client_id = cid
            return True
        return False

    def authenticate_client_id(self, client_id, request, *args, **kwargs):
        request.client = type("Client", (), {"client_id": client_id})()
        return client_id in ("selvor", "browser")

    def validate_client_id(self, client_id, request, *args, **kwargs):
        return client_id in ("selvor", "browser")

    def validate_redirect_uri(self, client_id, redirect_uri, request, *args, **kwargs):
        return redirect_uri.startswith("http://127.0.0.1:") or redirect_uri.startswith(
            "http://localhost:")

    def get_default_redirect_uri(self, client_id, request, *args, **kwargs):
        return None

    def validate_response_type(self, client_id, response_type, client, request, *args, **kwargs):
        return (client_id, response_type) in (("selvor", "code"), ("browser", "token"))

    def validate_scopes(self, client_id, scopes, client, request, *args, **kwargs):
        return True

    def get_default_scopes(self, client_id, request, *args, **kwargs):
        return ["read"]

    def is_pkce_required(self, client_id, request):
        return client_id == "selvor"

    def save_authorization_code(self, client_id, code, request, *args, **kwargs):
        codes[code["code"]] = {
            "client_id": client_id,
            "redirect_uri": request.redirect_uri,
            "challenge": request.code_challenge,
            "method": request.code_challenge_method,
            "scopes": request.scopes,
        }

    def validate_code(self, client_id, code, client, request, *args, **kwargs):
        entry = codes.get(code)
        if not entry or entry["client_id"] != client_id:
            return False
        request.scopes = entry["scopes"]
        request.user = "ada"
        return True

    def get_code_challenge(self, code, request):
        return codes.get(code, {}).get("challenge")

    def get_code_challenge_method(self, code, request):
        return codes.get(code, {}).get("method")

    def confirm_redirect_uri(self, client_id, code, redirect_uri, client, request, *a, **kw):
        return codes.get(code, {}).get("redirect_uri") == redirect_uri

    def validate_grant_type(self, client_id, grant_type, client, request, *args, **kwargs):
        allowed = {"selvor": {"authorization_code", "client_credentials", "password",
                              "refresh_token"}}
        return grant_type in allowed.get(client_id, set())

    def validate_user(self, username, password, client, request, *args, **kwargs):
        if (username, password) == ("ada", "lovelace"):
            request.user = username
            return True
        return False

    def save_bearer_token(self, token, request, *args, **kwargs):
        tokens[token["access_token"]] = token
        log.append({"grant_type": request.grant_type, "token": token["access_token"]})

    def invalidate_authorization_code(self, client_id, code, request, *args, **kwargs):
        codes.pop(code, None)

    def validate_bearer_token(self, token, scopes, request):
        return token in tokens

    def validate_refresh_token(self, refresh_token, client, request, *args, **kwargs):
        return any(t.get("refresh_token") == refresh_token for t in tokens.values())

    def get_original_scopes(self, refresh_token, request, *args, **kwargs):
        return ["read"]

    def is_within_original_scope(self, request_scopes, refresh_token, request, *a, **kw):
        return True

    def rotate_refresh_token(self, request):
        return False


server = Server(Validator(), token_expires_in=7300)


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, headers, body, status):
        self.send_response(status)
        for k, v in headers.items():
            self.send_header(k, v)
        data = (body or "").encode()
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        uri = "http://127.0.0.1:%d%s" % (self.server.server_port, self.path)
        if self.path.startswith("/authorize"):
            scopes, credentials = server.validate_authorization_request(uri)
            headers, body, status = server.create_authorization_response(
                uri, scopes=scopes, credentials={"user": "ada"})
            self.answer(headers, body, status)
        elif self.path.startswith("/log"):
            self.answer({"Content-Type": "application/json"}, json.dumps(log), 200)
        else:
            self.answer({}, "not found", 404)

    def do_POST(self):
        uri = "http://127.0.0.1:%d%s" % (self.server.server_port, self.path)
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode()
        if self.path.startswith("/token"):
            if self.headers.get("X-Delay"):
                time.sleep(float(self.headers["X-Delay"]))
            headers, body, status = server.create_token_response(
                uri, http_method="POST", body=body, headers=dict(self.headers))
            self.answer(headers, body, status)
        else:
            self.answer({}, "not found", 404)


ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
