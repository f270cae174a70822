# The clock set from a Time reply by an ordinary user, as such a user meets it: the real program,
# run by a user without the right to set the clock (nobody), asks the desktop's real time
# service, systemd-timedated, which asks the real polkitd whether that user may. Both are
# Debian's own, as root on a system bus of the test's own that starts timedated when it is
# called, with polkit rules of the test's own, and, where the case has one, an authentication
# agent of the user's that never answers (polkit_agent.py). dbus-monitor counts the SetTime
# calls on the bus and reads the errors that answer them. The user's desktop (settings, session
# bus, accessibility bus) is the user's own; the test reads the dialog over that accessibility
# bus as root. Inside the test's namespace timedated cannot set the clock either: where polkit
# lets the user, timedated says so.
#
# Run as root in a namespace that maps the ordinary user's id (scripts/in-namespace.sh run by
# root); elsewhere the cases are skipped.
#
# A reader reads the result line's line break as "\n".
import atexit
import collections
import contextlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "accessibility"))

USER = 65534  # nobody, and its group nogroup
POLKITD = "/usr/lib/polkit-1/polkitd"
TIMEDATED = "/lib/systemd/systemd-timedated"
AGENT = os.path.join(HERE, "polkit_agent.py")
POLKIT = "org.freedesktop.PolicyKit1"
TIME_SERVICE = "org.freedesktop.timedate1"


def user_is_mapped():
    """Whether this process is root in a namespace where the ordinary user's id is mapped too."""
    if os.getuid() != 0:
        return False
    with open("/proc/self/uid_map") as table:
        ranges = [[int(field) for field in line.split()] for line in table if line.strip()]
    return any(first <= USER < first + count for first, _, count in ranges)


def as_user():
    """What subprocess.Popen needs to run a command as the ordinary user."""
    return {"user": USER, "group": USER, "extra_groups": []}


