#!/usr/bin/env python3
"""Checks the test server against its README: starts it on 127.0.0.1 with certificates made by
make-cert.sh, talks to it over real TLS, and stops it. Bounded in time; needs python3 and openssl."""

import base64
import hashlib
import http.client
import json
import os
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import uuid
from urllib.parse import quote

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "pellanor_test_server.py")
MAKE_CERT = os.path.join(HERE, "make-cert.sh")
TIME_LIMIT = 150  # seconds for the whole run

CASE_ID = "8A3C1F2E-1111-4222-8333-944455556666"


class Running:
    """One server process; stopped by stop() or when this process dies (it watches its stdin)."""

    def __init__(self, *args):
        self.proc = subprocess.Popen([sys.executable, SERVER, "--lifetime", str(TIME_LIMIT + 30), "--watch-stdin",
                                      *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = self.proc.stdout.readline().decode()
        if not line.startswith("PORT "):
            self.stop()
            raise RuntimeError("the server did not start: %r %s" % (line, self.proc.stderr.read().decode()))
        self.port = int(line.split()[1])

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        for f in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            f.close()


class Client:
    def __init__(self, port, cafile=None, prefix=""):
        self.port, self.prefix = port, prefix
        self.ctx = None
        if cafile:
            self.ctx = ssl.create_default_context(cafile=cafile)

    def connect(self):
        if self.ctx:
            return http.client.HTTPSConnection("127.0.0.1", self.port, context=self.ctx, timeout=20)
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=20)

    def raw(self, method, path, body=None, headers=None):
        conn = self.connect()
        try:
            conn.request(method, path, body=body, headers=headers or {})
            r = conn.getresponse()
            return r.status, r.getheader("Content-Type"), r.read()
        finally:
            conn.close()

    def call(self, method, path, body=None, token=None, ctype=None):
        headers = {}
        if token:
            headers["Authorization"] = "Bearer " + token
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
            ctype = ctype or "application/json"
        if ctype:
            headers["Content-Type"] = ctype
        status, _, data = self.raw(method, self.prefix + "/" + path, body, headers)
        try:
            return status, json.loads(data) if data else None
        except ValueError:
            return status, data

    def control(self, sub="", body=None, method=None):
        method = method or ("POST" if body is not None else "GET")
        data = json.dumps(body).encode() if body is not None else None
        status, _, out = self.raw(method, "/_control" + sub, data,
                                  {"Content-Type": "application/json"} if data else {})
        return status, json.loads(out)


def make_cert(*args):
    return subprocess.run(["bash", MAKE_CERT, *args], check=True, capture_output=True, text=True,
                          timeout=60).stdout


def sample_case(case_id=CASE_ID, updated="2025-03-01T10:00:00Z", number="А40-1/2024"):
    """A case as the client's coder writes it (key order included)."""
    hearing = {"id": "0B6F4C52-7C55-4F5C-9E1C-3F1A7B2D9E01", "date": "2025-04-01T06:30:00Z", "hasTime": True,
               "room": "12", "kind": "", "postponed": False, "note": ""}
    act = {"id": "5D2E8A10-4B3C-4D6E-8F70-91A2B3C4D5E6", "name": "Акт", "file": "a b.pdf", "actType": "",
           "added": "2025-03-01T10:00:00Z"}
    return {"id": case_id, "number": number, "court": "Арбитражный суд", "title": "", "judge": "", "plaintiff": "",
            "defendant": "", "others": "", "notes": "a/b", "hearings": [hearing], "attachments": [act],
            "archived": False, "created": "2025-01-01T00:00:00Z", "updated": updated}


def task(task_id, title, updated):
    return {"id": task_id, "title": title, "quadrant": 2, "done": False, "notes": "",
            "created": "2025-01-01T00:00:00Z", "updated": updated}


class ServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory(prefix="pellanor-server-")
        d = cls.dir.name
        make_cert("self", d)
        cls.cert = os.path.join(d, "server.crt")
        cls.server = Running("--cert", cls.cert, "--key", os.path.join(d, "server.key"))
        cls.c = Client(cls.server.port, cafile=cls.cert)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.dir.cleanup()

    def setUp(self):
        self.assertEqual(self.c.control("/reset", {})[0], 200)

    def register(self, email="anna@example.org", password="secret123"):
        status, body = self.c.call("POST", "api/register", {"email": email, "password": password, "device": "pc"})
        self.assertEqual(status, 200, body)
        return body["token"]

    # --- TLS and certificates

    def test_fingerprints_match_the_presented_certificate(self):
        out = dict(line.split() for line in make_cert("fp", self.cert).splitlines())
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=20) as s:
            with self.c.ctx.wrap_socket(s, server_hostname="127.0.0.1") as tls:
                der = tls.getpeercert(binary_form=True)
        self.assertEqual(out["CERT"], hashlib.sha256(der).hexdigest().upper())
        self.assertEqual(len(out["KEY"]), 64)

    def test_ca_signed_chain_and_ec_key(self):
        d = self.dir.name
        make_cert("ca", d, "-k", "ec", "-n", "leaf")
        run = Running("--cert", os.path.join(d, "leaf-chain.crt"), "--key", os.path.join(d, "leaf.key"))
        try:
            c = Client(run.port, cafile=os.path.join(d, "ca.crt"))
            self.assertEqual(c.call("GET", "api/downloads")[0], 200)
            untrusting = Client(run.port, cafile=self.cert)
            with self.assertRaises(ssl.SSLError):
                untrusting.call("GET", "api/downloads")
            # The server counts the refused handshake on the connection's own thread, which may end after the
            # client has given up: wait for it (the bound only guards against a hang).
            for _ in range(1200):
                status, info = c.control()
                if info["stats"]["handshakeFailures"]:
                    break
                time.sleep(0.1)
            self.assertEqual(info["stats"]["handshakeFailures"], 1)
            self.assertEqual(info["stats"]["requests"], 1)  # the refused client sent nothing
        finally:
            run.stop()
        self.assertIn("KEY", make_cert("fp", os.path.join(d, "leaf.crt")))

    # --- accounts

    def test_register_and_login_rules(self):
        c = self.c
        self.register("Anna@Example.org")
        self.assertEqual(c.call("POST", "api/register", {"email": "ANNA@example.org", "password": "secret123"}),
                         (409, {"error": "email_taken"}))
        self.assertEqual(c.call("POST", "api/register", {"email": "bob@example", "password": "secret123"}),
                         (400, {"error": "bad_email"}))
        self.assertEqual(c.call("POST", "api/register", {"email": "bob@example.org", "password": "1234567"}),
                         (400, {"error": "weak_password"}))
        status, body = c.call("POST", "api/login", {"email": " anna@EXAMPLE.org ", "password": "secret123",
                                                    "device": "pc"})
        self.assertEqual(status, 200)
        self.assertTrue(body["token"])
        self.assertEqual(c.call("POST", "api/login", {"email": "anna@example.org", "password": "wrong"}),
                         (401, {"error": "bad_credentials"}))
        self.assertEqual(c.call("POST", "api/login", {"email": "nobody@example.org", "password": "secret123"}),
                         (401, {"error": "bad_credentials"}))
        self.assertEqual(c.call("POST", "api/login", {"email": 5, "password": "x"})[0], 400)
        self.assertEqual(c.call("POST", "api/login", b"{}", ctype="text/plain")[1]["error"], "bad_content_type")
        self.assertEqual(c.call("POST", "api/login", b"{nope", ctype="application/json")[1]["error"], "bad_json")

    def test_too_many_failed_sign_ins(self):
        self.register()
        for _ in range(5):
            self.assertEqual(self.c.call("POST", "api/login", {"email": "anna@example.org", "password": "no"})[0],
                             401)
        self.assertEqual(self.c.call("POST", "api/login", {"email": "anna@example.org", "password": "secret123"}),
                         (429, {"error": "too_many"}))
        self.c.control("/clear", {})
        self.assertEqual(self.c.call("POST", "api/login", {"email": "anna@example.org",
                                                           "password": "secret123"})[0], 200)

    def test_registration_closed_and_disabled_account(self):
        self.register()
        self.c.control("", {"registrationClosed": True})
        self.assertEqual(self.c.call("POST", "api/register", {"email": "bob@example.org", "password": "secret123"}),
                         (403, {"error": "registration_closed"}))
        token = self.c.control("/account", {"email": "anna@example.org", "disabled": True})[1]["token"]
        self.assertEqual(self.c.call("GET", "api/cases", token=token), (403, {"error": "account_disabled"}))
        self.assertEqual(self.c.call("POST", "api/login", {"email": "anna@example.org", "password": "secret123"}),
                         (403, {"error": "account_disabled"}))

    def test_sessions(self):
        token = self.register()
        self.assertEqual(self.c.call("GET", "api/cases"), (401, {"error": "auth_required"}))
        self.assertEqual(self.c.call("GET", "api/cases", token="nope"), (401, {"error": "session_expired"}))
        self.assertEqual(self.c.call("POST", "api/logout", {}, token=token), (200, {"ok": True}))
        self.assertEqual(self.c.call("GET", "api/cases", token=token), (401, {"error": "session_expired"}))

    def test_password_reset(self):
        c = self.c
        old = self.register()
        c.control("", {"resetCode": "123456"})
        self.assertEqual(c.call("POST", "api/forgot", {"email": "ANNA@example.org"}), (200, {"byEmail": True}))
        self.assertEqual(c.call("POST", "api/forgot", {"email": "ghost@example.org"}), (200, {"byEmail": True}))
        self.assertEqual([m["code"] for m in c.control("/mail")[1]["mail"]], ["123456"])
        reset = {"email": "anna@example.org", "code": "000000", "new": "newsecret1"}
        self.assertEqual(c.call("POST", "api/reset", reset), (400, {"error": "bad_code"}))
        self.assertEqual(c.call("POST", "api/reset", dict(reset, code="123456", new="short")),
                         (400, {"error": "weak_password"}))
        self.assertEqual(c.call("POST", "api/reset", dict(reset, code="123456"))[0], 200)
        self.assertEqual(c.call("POST", "api/reset", dict(reset, code="123456")), (400, {"error": "bad_code"}))
        self.assertEqual(c.call("GET", "api/cases", token=old)[0], 401)
        self.assertEqual(c.call("POST", "api/login", {"email": "anna@example.org", "password": "newsecret1"})[0], 200)
        c.control("", {"forgotByEmail": False})
        self.assertEqual(c.call("POST", "api/forgot", {"email": "anna@example.org"}), (200, {"byEmail": False}))

    # --- cases and files

    def test_cases_are_kept_verbatim_and_conflicts_follow_updated(self):
        c = self.c
        token = self.register()
        case = sample_case()
        pretty = json.dumps(case, indent=2, ensure_ascii=False).replace("/", "\\/").encode()
        self.assertEqual(c.call("PUT", "api/cases/" + CASE_ID, pretty, token=token, ctype="application/json"),
                         (200, {"ok": True}))
        status, _, data = c.raw("GET", "/api/cases", headers={"Authorization": "Bearer " + token})
        self.assertEqual(list(json.loads(data)["cases"][0].items()), list(case.items()))  # order kept too
        older = sample_case(updated="2025-02-01T10:00:00Z", number="older")
        status, body = c.call("PUT", "api/cases/" + CASE_ID, older, token=token)
        self.assertEqual((status, body["error"], body["case"]), (409, "conflict", case))
        same = sample_case(number="same second")
        self.assertEqual(c.call("PUT", "api/cases/" + CASE_ID.lower(), same, token=token)[0], 200)
        self.assertEqual(c.call("GET", "api/cases", token=token)[1]["cases"], [same])
        self.assertEqual(c.call("DELETE", "api/cases/" + CASE_ID, token=token)[0], 200)
        self.assertEqual(c.call("DELETE", "api/cases/" + CASE_ID, token=token)[0], 200)
        self.assertEqual(c.call("GET", "api/cases", token=token)[1], {"cases": []})

    def test_bad_cases_are_refused(self):
        token = self.register()
        rows = [
            (dict(sample_case(), updated="2025-03-01T10:00:00.5Z"), "bad_case"),
            (dict(sample_case(), id=str(uuid.uuid4()).upper()), "bad_case"),
            (dict(sample_case(), hearings=[{"room": "1"}]), "bad_case"),
            (dict(sample_case(), archived="no"), "bad_case"),
            ([sample_case()], "bad_json"),
            (('{"id":"%s","n":1e400}' % CASE_ID).encode(), "bad_json"),
            (('{"id":"%s","id":"%s"}' % (CASE_ID, CASE_ID)).encode(), "bad_json"),
        ]
        for body, code in rows:
            with self.subTest(code=code, body=str(body)[:60]):
                got = self.c.call("PUT", "api/cases/" + CASE_ID, body, token=token, ctype="application/json")
                self.assertEqual(got[1]["error"], code)
        self.assertEqual(self.c.call("PUT", "api/cases/not-a-uuid", sample_case(), token=token)[1]["error"],
                         "bad_id")
        self.assertEqual(self.c.call("GET", "api/cases", token=token)[1], {"cases": []})

    def test_accounts_do_not_see_each_other(self):
        a = self.register("anna@example.org")
        b = self.register("bob@example.org")
        self.c.call("PUT", "api/cases/" + CASE_ID, sample_case(), token=a)
        self.c.call("PUT", "api/files/x.pdf", b"A", token=a, ctype="application/octet-stream")
        self.assertEqual(self.c.call("GET", "api/cases", token=b)[1], {"cases": []})
        self.assertEqual(self.c.call("GET", "api/files/x.pdf", token=b)[0], 404)

    def test_file_names_arrive_exactly(self):
        token = self.register()
        auth = {"Authorization": "Bearer " + token}
        names = ["a b.pdf", "Акт №5.pdf", "100%.pdf", "a#b.pdf", "a?b.pdf", "a+b.pdf", "..a"]
        for n, name in enumerate(names):
            data = bytes(range(256)) * (n + 1)
            path = "/api/files/" + quote(name, safe="")
            status, _, _ = self.c.raw("PUT", path, data, dict(auth, **{"Content-Type": "application/octet-stream"}))
            self.assertEqual(status, 200, name)
            status, ctype, got = self.c.raw("GET", path, headers=auth)
            self.assertEqual((status, ctype, got), (200, "application/octet-stream", data), name)
        files = self.c.control("/state")[1]["accounts"][0]["files"]
        self.assertEqual(sorted(files), sorted(names))
        for bad in ["a%2Fb.pdf", "..", ".", "%2E%2E", "%FF"]:
            status, body = self.c.call("PUT", "api/files/" + bad, b"x", token=token,
                                       ctype="application/octet-stream")
            self.assertEqual((status, body["error"]), (400, "bad_name"), bad)
        self.assertEqual(self.c.call("PUT", "api/files/x", b"x", token=token, ctype="application/json")[1]["error"],
                         "bad_content_type")

    # --- tasks

    def test_task_merge(self):
        token = self.register()
        A, B, C, D = (str(uuid.uuid4()).upper() for _ in range(4))
        seed = [task(A, "a", "2025-01-02T00:00:00Z"), task(B, "b", "2025-01-02T00:00:00Z"),
                task(C, "c", "2025-01-02T00:00:00Z")]
        self.assertEqual(self.c.call("POST", "api/tasks/sync", {"tasks": seed, "deleted": []}, token=token),
                         (200, {"tasks": seed}))
        sent = {
            "tasks": [task(A, "a older", "2025-01-01T00:00:00Z"),  # the server's newer copy stays
                      task(B, "b same second", "2025-01-02T00:00:00Z"),  # a tie goes to the incoming copy
                      task(D, "d new", "2025-01-03T00:00:00Z")],
            "deleted": [{"id": C, "at": "2025-01-02T00:00:00Z"}],  # not older than "updated": deletes
        }
        status, body = self.c.call("POST", "api/tasks/sync", sent, token=token)
        self.assertEqual(status, 200)
        self.assertEqual([t["title"] for t in body["tasks"]], ["a", "b same second", "d new"])
        # The tombstone stays: an old copy of C from another device does not come back, a newer one does.
        status, body = self.c.call("POST", "api/tasks/sync", {"tasks": [task(C, "c", "2025-01-02T00:00:00Z")],
                                                              "deleted": []}, token=token)
        self.assertNotIn(C, [t["id"] for t in body["tasks"]])
        status, body = self.c.call("POST", "api/tasks/sync", {"tasks": [task(C, "c again", "2025-01-05T00:00:00Z")],
                                                              "deleted": [{"id": A, "at": "2024-12-31T00:00:00Z"}]},
                                   token=token)
        self.assertEqual([t["title"] for t in body["tasks"]], ["a", "b same second", "d new", "c again"])
        bad = {"tasks": [{"title": "no id"}], "deleted": []}
        self.assertEqual(self.c.call("POST", "api/tasks/sync", bad, token=token)[1]["error"], "bad_task")
        bad = {"tasks": [], "deleted": [{"id": A, "at": "yesterday"}]}
        self.assertEqual(self.c.call("POST", "api/tasks/sync", bad, token=token)[1]["error"], "bad_task")

    # --- calendar, feedback, downloads

    def test_calendar_feedback_downloads(self):
        c = self.c
        token = self.register()
        c.call("PUT", "api/cases/" + CASE_ID, sample_case(), token=token)
        first = c.call("POST", "api/calendar", {}, token=token)[1]["path"]
        status, ctype, feed = c.raw("GET", first)
        self.assertEqual(status, 200)
        self.assertTrue(ctype.startswith("text/calendar"))
        self.assertIn(b"DTSTART:20250401T063000Z", feed)
        second = c.call("POST", "api/calendar", {}, token=token)[1]["path"]
        self.assertNotEqual(first, second)
        self.assertEqual(c.raw("GET", first)[0], 404)
        self.assertEqual(c.call("POST", "api/calendar", {}), (401, {"error": "auth_required"}))
        fb = {"text": "More colours", "email": "", "app": "linux 1.0", "lang": "ru"}
        self.assertEqual(c.call("POST", "api/feedback", fb), (200, {"ok": True}))
        self.assertEqual(c.control("/feedback")[1]["feedback"], [fb])
        self.assertEqual(c.call("GET", "api/downloads"), (200, {"linux": {"build": 1, "version": "1.0"}}))
        c.control("", {"downloads": {"linux": {"build": 7, "version": "2.0"}}})
        self.assertEqual(c.call("GET", "api/downloads")[1]["linux"]["build"], 7)
        self.assertEqual(c.call("GET", "api/nothing")[0], 404)
        self.assertEqual(c.call("DELETE", "api/downloads")[0], 405)

    # --- faults

    def test_fault_answers(self):
        c = self.c
        token = self.register()
        c.call("PUT", "api/cases/" + CASE_ID, sample_case(), token=token)
        stored = sample_case()
        rows = [
            ({"nonJson": True}, "GET", "api/cases", 200, None),
            ({"conflict": "case"}, "PUT", "api/cases/" + CASE_ID, 409, {"error": "conflict", "case": stored}),
            ({"conflict": "null"}, "PUT", "api/cases/" + CASE_ID, 409, {"error": "conflict", "case": None}),
            ({"conflict": "error"}, "PUT", "api/cases/" + CASE_ID, 409, {"error": "conflict"}),
            ({"conflict": "empty"}, "PUT", "api/cases/" + CASE_ID, 409, None),
            ({"error": "session_expired"}, "GET", "api/cases", 401, {"error": "session_expired"}),
            ({"error": "odd_code", "status": 418}, "GET", "api/cases", 418, {"error": "odd_code"}),
            ({"answer": {"status": 200, "json": {"error": "x"}}}, "GET", "api/cases", 200, {"error": "x"}),
            ({"answer": {"status": 401}}, "GET", "api/cases", 401, b""),
        ]
        for rule, method, path, status, body in rows:
            with self.subTest(rule=rule):
                self.assertEqual(c.control("", dict(rule, times=1))[0], 200)
                got = c.call(method, path, sample_case(number="sent") if method == "PUT" else None, token=token)
                self.assertEqual(got[0], status)
                if body is not None:
                    self.assertEqual(got[1] if got[1] is not None else b"", body)
                else:
                    self.assertTrue(got[1] is None or isinstance(got[1], bytes))
        # None of the faulted PUTs reached the store.
        self.assertEqual(c.call("GET", "api/cases", token=token)[1]["cases"], [stored])
        c.control("", {"conflict": "undecodable", "times": 1})
        self.assertEqual(c.call("PUT", "api/cases/" + CASE_ID, stored, token=token)[1]["case"]["id"], "not-a-uuid")
        c.control("", {"undecodableCases": True, "times": 1})
        cases = c.call("GET", "api/cases", token=token)[1]["cases"]
        self.assertEqual((len(cases), cases[-1]["updated"]), (2, "2024-01-01T00:00:00.500Z"))
        self.assertEqual(c.control()[1]["rules"], [])

    def test_drop_delay_and_non_http(self):
        c = self.c
        token = self.register()
        c.control("", {"drop": True, "method": "GET", "path": "api/cases", "times": 1})
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError, ssl.SSLError)):
            c.call("GET", "api/cases", token=token)
        c.control("", {"dropAfter": True, "path": "api/cases/", "times": 1})
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError, ssl.SSLError)):
            c.call("PUT", "api/cases/" + CASE_ID, sample_case(), token=token)
        self.assertEqual(len(c.call("GET", "api/cases", token=token)[1]["cases"]), 1)  # applied all the same
        c.control("", {"error": "too_many", "path": "api/downloads", "skip": 1, "times": 1})
        self.assertEqual([c.call("GET", "api/downloads")[0] for _ in range(3)], [200, 429, 200])
        c.control("", {"delay": 0.2, "times": 1})
        self.assertEqual(c.call("GET", "api/downloads")[0], 200)
        c.control("", {"nonHttp": True, "raw": '{"error":"x"}', "times": 1})
        with self.assertRaises((http.client.BadStatusLine, http.client.RemoteDisconnected)):
            c.call("GET", "api/downloads")
        self.assertEqual(c.control()[1]["rules"], [])
        self.assertEqual(c.control("", {"dealy": 1})[0], 400)
        self.assertEqual(c.control("", {"times": 1})[0], 400)
        self.assertEqual(c.control("", {"status": 500, "path": "api/"})[0], 400)

    # --- prefix, request log, plain mode, state file

    def test_prefix_and_request_log(self):
        c = self.c
        c.control("", {"prefix": "/sub/dir/"})
        sub = Client(self.server.port, cafile=self.cert, prefix="/sub/dir")
        token = sub.call("POST", "api/register", {"email": "anna@example.org", "password": "secret123"})[1]["token"]
        self.assertEqual(c.call("GET", "api/cases", token=token), (404, {"error": "not_found"}))
        self.assertEqual(sub.call("GET", "api/cases", token=token), (200, {"cases": []}))
        c.control("/requests", method="DELETE")
        sub.call("PUT", "api/files/a%20b", b"x", token=token, ctype="application/octet-stream")
        log = c.control("/requests")[1]["requests"]
        self.assertEqual(len(log), 1)
        entry = log[0]
        self.assertEqual((entry["rawPath"], entry["path"], entry["segments"]),
                         ("/sub/dir/api/files/a%20b", "api/files/a%20b", ["api", "files", "a b"]))
        self.assertEqual((entry["authorization"], entry["contentType"], entry["body"]),
                         ("Bearer " + token, "application/octet-stream", "x"))

    def test_plain_mode_and_state_file(self):
        state = os.path.join(self.dir.name, "state.json")
        run = Running("--plain", "--state", state)
        try:
            c = Client(run.port)
            token = c.call("POST", "api/register", {"email": "anna@example.org", "password": "secret123"})[1]["token"]
            c.call("PUT", "api/cases/" + CASE_ID, sample_case(), token=token)
            c.call("PUT", "api/files/f", b"\x00\x01", token=token, ctype="application/octet-stream")
        finally:
            run.stop()
        run = Running("--plain", "--state", state)
        try:
            c = Client(run.port)
            self.assertEqual(c.call("GET", "api/cases", token=token)[1], {"cases": [sample_case()]})
            self.assertEqual(c.raw("GET", "/api/files/f", headers={"Authorization": "Bearer " + token})[2],
                             b"\x00\x01")
        finally:
            run.stop()
        with open(state, "w") as f:
            f.write("{broken")
        proc = subprocess.run([sys.executable, SERVER, "--plain", "--state", state], capture_output=True, timeout=30)
        self.assertNotEqual(proc.returncode, 0)
        self.assertIn(b"state file", proc.stderr)
        with open(state) as f:
            self.assertEqual(f.read(), "{broken")  # a file it cannot read is left alone

    def test_refuses_other_addresses_and_missing_keys(self):
        for args in (["--plain", "--host", "0.0.0.0"], ["--cert", self.cert]):
            proc = subprocess.run([sys.executable, SERVER, *args], capture_output=True, timeout=30)
            self.assertEqual(proc.returncode, 2, args)

    def test_seeded_account(self):
        c = self.c
        t = str(uuid.uuid4()).upper()
        status, body = c.control("/account", {"email": "Seed@Example.org", "password": "secret123",
                                              "cases": [sample_case()], "tasks": [task(t, "x", "2025-01-01T00:00:00Z")],
                                              "files": {"a.pdf": base64.b64encode(b"PDF").decode()}})
        self.assertEqual(status, 200)
        token = body["token"]
        self.assertEqual(c.call("GET", "api/cases", token=token)[1]["cases"], [sample_case()])
        tasks = c.call("POST", "api/tasks/sync", {"tasks": [], "deleted": []}, token=token)[1]["tasks"]
        self.assertEqual([x["id"] for x in tasks], [t])
        status, body = c.control("/account", {"email": "x@example.org", "password": "secret123",
                                              "cases": [{"id": "bad"}]})
        self.assertEqual(status, 400)
        self.assertEqual(len(c.control("/state")[1]["accounts"]), 1)  # nothing half made


def main():
    def too_slow(*_):
        raise TimeoutError("the self-test ran over %d s" % TIME_LIMIT)

    signal.signal(signal.SIGALRM, too_slow)
    signal.alarm(TIME_LIMIT)
    result = unittest.main(exit=False, verbosity=2).result
    signal.alarm(0)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
