#!/usr/bin/python3
"""The real window through the real accessibility bus, as a screen reader meets it.

Run under `dbus-run-session` (the test's own session bus): it starts an X server, the
accessibility bus, httpbin and the window on a copy of the window checks' collection, then walks
the window's tree with pyatspi, presses Send through its action, and types and tabs with XTest
while listening to the events a reader speaks from.

usage: dbus-run-session -- /usr/bin/python3 accessibility_bus_test.py --probe PROBE --fixtures DIR
"""

import argparse
import ctypes
import json
import os
import random
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402

# Imported once the accessibility bus runs: the client looks for it when it loads.
pyatspi = None

APP_NAME = "dev.selvor.Selvor-Dev"
# The Basic password of the request the test adds: never to be read in clear from the tree.
SECRET = "hunter2-sekrit"
URL_PLACEHOLDER = "https://api.example.com/v1/resource - or paste a curl command"
# The URL field is named by its label; its placeholder is its description.
URL_NAME = "URL"
# Requests added to the collection so that its tree scrolls.
EXTRA_ROWS = 30


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def pump(seconds):
    """Lets the bus deliver what it holds for `seconds`."""
    ctx = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while ctx.pending():
            ctx.iteration(False)
        time.sleep(0.01)


class XTest:
    """Keys and pointer presses as a person makes them, one X event at a time."""

    def __init__(self, display):
        self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.t = ctypes.cdll.LoadLibrary("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                             ctypes.c_ulong]
        self.t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                ctypes.c_int, ctypes.c_ulong]
        self.d = self.x.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("no X display " + display)

    def key(self, name, shift=False, ctrl=False):
        code = self.x.XKeysymToKeycode(self.d, self.x.XStringToKeysym(name.encode()))
        held = [m for m, on in (("Control_L", ctrl), ("Shift_L", shift)) if on]
        held = [self.x.XKeysymToKeycode(self.d, self.x.XStringToKeysym(m.encode())) for m in held]
        for m in held:
            self.t.XTestFakeKeyEvent(self.d, m, 1, 0)
        self.t.XTestFakeKeyEvent(self.d, code, 1, 0)
        self.t.XTestFakeKeyEvent(self.d, code, 0, 0)
        for m in reversed(held):
            self.t.XTestFakeKeyEvent(self.d, m, 0, 0)
        self.x.XFlush(self.d)

    def click(self, x, y):
        self.t.XTestFakeMotionEvent(self.d, -1, int(x), int(y), 0)
        self.t.XTestFakeButtonEvent(self.d, 1, 1, 0)
        self.t.XTestFakeButtonEvent(self.d, 1, 0, 0)
        self.x.XFlush(self.d)


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def walk(node):
    out = [node]
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            out.extend(walk(child))
    return out


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def describe(node):
    return f"{node.getRoleName()} {node.name!r}"


class Session:
    def __init__(self, args, tmp):
        self.tmp = tmp
        self.procs = []
        self.display = f":{random.randint(200, 30000)}"
        env = dict(os.environ, DISPLAY=self.display)
        env.pop("QT_QPA_PLATFORM", None)
        self.env = env
        self.start(["Xvfb", self.display, "-screen", "0", "1280x900x24", "-nolisten", "tcp"])
        sock = f"/tmp/.X11-unix/X{self.display[1:]}"
        self.wait(lambda: os.path.exists(sock), 20, "the X server did not start")
        self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        # httpbin under gunicorn, its access log telling what reached it.
        self.port = free_port()
        self.access_log = os.path.join(tmp, "access.log")
        self.start(["/usr/bin/gunicorn", "--bind", f"127.0.0.1:{self.port}", "--workers", "1",
                    "--access-logfile", self.access_log, "httpbin:app"])
        self.wait(self.httpbin_up, 30, "httpbin did not start")
        # The collection, its requests sent to httpbin.
        collection = os.path.join(tmp, "collection")
        shutil.copytree(os.path.join(args.fixtures, "window_checks"), collection)
        for name in os.listdir(collection):
            path = os.path.join(collection, name)
            with open(path) as f:
                text = f.read()
            with open(path, "w") as f:
                # A query gives the request page fields to Tab through (its Params rows).
                f.write(text.replace("http://127.0.0.1:9/",
                                     f"http://127.0.0.1:{self.port}/anything/")
                        .replace('/health"', '/health?kind=ping"'))
        self.url = f"http://127.0.0.1:{self.port}/anything/health?kind=ping"
        # A request with a Basic password, and a test whose result the response lists.
        with open(os.path.join(collection, "secret.yml"), "w") as f:
            f.write(f"""info:
  name: Guarded
  type: http
  seq: 3

http:
  method: GET
  url: "http://127.0.0.1:{self.port}/anything/guarded"
  auth:
    type: basic
    username: reader
    password: "{SECRET}"

runtime:
  scripts:
    - type: tests
      code: |-
        test("status is 200", function () {{
          expect(res.getStatus()).to.eql(200);
        }});
""")
        # Rows enough that the sidebar's tree scrolls, most of them out of view.
        for i in range(1, EXTRA_ROWS + 1):
            with open(os.path.join(collection, f"extra{i:02}.yml"), "w") as f:
                f.write(f"info:\n  name: Extra {i:02}\n  type: http\n  seq: {10 + i}\n\n"
                        f"http:\n  method: GET\n  url: \"http://127.0.0.1:{self.port}/anything/"
                        f"extra/{i}\"\n")
        scenario = os.path.join(tmp, "scenario.json")
        with open(scenario, "w") as f:
            json.dump({"size": "1040x720", "steps": [
                {"wait_for": {"element": "onboarding-finish"}},
                {"click": "onboarding-finish"},
                {"wait_for": {"element": "import-page"}},
                {"click": "onboarding-finish"},
                {"wait_for": {"element": "url-field"}},
                {"answer_dialog": "${COLLECTION}"},
                {"keys": "ctrl-o"},
                {"wait_for": {"status": "Opened linked collection"}},
                {"pause": 600000},
            ]}, f)
        home = os.path.join(tmp, "home")
        os.makedirs(home)
        app_env = dict(self.env, HOME=home, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       ASAN_OPTIONS="detect_leaks=0")
        self.app_log = os.path.join(tmp, "probe.log")
        self.app = self.start([args.probe, "window", "run", scenario, "--data",
                               os.path.join(tmp, "data"), "--shots", os.path.join(tmp, "shots"),
                               "--var", "COLLECTION=" + collection], env=app_env,
                              log=self.app_log)
        os.environ["DISPLAY"] = self.display
        self.x = XTest(self.display)

    def start(self, cmd, env=None, log=None):
        out = open(log, "w") if log else subprocess.DEVNULL
        p = subprocess.Popen(cmd, env=env or self.env, stdout=out, stderr=subprocess.STDOUT)
        self.procs.append(p)
        return p

    def httpbin_up(self):
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                return True
        except OSError:
            return False

    def wait(self, ready, seconds, why):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if ready():
                return
            pump(0.1)
        raise Failure(why)

    def stop(self):
        for p in reversed(self.procs):
            p.terminate()
        for p in reversed(self.procs):
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == APP_NAME:
            return app
    return None


