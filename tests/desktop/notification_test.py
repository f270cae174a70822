# The desktop told of the host while nobody looks at the dialog, as a user meets it: the real
# program on a desktop of its own (openbox on the test's X display), with Debian's dunst as the
# notification service on the session's bus, probing servers of the test's own on 127.0.0.1. What counts is what the daemon recorded: each notification as it showed it (a
# script of dunst's own rules writes them down, replaced ones too) and what is left once all
# are closed (its history, `dunstctl history`).
#
# The session's bus starts no notification daemon on demand (desktop_session.sh): one is there
# only when a case starts it.
import collections
import contextlib
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
import desktop  # noqa: E402
import probe_cycle_test  # noqa: E402
import pyatspi  # noqa: E402

ENTRY = "io.github.wendle16.Wendle16"
# The icon theme's picture of the program, as the build draws it for installing.
ICONS = os.path.join(os.path.dirname(os.path.abspath(desktop.PROGRAM)), "desktop", "icons",
                     "48x48", "apps")
ICON = os.path.join(ICONS, ENTRY + ".png")
HOST = "127.0.0.1"
INTERVAL = 1  # seconds: a person learns of the host within one interval
SETTINGS = dict(probe_cycle_test.SETTINGS, Host=HOST, Interval=str(INTERVAL))
MINIMISED = {"GoMin": "0"}  # Go minimises the dialog
REFUSED = ("Had to Stop - Winsock error #10061 CONNECTION REFUSED BY HOST:\nCouldn't connect "
           "socket\nPlease connect first")
NO_REPLY = f"No reply from {HOST}"
NOT_SET = "\nClock not set: Operation not permitted (no time service on the system bus)"
# A reply that would be bold, italic and read right to left if the service took it for what
# it looks like.
MARKUP = "<b>bold</b> &amp; <i>x</i> \u202eevil &#x202E;".encode() + b"\r\n"
NOT_SHOWN = "desktop notifications are not shown: "
QUIET_SECONDS = 2.5  # after the last notification, two more probes tell nothing more
# The servers answer this long after the connection came, well within the interval: the line
# has said "No reply" for a while by the time the host answers again.
ANSWER_SECONDS = 0.5
SHOWN_SECONDS = 5  # a notification is shown within this of what it tells
CALL_SECONDS = 5  # the program gives up a call to the service after this
WATCHED_SECONDS = 12  # a case without a daemon is watched for this long
PROBE_GAP = 3.5  # probes go out every second or two there: none further apart than this


def shown_as(body, markup):
    """The text dunst shows for a body: the body as it is where dunst's markup setting is "no";
    else what it reads it as, Pango markup (an XML subset), which fails when the body holds any
    markup beyond escaped characters."""
    if markup == "no":
        return body
    element = xml.etree.ElementTree.fromstring(f"<markup>{body}</markup>")
    if len(element):
        raise AssertionError(f"the body {body!r} holds markup")
    return element.text or ""


class Dunst:
    """Debian's dunst on the test's display and session bus, until the block ends (or stop):
    a rule of its own has every notification written down as dunst shows it, and the program's
    icon is found among the build's."""

    CONFIG = """[global]
    icon_path = {icons}
    markup = {markup}
[record]
    summary = "*"
    script = {script}
"""
    RECORDER = """#!/usr/bin/python3
import json, os
with open({record!r}, "a") as file:
    file.write(json.dumps({{key[len("DUNST_"):].lower(): value
                           for key, value in os.environ.items()
                           if key.startswith("DUNST_")}}) + "\\n")
"""

    def __init__(self, markup="full"):
        self.markup = markup  # how dunst reads a body: "full" as markup (as Debian's does), "no"

    def __enter__(self):
        self.folder = tempfile.TemporaryDirectory(prefix="wendle-dunst.")
        self.record = os.path.join(self.folder.name, "shown")
        script = os.path.join(self.folder.name, "record")
        with open(script, "w") as file:
            file.write(self.RECORDER.format(record=self.record))
        os.chmod(script, 0o755)
        config = os.path.join(self.folder.name, "dunstrc")
        with open(config, "w") as file:
            file.write(self.CONFIG.format(icons=ICONS, markup=self.markup, script=script))
        self.log = open(os.path.join(self.folder.name, "log"), "w")
        self.process = subprocess.Popen(["dunst", "-config", config], stdout=self.log,
                                        stderr=subprocess.STDOUT)
        desktop.wait_until(self._ready, what="dunst on the bus")
        return self

    def _ready(self):
        if self.process.poll() is not None:
            raise AssertionError(f"dunst ended with {self.process.returncode}")
        return self.control("count", "displayed").returncode == 0

    def control(self, *arguments):
        return subprocess.run(["dunstctl", *arguments], capture_output=True, text=True)

    def shown(self):
        """Every notification dunst has shown, in order, as its rule's script wrote it down."""
        if not os.path.exists(self.record):
            return []
        with open(self.record) as file:
            return [json.loads(line) for line in file]

    def history(self):
        """What is left: the notifications closed, newest first, with each field's value."""
        self.control("close-all").check_returncode()
        listed = json.loads(self.control("history").stdout)
        return [{key: field["data"] for key, field in notification.items()}
                for notification in listed["data"][0]]

    def stop(self):
        desktop.stop(self.process)

    def __exit__(self, *exc):
        self.stop()
        self.log.close()
        self.folder.cleanup()


