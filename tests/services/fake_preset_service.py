#!/usr/bin/env python3
"""A stand-in for the maker's preset service, for the online tests.

Listens on 127.0.0.1 at a free port (written to --port-file once it listens),
over TLS when given a certificate. It checks request signatures and their time
window, issues tokens with an expiry, refuses bad bearer tokens with 401, keeps
presets in memory, and can be told per route to answer with scripted statuses,
bodies, redirects, many headers, stalls, dropped connections or bodies cut
short, and where among its reply headers the Date header stands. Request bodies are parsed as strict JSON. It
also serves the update manifest that a test configures. Everything it
receives is recorded.
Tests steer it through the /_control routes (plain JSON, no auth).
"""

import argparse
import base64
import email.utils
import hashlib
import hmac
import json
import os
import ssl
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def strict_json(data):
    """JSON as RFC 8259 has it: no NaN or Infinity, no control characters
    or unknown escapes in strings (ValueError otherwise)."""
    def refuse(constant):
        raise ValueError("not JSON: " + constant)
    return json.loads(data, parse_constant=refuse)


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode("ascii")


class State:
    def __init__(self, secret):
        self.lock = threading.Lock()
        self.secret = secret
        self.reset()

    def reset(self):
        self.presets = {}
        self.tokens = {}
        self.requests = []
        self.scripts = {}
        self.skew_ms = 0
        self.token_ttl_s = 3600
        self.window_ms = 300000
        self.users = ["alice", "bob"]
        self.credential = "good-credential"
        self.manifest = None
        # Where the Date header stands among the reply's headers: "first",
        # "middle", "last", or None for http.server's place (after Server).
        self.date_position = None

    def issue_token(self, exp):
        payload = b64url(json.dumps({"sub": "tester", "exp": exp}).encode())
        head = b64url(b'{"alg":"HS256","typ":"JWT"}')
        sig = b64url(hmac.new(self.secret.encode(), (head + "." + payload).encode(), hashlib.sha256).digest())
        token = head + "." + payload + "." + sig
        self.tokens[token] = exp
        return token


STATE = None