def gone(pid):
    """Whether the process has ended (a process ended but not yet reaped has too)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rpartition(")")[2].split()[0] == "Z"
    except FileNotFoundError:
        return True


def wait_gone(pid, seconds=5):
    deadline = time.monotonic() + seconds
    while not gone(pid):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def end(pid, how=signal.SIGTERM):
    """Ends a process of the test's that is no child of this one, by that signal and if need
    be by SIGKILL, and waits until it has gone."""
    for sent in (how, signal.SIGKILL):
        with contextlib.suppress(ProcessLookupError):
            os.kill(pid, sent)
        if wait_gone(pid):
            return
    raise AssertionError(f"process {pid} did not end")


def stop(process, seconds=5):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class UsersDesktop:
    """The ordinary user's side of the desktop: a home with the settings folder and the
    program, a session bus of the user's, and the accessibility bus that the session bus starts
    for the user. The X
    display is the test's own, which any local client may use. Root may connect to the user's
    accessibility bus (its configuration lets root in), so the test reads the dialog there."""

    def start(self):
        self.home = tempfile.mkdtemp(prefix="wendle-user.")
        self.bus = self.launcher = None
        try:
            for folder in ("bin", "config", "runtime", "cache", "tmp"):
                os.mkdir(os.path.join(self.home, folder), 0o700)
                os.chown(os.path.join(self.home, folder), USER, USER)
            os.chown(self.home, USER, USER)
            # The user runs the program and the agent from the user's own folder: the tree they
            # were built in may lie in a folder closed to other users (a clone under /root).
            self.program = shutil.copy2(os.environ["WENDLE_PROGRAM"],
                                        os.path.join(self.home, "bin"))
            self.agent = shutil.copy2(AGENT, os.path.join(self.home, "bin"))
            self.environment = {
                "HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
                "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
                "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
                "TMPDIR": os.path.join(self.home, "tmp")}
            environment = dict(os.environ, **self.environment)
            environment.pop("DBUS_SESSION_BUS_ADDRESS", None)
            socket_path = os.path.join(self.home, "runtime", "bus")
            self.bus = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address",
                 "--address=unix:path=" + socket_path], stdout=subprocess.PIPE, text=True,
                env=environment, cwd=self.home, **as_user())
            address = self.bus.stdout.readline().strip()
            if not address.startswith("unix:"):
                raise AssertionError("the user's session bus did not start")
            self.environment["DBUS_SESSION_BUS_ADDRESS"] = address
            environment["DBUS_SESSION_BUS_ADDRESS"] = address
            # As a program of the user's finds it: the session bus starts its launcher on demand.
            self.accessibility_bus = self._ask(environment, "org.a11y.Bus", "/org/a11y/bus",
                                               "org.a11y.Bus.GetAddress", r"'(.+)'")
            self.launcher = int(self._ask(
                environment, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus.GetConnectionUnixProcessID", r"uint32 (\d+)",
                "org.a11y.Bus"))
        except BaseException:
            self.stop()
            raise
        return self

    def _ask(self, environment, name, path, method, answer, *arguments):
        """What the method of the name on the user's session bus answers, asked as the user:
        the one group of the answer pattern, which the reply is in gdbus's words."""
        asked = subprocess.run(
            ["gdbus", "call", "--session", "--dest", name, "--object-path", path, "--method",
             method, *arguments], env=environment, capture_output=True, text=True, timeout=30,
            cwd=self.home, **as_user())
        found = re.fullmatch(r"\(" + answer + r",\)", asked.stdout.strip())
        if asked.returncode != 0 or not found:
            raise AssertionError(f"{method} on the user's session bus: {asked.stdout}"
                                 f"{asked.stderr}")
        return found.group(1)

    def stop(self):
        if self.bus is not None:
            stop(self.bus)
            self.bus.stdout.close()
            self.bus = None
        # The launcher ends with the session bus, and the accessibility bus and its registry
        # with the launcher.
        if self.launcher is not None:
            if not wait_gone(self.launcher):
                end(self.launcher)
            self.launcher = None
        if self.home is not None:
            shutil.rmtree(self.home, ignore_errors=True)
            self.home = None


# The user's desktop is in place before the accessibility bindings are loaded: the test reads
# the dialog on the user's accessibility bus, and the program keeps its settings in the user's
# folder.
if user_is_mapped():
    USERS_DESKTOP = UsersDesktop().start()
    atexit.register(USERS_DESKTOP.stop)
    os.environ["AT_SPI_BUS_ADDRESS"] = USERS_DESKTOP.accessibility_bus
    os.environ["XDG_CONFIG_HOME"] = USERS_DESKTOP.environment["XDG_CONFIG_HOME"]
else:
    USERS_DESKTOP = None
# The clock's test names its stand-in service at load; this test has no use for it.
os.environ.setdefault("WENDLE_TIMEDATE_STANDIN", "")
import clock_test  # noqa: E402
import desktop  # noqa: E402
import pyatspi  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402

SETTING = clock_test.SETTING
NOT_SET = "\nClock not set: "
# timedated waits this long for polkitd's answer (sd-bus's own limit on a call); the case
# waits a good deal longer.
POLKIT_GIVES_UP_SECONDS = 25
ANSWER_SECONDS = POLKIT_GIVES_UP_SECONDS + 35
START_SECONDS = 15  # polkitd, the agent, the monitor: each is in place well within this
GO_SECONDS = 10  # Go probes at once: its reply is on the line well within this


class SystemBus:
    """A dbus-daemon playing the system bus with a configuration of the test's own: anyone may
    connect, own and call anything, and a call waits for its reply as long as its caller will
    (the system bus's own way). Where it has the time service, the bus starts timedated when
    the service is first called, as a desktop's system bus does, and again after timedated has
    ended of itself; timedated has a /run of its own."""

    CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
"""
    # No NTP service to find: timedated then needs no service manager.
    SERVICE = """[D-BUS Service]