class SilentService:
    """A notification service that owns the name on the session bus and never answers a call,
    until the block ends."""

    SCRIPT = r"""
import sys, time
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
def drop(connection, message, incoming):
    if incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL:
        with open(sys.argv[1], "a") as record:
            record.write(f"{time.monotonic()} {message.get_member()}\n")
        return None
    return message
bus.add_filter(drop)
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
              "RequestName", GLib.Variant("(su)", ("org.freedesktop.Notifications", 4)),
              None, Gio.DBusCallFlags.NONE, -1, None)
print("ready", flush=True)
GLib.MainLoop().run()
"""

    def __enter__(self):
        self.folder = tempfile.TemporaryDirectory(prefix="wendle-silent.")
        self.record = os.path.join(self.folder.name, "calls")
        self.process = subprocess.Popen([sys.executable, "-c", self.SCRIPT, self.record],
                                        stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            self.__exit__()
            raise AssertionError("the silent notification service did not start")
        return self

    def calls(self):
        """The moment (time.monotonic()) and the method of each call that reached it."""
        if not os.path.exists(self.record):
            return []
        with open(self.record) as file:
            return [(float(moment), method) for moment, method in map(str.split, file)]

    def __exit__(self, *exc):
        desktop.stop(self.process)
        self.process.stdout.close()
        self.folder.cleanup()


class Cover:
    """A window of another program over the dialog, with the keyboard, until the block ends."""

    def __init__(self, program):
        self.program = program

    def __enter__(self):
        self.process = subprocess.Popen(["xmessage", "-geometry", "+0+0", "covering the dialog"],
                                        stderr=subprocess.DEVNULL)
        desktop.wait_until(lambda: not active(self.program), what="the dialog to lose the keyboard")
        return self

    def __exit__(self, *exc):
        desktop.stop(self.process)


def active(program):
    return program.dialog.getState().contains(pyatspi.STATE_ACTIVE)


def window_state(title):
    """The X window state of the window with that title: "Normal" or "Iconic"."""
    told = subprocess.run(["xprop", "-name", title, "WM_STATE"], capture_output=True,
                          text=True).stdout
    for line in told.splitlines():
        if "window state:" in line:
            return line.split(":", 1)[1].strip()
    return None


def daytime_line(number):
    return probe_cycle_test.daytime_shown(HOST, number)[0]


def time_line(number):
    date = time.strftime("%a %b %d %H:%M:%S %Y GMT",
                         time.gmtime(probe_cycle_test.JULY_1996 + number))
    return f"Time from {HOST}: {date}{NOT_SET}"


def flapping(times):
    """Replies that leave the first connection and every other one after it unanswered, until
    the host has stopped answering and answered again that many times."""
    return lambda n: None if n % 2 == 1 and n < 2 * times else probe_cycle_test.daytime_reply(n)


def stopped_answering():
    return (f"{HOST} stopped answering", NO_REPLY, "NORMAL")


def answers_again(line):
    return (f"{HOST} answers again", line, "NORMAL")


def start(stack, settings, hidden, environment=None, errors=None):
    """The program with the settings over SETTINGS, its dialog hidden as the case says
    ("minimised" by MINIMISED at Go, "behind" another window, or "seen": active), and a reader
    of its dialog."""
    program = stack.enter_context(probe_cycle_test.Program(dict(SETTINGS, **settings),
                                                           environment, errors=errors))
    dialog = probe_cycle_test.Dialog(program)
    stack.callback(dialog.close)
    desktop.wait_until(lambda: active(program), what="the dialog to have the keyboard")
    if hidden == "behind":
        stack.enter_context(Cover(program))
    return program, dialog


# A case with dunst: the settings over SETTINGS, how the dialog is hidden (see start), the
# host's port and replies (reply(n) for the n-th connection, None to leave it unanswered; no
# replies at all: no server, the connection refused), and the notifications dunst is to show,
# in order, as summary, body and urgency; and dunst's markup setting. What is left is the last
# of them, in place of all the others.
Row = collections.namedtuple("Row", "name settings hidden port replies told markup",
                             defaults=["full"])
ROWS = [
    Row("a refused host, the dialog minimised", MINIMISED, "minimised", 13, None,
        [("Wendle16 stopped probing 127.0.0.1", REFUSED, "CRITICAL")]),
    Row("a refused host, the dialog active", {}, "seen", 13, None, []),
    Row("a silent host that answers again, the dialog behind another window", {}, "behind", 13,
        flapping(1), [stopped_answering(), answers_again(daytime_line(2))]),
    Row("a host flapping ten times, the dialog minimised", MINIMISED, "minimised", 13,
        flapping(10), [told for n in range(1, 11)
                       for told in (stopped_answering(), answers_again(daytime_line(2 * n)))]),
    *[Row(f"markup and bidi in the server's reply, dunst's markup {markup}", MINIMISED,
          "minimised", 13, lambda n: None if n == 1 else MARKUP,
          [stopped_answering(),
           answers_again(f"Time from {HOST}: <b>bold</b> &amp; <i>x</i> \ufffdevil &#x202E;\n")],
          markup) for markup in ("full", "no")],
    Row("a clock not set, told once a run", dict(MINIMISED, Service="Time"), "minimised", 37,
        probe_cycle_test.time_reply, [("Wendle16 did not set the clock", time_line(1), "NORMAL")]),
]


class NotificationsShown(unittest.TestCase):
    def test_the_daemon_shows_what_the_line_says(self):
        with desktop.WindowManager():
            for row in ROWS:
                with self.subTest(row.name), contextlib.ExitStack() as stack:
                    self.check_row(stack, row)

    def check_row(self, stack, row):
        dunst = stack.enter_context(Dunst(row.markup))
        if row.replies is not None:
            stack.enter_context(probe_cycle_test.Server(HOST, row.port, ANSWER_SECONDS,
                                                        row.replies))
        program, dialog = start(stack, row.settings, row.hidden)
        program.press("Go")
        if row.told:
            with contextlib.suppress(AssertionError):  # what was shown tells what went wrong
                desktop.wait_until(lambda: len(dunst.shown()) >= len(row.told),
                                   SHOWN_SECONDS * len(row.told))
        else:
            desktop.wait_until(program.go_enabled, SHOWN_SECONDS, "Stop after the refusal")
        desktop.pump(QUIET_SECONDS)
        if row.hidden == "minimised":
            self.assertEqual(window_state(desktop.TITLE),
                             "Normal" if row.replies is None else "Iconic",
                             "Stop restores the dialog, and nothing else does")
        shown = dunst.shown()
        self.assertEqual([(told["summary"], shown_as(told["body"], row.markup), told["urgency"])
                          for told in shown], row.told)
        for told in shown:
            self.assertEqual((told["app_name"], told["desktop_entry"]), ("Wendle16", ENTRY))
        if shown:
            # dunst's moments are the machine's monotonic clock, in milliseconds.
            late = int(shown[0]["timestamp"]) / 1000 - dialog.heard_at("line", row.told[0][1])
            print(f"{row.name}: shown {late:.3f} s after the line said it")
            self.assertLessEqual(late, INTERVAL, "shown later than one interval after the line")
        # dunst's script is told the icon of a notification that replaces none; its history has
        # every one's.
        self.assertEqual([told["icon_path"] for told in shown[:1]], [ICON] if shown else [])
        self.assertEqual(len({told["id"] for told in shown}), min(len(shown), 1),
                         f"each in place of the one before: {shown}")
        left = dunst.history()
        print(f"{row.name}: left {left}")
        self.assertEqual([(notification["summary"], shown_as(notification["body"], row.markup))
                          for notification in left], [told[:2] for told in row.told[-1:]])
        self.assertEqual([str(notification["id"]) for notification in left],
                         [told["id"] for told in shown[-1:]])
        self.assertEqual([notification["icon_path"] for notification in left], [ICON] * len(left))
        # Each body is what the line said when it was told.
        for summary, body, _ in row.told:
            self.assertIn(body, dialog.heard(), f"the line never said the body of {summary!r}")

    def test_the_default_action_brings_the_dialog_back(self):
        with desktop.WindowManager():
            for hidden, settings in (("minimised", MINIMISED), ("behind", {})):
                with self.subTest(hidden), contextlib.ExitStack() as stack:
                    dunst = stack.enter_context(Dunst())
                    stack.enter_context(probe_cycle_test.Server(HOST, 13, None))
                    program, _ = start(stack, settings, hidden)
                    program.press("Go")
                    desktop.wait_until(dunst.shown, SHOWN_SECONDS,
                                       what="the notification of the silent host")
                    self.assertFalse(active(program), "the dialog active before the action")
                    dunst.control("action", "0").check_returncode()
                    desktop.wait_until(lambda: active(program), SHOWN_SECONDS,
                                       what="the dialog active after the default action")
                    self.assertEqual(window_state(desktop.TITLE), "Normal")
                    self.assertFalse(program.go_enabled(), "the probing stopped")


class Unreached(probe_cycle_test.Program):
    """The program without a session bus, and so without the accessibility bus that the
    session bus tells it of: found by its window, pressed by a click of the mouse where Go
    is."""

    def __init__(self, settings, errors):
        super().__init__(settings, {"DBUS_SESSION_BUS_ADDRESS": NOWHERE}, errors=errors)

    def _find_dialog(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended with {self.process.returncode}")
        return window_state(desktop.TITLE) == "Normal"

    def press(self, name):
        x, y = self.places[name]
        pyatspi.Registry.generateMouseEvent(x, y, "b1c")


def button_places(names):
    """Where the centre of each of the dialog's buttons of those names is on the screen."""
    with contextlib.ExitStack() as stack:
        program, _ = start(stack, {}, "seen")
        places = {}
        for name in names:
            x, y, width, height = program.find(pyatspi.ROLE_PUSH_BUTTON, name).queryComponent(
            ).getExtents(pyatspi.DESKTOP_COORDS)
            places[name] = (x + width // 2, y + height // 2)
        return places


NOWHERE = "unix:path=/nonexistent/session_bus_socket"

# A case without a daemon to show anything: what stands in the daemon's place, and what standard
# error is to say of it.
NoDaemon = collections.namedtuple("NoDaemon", "name daemon why")
NO_DAEMON = [
    NoDaemon("no session bus", "no bus", "there is no session bus"),
    NoDaemon("a session bus without a notification service", None,
             "no notification service is on the session bus"),
    NoDaemon("the daemon gone after its first notification", "gone",
             "no notification service is on the session bus"),
    NoDaemon("a daemon that never answers", "silent", "the notification service did not answer"),
]


class NoDaemonToShowThem(unittest.TestCase):
    """The host flaps, the dialog is minimised, and nothing can be shown: the program probes on
    time, and standard error says why, once."""

    def test_the_program_runs_on(self):
        with desktop.WindowManager():
            places = button_places(["Go"])
            for row in NO_DAEMON:
                with self.subTest(row.name), contextlib.ExitStack() as stack:
                    self.check_row(stack, row, places)

    def check_row(self, stack, row, places):
        errors = os.path.join(stack.enter_context(tempfile.TemporaryDirectory()), "errors")
        dunst = stack.enter_context(Dunst()) if row.daemon == "gone" else None
        service = stack.enter_context(SilentService()) if row.daemon == "silent" else None
        host = stack.enter_context(probe_cycle_test.Server(HOST, 13, ANSWER_SECONDS,
                                                           flapping(100)))
        if row.daemon == "no bus":
            program = stack.enter_context(Unreached(dict(SETTINGS, **MINIMISED), errors))
            program.places = places
        else:
            program, _ = start(stack, MINIMISED, "minimised", errors=errors)
        started = time.monotonic()
        program.press("Go")
        if dunst is not None:
            desktop.wait_until(dunst.shown, SHOWN_SECONDS, what="the first notification")
            dunst.stop()
        desktop.pump(max(0.0, started + WATCHED_SECONDS - time.monotonic()))
        self.assertIsNone(program.process.poll(), "the program ended")
        probes = list(host.came)
        told = f"probes {[round(moment - started, 2) for moment in probes]}"
        # Every second a probe, but for the ticks that find an unanswered one waiting.
        self.assertGreaterEqual(len(probes), WATCHED_SECONDS // 2, told)
        gaps = [b - a for a, b in zip([started] + probes, probes + [time.monotonic()])]
        self.assertLessEqual(max(gaps), PROBE_GAP, told)
        desktop.stop(program.process)
        with open(errors) as file:
            lines = [line for line in file if NOT_SHOWN in line]
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(NOT_SHOWN + row.why, lines[0])
        if service is not None:
            # One call out at a time: the next only once the program has given up the last.
            moments = [moment for moment, _ in service.calls()]
            self.assertGreaterEqual(len(moments), 2, service.calls())
            self.assertGreaterEqual(min(b - a for a, b in zip(moments, moments[1:])),
                                    CALL_SECONDS - 0.5, service.calls())


if __name__ == "__main__":
    unittest.main(verbosity=2)
