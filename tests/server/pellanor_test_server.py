#!/usr/bin/env python3
"""Test server for Pellanor's sync API: HTTPS (or plain HTTP) on loopback, in memory, with fault switches.

    pellanor_test_server.py --cert server.crt --key server.key [--port 0] [--prefix /sub] [--state FILE]
    pellanor_test_server.py --plain [...]

The first line on stdout is "PORT <n>". The rules the server decides and the control interface under
"/_control" are described in README.md beside this file. Python's standard library only.
"""

import argparse
import base64
import hashlib
import hmac
import ipaddress
import json
import os
import re
import secrets
import signal
import socket
import socketserver
import ssl
import sys
import tempfile
import threading
import time
import traceback
import uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote_to_bytes

# Status of each error code the server answers with {"error": code}.
ERROR_STATUS = {
    "bad_request": 400,
    "bad_json": 400,
    "bad_email": 400,
    "weak_password": 400,
    "bad_code": 400,
    "bad_case": 400,
    "bad_task": 400,
    "bad_id": 400,
    "bad_name": 400,
    "bad_credentials": 401,
    "auth_required": 401,
    "session_expired": 401,
    "account_disabled": 403,
    "registration_closed": 403,
    "not_found": 404,
    "method_not_allowed": 405,
    "email_taken": 409,
    "conflict": 409,
    "length_required": 411,
    "too_large": 413,
    "bad_content_type": 415,
    "too_many": 429,
}

MIN_PASSWORD = 8
THROTTLE_WINDOW = 15 * 60  # failed sign-ins are counted over this many seconds
CODE_LIFETIME = 15 * 60  # a reset code is valid this long
CODE_ATTEMPTS = 5  # wrong codes before the pending code is void
PBKDF2_ROUNDS = 20000

DEFAULT_CONFIG = {
    "prefix": "",
    "registrationClosed": False,
    "resetCode": None,
    "forgotByEmail": True,
    "loginLimit": 5,
    "maxBody": 64 * 1024 * 1024,
    "downloads": {"linux": {"build": 1, "version": "1.0"}},
    "clockOffset": 0,
}

FAULT_KEYS = {
    "method", "path", "times", "skip", "delay", "drop", "dropAfter", "nonJson", "body", "contentType", "answer",
    "conflict", "undecodableCases", "nonHttp", "raw", "error", "status", "hold", "trickle",
}
CONFLICT_KINDS = {"case", "null", "undecodable", "error", "empty"}


class ApiError(Exception):
    def __init__(self, code, detail=None, status=None, extra=None, close=False):
        super().__init__(code)
        self.code = code
        self.detail = detail
        self.status = status or ERROR_STATUS.get(code, 400)
        self.extra = extra or {}
        self.close = close


# --- the record format of the client's coder ---------------------------------------------------------------

_HEX = set("0123456789abcdefABCDEF")
_DATE = re.compile(r"([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})Z")


def uuid_text(value):
    """The upper-case form of a hyphenated UUID text, or None when it is not one."""
    if not isinstance(value, str) or len(value) != 36:
        return None
    for i, ch in enumerate(value):
        if i in (8, 13, 18, 23):
            if ch != "-":
                return None
        elif ch not in _HEX:
            return None
    return value.upper()


def _days_from_civil(y, m, d):
    y -= m <= 2
    era = (y if y >= 0 else y - 399) // 400
    yoe = y - era * 400
    doy = (153 * (m - 3 if m > 2 else m + 9) + 2) // 5 + d - 1
    doe = yoe * 365 + yoe // 4 - yoe // 100 + doy
    return era * 146097 + doe - 719468