class Handler(BaseHTTPRequestHandler):
    # HTTP/1.1, so that curl's "Expect: 100-continue" gets its answer at once.
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    # -- plumbing -----------------------------------------------------------
    def server_now_ms(self):
        return int(time.time() * 1000) + STATE.skew_ms

    def date_time_string(self, timestamp=None):
        # The Date header send_response writes: the server's (skewed) clock.
        return email.utils.formatdate(self.server_now_ms() / 1000.0, usegmt=True)

    def reply(self, status, body=b"", content_type="application/json", headers=()):
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
        elif isinstance(body, str):
            body = body.encode()
        self.send_response_only(status)
        lines = [("Server", self.version_string()), ("Content-Type", content_type),
                 ("Content-Length", str(len(body)))] + list(headers)
        date = ("Date", self.date_time_string())
        position = STATE.date_position
        if position == "first":
            lines.insert(0, date)
        elif position == "middle":
            lines.insert(len(lines) // 2, date)
        elif position == "last":
            lines.append(date)
        else:
            lines.insert(1, date)
        for name, value in lines:
            self.send_header(name, value)
        self.end_headers()
        if body and self.command != "HEAD":
            self.wfile.write(body)

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def handle_any(self):
        body = self.read_body()
        path = self.path
        if path.startswith("/_control/"):
            return self.control(path, body)

        with STATE.lock:
            STATE.requests.append({
                "method": self.command,
                "path": path,
                "headers": {k.lower(): v for k, v in self.headers.items()},
                "body": body.decode("utf-8", "replace"),
                "timeMs": int(time.time() * 1000),
            })
            action = self.next_action(self.command + " " + path)

        if action is not None:
            if self.scripted(action):
                return

        try:
            self.route(path, body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    do_GET = do_POST = do_PATCH = do_DELETE = do_PUT = handle_any

    def next_action(self, key):
        for route, actions in STATE.scripts.items():
            matches = route == key or (route.endswith("*") and key.startswith(route[:-1]))
            if matches and actions:
                return actions.pop(0)
        return None

    def scripted(self, action):
        """Plays a scripted answer; False lets the normal route answer."""
        if "delay" in action:
            time.sleep(action["delay"])
        if action.get("pass"):
            return False
        if "stall" in action:
            time.sleep(action["stall"])
            self.close_connection = True
            return True
        if action.get("close"):
            self.close_connection = True
            return True
        if "stallAfterHeaders" in action:
            self.send_response(200)
            self.send_header("Content-Length", "1000000")
            self.end_headers()
            self.wfile.flush()
            time.sleep(action["stallAfterHeaders"])
            self.close_connection = True
            return True
        if "cutShort" in action:
            # The status line, headers and the start of the body, then the
            # connection closes long before the Content-Length it announced.
            data = action["cutShort"].encode()
            self.send_response(action.get("status", 200))
            self.send_header("Content-Length", str(len(data) + 1000))
            self.end_headers()
            self.wfile.write(data)
            self.wfile.flush()
            self.close_connection = True
            return True
        body = action.get("body", "")
        if "json" in action:
            body = json.dumps(action["json"])
        if "repeat" in action:
            body = action["repeat"] * action.get("times", 1)
        if "skewMs" in action:
            STATE.skew_ms = action["skewMs"]
        headers = [("Location", action["location"])] if "location" in action else []
        # Many distinct headers ("headers": how many, "headerValue": each one's value).
        headers += [("X-%d" % i, action.get("headerValue", "x")) for i in range(action.get("headers", 0))]
        self.reply(action.get("status", 200), body, headers=headers)
        return True

    # -- the service --------------------------------------------------------
    def bearer_ok(self):
        auth = self.headers.get("Authorization", "")
        if not auth.startswith("Bearer "):
            return False
        exp = STATE.tokens.get(auth[len("Bearer "):])
        return exp is not None and exp * 1000 > time.time() * 1000

    def route(self, path, body):
        if self.command == "POST" and path == ARGS.token_path:
            return self.token_exchange(body)
        if self.command == "GET" and path == "/updates/tarquell.json":
            return self.update_manifest()

        with STATE.lock:
            if not self.bearer_ok():
                return self.reply(401, {"error": "Unauthorized"})
            try:
                data = strict_json(body) if body else {}
            except ValueError:
                return self.reply(400, {"error": "Bad JSON"})

            if self.command == "POST" and path == "/presets":
                if data.get("uuid") in STATE.presets and not STATE.presets[data["uuid"]].get("deleted"):
                    return self.reply(409, {"error": "exists"})
                STATE.presets[data["uuid"]] = dict(data, deleted=False)
                return self.reply(201, {})
            if self.command == "PATCH" and path.startswith("/presets/"):
                STATE.presets[urllib.parse.unquote(path[len("/presets/"):])] = dict(data, deleted=False)
                return self.reply(200, {})
            if self.command == "DELETE" and path.startswith("/presets/"):
                uuid = urllib.parse.unquote(path[len("/presets/"):])
                if uuid in STATE.presets and not STATE.presets[uuid].get("deleted"):
                    STATE.presets[uuid]["deleted"] = True
                    return self.reply(204)
                return self.reply(404, {"error": "not found"})
            if self.command == "POST" and path == "/presets/sync":
                for record in data.get("presets", []):
                    uuid = record.get("uuid", "")
                    known = STATE.presets.get(uuid)
                    if record.get("deleted"):
                        if known is not None:
                            known["deleted"] = True
                    elif known is None or record.get("updatedAt", "") > known.get("updatedAt", ""):
                        STATE.presets[uuid] = dict(record)
                return self.reply(200, {"presets": list(STATE.presets.values())})
            if self.command == "POST" and path == "/sharing/send":
                recipient = data.get("recipientUsername", "")
                if not recipient:
                    return self.reply(400, {"error": "Recipient missing"})
                if recipient not in STATE.users:
                    return self.reply(404, {})
                return self.reply(201, {})
        return self.reply(404, {"error": "no such route"})

    def update_manifest(self):
        """The update feed: the configured manifest (an object, or any text
        as it is), 404 while none is set."""
        with STATE.lock:
            manifest = STATE.manifest
        if manifest is None:
            return self.reply(404, {"error": "no manifest"})
        return self.reply(200, manifest)

    def token_exchange(self, body):
        signature = self.headers.get("X-QV-Signature", "")
        stamp, _, sig = signature.partition(".")
        with STATE.lock:
            expected = hmac.new(STATE.secret.encode(), (stamp + ":").encode() + body, hashlib.sha256).hexdigest()
            if not stamp.isdigit() or not hmac.compare_digest(expected, sig):
                return self.reply(403, {"error": "bad signature"})
            if abs(int(stamp) - self.server_now_ms()) > STATE.window_ms:
                return self.reply(403, {"error": "stale request"})
            try:
                data = strict_json(body)
            except ValueError:
                return self.reply(400, {"error": "Bad JSON"})
            if data.get(ARGS.credential_field) != STATE.credential or len(data.get("machineId", "")) != 64:
                return self.reply(401, {"error": "bad credential"})
            token = STATE.issue_token(int(time.time()) + STATE.token_ttl_s)
        return self.reply(200, {"token": token})

    # -- control ------------------------------------------------------------
    def control(self, path, body):
        data = json.loads(body) if body else {}
        with STATE.lock:
            if path == "/_control/reset":
                STATE.reset()
                return self.reply(200, {})
            if path == "/_control/config":
                for key, attr in (("skewMs", "skew_ms"), ("tokenTtlS", "token_ttl_s"), ("windowMs", "window_ms"),
                                  ("users", "users"), ("credential", "credential"),
                                  ("manifest", "manifest"), ("datePosition", "date_position")):
                    if key in data:
                        setattr(STATE, attr, data[key])
                return self.reply(200, {})
            if path == "/_control/script":
                STATE.scripts.setdefault(data["route"], []).extend(data["actions"])
                return self.reply(200, {})
            if path == "/_control/requests":
                return self.reply(200, STATE.requests)
            if path == "/_control/presets" and self.command == "POST":
                STATE.presets = {p["uuid"]: p for p in data["presets"]}
                return self.reply(200, {})
            if path == "/_control/presets":
                return self.reply(200, list(STATE.presets.values()))
            if path == "/_control/token":
                return self.reply(200, {"token": STATE.issue_token(data.get("exp", int(time.time()) + 3600))})
        return self.reply(404, {})


def main():
    global STATE, ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--secret", required=True)
    parser.add_argument("--token-path", default="/auth/token")
    parser.add_argument("--credential-field", default="accountKey")
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    ARGS = parser.parse_args()
    STATE = State(ARGS.secret)

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if ARGS.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(ARGS.tls_cert, ARGS.tls_key)
        server.socket = context.wrap_socket(server.socket, server_side=True)

    temporary = ARGS.port_file + ".tmp"
    with open(temporary, "w") as out:
        out.write(str(server.server_address[1]))
    os.replace(temporary, ARGS.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