Name={name}
Exec=/usr/bin/env DBUS_SYSTEM_BUS_ADDRESS={address} SYSTEMD_TIMEDATED_NTP_SERVICES= \
/usr/bin/unshare --mount /bin/sh -c 'mount --bind "$0" /run && exec "$@"' {run} {timedated}
"""

    def __init__(self, time_service):
        self.time_service = time_service

    def __enter__(self):
        if self.time_service and not os.access(TIMEDATED, os.X_OK):
            raise AssertionError("timedated is not installed (Debian package systemd)")
        self.folder = tempfile.mkdtemp(prefix="wendle-system-bus.")
        self.process = self.connection = None
        try:
            self._start()
        except BaseException:
            self.__exit__()
            raise
        return self

    def _start(self):
        # The ordinary user and polkitd's own user reach the socket.
        os.chmod(self.folder, 0o755)
        socket_path = os.path.join(self.folder, "socket")
        self.address = "unix:path=" + socket_path
        services = os.path.join(self.folder, "services")
        os.mkdir(services)
        if self.time_service:
            run = os.path.join(self.folder, "run")
            os.mkdir(run)
            with open(os.path.join(services, TIME_SERVICE + ".service"), "w") as file:
                file.write(self.SERVICE.format(name=TIME_SERVICE, address=self.address, run=run,
                                               timedated=TIMEDATED))
        config = os.path.join(self.folder, "bus.conf")
        with open(config, "w") as file:
            file.write(self.CONFIG.format(socket=socket_path, services=services))
        self.log = os.path.join(self.folder, "bus.log")
        with open(self.log, "w") as log:
            # The bus's log has what timedated, started by it, says.
            self.process = subprocess.Popen(
                ["dbus-daemon", "--nofork", "--nopidfile", "--print-address",
                 "--config-file=" + config], stdout=subprocess.PIPE, stderr=log, text=True)
        if not self.process.stdout.readline().startswith("unix:"):
            raise AssertionError("the system bus did not start: " + self.said())
        self.connection = Gio.DBusConnection.new_for_address_sync(
            self.address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def said(self):
        with open(self.log) as log:
            return log.read()

    def owner(self, name):
        """The pid of the process that owns the name on the bus, or None where nobody does."""
        try:
            reply = self.connection.call_sync(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)),
                GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 5000, None)
        except GLib.Error as error:
            if "NameHasNoOwner" in error.message:
                return None
            raise
        return reply.unpack()[0]

    def end_time_service(self, how=signal.SIGTERM):
        """Ends timedated, where the bus has started it, and waits until it has gone."""
        pid = self.owner(TIME_SERVICE)
        if pid is not None:
            end(pid, how)

    def __exit__(self, *exc):
        try:
            if self.connection is not None:
                if self.time_service:
                    self.end_time_service()
                self.connection.close_sync(None)
        finally:
            if self.process is not None:
                stop(self.process)
                self.process.stdout.close()
            shutil.rmtree(self.folder, ignore_errors=True)


class Monitor:
    """dbus-monitor on the system bus, as root: the SetTime calls made on it, each with what
    it carries, and the error replies to them."""

    MATCHES = [f"type='method_call',interface='{TIME_SERVICE}',member='SetTime'", "type='error'"]

    def __init__(self, bus):
        self.bus = bus
        self.log = os.path.join(bus.folder, "monitor.log")

    def __enter__(self):
        with open(self.log, "w") as log:
            self.process = subprocess.Popen(["dbus-monitor", "--address", self.bus.address,
                                             *self.MATCHES], stdout=log, stderr=subprocess.STDOUT)
        try:
            # It tells the name it lost in becoming a monitor once it is one.
            desktop.wait_until(self._monitoring, START_SECONDS, what="dbus-monitor")
        except BaseException:
            self.__exit__()
            raise
        return self

    def _monitoring(self):
        if self.process.poll() is not None:
            raise AssertionError("dbus-monitor ended: " + self.said())
        return "member=NameLost" in self.said()

    def __exit__(self, *exc):
        stop(self.process)

    def said(self):
        with open(self.log) as log:
            return log.read()

    def _messages(self):
        """Each message seen, in order: its kind ("method call", "error"...), the fields of its
        header and the lines of its arguments."""
        messages = []
        for text in re.split(r"\n(?=\S)", self.said()):
            lines = text.splitlines()
            if lines:
                kind = lines[0].partition(" time=")[0]
                fields = dict(re.findall(r"(\w+)=([^\s;]+)", lines[0]))
                messages.append((kind, fields, [line.strip() for line in lines[1:]]))
        return messages

    def _set_time(self, kind, fields):
        return kind == "method call" and fields.get("member") == "SetTime"

    def calls(self):
        """The SetTime calls seen, each as the lines of its arguments."""
        return [arguments for kind, fields, arguments in self._messages()
                if self._set_time(kind, fields)]

    def errors(self):
        """The error replies to the SetTime calls seen, each as its name and its words."""
        messages = self._messages()
        asked = {(fields["sender"], fields["serial"]) for kind, fields, _ in messages
                 if self._set_time(kind, fields)}
        errors = []
        for kind, fields, arguments in messages:
            if kind == "error" and (fields["destination"], fields["reply_serial"]) in asked:
                words = re.fullmatch(r'string "(.*)"', arguments[0]) if arguments else None
                errors.append((fields["error_name"], words.group(1) if words else arguments))
        return errors


class Polkit:
    """polkitd on the system bus with the rule given, or none, in /etc/polkit-1/rules.d: a
    folder of the test's own mounted there, in a mount namespace of polkitd's own, with a /run
    of its own too. Without a rule the action's own default holds: only an administrator, who
    must authenticate through an agent."""

    def __init__(self, bus, rule):
        self.bus = bus
        self.rule = rule

    def __enter__(self):
        if not os.access(POLKITD, os.X_OK):
            raise AssertionError("polkitd is not installed (Debian package polkitd)")
        self.folder = tempfile.mkdtemp(prefix="wendle-polkit.")
        self.process = None
        try:
            self._start()
        except BaseException:
            self.__exit__()
            raise
        return self

    def _start(self):
        # polkitd reads its rules as a user of its own.
        os.chmod(self.folder, 0o755)
        rules = os.path.join(self.folder, "rules.d")
        run = os.path.join(self.folder, "run")
        for folder in (rules, run):
            os.mkdir(folder)
            os.chmod(folder, 0o755)
        if self.rule is not None:
            path = os.path.join(rules, "10-wendle16-tests.rules")
            with open(path, "w") as file:
                file.write(self.rule)
            os.chmod(path, 0o644)
        self.log = os.path.join(self.folder, "polkitd.log")
        with open(self.log, "w") as log:
            self.process = subprocess.Popen(
                ["unshare", "--mount", "sh", "-c",
                 'mount --bind "$1" /run && mount --bind "$2" /etc/polkit-1/rules.d && '
                 'exec "$0"', POLKITD, run, rules],
                stdout=log, stderr=subprocess.STDOUT,
                env=dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=self.bus.address))
        desktop.wait_until(self._on_the_bus, START_SECONDS, what="polkitd on the bus")

    def _on_the_bus(self):
        if self.process.poll() is not None:
            raise AssertionError(f"polkitd ended with {self.process.returncode}: {self.said()}")
        return self.bus.owner(POLKIT) is not None

    def said(self):
        with open(self.log) as log:
            return log.read()

    def __exit__(self, *exc):
        if self.process is not None:
            stop(self.process)
        shutil.rmtree(self.folder, ignore_errors=True)


def rule_for_set_time(result):
    """A polkit rule that answers the result for setting the time, to anyone."""
    return ('polkit.addRule(function (action, subject) {\n'
            '    if (action.id == "org.freedesktop.timedate1.set-time")\n'
            f'        return polkit.Result.{result};\n'
            '});\n')


class Agent:
    """The user's polkit authentication agent for the program's process, one that never
    answers (polkit_agent.py), and the authentications polkitd has asked it to begin."""

    def __init__(self, bus, pid):
        self.bus = bus
        self.pid = pid
        self.log = os.path.join(bus.folder, "agent.log")

    def __enter__(self):
        with open(self.log, "w") as log:
            self.process = subprocess.Popen(
                [sys.executable, USERS_DESKTOP.agent, self.bus.address, str(self.pid)],
                stdout=log, stderr=subprocess.STDOUT, cwd=USERS_DESKTOP.home,
                env=dict(os.environ, **USERS_DESKTOP.environment), **as_user())
        try:
            desktop.wait_until(self._registered, START_SECONDS, what="the agent's registration")
        except BaseException:
            self.__exit__()
            raise
        return self

    def _registered(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the agent ended with {self.process.returncode}: "
                                 + self.said())
        return "registered" in self.said().split("\n")

    def said(self):
        with open(self.log) as log:
            return log.read()

    def begun(self):
        """The actions of the authentications begun, in order."""
        return [line.split()[1] for line in self.said().splitlines() if line.startswith("begin ")]

    def __exit__(self, *exc):
        stop(self.process)


class UsersProgram(desktop.Program):
    """The program run by the ordinary user, with the settings given in the user's folder. It
    finds the user's accessibility bus as a user's program does, through the session bus:
    handed the accessibility bus's address in its environment, as the test's reader is, it
    never shows on that bus."""

    def __init__(self, settings, environment):
        super().__init__(settings, environment)
        self.environment.pop("AT_SPI_BUS_ADDRESS", None)

    def __enter__(self):
        if os.path.exists(desktop.SETTINGS):
            os.remove(desktop.SETTINGS)
        with open(desktop.SETTINGS, "w") as file:
            file.write("[Default]\n")
            for key, value in self.settings.items():
                file.write(f"{key}={value}\n")
        os.chown(desktop.SETTINGS, USER, USER)
        self.process = subprocess.Popen([USERS_DESKTOP.program], env=self.environment,
                                        cwd=USERS_DESKTOP.home, **as_user())
        try:
            self.dialog = desktop.wait_until(self._find_dialog,
                                             what="the dialog on the accessibility bus")
        except BaseException:
            self.__exit__()
            raise
        return self


# The error that answers SetTime on the bus, name and words, as polkitd's answer comes to it
# through timedated, or timedated's own, or the bus's for timedated; and what the line adds
# after the date once it is in: the error's own words, where the case names none of its own.
# One SetTime call for the one reply, or (calls None) at most one.
Answer = collections.namedtuple("Answer", "name rule agent service kill error words calls")
ANSWERS = [
    Answer("a rule that says no", rule_for_set_time("NO"), False, True, False,
           ("org.freedesktop.DBus.Error.AccessDenied", "Permission denied"), None, 1),
    Answer("no rule, and no agent to ask the user", None, False, True, False,
           ("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired",
            "Interactive authentication required."), None, 1),
    # polkit lets the user; timedated may not set the clock either, inside the namespace.
    Answer("a rule that says yes", rule_for_set_time("YES"), False, True, False,
           ("org.freedesktop.DBus.Error.AccessDenied",
            "Failed to set local time: Operation not permitted"), None, 1),
    Answer("timedated killed while the agent holds polkit's question", None, True, True, True,
           ("org.freedesktop.DBus.Error.NoReply",
            "Message recipient disconnected from message bus without replying"), None, 1),
    # Whether the program asks the bus, which answers for the name that nobody owns, or looks
    # first is its own business; the line is what counts.
    Answer("no time service on the bus", None, False, False, False,
           ("org.freedesktop.DBus.Error.ServiceUnknown",
            "The name org.freedesktop.timedate1 was not provided by any .service files"),
           "Operation not permitted (no time service on the system bus)", None),
]
# timedated's answer once its own wait for polkitd is over.
TIMED_OUT_ERROR = ("org.freedesktop.DBus.Error.NoReply", "Method call timed out")
TIMED_OUT = NOT_SET + TIMED_OUT_ERROR[1]


@unittest.skipUnless(USERS_DESKTOP, "needs root in a namespace that maps the ordinary user's "
                     "id too (scripts/in-namespace.sh run as root)")
class ClockThroughTimedated(unittest.TestCase):
    """Each case has a system bus of its own, with polkitd and timedated on it where the case
    says, a Time server on 127.0.0.1:37 whose every reply is a minute on from the one before,
    and the program run by the ordinary user."""

    def start(self, stack, rule=None, agent=False, service=True, interval="60"):
        """Starts them all for the case and presses Go."""
        self.polkit = self.agent = None
        self.bus = stack.enter_context(SystemBus(service))
        self.monitor = stack.enter_context(Monitor(self.bus))
        if service:
            self.polkit = stack.enter_context(Polkit(self.bus, rule))
        self.server = stack.enter_context(clock_test.MinuteServer())
        environment = dict(USERS_DESKTOP.environment, DBUS_SYSTEM_BUS_ADDRESS=self.bus.address)
        self.program = stack.enter_context(UsersProgram(
            dict(clock_test.SETTINGS, Interval=interval), environment))
        if agent:
            self.agent = stack.enter_context(Agent(self.bus, self.program.process.pid))
        dialog = clock_test.Dialog(self.program)
        stack.callback(dialog.close)
        self.program.press("Go")
        return dialog

    def go_again(self):
        """Presses Go once the Stop before has made it a button to press again."""
        go = self.program.find(pyatspi.ROLE_PUSH_BUTTON, "Go")
        desktop.wait_until(lambda: go.getState().contains(pyatspi.STATE_ENABLED), 5,
                           what="Go enabled by Stop")
        go.queryAction().doAction(0)

    def wait(self, dialog, condition, seconds, what):
        """Waits until the condition holds; fails telling what the line said and what the
        daemons said, where it does not within seconds."""
        try:
            return desktop.wait_until(condition, seconds)
        except AssertionError:
            raise AssertionError(f"timed out waiting for {what}; heard {dialog.heard()}" +
                                 self.explain()) from None

    def explain(self):
        """What the daemons said, for a failure's message."""
        parts = [("bus and timedated", self.bus.said()), ("dbus-monitor", self.monitor.said())]
        if self.polkit is not None:
            parts.append(("polkitd", self.polkit.said()))
        if self.agent is not None:
            parts.append(("agent", self.agent.said()))
        return "".join(f"\n--- {name}:\n{text}" for name, text in parts)

    def check_calls(self, moments):
        """One SetTime call on the bus for each moment, in order, to set the clock to that
        reply's moment: absolute, and interactive, so that polkit may ask the user."""
        calls = self.monitor.calls()
        self.assertEqual(len(calls), len(moments), self.explain())
        for call, moment in zip(calls, moments):
            self.assertEqual(len(call), 3, call)
            self.assertTrue(call[0].startswith("int64 "), call)
            self.assertLessEqual(abs(int(call[0].split()[1]) / 1e6 - moment),
                                 clock_test.MOMENT_SLACK_SECONDS, f"{call} for {moment}")
            self.assertEqual(call[1:], ["boolean false", "boolean true"])

    def test_the_line_tells_the_answer_in_its_own_words(self):
        for answer in ANSWERS:
            with self.subTest(answer.name), contextlib.ExitStack() as stack:
                dialog = self.start(stack, answer.rule, answer.agent, answer.service)
                first = clock_test.JULY_1996
                asking = clock_test.date_line(first) + SETTING
                dialog.wait_to_hear(asking, GO_SECONDS)
                self.assertEqual(dialog.counts(), ("1", "1"), "the reply counted, once")
                if answer.kill:
                    # timedated waits for polkitd, which waits for the agent.
                    self.wait(dialog, self.agent.begun, START_SECONDS, "polkitd to ask the agent")
                    self.assertEqual(self.agent.begun(), ["org.freedesktop.timedate1.set-time"])
                    self.assertEqual(dialog.heard(), [asking])
                    self.bus.end_time_service(signal.SIGKILL)
                final = clock_test.date_line(first) + NOT_SET + (answer.words or answer.error[1])
                self.wait(dialog, lambda: final in dialog.heard(), ANSWER_SECONDS, repr(final))
                self.assertEqual(dialog.heard(), [asking, final])
                self.assertEqual(dialog.counts(), ("1", "1"))
                calls = len(self.monitor.calls())
                if answer.calls is None:
                    self.assertLessEqual(calls, 1, self.explain())
                else:
                    self.check_calls([first] * answer.calls)
                self.assertEqual(self.monitor.errors(), [answer.error] * calls, self.explain())

    def test_a_question_left_unanswered_is_not_asked_again_until_go(self):
        with contextlib.ExitStack() as stack:
            dialog = self.start(stack, agent=True, interval="5")
            first = clock_test.JULY_1996
            dialog.wait_to_hear(clock_test.date_line(first) + SETTING, GO_SECONDS)
            self.assertEqual(dialog.counts(), ("1", "1"))
            self.wait(dialog, self.agent.begun, START_SECONDS, "polkitd to ask the agent")

            # timedated gives up on polkitd after its own limit and tells the program so.
            def added():
                return [added for _, added in self.server.told(dialog)]
            self.wait(dialog, lambda: TIMED_OUT in added(), ANSWER_SECONDS, repr(TIMED_OUT))
            waited = added().index(TIMED_OUT)  # the replies told while the question waited
            # Two more replies, each due tick on.
            self.wait(dialog, lambda: len(self.server.told(dialog)) >= waited + 3, 25,
                      "two replies after the answer")
            sent = list(self.server.sent)
            # A reply at each due tick while the question waited, each told at once and none
            # asking again; the answer told on the line of the latest; the next replies told
            # with the same words at once, asking nothing.
            self.assertGreaterEqual(waited, 2, f"no probe while the question waited: {sent}")
            self.assertEqual(self.server.told(dialog)[:waited + 3],
                             [(moment, SETTING) for moment in sent[:waited]] +
                             [(sent[waited - 1], TIMED_OUT)] +
                             [(moment, TIMED_OUT) for moment in sent[waited:waited + 2]])
            shown_sent, received = (int(count) for count in dialog.counts())
            self.assertIn(len(self.server.sent) - received, (0, 1), "each reply received")
            self.assertIn(shown_sent - received, (0, 1), "each probe answered")
            self.check_calls([first])
            self.assertEqual(self.monitor.errors(), [TIMED_OUT_ERROR])
            self.assertEqual(len(self.agent.begun()), 1)

            # Go forgets the answer: the next reply asks again, and polkit asks the agent again.
            self.program.press("Stop")
            since = len(dialog.told)
            self.go_again()
            self.wait(dialog, lambda: self.server.told(dialog, since), GO_SECONDS,
                      "the first reply after Go")
            moment, then = self.server.told(dialog, since)[0]
            self.assertEqual(then, SETTING, "the first reply after Go")
            self.assertEqual(dialog.counts(), ("1", "1"))
            self.wait(dialog, lambda: len(self.monitor.calls()) >= 2, START_SECONDS,
                      "a second SetTime call")
            self.check_calls([first, moment])
            self.wait(dialog, lambda: len(self.agent.begun()) >= 2, START_SECONDS,
                      "polkitd to ask the agent again")


if __name__ == "__main__":
    unittest.main(verbosity=2)