def _civil_from_days(z):
    z += 719468
    era = (z if z >= 0 else z - 146096) // 146097
    doe = z - era * 146097
    yoe = (doe - doe // 1460 + doe // 36524 - doe // 146096) // 365
    doy = doe - (365 * yoe + yoe // 4 - yoe // 100)
    mp = (5 * doy + 2) // 153
    d = doy - (153 * mp + 2) // 5 + 1
    m = mp + 3 if mp < 10 else mp - 9
    return yoe + era * 400 + (m <= 2), m, d


def parse_date(value):
    """Seconds since 1970 of a whole-second UTC date text ("2025-01-31T09:30:00Z"), else None."""
    if not isinstance(value, str):
        return None
    m = _DATE.fullmatch(value)
    if not m:
        return None
    y, mo, d, h, mi, s = (int(g) for g in m.groups())
    if not (1 <= mo <= 12 and 0 <= h <= 23 and 0 <= mi <= 59 and 0 <= s <= 59):
        return None
    leap = (y % 4 == 0 and y % 100 != 0) or y % 400 == 0
    month_days = [31, 29 if leap else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][mo - 1]
    if not 1 <= d <= month_days:
        return None
    return _days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s


def format_date(secs, compact=False):
    secs = int(secs)
    days, sod = divmod(secs, 86400)
    y, mo, d = _civil_from_days(days)
    h, mi, s = sod // 3600, sod // 60 % 60, sod % 60
    if compact:
        return "%04d%02d%02dT%02d%02d%02dZ" % (y, mo, d, h, mi, s)
    return "%04d-%02d-%02dT%02d:%02d:%02dZ" % (y, mo, d, h, mi, s)


class RecordCheck:
    """Reads a record the way the client's coder does and collects what would make it fail."""

    def __init__(self):
        self.errors = []

    def fail(self, message):
        self.errors.append(message)

    def present(self, o, key):
        return o.get(key) is not None

    def text(self, o, key, where):
        if self.present(o, key) and not isinstance(o[key], str):
            self.fail('%s: "%s" is not a text' % (where, key))

    def flag(self, o, key, where):
        if self.present(o, key) and not isinstance(o[key], bool):
            self.fail('%s: "%s" is not true or false' % (where, key))

    def date(self, o, key, where, required=False):
        if not self.present(o, key):
            if required:
                self.fail('%s: no "%s"' % (where, key))
            return None
        secs = parse_date(o[key])
        if secs is None:
            self.fail('%s: "%s" is not a date in the form 2025-01-31T09:30:00Z' % (where, key))
        return secs

    def uuid(self, o, key, where, required=False):
        if not self.present(o, key):
            if required:
                self.fail('%s: no "%s"' % (where, key))
            return None
        value = uuid_text(o[key])
        if value is None:
            self.fail('%s: "%s" is not a UUID' % (where, key))
        return value

    def objects(self, o, key, where):
        if not self.present(o, key):
            return []
        if not isinstance(o[key], list):
            self.fail('%s: "%s" is not a list' % (where, key))
            return []
        items = []
        for n, item in enumerate(o[key]):
            if isinstance(item, dict):
                items.append(item)
            else:
                self.fail("%s: %s[%d] is not an object" % (where, key, n))
        return items

    def case(self, o):
        """Checks a case object; answers (id, updated) where updated falls back as the client's does."""
        if not isinstance(o, dict):
            self.fail("the case is not an object")
            return None, None
        case_id = self.uuid(o, "id", "case", required=True)
        for key in ("number", "court", "title", "judge", "plaintiff", "defendant", "others", "notes"):
            self.text(o, key, "case")
        for n, h in enumerate(self.objects(o, "hearings", "case")):
            where = "hearing %d" % n
            self.uuid(h, "id", where)
            self.date(h, "date", where, required=True)
            self.flag(h, "hasTime", where)
            self.flag(h, "postponed", where)
            for key in ("room", "kind", "note"):
                self.text(h, key, where)
        for n, a in enumerate(self.objects(o, "attachments", "case")):
            where = "attachment %d" % n
            self.uuid(a, "id", where)
            for key in ("name", "file", "link", "actType"):
                self.text(a, key, where)
            self.date(a, "actDate", where)
            self.date(a, "added", where)
        self.flag(o, "archived", "case")
        created = self.date(o, "created", "case")
        updated = self.date(o, "updated", "case")
        if updated is None:
            updated = created
        return case_id, updated

    def task(self, o, where):
        """Checks a task object; answers (id, updated) with the client's lenient "updated" (else 0)."""
        if not isinstance(o, dict):
            self.fail("%s is not an object" % where)
            return None, 0
        task_id = self.uuid(o, "id", where, required=True)
        self.text(o, "title", where)
        self.text(o, "notes", where)
        self.flag(o, "done", where)
        updated = parse_date(o.get("updated"))
        return task_id, updated if updated is not None else 0


def strict_json(data):
    """Parses a request body: UTF-8, no NaN or Infinity, no repeated keys, text that re-encodes."""

    def pairs(items):
        out = {}
        for key, value in items:
            if key in out:
                raise ValueError("the key %r appears twice" % key)
            out[key] = value
        return out

    def constant(name):
        raise ValueError("%s is not JSON" % name)

    try:
        value = json.loads(data.decode("utf-8"), object_pairs_hook=pairs, parse_constant=constant)
        # Lone surrogates and numbers too large for a double cannot be given back as JSON.
        json.dumps(value, ensure_ascii=False, allow_nan=False).encode("utf-8")
    except (UnicodeError, ValueError, RecursionError) as e:
        raise ApiError("bad_json", str(e)) from None
    return value


def dump_json(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode("utf-8")


# --- accounts and their data -------------------------------------------------------------------------------

def email_key(value):
    """The account key of an e-mail (surrounding blanks dropped, lower-cased), or None when unusable."""
    if not isinstance(value, str):
        return None
    key = value.strip().lower()
    local, at, domain = key.rpartition("@")
    if not at or not local or len(key) > 254 or any(ch.isspace() or ord(ch) < 32 for ch in key):
        return None
    if "." not in domain or domain.startswith(".") or domain.endswith(".") or ".." in domain:
        return None
    return key


def hash_password(password, salt):
    return hashlib.pbkdf2_hmac("sha256", password.encode("utf-8", "surrogatepass"), salt, PBKDF2_ROUNDS)


def token_hash(token):
    return hashlib.sha256(token.encode("utf-8", "surrogatepass")).hexdigest()


class Account:
    def __init__(self, key, email, password):
        self.key = key
        self.email = email  # as first registered
        self.salt = secrets.token_bytes(16)
        self.hash = hash_password(password, self.salt)
        self.disabled = False
        self.cases = {}  # id -> {"json": object, "updated": seconds}, in the server's order
        self.files = {}  # name -> bytes
        self.tasks = {}  # id -> {"json": object, "updated": seconds}, in the server's order
        self.tombstones = {}  # task id -> seconds
        self.calendar = None  # token of the current calendar link
        self.reset = None  # {"code", "expires", "attempts"}

    def set_password(self, password):
        self.salt = secrets.token_bytes(16)
        self.hash = hash_password(password, self.salt)

    def check_password(self, password):
        return hmac.compare_digest(hash_password(password, self.salt), self.hash)

    def to_state(self):
        return {
            "key": self.key,
            "email": self.email,
            "salt": self.salt.hex(),
            "hash": self.hash.hex(),
            "disabled": self.disabled,
            "cases": [dict(v) for v in self.cases.values()],
            "files": {name: base64.b64encode(data).decode("ascii") for name, data in self.files.items()},
            "tasks": [dict(v) for v in self.tasks.values()],
            "tombstones": dict(self.tombstones),
            "calendar": self.calendar,
            "reset": self.reset,
        }

    @classmethod
    def from_state(cls, s):
        a = cls.__new__(cls)
        a.key, a.email = s["key"], s["email"]
        a.salt, a.hash = bytes.fromhex(s["salt"]), bytes.fromhex(s["hash"])
        a.disabled = bool(s.get("disabled"))
        a.cases = {uuid_text(c["json"]["id"]): c for c in s.get("cases", [])}
        a.files = {n: base64.b64decode(d) for n, d in s.get("files", {}).items()}
        a.tasks = {uuid_text(t["json"]["id"]): t for t in s.get("tasks", [])}
        a.tombstones = {k: v for k, v in s.get("tombstones", {}).items()}
        a.calendar = s.get("calendar")
        a.reset = s.get("reset")
        return a


class Store:
    """Every account with its cases, files and tasks; one lock; optionally mirrored to a state file."""

    def __init__(self, state_path=None):
        self.lock = threading.RLock()
        self.state_path = state_path
        self.clear()
        if state_path and os.path.exists(state_path):
            self.load()

    def clear(self):
        self.accounts = {}  # key -> Account
        self.sessions = {}  # token hash -> {"account", "device", "created"}
        self.failures = {}  # e-mail key -> [times of failed sign-ins]
        self.mail = []  # what the server "sent": reset codes and requests to the administrator
        self.feedback = []

    def load(self):
        try:
            with open(self.state_path, "rb") as f:
                s = json.loads(f.read().decode("utf-8"))
            self.accounts = {a["key"]: Account.from_state(a) for a in s.get("accounts", [])}
            self.sessions = dict(s.get("sessions", {}))
            self.mail = list(s.get("mail", []))
            self.feedback = list(s.get("feedback", []))
        except (OSError, ValueError, KeyError, TypeError, AttributeError) as e:
            raise SystemExit("pellanor_test_server: cannot read the state file %s: %s" % (self.state_path, e))

    def save(self):
        if not self.state_path:
            return
        s = {
            "version": 1,
            "accounts": [a.to_state() for a in self.accounts.values()],
            "sessions": self.sessions,
            "mail": self.mail,
            "feedback": self.feedback,
        }
        folder = os.path.dirname(os.path.abspath(self.state_path))
        fd, tmp = tempfile.mkstemp(prefix=".state-", dir=folder)
        try:
            with os.fdopen(fd, "wb") as f:
                f.write(json.dumps(s, ensure_ascii=False, indent=1).encode("utf-8"))
                f.flush()
                os.fsync(f.fileno())
            os.replace(tmp, self.state_path)
        except BaseException:
            try:
                os.unlink(tmp)
            except OSError:
                pass
            raise

    # sessions

    def new_session(self, account, device):
        token = secrets.token_urlsafe(32)
        self.sessions[token_hash(token)] = {"account": account.key, "device": device, "created": int(time.time())}
        return token

    def end_sessions(self, account):
        for h in [h for h, s in self.sessions.items() if s["account"] == account.key]:
            del self.sessions[h]

    def account_for(self, authorization):
        """The account of a request's Authorization header values, or an ApiError."""
        if len(authorization) != 1 or not authorization[0].strip():
            raise ApiError("auth_required")
        scheme, _, token = authorization[0].strip().partition(" ")
        token = token.strip()
        if scheme.lower() != "bearer" or not token:
            raise ApiError("auth_required")
        session = self.sessions.get(token_hash(token))
        account = self.accounts.get(session["account"]) if session else None
        if account is None:
            raise ApiError("session_expired")
        if account.disabled:
            raise ApiError("account_disabled")
        return account, token

    # sign-in throttling

    def throttled(self, key, limit):
        now = time.time()
        recent = [t for t in self.failures.get(key, []) if now - t < THROTTLE_WINDOW]
        self.failures[key] = recent
        return limit > 0 and len(recent) >= limit

    def failed(self, key):
        self.failures.setdefault(key, []).append(time.time())

    # records

    def put_case(self, account, obj, path_id=None, check_conflict=True):
        check = RecordCheck()
        case_id, updated = check.case(obj)
        if check.errors:
            raise ApiError("bad_case", "; ".join(check.errors[:5]))
        if path_id is not None and case_id != path_id:
            raise ApiError("bad_case", "the case id differs from the id in the path")
        if updated is None:
            updated = int(time.time())  # the client reads a case without dates as changed now
        stored = account.cases.get(case_id)
        if check_conflict and stored is not None and stored["updated"] > updated:
            raise ApiError("conflict", "the server holds a newer copy", extra={"case": stored["json"]})
        if stored is not None:
            stored.update(json=obj, updated=updated)
        else:
            account.cases[case_id] = {"json": obj, "updated": updated}

    def check_tasks(self, tasks, deleted):
        check = RecordCheck()
        checked = []
        for n, t in enumerate(tasks):
            task_id, updated = check.task(t, "task %d" % n)
            checked.append((task_id, updated, t))
        tombstones = []
        for n, d in enumerate(deleted):
            where = "deleted %d" % n
            if not isinstance(d, dict):
                check.fail("%s is not an object" % where)
                continue
            task_id = check.uuid(d, "id", where, required=True)
            at = check.date(d, "at", where, required=True)
            tombstones.append((task_id, at))
        if check.errors:
            raise ApiError("bad_task", "; ".join(check.errors[:5]))
        return checked, tombstones

    def merge_tasks(self, account, checked, tombstones):
        """Per id the newest "updated" wins, ties to the incoming copy; a tombstone deletes a task whose
        "updated" is not newer than the deletion. Tombstones are kept, so an old copy cannot come back."""
        for task_id, at in tombstones:
            account.tombstones[task_id] = max(at, account.tombstones.get(task_id, at))
            stored = account.tasks.get(task_id)
            if stored is not None and stored["updated"] <= at:
                del account.tasks[task_id]
        for task_id, updated, obj in checked:
            dead = account.tombstones.get(task_id)
            if dead is not None and dead >= updated:
                continue
            stored = account.tasks.get(task_id)
            if stored is not None and stored["updated"] > updated:
                continue
            if stored is not None:
                stored.update(json=obj, updated=updated)
            else:
                account.tasks[task_id] = {"json": obj, "updated": updated}


class Holds:
    """Requests kept waiting under a name until the test releases that name (races held open without timing)."""

    def __init__(self):
        self.cond = threading.Condition()
        self.waiting = {}   # name -> requests waiting now
        self.released = {}  # name -> release generation
        self.arrived = {}   # name -> requests held so far

    def hold(self, name):
        with self.cond:
            generation = self.released.get(name, 0)
            self.waiting[name] = self.waiting.get(name, 0) + 1
            self.arrived[name] = self.arrived.get(name, 0) + 1
            self.cond.notify_all()
            self.cond.wait_for(lambda: self.released.get(name, 0) != generation, timeout=600)
            self.waiting[name] -= 1

    def wait_arrived(self, name, count, timeout):
        with self.cond:
            return self.cond.wait_for(lambda: self.arrived.get(name, 0) >= count, timeout=timeout)

    def release(self, name):
        with self.cond:
            self.released[name] = self.released.get(name, 0) + 1
            self.cond.notify_all()

    def clear(self):
        with self.cond:
            for name in list(self.waiting):
                self.released[name] = self.released.get(name, 0) + 1
            self.arrived = {}
            self.cond.notify_all()

    def snapshot(self):
        with self.cond:
            return {"waiting": dict(self.waiting), "arrived": dict(self.arrived)}


class Faults:
    """Fault rules set through the control endpoint; the first rule that matches a request applies."""

    def __init__(self):
        self.lock = threading.Lock()
        self.rules = []

    def add(self, rule):
        with self.lock:
            self.rules.append(rule)
            return len(self.rules)

    def clear(self):
        with self.lock:
            self.rules = []

    def take(self, method, api_path):
        with self.lock:
            for rule in self.rules:
                if "method" in rule and rule["method"].upper() != method:
                    continue
                if "path" in rule and (api_path is None or not api_path.startswith(rule["path"].lstrip("/"))):
                    continue
                if rule.get("skip", 0) > 0:
                    rule["skip"] -= 1
                    return None
                if "times" in rule:
                    rule["times"] -= 1
                    if rule["times"] <= 0:
                        self.rules.remove(rule)
                return dict(rule)
        return None

    def snapshot(self):
        with self.lock:
            return [dict(r) for r in self.rules]


def check_rule(body):
    """Splits a control body into configuration and one fault rule; raises ValueError on a bad key."""
    unknown = sorted(k for k in body if k not in FAULT_KEYS and k not in DEFAULT_CONFIG)
    if unknown:
        raise ValueError("unknown keys: " + ", ".join(unknown))
    config = {k: v for k, v in body.items() if k in DEFAULT_CONFIG}
    rule = {k: v for k, v in body.items() if k in FAULT_KEYS}
    if "prefix" in config:
        p = config["prefix"]
        if not isinstance(p, str) or "?" in p or "#" in p:
            raise ValueError("prefix must be a path")
        config["prefix"] = ("/" + p.strip("/")) if p.strip("/") else ""
    if "resetCode" in config and config["resetCode"] is not None and not isinstance(config["resetCode"], str):
        raise ValueError("resetCode must be a text or null")
    for key in ("registrationClosed", "forgotByEmail"):
        if key in config and not isinstance(config[key], bool):
            raise ValueError(key + " must be true or false")
    if "clockOffset" in config and (not isinstance(config["clockOffset"], (int, float))
                                    or isinstance(config["clockOffset"], bool)):
        raise ValueError("clockOffset must be a number of seconds")
    for key in ("loginLimit", "maxBody"):
        if key in config and (not isinstance(config[key], int) or isinstance(config[key], bool) or config[key] < 0):
            raise ValueError(key + " must be a whole number")
    if "downloads" in config and not isinstance(config["downloads"], dict):
        raise ValueError("downloads must be an object")
    if "times" in rule and (not isinstance(rule["times"], int) or isinstance(rule["times"], bool) or rule["times"] < 1):
        raise ValueError("times must be a whole number of at least 1")
    if "skip" in rule and (not isinstance(rule["skip"], int) or isinstance(rule["skip"], bool) or rule["skip"] < 0):
        raise ValueError("skip must be a whole number")
    if "delay" in rule and (not isinstance(rule["delay"], (int, float)) or not 0 <= rule["delay"] <= 600):
        raise ValueError("delay must be 0 to 600 seconds")
    if "trickle" in rule and (not isinstance(rule["trickle"], (int, float)) or isinstance(rule["trickle"], bool)
                              or not 0 < rule["trickle"] <= 60):
        raise ValueError("trickle must be more than 0 and at most 60 seconds")
    if "conflict" in rule:
        if rule["conflict"] is True:
            rule["conflict"] = "case"
        if rule["conflict"] not in CONFLICT_KINDS:
            raise ValueError("conflict must be one of " + ", ".join(sorted(CONFLICT_KINDS)))
    if "answer" in rule and (not isinstance(rule["answer"], dict) or not isinstance(rule["answer"].get("status"), int)):
        raise ValueError('answer must be an object with a whole-number "status"')
    if "error" in rule and not isinstance(rule["error"], str):
        raise ValueError("error must be a text")
    if "status" in rule and (not isinstance(rule["status"], int) or not 100 <= rule["status"] <= 999):
        raise ValueError("status must be an HTTP status")
    for key in ("method", "path", "body", "contentType", "raw", "hold"):
        if key in rule and not isinstance(rule[key], str):
            raise ValueError(key + " must be a text")
    effects = {"delay", "drop", "dropAfter", "nonJson", "answer", "conflict", "undecodableCases", "nonHttp", "error",
               "hold", "trickle"}
    if rule and not set(rule) & effects:
        raise ValueError("the rule has no effect: give one of " + ", ".join(sorted(effects)))
    return config, rule


# --- HTTP --------------------------------------------------------------------------------------------------

class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "PellanorTestServer/1"
    timeout = 120  # an idle kept-alive connection is closed after this long

    def date_time_string(self, timestamp=None):
        # The "Date" of every answer follows the test's time line when it moved the server's clock.
        if timestamp is None:
            timestamp = time.time() + self.server.config.get("clockOffset", 0)
        return super().date_time_string(timestamp)

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

    def do_GET(self):
        self.dispatch()

    do_POST = do_PUT = do_DELETE = do_PATCH = do_GET

    # answers

    def answer(self, status, body=b"", content_type="application/json", close=False):
        if close:
            self.close_connection = True
        self.send_response(status)
        if body or content_type != "application/json":
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        if self.close_connection:
            self.send_header("Connection", "close")
        self.end_headers()
        trickle = getattr(self, "trickle", None)
        if not trickle:
            self.wfile.write(body)
            self.wfile.flush()
            return
        # A byte at a time: the answer keeps coming, but slower than anyone waits for it.
        self.trickle = None
        self.close_connection = True
        try:
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                if i + 1 < len(body):
                    time.sleep(trickle)
        except OSError:
            pass  # the client gave up

    def answer_json(self, status, value, close=False):
        self.answer(status, dump_json(value), close=close)

    def answer_error(self, e):
        body = {"error": e.code}
        if e.detail:
            body["detail"] = e.detail
        body.update(e.extra)
        self.answer_json(e.status, body, close=e.close)

    def drop(self):
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    # reading

    def read_body(self):
        if self.headers.get("Transfer-Encoding"):
            raise ApiError("length_required", "send a Content-Length", close=True)
        length = self.headers.get("Content-Length", "0").strip() or "0"
        if not re.fullmatch("[0-9]{1,15}", length):
            raise ApiError("bad_request", "bad Content-Length", close=True)
        length = int(length)
        if length > self.server.config["maxBody"]:
            # Read the refused body away first, as web servers do before closing: closing with it unread
            # resets the connection, and the client may lose the answer depending on how far its upload got.
            self.discard(length)
            raise ApiError("too_large", close=True)
        return self.rfile.read(length) if length else b""

    def discard(self, length, limit=256 * 1024 * 1024):
        left = length if length <= limit else 0
        while left > 0:
            chunk = self.rfile.read(min(left, 65536))
            if not chunk:
                break
            left -= len(chunk)

    def json_body(self, body):
        ctype = (self.headers.get("Content-Type") or "").split(";")[0].strip().lower()
        if ctype != "application/json":
            raise ApiError("bad_content_type", "expected application/json")
        value = strict_json(body)
        if not isinstance(value, dict):
            raise ApiError("bad_json", "expected a JSON object")
        return value

    # dispatch

    def dispatch(self):
        srv = self.server
        path, _, query = self.path.partition("?")
        if path == "/_control" or path.startswith("/_control/"):
            return self.control(path[len("/_control"):])
        srv.count("requests")
        prefix = srv.config["prefix"]
        api_path = path[len(prefix) + 1:] if path.startswith(prefix + "/") else None
        entry = {
            "n": None,
            "connection": getattr(srv.local, "connection", None),
            "method": self.command,
            "rawPath": self.path,
            "path": api_path,
            "segments": None,
            "query": query if "?" in self.path else None,
            "headers": [[k, v] for k, v in self.headers.items()],
            "contentType": self.headers.get("Content-Type"),
            "authorization": self.headers.get("Authorization"),
        }
        try:
            body = self.read_body()
        except ApiError as e:
            srv.log_request_entry(entry, b"")
            return self.answer_error(e)
        segments = None
        if api_path is not None:
            try:
                segments = [unquote_to_bytes(s).decode("utf-8") for s in api_path.split("/")]
            except UnicodeDecodeError:
                segments = False
        entry["segments"] = segments if segments is not False else None
        srv.log_request_entry(entry, body)
        rule = srv.faults.take(self.command, api_path)
        if rule and self.apply_fault(rule, segments, body):
            return
        try:
            if segments is False:
                raise ApiError("bad_name", "a path segment is not UTF-8")
            if segments is None:
                raise ApiError("not_found")
            status, value = self.route(segments, body)
        except ApiError as e:
            if rule and rule.get("dropAfter"):
                return self.drop()
            return self.answer_error(e)
        except Exception:  # a fault of this server must not pass for a dropped connection
            traceback.print_exc(file=sys.stderr)
            return self.answer_error(ApiError("server_error", status=500, close=True))
        if rule and rule.get("dropAfter"):
            return self.drop()
        if isinstance(value, tuple):  # raw bytes with their type
            return self.answer(status, value[0], content_type=value[1])
        return self.answer_json(status, value)

    def apply_fault(self, rule, segments, body):
        """Answers a request as a fault rule says; False when the request is to be handled normally."""
        if rule.get("hold"):
            self.server.holds.hold(rule["hold"])
        if rule.get("trickle"):
            self.trickle = rule["trickle"]  # the answer, whichever it is, comes a byte at a time
        if rule.get("delay"):
            time.sleep(rule["delay"])
        if rule.get("drop"):
            self.drop()
            return True
        if rule.get("nonHttp"):
            raw = rule.get("raw", "this is not an HTTP answer\r\n")
            self.wfile.write(raw.encode("utf-8"))
            self.wfile.flush()
            self.drop()
            return True
        if rule.get("nonJson"):
            text = rule.get("body", "<html><body>Gateway says hello</body></html>")
            self.answer(200, text.encode("utf-8"), content_type=rule.get("contentType", "text/html"))
            return True
        if "answer" in rule:
            a = rule["answer"]
            if "json" in a:
                data, ctype = dump_json(a["json"]), "application/json"
            else:
                data, ctype = str(a.get("body", "")).encode("utf-8"), a.get("contentType", "text/plain")
            self.answer(a["status"], data, content_type=a.get("contentType", ctype))
            return True
        if "error" in rule:
            code = rule["error"]
            self.answer_json(rule.get("status", ERROR_STATUS.get(code, 400)), {"error": code})
            return True
        if rule.get("undecodableCases"):
            account = self.optional_account()
            with self.server.store.lock:
                cases = [c["json"] for c in account.cases.values()] if account else []
            cases.append({"id": str(uuid.uuid4()).upper(), "number": "broken",
                          "created": "2024-01-01T00:00:00.500Z", "updated": "2024-01-01T00:00:00.500Z"})
            self.answer_json(200, {"cases": cases})
            return True
        if "conflict" in rule:
            kind = rule["conflict"]
            if kind == "empty":
                self.answer(409)
            elif kind == "error":
                self.answer_json(409, {"error": "conflict"})
            elif kind == "null":
                self.answer_json(409, {"error": "conflict", "case": None})
            elif kind == "undecodable":
                self.answer_json(409, {"error": "conflict", "case": {"id": "not-a-uuid", "updated": "soon"}})
            else:
                self.answer_json(409, {"error": "conflict", "case": self.conflict_copy(segments, body)})
            return True
        return False  # delay, trickle or dropAfter alone: handled normally

    def optional_account(self):
        try:
            with self.server.store.lock:
                return self.server.store.account_for(self.headers.get_all("Authorization") or [])[0]
        except ApiError:
            return None

    def conflict_copy(self, segments, body):
        """The server's copy for a forced conflict: the stored case, else the request's own case."""
        case_id = uuid_text(segments[-1]) if segments else None
        account = self.optional_account()
        with self.server.store.lock:
            if account and case_id and case_id in account.cases:
                return account.cases[case_id]["json"]
        try:
            value = strict_json(body)
            if isinstance(value, dict):
                return value
        except ApiError:
            pass
        return {"id": case_id or str(uuid.uuid4()).upper()}

    # the API

    def route(self, seg, body):
        m = self.command
        n = len(seg)
        if seg[0] == "cal" and n == 2:
            self.expect(m, "GET")
            return self.calendar_feed(seg[1])
        if seg[0] != "api" or n < 2:
            raise ApiError("not_found")
        name = seg[1]
        if n == 2 and name in ("register", "login", "forgot", "reset", "logout", "calendar", "feedback"):
            self.expect(m, "POST")
            if name in ("logout", "calendar"):
                self.require_session()
            return getattr(self, "api_" + name)(self.json_body(body))
        if n == 2 and name == "cases":
            self.expect(m, "GET")
            return self.api_cases()
        if n == 2 and name == "downloads":
            self.expect(m, "GET")
            return 200, self.server.config["downloads"]
        if n == 3 and name == "cases":
            self.expect(m, "PUT", "DELETE")
            case_id = uuid_text(seg[2])
            if case_id is None:
                raise ApiError("bad_id", "the case id is not a UUID")
            return self.api_case_put(case_id, body) if m == "PUT" else self.api_case_delete(case_id)
        if n == 3 and name == "files":
            self.expect(m, "PUT", "GET")
            return self.api_file(seg[2], body)
        if n == 3 and name == "tasks" and seg[2] == "sync":
            self.expect(m, "POST")
            self.require_session()
            return self.api_tasks(self.json_body(body))
        raise ApiError("not_found")

    @staticmethod
    def expect(method, *allowed):
        if method not in allowed:
            raise ApiError("method_not_allowed", "use " + " or ".join(allowed))
        return None

    def signed_in(self):
        return self.server.store.account_for(self.headers.get_all("Authorization") or [])

    def require_session(self):
        # A request without a usable session is refused before its body is looked at.
        with self.server.store.lock:
            self.signed_in()

    @staticmethod
    def text_field(body, key):
        value = body.get(key)
        if not isinstance(value, str):
            raise ApiError("bad_request", '"%s" must be a text' % key)
        return value

    def api_register(self, body):
        store, cfg = self.server.store, self.server.config
        email, password = self.text_field(body, "email"), self.text_field(body, "password")
        device = body.get("device") if isinstance(body.get("device"), str) else ""
        with store.lock:
            if cfg["registrationClosed"]:
                raise ApiError("registration_closed")
            key = email_key(email)
            if key is None:
                raise ApiError("bad_email")
            if len(password) < MIN_PASSWORD:
                raise ApiError("weak_password")
            if key in store.accounts:
                raise ApiError("email_taken")
            account = store.accounts[key] = Account(key, email.strip(), password)
            token = store.new_session(account, device)
            store.save()
        return 200, {"token": token}

    def api_login(self, body):
        store, cfg = self.server.store, self.server.config
        email, password = self.text_field(body, "email"), self.text_field(body, "password")
        device = body.get("device") if isinstance(body.get("device"), str) else ""
        key = email_key(email)
        if key is None:
            raise ApiError("bad_credentials")
        with store.lock:
            if store.throttled(key, cfg["loginLimit"]):
                raise ApiError("too_many")
            account = store.accounts.get(key)
            if account is None or not account.check_password(password):
                store.failed(key)
                raise ApiError("bad_credentials")
            if account.disabled:
                raise ApiError("account_disabled")
            store.failures.pop(key, None)
            token = store.new_session(account, device)
            store.save()
        return 200, {"token": token}

    def api_forgot(self, body):
        store, cfg = self.server.store, self.server.config
        key = email_key(self.text_field(body, "email"))
        if key is None:
            raise ApiError("bad_email")
        by_email = cfg["forgotByEmail"]
        with store.lock:
            account = store.accounts.get(key)
            # The same answer whether or not the account exists; only a real account gets mail.
            if account is not None and not account.disabled:
                if by_email:
                    code = cfg["resetCode"] or "%06d" % secrets.randbelow(1000000)
                    account.reset = {"code": code, "expires": time.time() + CODE_LIFETIME, "attempts": 0}
                    store.mail.append({"email": account.key, "code": code, "at": format_date(time.time())})
                else:
                    account.reset = None
                    store.mail.append({"email": account.key, "code": None, "toAdmin": True,
                                       "at": format_date(time.time())})
                store.save()
        return 200, {"byEmail": by_email}

    def api_reset(self, body):
        store = self.server.store
        email, code, new = (self.text_field(body, k) for k in ("email", "code", "new"))
        key = email_key(email)
        if len(new) < MIN_PASSWORD:
            raise ApiError("weak_password")
        with store.lock:
            account = store.accounts.get(key) if key else None
            pending = account.reset if account else None
            if not pending or account.disabled or time.time() > pending["expires"]:
                raise ApiError("bad_code")
            if not hmac.compare_digest(code.strip().encode("utf-8", "surrogatepass"),
                                       pending["code"].encode("utf-8")):
                pending["attempts"] += 1
                if pending["attempts"] >= CODE_ATTEMPTS:
                    account.reset = None
                store.save()
                raise ApiError("bad_code")
            account.set_password(new)
            account.reset = None
            store.end_sessions(account)  # a new password ends every session
            store.failures.pop(account.key, None)
            store.save()
        return 200, {"ok": True}

    def api_logout(self, body):
        store = self.server.store
        with store.lock:
            _, token = self.signed_in()
            store.sessions.pop(token_hash(token), None)
            store.save()
        return 200, {"ok": True}

    def api_cases(self):
        store = self.server.store
        with store.lock:
            account, _ = self.signed_in()
            return 200, {"cases": [c["json"] for c in account.cases.values()]}

    def api_case_put(self, case_id, body):
        store = self.server.store
        with store.lock:
            account, _ = self.signed_in()
            obj = self.json_body(body)
            store.put_case(account, obj, path_id=case_id)
            store.save()
        return 200, {"ok": True}

    def api_case_delete(self, case_id):
        store = self.server.store
        with store.lock:
            account, _ = self.signed_in()
            account.cases.pop(case_id, None)  # an unknown id is already gone
            store.save()
        return 200, {"ok": True}

    def api_file(self, name, body):
        store = self.server.store
        with store.lock:
            account, _ = self.signed_in()
            if not name or name in (".", "..") or "/" in name or "\x00" in name:
                raise ApiError("bad_name", "not a plain file name")
            if self.command == "GET":
                if name not in account.files:
                    raise ApiError("not_found")
                return 200, (account.files[name], "application/octet-stream")
            ctype = (self.headers.get("Content-Type") or "").split(";")[0].strip().lower()
            if ctype != "application/octet-stream":
                raise ApiError("bad_content_type", "expected application/octet-stream")
            account.files[name] = bytes(body)
            store.save()
        return 200, {"ok": True}

    def api_tasks(self, body):
        store = self.server.store
        with store.lock:
            account, _ = self.signed_in()
            tasks, deleted = body.get("tasks"), body.get("deleted")
            if deleted is None:
                deleted = []
            if not isinstance(tasks, list) or not isinstance(deleted, list):
                raise ApiError("bad_task", '"tasks" and "deleted" must be lists')
            checked, tombstones = store.check_tasks(tasks, deleted)
            store.merge_tasks(account, checked, tombstones)
            store.save()
            return 200, {"tasks": [t["json"] for t in account.tasks.values()]}

    def api_calendar(self, body):
        store = self.server.store
        with store.lock:
            account, _ = self.signed_in()
            account.calendar = secrets.token_urlsafe(18)  # the old link stops working
            store.save()
            return 200, {"path": "/cal/%s.ics" % account.calendar}

    def api_feedback(self, body):
        store = self.server.store
        text = self.text_field(body, "text")
        if not text.strip():
            raise ApiError("bad_request", '"text" is empty')
        with store.lock:
            store.feedback.append({k: body.get(k) for k in ("text", "email", "app", "lang")})
            store.save()
        return 200, {"ok": True}

    def calendar_feed(self, name):
        store = self.server.store
        token = name[:-4] if name.endswith(".ics") else None
        with store.lock:
            account = next((a for a in store.accounts.values() if token and a.calendar == token), None)
            if account is None:
                raise ApiError("not_found")
            return 200, (ics_feed(account), "text/calendar; charset=utf-8")

    # control

    def control(self, sub):
        srv = self.server
        try:
            body = self.read_body()
            value = strict_json(body) if body else {}
        except ApiError as e:
            return self.answer_error(e)
        if not isinstance(value, dict):
            return self.answer_json(400, {"error": "bad_control", "detail": "expected a JSON object"})
        m = self.command
        try:
            if sub in ("", "/") and m == "GET":
                return self.answer_json(200, srv.status())
            if sub in ("", "/") and m == "POST":
                config, rule = check_rule(value)
                srv.set_config(config)
                count = srv.faults.add(rule) if rule else len(srv.faults.snapshot())
                return self.answer_json(200, {"ok": True, "rules": count, "config": srv.config})
            if sub == "/hold" and m == "GET":
                return self.answer_json(200, srv.holds.snapshot())
            if sub == "/hold/wait" and m == "POST":
                name, count = value.get("hold"), value.get("count", 1)
                if not isinstance(name, str) or not isinstance(count, int) or isinstance(count, bool):
                    raise ValueError('expected {"hold": name, "count": n}')
                arrived = srv.holds.wait_arrived(name, count, min(float(value.get("timeout", 30)), 120.0))
                return self.answer_json(200, {"ok": arrived})
            if sub == "/hold/release" and m == "POST":
                if not isinstance(value.get("hold"), str):
                    raise ValueError('expected {"hold": name}')
                srv.holds.release(value["hold"])
                return self.answer_json(200, {"ok": True})
            if sub == "/clear" and m == "POST":
                srv.faults.clear()
                srv.holds.clear()
                with srv.store.lock:
                    srv.store.failures.clear()
                return self.answer_json(200, {"ok": True})
            if sub == "/reset" and m == "POST":
                srv.reset()
                return self.answer_json(200, {"ok": True})
            if sub == "/requests" and m == "GET":
                return self.answer_json(200, {"requests": srv.requests_snapshot()})
            if sub == "/requests" and m == "DELETE":
                srv.clear_requests()
                return self.answer_json(200, {"ok": True})
            if sub == "/state" and m == "GET":
                return self.answer_json(200, srv.state_view())
            if sub == "/mail" and m == "GET":
                with srv.store.lock:
                    return self.answer_json(200, {"mail": list(srv.store.mail)})
            if sub == "/feedback" and m == "GET":
                with srv.store.lock:
                    return self.answer_json(200, {"feedback": list(srv.store.feedback)})
            if sub == "/account" and m == "POST":
                return self.answer_json(200, srv.control_account(value))
        except ValueError as e:
            return self.answer_json(400, {"error": "bad_control", "detail": str(e)})
        except ApiError as e:
            return self.answer_json(400, {"error": "bad_control", "detail": "%s: %s" % (e.code, e.detail or "")})
        return self.answer_json(404, {"error": "not_found"})


def ics_escape(text):
    return (text.replace("\\", "\\\\").replace(";", "\\;").replace(",", "\\,")
            .replace("\r\n", "\\n").replace("\n", "\\n").replace("\r", "\\n"))


def ics_feed(account):
    """A small iCalendar feed of the account's hearings (times in UTC; the feed only proves the link)."""
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Pellanor//Test server//EN"]
    stamp = format_date(time.time(), compact=True)
    for c in account.cases.values():
        case = c["json"]
        for h in case.get("hearings") or []:
            start = parse_date(h.get("date"))
            if start is None:
                continue
            summary = " ".join(x for x in (case.get("number") or "", case.get("court") or "") if x)
            lines += ["BEGIN:VEVENT", "UID:%s@pellanor-test" % (h.get("id") or uuid.uuid4()),
                      "DTSTAMP:" + stamp, "DTSTART:" + format_date(start, compact=True),
                      "SUMMARY:" + ics_escape(summary or "Hearing"), "END:VEVENT"]
    lines.append("END:VCALENDAR")
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


class TestServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def __init__(self, address, tls, store, config, verbose=False):
        if ":" in address[0]:
            self.address_family = socket.AF_INET6
        self.tls = tls
        self.store = store
        self.initial_config = dict(config)
        self.config = dict(config)
        self.faults = Faults()
        self.holds = Holds()
        self.verbose = verbose
        self.meta_lock = threading.Lock()
        self.stats = {"connections": 0, "handshakes": 0, "handshakeFailures": 0, "requests": 0}
        self.requests = []
        self.local = threading.local()  # each connection has its own thread
        super().__init__(address, Handler)

    def count(self, key):
        with self.meta_lock:
            self.stats[key] += 1
            return self.stats[key]

    def server_bind(self):
        # Skips the reverse name lookup of the standard server, which can stall on a machine without DNS.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]

    def finish_request(self, request, client_address):
        conn_id = self.count("connections")
        self.local.connection = conn_id
        if self.tls is not None:
            # The handshake runs in the connection's own thread, so a stalled client blocks nobody.
            request.settimeout(10)
            try:
                request = self.tls.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError) as e:
                self.count("handshakeFailures")
                if self.verbose:
                    sys.stderr.write("handshake %d failed: %s\n" % (conn_id, e))
                return
            self.count("handshakes")
        try:
            self.RequestHandlerClass(request, client_address, self)
        except (ConnectionError, ssl.SSLError, socket.timeout):
            pass
        finally:
            if self.tls is not None:
                try:
                    request.close()
                except OSError:
                    pass

    def handle_error(self, request, client_address):
        if self.verbose:
            super().handle_error(request, client_address)

    def log_request_entry(self, entry, body):
        with self.meta_lock:
            entry["n"] = len(self.requests) + 1
            entry["bodySize"] = len(body)
            entry["bodySha256"] = hashlib.sha256(body).hexdigest().upper()
            entry["bodyBase64"] = base64.b64encode(body[:1 << 20]).decode("ascii")
            try:
                entry["body"] = body.decode("utf-8")
            except UnicodeDecodeError:
                entry["body"] = None
            self.requests.append(entry)

    def requests_snapshot(self):
        with self.meta_lock:
            return list(self.requests)

    def clear_requests(self):
        with self.meta_lock:
            self.requests = []

    def set_config(self, config):
        with self.store.lock:
            self.config = dict(self.config, **config)

    def reset(self):
        self.faults.clear()
        self.holds.clear()
        with self.store.lock:
            self.store.clear()
            self.store.save()
            self.config = dict(self.initial_config)
        with self.meta_lock:
            self.requests = []
            for key in self.stats:
                self.stats[key] = 0

    def status(self):
        with self.meta_lock:
            stats = dict(self.stats)
        return {"config": self.config, "rules": self.faults.snapshot(), "stats": stats,
                "tls": self.tls is not None}

    def state_view(self):
        with self.store.lock:
            accounts = []
            for a in self.store.accounts.values():
                accounts.append({
                    "email": a.key,
                    "registeredAs": a.email,
                    "disabled": a.disabled,
                    "sessions": [s["device"] for s in self.store.sessions.values() if s["account"] == a.key],
                    "cases": [c["json"] for c in a.cases.values()],
                    "files": {n: {"size": len(d), "sha256": hashlib.sha256(d).hexdigest().upper()}
                              for n, d in a.files.items()},
                    "tasks": [t["json"] for t in a.tasks.values()],
                    "tombstones": {k: format_date(v) for k, v in a.tombstones.items()},
                    "calendar": "/cal/%s.ics" % a.calendar if a.calendar else None,
                })
            return {"accounts": accounts}

    def control_account(self, v):
        """Creates or changes an account and seeds its data; answers a fresh session token. Everything is
        checked before anything changes."""
        known = {"email", "password", "disabled", "endSessions", "remove", "cases", "tasks", "tombstones",
                 "files", "device"}
        unknown = sorted(k for k in v if k not in known)
        if unknown:
            raise ValueError("unknown keys: " + ", ".join(unknown))
        key = email_key(v.get("email"))
        if key is None:
            raise ValueError("email is missing or not an e-mail")
        password = v.get("password")
        if password is not None and not isinstance(password, str):
            raise ValueError("password must be a text")
        for name in ("cases", "tasks"):
            if not isinstance(v.get(name) or [], list):
                raise ValueError(name + " must be a list")
        for name in ("tombstones", "files"):
            if not isinstance(v.get(name) or {}, dict):
                raise ValueError(name + " must be an object")
        check = RecordCheck()
        for obj in v.get("cases") or []:
            check.case(obj)
        if check.errors:
            raise ValueError("; ".join(check.errors[:5]))
        checked, _ = self.store.check_tasks(v.get("tasks") or [], [])
        tombstones = {}
        for task_id, at in (v.get("tombstones") or {}).items():
            tid, secs = uuid_text(task_id), parse_date(at)
            if tid is None or secs is None:
                raise ValueError("tombstones map task ids to dates")
            tombstones[tid] = secs
        files = {}
        for name, data in (v.get("files") or {}).items():
            if not name or name in (".", "..") or "/" in name or not isinstance(data, str):
                raise ValueError("files map plain file names to base64 texts")
            files[name] = base64.b64decode(data, validate=True)
        store = self.store
        with store.lock:
            account = store.accounts.get(key)
            if v.get("remove"):
                if account:
                    store.end_sessions(account)
                    del store.accounts[key]
                store.save()
                return {"ok": True}
            if account is None:
                if password is None:
                    raise ValueError("a new account needs a password")
                account = store.accounts[key] = Account(key, v["email"].strip(), password)
            elif password is not None:
                account.set_password(password)
            if "disabled" in v:
                account.disabled = bool(v["disabled"])
            if v.get("endSessions"):
                store.end_sessions(account)
            for obj in v.get("cases") or []:
                store.put_case(account, obj, check_conflict=False)
            for task_id, updated, obj in checked:
                account.tasks[task_id] = {"json": obj, "updated": updated}
            account.tombstones.update(tombstones)
            account.files.update(files)
            token = store.new_session(account, v.get("device") if isinstance(v.get("device"), str) else "control")
            store.save()
            return {"ok": True, "token": token}

def main(argv=None):
    p = argparse.ArgumentParser(description="Pellanor sync API test server (loopback only).")
    p.add_argument("--cert", help="server certificate (PEM; may hold the chain after the leaf)")
    p.add_argument("--key", help="private key of the certificate (PEM)")
    p.add_argument("--plain", action="store_true", help="serve plain HTTP instead of HTTPS")
    p.add_argument("--host", default="127.0.0.1", help="loopback address to listen on (default 127.0.0.1)")
    p.add_argument("--port", type=int, default=0, help="port (default 0: a free one)")
    p.add_argument("--prefix", default="", help='path in front of "api/" (default none), e.g. /sub')
    p.add_argument("--state", help="JSON file that keeps the accounts across runs")
    p.add_argument("--registration-closed", action="store_true", help="refuse new accounts")
    p.add_argument("--reset-code", help="use this reset code instead of random ones")
    p.add_argument("--login-limit", type=int, default=DEFAULT_CONFIG["loginLimit"],
                   help="failed sign-ins per e-mail in 15 minutes before too_many (0: no limit)")
    p.add_argument("--lifetime", type=float, default=0, help="stop after this many seconds (0: never)")
    p.add_argument("--watch-stdin", action="store_true", help="stop when stdin reaches its end")
    p.add_argument("--verbose", action="store_true", help="log requests and errors to stderr")
    args = p.parse_args(argv)

    try:
        host_ok = ipaddress.ip_address(args.host).is_loopback
    except ValueError:
        host_ok = False
    if not host_ok:
        p.error("--host must be a loopback address such as 127.0.0.1 or ::1")
    tls = None
    if args.plain:
        if args.cert or args.key:
            p.error("--plain takes no certificate")
    else:
        if not (args.cert and args.key):
            p.error("give --cert and --key, or --plain")
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.minimum_version = ssl.TLSVersion.TLSv1_2
        try:
            tls.load_cert_chain(args.cert, args.key)
        except (OSError, ssl.SSLError) as e:
            p.error("cannot load the certificate or key: %s" % e)
        tls.set_alpn_protocols(["http/1.1"])

    config = dict(DEFAULT_CONFIG)
    try:
        extra, _ = check_rule({"prefix": args.prefix, "registrationClosed": args.registration_closed,
                               "resetCode": args.reset_code, "loginLimit": args.login_limit})
    except ValueError as e:
        p.error(str(e))
    config.update(extra)

    store = Store(args.state)
    server = TestServer((args.host, args.port), tls, store, config, verbose=args.verbose)

    def stop(*_):
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if args.lifetime > 0:
        timer = threading.Timer(args.lifetime, lambda: os.kill(os.getpid(), signal.SIGTERM))
        timer.daemon = True
        timer.start()
    if args.watch_stdin:
        def watch():
            while sys.stdin.buffer.read(4096):
                pass
            os.kill(os.getpid(), signal.SIGTERM)
        threading.Thread(target=watch, daemon=True).start()

    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