def nodes(app):
    app.clear_cache()
    return walk(app)


def find(session, pred, why, seconds=20):
    """The first node of the window's tree `pred` accepts, waited for."""
    found = []

    def look():
        app = application()
        if app is None:
            return False
        try:
            found[:] = [n for n in nodes(app) if pred(n)]
        except GLib.Error:  # an element went while the tree was walked: walk it again
            return False
        return bool(found)

    session.wait(look, seconds, why)
    return found[0]


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def middle(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x + e.width / 2, e.y + e.height / 2


def role(node):
    return node.getRole()


def run(session):
    failures = []

    def case(name, fn):
        try:
            fn()
            print(f"ok   {name}")
        except Exception as e:  # a failed check, or the bus answering with an error
            failures.append(f"{name}: {e!r}")
            print(f"FAIL {name}: {e!r}")

    find(session, lambda n: role(n) == pyatspi.ROLE_ALERT and n.name == "Opened linked collection",
         "the status notice of the opened collection never reached the bus", 60)

    def sidebar_tree():
        tree = find(session, lambda n: role(n) == pyatspi.ROLE_TREE, "no tree in the window")
        check(tree.name == "Collections", f"the sidebar's tree is named {tree.name!r}")
        items = [n for n in walk(tree) if n is not tree and n.getLocalizedRoleName() == "tree item"]
        names = [(n.name, n.description) for n in items]
        check(("window-checks", "") in names, f"no collection row among {names}")
        # A row is named by its method and request; its description is the endpoint, then its
        # file's age when the sidebar shows it.
        check(any(n == "GET Liveness" and d.split(" · ")[0].startswith("/anything/health")
                  for n, d in names) and
              any(n == "POST Post note" and d.split(" · ")[0] == "/anything/notes"
                  for n, d in names),
              f"the request rows are {names}")
        header = next(n for n in items if n.name == "window-checks")
        check({"expandable", "expanded"} <= states(header),
              f"the open collection's row has {sorted(states(header))}")

    case("sidebar tree items", sidebar_tree)

    def sidebar_sections():
        def sections():
            switch = find(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB_LIST
                          and n.name == "Sidebar", "the sidebar's sections are no tab list")
            return {t.name: t for t in walk(switch) if role(t) == pyatspi.ROLE_PAGE_TAB}

        def shown(name):
            # The tab is the one selected, and the collections' tree is there with its own tab.
            tabs = sections()
            try:
                tree = any(role(n) == pyatspi.ROLE_TREE and n.name == "Collections"
                           for n in nodes(application()))
            except GLib.Error:  # an element went while the tree was walked
                return False
            return ("selected" in states(tabs[name]) and tree == (name == "Collections")
                    and all("selected" not in states(t) for n, t in tabs.items() if n != name))

        tabs = sections()
        check(sorted(tabs) == ["Collections", "History"], f"the sidebar's tabs are {sorted(tabs)}")
        check("selected" in states(tabs["Collections"]) and
              "selected" not in states(tabs["History"]),
              f"with the collection open the tabs are {[(n, sorted(states(t))) for n, t in tabs.items()]}")
        # A tab's action shows its section; the other one comes back the same way.
        tabs["History"].queryAction().doAction(0)
        session.wait(lambda: shown("History"), 10,
                     "the History tab's action did not show the history")
        sections()["Collections"].queryAction().doAction(0)
        session.wait(lambda: shown("Collections"), 10,
                     "the Collections tab's action did not show the collections")

    case("the sidebar's sections are a tab list", sidebar_sections)

    def open_request():
        row = find(session, lambda n: n.name == "GET Liveness", "no /health row")
        row.queryAction().doAction(0)
        field = find(session, lambda n: role(n) == pyatspi.ROLE_TEXT and n.name == URL_NAME
                     and text_of(n) == session.url,
                     "the URL field never showed the opened request's URL")
        check("editable" in states(field), f"the URL field has {sorted(states(field))}")
        check(field.description == URL_PLACEHOLDER, f"the URL field says {field.description!r}")
        tab = find(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB and "selected" in states(n)
                   and n.parent is not None
                   and role(n.parent) == pyatspi.ROLE_PAGE_TAB_LIST
                   and n.parent.name == "Tabs",
                   "no selected tab in the tab list")
        check(tab.description == "", f"a fresh tab says {tab.description!r}")
        close = [c for c in walk(tab) if role(c) == pyatspi.ROLE_PUSH_BUTTON]
        check([c.name for c in close] == ["Close tab"], f"the tab holds {[describe(c) for c in close]}")

    case("a row's action opens its request in the URL field", open_request)

    def icon_buttons_named():
        # The two icon buttons no tooltip names say what they do; the collection's shows its menu
        # closed.
        find(session, lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON and n.name == "New request",
             "no New request button beside the tabs")
        collection = find(session, lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON
                          and n.name == "Collection", "no Collection button on the request bar")
        check("expanded" not in states(collection),
              f"the closed collection menu's button has {sorted(states(collection))}")
        # A query parameter's check box is named by its row's key.
        box = find(session, lambda n: role(n) == pyatspi.ROLE_CHECK_BOX and n.name == "kind",
                   "the kind parameter's check box is not named by its key")
        check("checked" in states(box), f"the enabled parameter's box has {sorted(states(box))}")

    case("the controls that draw no name of their own are named", icon_buttons_named)

    def place(table, cell):
        """Where a reader says a cell is: its row and column, from its index in the table."""
        index = cell.getIndexInParent()
        return table.getRowAtIndex(index), table.getColumnAtIndex(index)

    def params_grid():
        grid = find(session, lambda n: role(n) == pyatspi.ROLE_TABLE
                    and n.name == "Query parameters", "the query parameters are no table")
        t = grid.queryTable()
        check(t.nRows == 1 and t.nColumns >= 4, f"the parameters are {t.nRows} by {t.nColumns}")
        columns = [t.getColumnDescription(i) for i in range(t.nColumns)]
        check(columns[:3] == ["Enabled", "Key", "Value"] and columns[-1] == "Delete",
              f"its columns are {columns}")
        key, value = t.getAccessibleAt(0, 1), t.getAccessibleAt(0, 2)
        check(role(key) == pyatspi.ROLE_TEXT and text_of(key) == "kind"
              and text_of(value) == "ping", f"row 1 reads {describe(key)}, {describe(value)}")
        check(place(t, value) == (0, 2), f"the value says it is at {place(t, value)}")
        box = t.getAccessibleAt(0, 0)
        check(role(box) == pyatspi.ROLE_CHECK_BOX and box.name == "kind",
              f"the row's first cell is {describe(box)}")

    case("a request's parameters are a grid of rows and columns", params_grid)

    def tree_rows():
        tree = find(session, lambda n: role(n) == pyatspi.ROLE_TREE and n.name == "Collections",
                    "no Collections tree")
        t = tree.queryTable()
        items = [tree.getChildAtIndex(i) for i in range(tree.childCount)]
        items = [n for n in items if n is not None and n.getLocalizedRoleName() == "tree item"]
        # Favorites, the collection, its three requests and the extra ones: the rows out of
        # view are counted though not drawn.
        check(t.nRows == 5 + EXTRA_ROWS and len(items) < t.nRows,
              f"the tree says it has {t.nRows} rows, {len(items)} drawn")
        liveness = next(n for n in items if n.name == "GET Liveness")
        check(place(t, liveness) == (2, 0), f"GET Liveness says it is at {place(t, liveness)}")

    case("the sidebar's tree tells its rows and where each is", tree_rows)

    events = []

    def listen(event):
        src = event.source
        try:
            events.append((event.type, role(src), src.name, event.detail1, event.any_data))
        except Exception:  # an element gone by the time it is asked
            events.append((event.type, None, None, event.detail1, None))

    pyatspi.Registry.registerEventListener(listen, "object:state-changed:focused",
                                           "object:text-changed", "object:text-caret-moved",
                                           "object:state-changed:showing",
                                           "object:state-changed", "object:selection-changed",
                                           "object:property-change:accessible-name",
                                           "object:text-selection-changed",
                                           "object:children-changed")

    def send():
        button = find(session, lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON and n.name == "Send",
                      "no Send button")
        action = button.queryAction()
        check(action.getName(0).lower() == "press", f"Send's action is {action.getName(0)!r}")
        # The press tells the keys that do it, from the keymap.
        check(action.getKeyBinding(0) == "F5", f"Send's keys are {action.getKeyBinding(0)!r}")
        events.clear()
        action.doAction(0)
        find(session, lambda n: role(n) == pyatspi.ROLE_STATUS_BAR and n.name == "200 OK",
             "the response's status never reached the bus", 30)
        pump(0.5)
        # The status changed to "Sending", then to the response's: one announcement each (the
        # event carries no name: both are read as they are now).
        arrived = [e for e in events if e[0] == "object:property-change:accessible-name"
                   and e[1] == pyatspi.ROLE_STATUS_BAR]
        check(1 <= len(arrived) <= 2 and arrived[-1][2] == "200 OK",
              f"the response's arrival was announced as {arrived}")
        # The frames that draw the arrival's animation tell nothing more.
        events.clear()
        pump(1.0)
        again = [e for e in events if e[0] == "object:property-change:accessible-name"]
        check(again == [], f"after the arrival the names changed as {again}")
        with open(session.access_log) as f:
            log = f.read()
        check("GET /anything/health?kind=ping" in log, f"httpbin saw: {log!r}")

    case("Send's action sends the request to httpbin", send)

    def history_rows():
        def tab(name):
            return find(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB and n.name == name
                        and n.parent is not None and n.parent.name == "Sidebar",
                        f"no {name} tab in the sidebar")

        tab("History").queryAction().doAction(0)
        try:
            history = find(session, lambda n: role(n) == pyatspi.ROLE_LIST
                           and n.name == "History", "the history is no list")
            t = history.queryTable()
            first = next(n for n in walk(history) if role(n) == pyatspi.ROLE_LIST_ITEM)
            check(t.nRows == 1 and first.name.startswith("GET /anything/health")
                  and place(t, first) == (0, 0),
                  f"the history has {t.nRows} rows, the first {describe(first)} at "
                  f"{place(t, first)}")
        finally:
            tab("Collections").queryAction().doAction(0)
        find(session, lambda n: role(n) == pyatspi.ROLE_TREE and n.name == "Collections",
             "the Collections tab did not bring the tree back")

    case("the history is a list that tells where each row is", history_rows)

    def body_text():
        # The response's body is a read-only text of many lines, read by line and by word.
        body = find(session, lambda n: role(n) == pyatspi.ROLE_TEXT and n.name == "Response body"
                    and '"url"' in text_of(n), "the response body gives no text to a reader")
        st = states(body)
        check({"multi line", "read only", "focusable"} <= st and "editable" not in st,
              f"the response body has {sorted(st)}")
        text = body.queryText()
        whole = text_of(body)
        url_at = whole.index('"url"')
        line, start, _ = text.getTextAtOffset(url_at, pyatspi.TEXT_BOUNDARY_LINE_START)
        check(line.strip() == f'"url": "{session.url}"' and whole[start:].startswith(line),
              f"the line of the URL is {line!r}")
        word, _, _ = text.getTextAtOffset(url_at + 1, pyatspi.TEXT_BOUNDARY_WORD_START)
        check(word.strip().strip('"') == "url", f"the word there is {word!r}")

    case("the response body is read through its text interface", body_text)

    def headers_table():
        tab = find(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB and n.name == "Headers"
                   and n.parent is not None and n.parent.name == "Response",
                   "the response has no Headers tab")
        tab.queryAction().doAction(0)
        table = find(session, lambda n: role(n) == pyatspi.ROLE_TABLE
                     and n.name == "Response headers", "the response's headers are no table")
        t = table.queryTable()
        rows = t.nRows
        check(rows >= 3 and t.nColumns == 2, f"the headers table is {rows} by {t.nColumns}")
        check([t.getColumnDescription(i) for i in range(2)] == ["Name", "Value"],
              f"its columns are {[t.getColumnDescription(i) for i in range(2)]}")
        names = [t.getAccessibleAt(r, 0).name.lower() for r in range(rows)]
        check("content-type" in names, f"the header names are {names}")
        at = names.index("content-type")
        value = t.getAccessibleAt(at, 1)
        check(value.name == "application/json", f"content-type reads {value.name!r}")
        # A reader says where a cell is from the table: "row 3 of 7".
        index = value.getIndexInParent()
        place = (t.getRowAtIndex(index), t.getColumnAtIndex(index))
        check(place == (at, 1) and t.getIndexAt(at, 1) == index,
              f"content-type's value says it is at {place}")
        find(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB and n.name == "Body"
             and n.parent is not None and n.parent.name == "Response",
             "the response has no Body tab").queryAction().doAction(0)

    case("the response's headers are a table of rows and columns", headers_table)

    def focused_texts():
        return [(e[2]) for e in events if e[0] == "object:state-changed:focused" and e[3] == 1]

    def focus_by_tab():
        field = find(session, lambda n: role(n) == pyatspi.ROLE_TEXT and n.name == URL_NAME,
                     "no URL field")
        session.x.click(*middle(field))
        focused = find(session, lambda n: role(n) == pyatspi.ROLE_TEXT and "focused" in states(n),
                       "a click on the URL field focused no text field")
        check(focused.name == URL_NAME, f"a click on the URL field focused {describe(focused)}")
        seen = []
        for _ in range(2):
            events.clear()
            session.x.key("Tab")
            pump(1.0)
            moved = focused_texts()
            check(len(moved) == 1, f"one Tab raised the focus events {moved}")
            seen.append(moved[0])
        # Past the URL the keyboard reaches the Send button, then the next control.
        check(seen[0] == "Send" and seen[1] not in ("Send", URL_NAME),
              f"Tab from the URL field went to {seen}")
        events.clear()
        for _ in range(2):
            session.x.key("Tab", shift=True)
            pump(1.0)
        check(focused_texts()[-1:] == [URL_NAME],
              f"Shift+Tab twice came back to {focused_texts()}")

    case("focus events as Tab moves through the request page", focus_by_tab)

    def typing():
        session.x.key("End")
        pump(0.5)
        events.clear()
        for ch in "abc":
            session.x.key(ch)
            pump(0.4)
        inserts = [e for e in events if e[0] == "object:text-changed:insert"]
        check([(e[3], e[4]) for e in inserts] ==
              [(len(session.url), "a"), (len(session.url) + 1, "b"), (len(session.url) + 2, "c")],
              f"typing 'abc' raised {inserts}")
        check(all(e[1] == pyatspi.ROLE_TEXT and e[2] == URL_NAME for e in inserts),
              f"the inserts came from {inserts}")
        # A typed letter is its insert alone: no caret move is announced beside it.
        moves = [e for e in events if e[0] == "object:text-caret-moved"]
        check(moves == [], f"typed letters also moved the caret as {moves}")
        field = find(session, lambda n: role(n) == pyatspi.ROLE_TEXT and n.name == URL_NAME
                     and text_of(n) == session.url + "abc", "the URL field lacks the typed word")
        t = field.queryText()
        check(t.caretOffset == len(session.url) + 3, f"the caret is at {t.caretOffset}")
        events.clear()
        session.x.key("Left")
        pump(0.5)
        moves = [e[3] for e in events if e[0] == "object:text-caret-moved"]
        check(moves == [len(session.url) + 2], f"Left moved the caret as {moves}")
        # Shift and an arrow select: the selection's change is told with the caret's.
        events.clear()
        session.x.key("Left", shift=True)
        pump(0.5)
        selected = [e for e in events if e[0] == "object:text-selection-changed"]
        check(len(selected) == 1, f"Shift+Left told the selection as {selected}")
        session.x.key("End")
        pump(0.5)
        events.clear()
        session.x.key("BackSpace")
        pump(0.5)
        removes = [(e[3], e[4]) for e in events if e[0] == "object:text-changed:delete"]
        check(removes == [(len(session.url) + 2, "c")], f"Backspace raised {removes}")
        tab = find(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB and "selected" in states(n)
                   and n.parent.name == "Tabs" and n.description == "unsaved",
                   "the edited tab never said it was unsaved")
        check(tab.name, "the unsaved tab lost its name")

    case("text events as a word is typed key by key", typing)

    def notice():
        tab = find(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB and n.description == "unsaved",
                   "no unsaved tab")
        close = next(c for c in walk(tab) if c.name == "Close tab")
        events.clear()
        close.queryAction().doAction(0)
        alert = find(session, lambda n: role(n) == pyatspi.ROLE_ALERT and "unsaved edits" in n.name,
                     "closing an unsaved tab gave no notice")
        pump(0.5)
        spoken = [e for e in events if e[0] == "object:property-change:accessible-name"]
        check([e[2] for e in spoken] == [alert.name], f"the notice was announced as {spoken}")

    case("a status notice is announced once", notice)

    def body_lines():
        row = find(session, lambda n: n.name == "POST Post note", "no /anything/notes row")
        row.queryAction().doAction(0)
        body_tab = find(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB and n.name == "Body"
                        and n.parent is not None and n.parent.name == "Request",
                        "the request page has no Body tab")
        events.clear()
        body_tab.queryAction().doAction(0)
        find(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB and n.name == "Body"
             and "selected" in states(n) and n.parent.name == "Request", "Body was not selected")
        pump(0.5)
        # A tab switch is told once, by the tab it selected.
        switched = [(e[2], e[3]) for e in events if e[0] == "object:state-changed:selected"]
        check(switched == [("Body", 1)], f"the switch to Body was told as {switched}")
        editor = find(session, lambda n: role(n) == pyatspi.ROLE_TEXT
                      and "multi line" in states(n) and text_of(n).startswith("note line 1\n"),
                      "the body editor is not a multi-line text field")
        check("selected" in states(find(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB
                                         and n.name == "Body", "no Body tab")),
              "the Body tab is not selected")
        text = editor.queryText()
        second = len("note line 1\n") + 3
        line, start, end = text.getTextAtOffset(second, pyatspi.TEXT_BOUNDARY_LINE_START)
        check((line, start) == ("note line 2\n", len("note line 1\n")),
              f"the line at {second} is {(line, start, end)}")

    case("a tab switch is told once; a multi-line editor gives its lines", body_lines)

    def modal():
        menu_button = find(session, lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON
                           and n.name == "Selvor", "no app menu button")
        menu_button.queryAction().doAction(0)
        item = find(session, lambda n: role(n) == pyatspi.ROLE_MENU_ITEM and n.name == "About Selvor"
                    and n.parent is not None and n.parent.getLocalizedRoleName() == "popup menu",
                    "the app menu showed no About Selvor item")
        events.clear()
        item.queryAction().doAction(0)
        dialog = find(session, lambda n: role(n) == pyatspi.ROLE_DIALOG,
                      "About Selvor showed no dialog")
        check(dialog.name.startswith("Selvor "), f"the dialog is named {dialog.name!r}")
        buttons = {b.name: b for b in walk(dialog) if role(b) == pyatspi.ROLE_PUSH_BUTTON}
        check(set(buttons) == {"OK", "Copy"}, f"the dialog's buttons are {sorted(buttons)}")
        pump(0.5)
        shown = [e for e in events
                 if e[0] == "object:state-changed:showing" and e[1] == pyatspi.ROLE_DIALOG]
        check(len(shown) == 1, f"the dialog was announced as {shown}")
        buttons["OK"].queryAction().doAction(0)
        session.wait(lambda: not [n for n in nodes(application()) if role(n) == pyatspi.ROLE_DIALOG],
                     10, "OK left the dialog open")

    case("a modal is a dialog", modal)


    def guarded():
        row = find(session, lambda n: n.name == "GET Guarded", "no Guarded row")
        row.queryAction().doAction(0)
        auth = find(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB and n.name == "Auth"
                    and n.parent is not None and n.parent.name == "Request",
                    "the request page has no Auth tab")
        auth.queryAction().doAction(0)
        password = find(session, lambda n: role(n) == pyatspi.ROLE_PASSWORD_TEXT,
                        "the Basic password is no password text")
        check(text_of(password) == "\u2022" * len(SECRET),
              f"the password field reads {text_of(password)!r}")

        def leaks():
            out = []
            for n in nodes(application()):
                said = [n.name or "", n.description or ""]
                try:
                    said.append(text_of(n))
                except NotImplementedError:
                    pass
                if any(SECRET in x for x in said):
                    out.append(describe(n))
            return out

        check(leaks() == [], f"the password is read in clear from {leaks()}")
        # Focused, it is still a password.
        session.x.click(*middle(password))
        focused = find(session, lambda n: role(n) == pyatspi.ROLE_PASSWORD_TEXT
                       and "focused" in states(n), "a click did not focus the password field")
        check(SECRET not in text_of(focused), "the focused password field reads in clear")
        check(leaks() == [], f"focused, the password is read in clear from {leaks()}")
        session.x.key("Escape")
        send = find(session, lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON and n.name == "Send",
                    "no Send button")
        send.queryAction().doAction(0)
        tests = find(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB and n.name.startswith("Tests")
                     and n.parent is not None and n.parent.name == "Response",
                     "the response has no Tests tab", 30)
        find(session, lambda n: role(n) == pyatspi.ROLE_STATUS_BAR and n.name == "200 OK",
             "the guarded request got no answer", 30)
        tests.queryAction().doAction(0)
        results = find(session, lambda n: role(n) == pyatspi.ROLE_LIST and n.name == "Test results",
                       "the tests' results are no list")
        items = [(i.name, i.description) for i in walk(results) if role(i) == pyatspi.ROLE_LIST_ITEM]
        check(items == [("status is 200", "Passed")], f"the results read {items}")
        check(leaks() == [], f"sent, the password is read in clear from {leaks()}")

    case("a password is never read in clear; a test's result is a list item", guarded)

    def focus_events(action, why):
        events.clear()
        action()
        pump(1.5)
        got = [(e[1], e[2]) for e in events
               if e[0] == "object:state-changed:focused" and e[3] == 1]
        focused = [describe(n) for n in nodes(application()) if "focused" in states(n)]
        check(len(focused) == 1, f"{why}: {focused} are focused at once")
        return got, focused[0]

    def ctrl_l():
        got, now = focus_events(lambda: session.x.key("l", ctrl=True), "after Ctrl+L")
        check(got == [(pyatspi.ROLE_TEXT, URL_NAME)] and now.startswith("text"),
              f"Ctrl+L told the focus as {got}, and {now} holds it")

    case("Ctrl+L tells the focus once, at the URL field", ctrl_l)

    def dictated():
        # Dictation and voice control type through the field's editable text, as keys do.
        field = find(session, lambda n: role(n) == pyatspi.ROLE_TEXT and n.name == URL_NAME
                     and "focused" in states(n), "the URL field is not focused")
        before = text_of(field)
        editable = field.queryEditableText()
        editable.insertText(len(before), "/said", len("/said"))
        find(session, lambda n: role(n) == pyatspi.ROLE_TEXT and n.name == URL_NAME
             and text_of(n) == before + "/said", "the inserted text never reached the field")
        editable.deleteText(len(before), len(before) + len("/said"))
        find(session, lambda n: role(n) == pyatspi.ROLE_TEXT and n.name == URL_NAME
             and text_of(n) == before, "the deleted text stayed in the field")

    case("a field takes text from a reader's editable-text interface", dictated)


    def enter_on_row():
        session.x.key("Escape")
        target = None
        seen = []
        for _ in range(60):
            events.clear()
            session.x.key("Tab")
            pump(0.4)
            seen.append([e[2] for e in events if e[0] == "object:state-changed:focused" and e[3] == 1])
            try:
                rows = [n for n in nodes(application()) if "focused" in states(n)
                        and n.getLocalizedRoleName() == "tree item"]
            except (GLib.Error, AttributeError):  # the tree changed while it was walked
                rows = []
            if rows:
                target = rows[0].name
                break
        check(target is not None, f"Tab never reached a row of the sidebar's tree: {seen}")
        # The tree is one stop, entered at its chosen row: Home goes to its first.
        if target != "GET Liveness":
            events.clear()
            session.x.key("Home")
            pump(0.4)
            moved = [e[2] for e in events if e[0] == "object:state-changed:focused" and e[3] == 1]
            check(len(moved) <= 1, f"Home told the focus as {moved}")
            target = moved[0] if moved else target
        for _ in range(10):
            if target == "GET Liveness":
                break
            events.clear()
            session.x.key("Down")
            pump(0.4)
            moved = [e[2] for e in events if e[0] == "object:state-changed:focused" and e[3] == 1]
            check(len(moved) == 1, f"Down told the focus as {moved}")
            target = moved[0]
        check(target == "GET Liveness", f"the rows walked ended at {target!r}")
        got, now = focus_events(lambda: session.x.key("Return"), "after Enter on a row")
        # The request opens with its URL field focused: the keys go there, and the reader is told.
        check(got == [(pyatspi.ROLE_TEXT, URL_NAME)] and now.startswith("text"),
              f"Enter on the row told the focus as {got}, and {now} holds it")

    case("Enter on a tree row tells the focus once", enter_on_row)

    def expand_told():
        row = find(session, lambda n: n.name == "window-checks"
                   and n.getLocalizedRoleName() == "tree item", "no collection row")
        events.clear()
        row.queryAction().doAction(0)
        find(session, lambda n: n.name == "window-checks" and "expanded" not in states(n)
             and n.getLocalizedRoleName() == "tree item", "the row's action did not collapse it")
        pump(0.5)
        gone = [e for e in events if e[0].startswith("object:children-changed:remove")]
        check(gone, f"collapsing the row told {sorted({e[0] for e in events})}")
        events.clear()
        find(session, lambda n: n.name == "window-checks"
             and n.getLocalizedRoleName() == "tree item",
             "no collection row").queryAction().doAction(0)
        find(session, lambda n: n.name == "GET Liveness", "expanding again showed no rows")
        pump(0.5)
        added = [e for e in events if e[0].startswith("object:children-changed:add")]
        check(added, f"expanding the row told {sorted({e[0] for e in events})}")

    case("a row's expanding and collapsing is told, and the rows that come", expand_told)

    def rows_scrolled_in():
        session.x.key("Escape")
        tab_until(session, lambda n: n.getLocalizedRoleName() == "tree item",
                  "Tab never reached the sidebar's tree")
        last = f"GET Extra {EXTRA_ROWS:02}"
        walked = []
        for _ in range(EXTRA_ROWS + 10):
            press_keys(session, "Down")
            row = focused_node(session, lambda n: n.getLocalizedRoleName() == "tree item",
                               "Down left the tree")
            pump(0.3)
            row = focused_node(session, lambda n: n.getLocalizedRoleName() == "tree item"
                               and "showing" in states(n),
                               f"the row Down reached was not scrolled into view: {walked[-3:]}")
            walked.append(row.name)
            if row.name == last:
                break
        check(walked[-1] == last, f"Down walked {walked}")
        # Home and End reach the tree's ends, though the rows between are not drawn.
        def ends(key):
            press_keys(session, key)
            pump(0.3)
            return focused_node(session, lambda n: n.getLocalizedRoleName() == "tree item"
                                and "showing" in states(n), f"{key} left the tree").name
        top = ends("Home")
        check(top != last and ends("Up") == top, f"Home went to {top}, not the first row")
        check(ends("End") == last, "End did not come back to the last row")
        # And back up to the top, each row scrolled in again.
        for _ in range(EXTRA_ROWS + 10):
            press_keys(session, "Up")
            try:
                if [n for n in nodes(application()) if n.name == "GET Liveness"
                        and "focused" in states(n) and "showing" in states(n)]:
                    return
            except GLib.Error:  # an element went while the tree was walked: look again
                pass
        raise Failure("Up never came back to GET Liveness")

    case("Down walks the tree past its end in view, each row scrolled in", rows_scrolled_in)
    keyboard_cases(session, case)
    return failures


def press_keys(session, *strokes):
    """Keys as a person presses them, a pause after each: "ctrl+l", "shift+Tab", "Down"."""
    x = session.x
    for stroke in strokes:
        *mods, name = stroke.split("+")
        codes = [x.x.XKeysymToKeycode(x.d, x.x.XStringToKeysym(
            {"ctrl": b"Control_L", "alt": b"Alt_L", "shift": b"Shift_L"}[m])) for m in mods]
        code = x.x.XKeysymToKeycode(x.d, x.x.XStringToKeysym(name.encode()))
        for c in codes:
            x.t.XTestFakeKeyEvent(x.d, c, 1, 0)
        x.t.XTestFakeKeyEvent(x.d, code, 1, 0)
        x.t.XTestFakeKeyEvent(x.d, code, 0, 0)
        for c in reversed(codes):
            x.t.XTestFakeKeyEvent(x.d, c, 0, 0)
        x.x.XFlush(x.d)
        pump(0.4)


def focused_node(session, pred, why):
    """The node holding the focus, once `pred` accepts it."""
    return find(session, lambda n: "focused" in states(n) and pred(n), why, 10)


def tab_until(session, pred, why, back=False):
    """Tab (Shift+Tab) until the focused node is one `pred` accepts; 60 keys at most."""
    for _ in range(60):
        try:
            if [n for n in nodes(application()) if "focused" in states(n) and pred(n)]:
                return
        except GLib.Error:  # an element went while the tree was walked: look again
            pass
        press_keys(session, "shift+Tab" if back else "Tab")
    raise Failure(why)


def keyboard_cases(session, case):
    """The keyboard alone: the drop-downs and the environments, as a person without a pointer
    meets them and a reader hears them."""

    def menus_by_keys():
        row = find(session, lambda n: n.name == "GET Liveness", "no Liveness row")
        row.queryAction().doAction(0)
        find(session, lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON and n.name == "GET",
             "the opened request's method button does not read GET")
        press_keys(session, "ctrl+l", "shift+Tab")
        focused_node(session, lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON and n.name == "GET",
                     "Shift+Tab from the URL did not focus the method button")
        press_keys(session, "Return")
        item = focused_node(session, lambda n: role(n) == pyatspi.ROLE_MENU_ITEM,
                            "Enter on the method button focused no menu item")
        check(item.name == "GET" and item.parent is not None
              and item.parent.getLocalizedRoleName() == "popup menu",
              f"the open menu is on {describe(item)} under {describe(item.parent)}")
        # The method in use is the menu's chosen item, and the only one.
        chosen = [n.name for n in nodes(application())
                  if role(n) == pyatspi.ROLE_MENU_ITEM and "selected" in states(n)]
        check(chosen == ["GET"], f"the method menu's chosen items are {chosen}")
        press_keys(session, "Down")
        focused_node(session, lambda n: role(n) == pyatspi.ROLE_MENU_ITEM and n.name == "POST",
                     "Down did not move to POST")
        press_keys(session, "Return")
        focused_node(session, lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON and n.name == "POST",
                     "Enter on POST did not choose it and come back to the method button")
        check(not [n for n in nodes(application()) if role(n) == pyatspi.ROLE_MENU_ITEM],
              "the method menu stayed open")
        # The request's tabs are one stop, on the selected one; the arrows walk them.
        tab_until(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB and n.name == "Params",
                  "Tab never reached the request's tabs")
        press_keys(session, "Right", "Right")
        focused_node(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB and n.name == "Auth",
                     "Right twice from Params did not reach Auth")
        press_keys(session, "Return")
        tab_until(session, lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON
                  and n.name.startswith("Auth Type"), "Tab never reached Auth Type")
        press_keys(session, "Return")
        focused_node(session, lambda n: role(n) == pyatspi.ROLE_MENU_ITEM and n.name == "No Auth",
                     "Enter on Auth Type did not open its menu on the auth in use")
        press_keys(session, "Down", "Return")
        focused_node(session, lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON
                     and n.name == "Auth Type: Basic", "Down and Enter did not choose Basic")
        # The body's modes: the one in use reads selected, the others not.
        tab_until(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB and n.name == "Auth",
                  "Shift+Tab never came back to the request's tabs", back=True)
        press_keys(session, "Right", "Return")
        modes = ("Form URL Encoded", "Multipart Form", "GraphQL", "Binary File", "Raw")
        find(session, lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON and n.name == "GraphQL",
             "the Body tab shows no body modes")
        shown = [(n.name, "selected" in states(n)) for n in nodes(application())
                 if role(n) == pyatspi.ROLE_PUSH_BUTTON and n.name.startswith(modes)]
        check(len(shown) == 5 and sum(chosen for _, chosen in shown) == 1,
              f"the body modes read {shown}")

    case("POST and Basic are chosen from their menus by keys", menus_by_keys)

    def environment_by_keys():
        press_keys(session, "ctrl+alt+e")
        tier = focused_node(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB,
                            "Ctrl+Alt+E put the focus on no tier of the environments panel")
        check(tier.parent is not None and tier.parent.name == "Environment scope"
              and tier.name in ("Folder", "Collection", "Global"),
              f"Ctrl+Alt+E focused {describe(tier)}")
        tab_until(session, lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON
                  and n.name == "Environment: No Environment",
                  "Shift+Tab never reached the environment button", back=True)
        press_keys(session, "Return")
        find(session, lambda n: role(n) == pyatspi.ROLE_DIALOG and n.name == "Switch Environment",
             "Enter on the environment button showed no environment picker")
        press_keys(session, *"staging", "Return")
        find(session, lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON
             and n.name == "Environment: staging",
             "typing a name and Enter did not create and choose the environment")

    case("an environment is created and chosen by keys", environment_by_keys)

    def hidden_tabs():
        # The environments panel narrows the page: tabs past the strip's edge are scrolled
        # out, still the strip's tabs, and the chevron over the edge is a named button.
        strip = find(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB_LIST
                     and n.name == "Request", "no Request tab list")
        tabs = [t for t in walk(strip) if role(t) == pyatspi.ROLE_PAGE_TAB]
        hidden = [t.name for t in tabs if "showing" not in states(t)]
        check(len(tabs) == 8 and hidden and all("visible" not in states(t) for t in tabs
                                                if t.name in hidden),
              f"the request's tabs are {[(t.name, sorted(states(t))) for t in tabs]}")
        more = find(session, lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON
                    and n.name == "Scroll tabs right", "the strip's chevron is not named")
        check(more.queryAction().nActions == 1, "the chevron cannot be pressed")
        # The arrows walk the strip into its hidden tabs, each scrolled in.
        tab_until(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB and n.parent is not None
                  and n.parent.name == "Request", "Tab never reached the request's tabs")
        for _ in range(len(tabs)):
            press_keys(session, "Right")
            pump(0.3)
            now = focused_node(session, lambda n: role(n) == pyatspi.ROLE_PAGE_TAB,
                               "Right left the request's tabs")
            check("showing" in states(now), f"Right reached {now.name!r} out of view")
            if now.name == hidden[-1]:
                break
        check(now.name == hidden[-1], f"Right stopped at {now.name!r}, short of {hidden[-1]!r}")

    case("tabs cut off by a narrow page are reached and scrolled in", hidden_tabs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--fixtures", required=True)
    args = parser.parse_args()
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS", "").startswith("unix:") or \
            "nonexistent" in os.environ["DBUS_SESSION_BUS_ADDRESS"]:
        print("run under dbus-run-session", file=sys.stderr)
        return 2
    tmp = tempfile.mkdtemp(prefix="selvor-a11y-")
    session = None
    try:
        session = Session(args, tmp)
        global pyatspi
        import pyatspi as client
        pyatspi = client
        failures = run(session)
    except Failure as e:
        failures = [str(e)]
    finally:
        if session:
            session.stop()
    if failures:
        if session and os.path.exists(session.app_log):
            with open(session.app_log) as f:
                sys.stderr.write(f.read()[-4000:])
        print("\n".join(failures), file=sys.stderr)
        return 1
    shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
