# The probe cycle as a user meets it: the real program on a desktop of its own, probing
# servers on 127.0.0.x at the services' real ports (small ones of the test's own, and inetd's
# built-in ones), with a stand-in for the desktop's time service on a system bus of the test's
# own. What counts is what a reader hears and in which order: each tick of Time on Line, each
# rise of Sent and Received, each text of the result line.
#
# The cases of a table run side by side, each program with a settings folder of its own and
# its own host (127.0.0.1, 127.0.0.2, ...), so that the table takes about as long as its
# longest case; every case still fails on its own, in a subTest of its own.
import collections
import contextlib
import itertools
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
import clock_test  # noqa: E402
import desktop  # noqa: E402
import pyatspi  # noqa: E402

SETTINGS = {"Service": "DayTime", "Interval": "1", "TZ": "GMT0", "GoMin": "99", "User": "someone"}
# The line's colour goes unchecked: its accessible text has no attributes to read it from.
NO_REPLY = "No reply from "
HAD_TO_STOP = "Had to Stop - "
# The failure of a connect that the host never answers, as a reader hears it: the line's
# "\n\r" breaks read as "\n".
TIMED_OUT = ("Had to Stop - Winsock error #10060 CONNECTION TIMED OUT:\nCouldn't connect "
             "socket\nPlease connect first")
SETTING = clock_test.SETTING
JULY_1996 = clock_test.JULY_1996

LAST_TICK = 8  # the slow servers' runs are judged over this many ticks
CASES_AT_ONCE = 4  # the slow servers' runs side by side
FIRST_PROBE_SECONDS = 1.0  # Go's probe goes out within about a second
NEW_HOST_SECONDS = 1.5  # and so does the one of a Go that follows a Stop
CONNECT_LIMIT = 21  # a connect that the host never answers fails after this many seconds
CONNECT_SLACK = 1  # ... give or take this much
FORGOTTEN_SECONDS = 25  # an abandoned connect's failure would have come by then
END_SECONDS = 1.0  # Exit ends the program within this, whatever its connect does
HANG_CHECK_SECONDS = 1.5  # a connect of the test's own that waits this long is dropped


def host(number):
    return f"127.0.0.{number}"


# ---------------------------------------------------------------------------------------------
# Servers


class Server:
    """A server of the test's own at address:port (an IPv4 or IPv6 address). It answers each
    connection on a thread of its own delay seconds after the connection came, with reply(n)
    for the n-th connection (from 1), and closes it; with delay None it never answers and holds
    every connection open until the block ends, and so it holds each connection whose reply(n)
    is None. came holds the moment (time.monotonic()) each connection came."""

    def __init__(self, address, port, delay, reply=None):
        self.address, self.port, self.delay, self.reply = address, port, delay, reply
        self.came = []
        self.held = []

    def __enter__(self):
        self.listener = socket.socket(desktop.family_of(self.address), socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((self.address, self.port))
        self.listener.listen(8)
        threading.Thread(target=self._serve, daemon=True).start()
        return self

    def _serve(self):
        while True:
            try:
                peer, _ = self.listener.accept()
            except OSError:
                return
            self.came.append(time.monotonic())
            if self.delay is None or self.reply(len(self.came)) is None:
                self.held.append(peer)
            else:
                threading.Thread(target=self._answer, args=(peer, len(self.came)),
                                 daemon=True).start()

    def _answer(self, peer, number):
        with peer:
            # From the moment the connection came, however late this thread runs.
            time.sleep(max(0.0, self.came[number - 1] + self.delay - time.monotonic()))
            try:
                peer.sendall(self.reply(number))
            except OSError:
                pass  # the program gave the probe up and closed its end

    def __exit__(self, *exc):
        # Wakes the accepting thread, so that the port is free again at once.
        self.listener.shutdown(socket.SHUT_RDWR)
        self.listener.close()
        for peer in self.held:
            peer.close()


class FullQueue:
    """A host that drops connection requests: a listener at address:port with a backlog of 0
    and one connection of the test's own in its queue, never accepted, so that the kernel drops
    every further request. Checked with a plain connect of the test's own before it is used."""

    def __init__(self, address, port):
        self.address, self.port = address, port

    def __enter__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((self.address, self.port))
        self.listener.listen(0)
        self.filler = socket.create_connection((self.address, self.port), 2)
        check = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        check.settimeout(HANG_CHECK_SECONDS)
        try:
            check.connect((self.address, self.port))
        except socket.timeout:
            pass
        else:
            self.__exit__()
            raise AssertionError(f"{self.address}:{self.port} took a connection although its "
                                 "queue is full: this kernel does not drop the requests")
        finally:
            check.close()
        return self

    def __exit__(self, *exc):
        self.filler.close()
        self.listener.close()


def connects_waiting(process):
    """The connects of the process that wait for an answer (their sockets in SYN-SENT)."""
    inodes = set()
    folder = f"/proc/{process.pid}/fd"
    for entry in os.listdir(folder):
        try:
            target = os.readlink(os.path.join(folder, entry))
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[len("socket:["):-1])
    return sum(1 for row in desktop.tcp_rows() if row[3] == "02" and row[9] in inodes)


# The services as the tests' servers answer them: the bytes of the n-th reply, and the texts
# the line shows for it, in order, as a reader hears them.
Service = collections.namedtuple("Service", "name port reply shown")


def daytime_reply(number):
    return f"Sunday, December 20, 2026 06:00:{number:02d}-UTC\r\n".encode()


def daytime_shown(address, number):
    return [f"Time from {address}: {daytime_reply(number).decode()}".replace("\r\n", "\n")]


def time_reply(number):
    return clock_test.reply_of(JULY_1996 + number)


def time_shown(address, number):
    # The settings' zone is GMT0; the stand-in service sets the clock at once.
    date = time.strftime("%a %b %d %H:%M:%S %Y GMT", time.gmtime(JULY_1996 + number))
    return [f"Time from {address}: {date}{SETTING}", f"Time from {address}: {date}"]


DAYTIME = Service("DayTime", 13, daytime_reply, daytime_shown)
TIME = Service("Time", 37, time_reply, time_shown)


# ---------------------------------------------------------------------------------------------
# The program and what a reader hears of it


class Program(desktop.Program):
    """The program with a settings folder of its own, so that several can run at once; files
    of the test's own (a hosts file, say) bound over the machine's paths for it alone, in a
    mount namespace of its own, where files maps each path to the test's file; with errors,
    its standard error goes to that file."""

    def __init__(self, settings, environment=None, files=None, errors=None):
        self.folder = tempfile.TemporaryDirectory(prefix="wendle-settings.")
        self.path = os.path.join(self.folder.name, "WENDLE.INI")
        self.files = files or {}
        self.errors = errors
        super().__init__(settings, dict(environment or {}, XDG_CONFIG_HOME=self.folder.name))

    def command(self):
        """The program's command line: each mount made, then the program in the same process,
        which is the one the accessibility bus names."""
        if not self.files:
            return [desktop.PROGRAM]
        mounts = [f'mount --bind "${2 * n + 1}" "${2 * n + 2}"' for n in range(len(self.files))]
        script = " && ".join(mounts + [f'shift {2 * len(self.files)}', 'exec "$@"'])
        paths = [path for target, own in self.files.items() for path in (own, target)]
        return ["unshare", "--mount", "sh", "-c", script, "sh", *paths, desktop.PROGRAM]

    def __enter__(self):
        with open(self.path, "w") as file:
            file.write("[Default]\n")
            for key, value in self.settings.items():
                file.write(f"{key}={value}\n")
        with contextlib.ExitStack() as errors:
            stderr = errors.enter_context(open(self.errors, "w")) if self.errors else None
            self.process = subprocess.Popen(self.command(), env=self.environment, stderr=stderr)
        try:
            self.dialog = desktop.wait_until(self._find_dialog,
                                             what="the dialog on the accessibility bus")
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        desktop.stop(self.process)
        self.folder.cleanup()

    def go_enabled(self):
        return self.find(pyatspi.ROLE_PUSH_BUTTON, "Go").getState().contains(
            pyatspi.STATE_SENSITIVE)


class Tick:
    """One tick as a reader heard it: its number (Time on Line in seconds); whether a probe
    was out without its reply when it came (Sent above Received); whether Sent rose at it; and
    the texts the line was given from it to the next tick."""

    def __init__(self, number, waiting, moment):
        self.number, self.waiting, self.moment = number, waiting, moment
        self.sent, self.lines = False, []

    def __repr__(self):
        told = "sent" if self.sent else "-"
        if self.waiting:
            told += " (one waiting)"
        return f"{self.number}: {told}" + "".join(f" {line!r}" for line in self.lines)


class Dialog(clock_test.Dialog):
    """clock_test's reader of the dialog, which also notes when it heard each change."""

    def __init__(self, program):
        self.moments = []
        super().__init__(program)

    def _hear(self, event):
        before = len(self.told)
        super()._hear(event)
        self.moments.extend([time.monotonic()] * (len(self.told) - before))

    def ticks(self):
        """The run tick by tick (the ticks of the last Go), and what Sent and Received showed
        last."""
        ticks, sent, received = [], 0, 0
        for (name, text), moment in zip(self.told, self.moments):
            if name == "clock":
                hours, minutes, seconds = (int(part) for part in text.split(":"))
                number = hours * 3600 + minutes * 60 + seconds
                if number == 1:
                    # Go counts from 0 again, whatever Sent and Received still show.
                    ticks, sent, received = [], 0, 0
                ticks.append(Tick(number, sent > received, moment))
            elif name == "sent":
                if int(text) > sent and ticks:
                    ticks[-1].sent = True
                sent = int(text)
            elif name == "received":
                received = int(text)
            elif name == "line" and text != "Reading" and ticks:
                ticks[-1].lines.append(text)
        return ticks, sent, received

    def heard_at(self, name, text, since=0.0):
        """When the reader first heard that control take that text, after the moment since; None
        if it has not."""
        for (told, said), moment in zip(self.told, self.moments):
            if told == name and said == text and moment >= since:
                return moment
        return None

    def heard_since(self, since):
        """The texts the line was given after the moment since."""
        return [said for (told, said), moment in zip(self.told, self.moments)
                if told == "line" and said != "Reading" and moment >= since]


# ---------------------------------------------------------------------------------------------
# Cases side by side: each case is a generator that yields what it waits for.


class Wait:
    """What a case waits for: the condition to hold (within seconds, else it fails with the
    text that what gives), or, without a condition, the seconds to pass."""

    def __init__(self, condition, seconds, what=None):
        self.condition, self.what = condition, what
        self.deadline = time.monotonic() + seconds


def until(condition, seconds, what):
    return Wait(condition, seconds, what)


def pause(seconds):
    return Wait(None, seconds)


class SideBySide(unittest.TestCase):
    def run_side_by_side(self, cases):
        """Runs the cases (name and generator each) at once on the one accessibility pump, each
        from one wait to the next; a case that fails ends there and is told in a subTest of its
        own once all have ended."""
        failures = {}
        waits = {}

        def step(name, case, value=None, failure=None):
            try:
                waits[name] = case.throw(failure) if failure else case.send(value)
            except StopIteration:
                waits.pop(name, None)
            except Exception as error:  # the case failed: told once all have ended
                failures[name] = error
                waits.pop(name, None)

        try:
            for name, case in cases:
                step(name, case)
            while waits:
                desktop.pump(0.02)
                for name, case in cases:
                    wait = waits.get(name)
                    if wait is None:
                        continue
                    if wait.condition is None:
                        if time.monotonic() >= wait.deadline:
                            step(name, case)
                        continue
                    try:
                        held = wait.condition()
                    except Exception as error:
                        step(name, case, failure=error)
                        continue
                    if held:
                        step(name, case, held)
                    elif time.monotonic() >= wait.deadline:
                        what = wait.what() if callable(wait.what) else wait.what
                        step(name, case, failure=AssertionError("timed out waiting for " + what))
        finally:
            for _, case in cases:
                case.close()
        for name, _ in cases:
            with self.subTest(name):
                if name in failures:
                    raise failures[name]

    def start(self, stack, settings, environment=None, files=None):
        program = stack.enter_context(Program(dict(SETTINGS, **settings), environment, files))
        dialog = Dialog(program)
        stack.callback(dialog.close)
        return program, dialog


def due(tick, interval):
    return tick == 1 or tick % interval == 0


# The slow servers: every reply comes within two seconds, so every one is shown.
Slow = collections.namedtuple("Slow", "service delay interval")
SLOW = [Slow(service, delay, interval)
        for service, delay, interval in itertools.product((DAYTIME, TIME), (1.2, 1.8), (1, 2))]


class SlowReplies(SideBySide):
    """A reply slower than the interval (but within two seconds) is waited for over one due
    tick: the probe of that tick is skipped, the reply is shown, and the cycle goes on."""

    def test_every_slow_reply_is_shown(self):
        with contextlib.ExitStack() as stack:
            bus = stack.enter_context(clock_test.SystemBus())
            stack.enter_context(clock_test.TimeService(bus, "set"))
            environment = {"DBUS_SYSTEM_BUS_ADDRESS": bus.address}
            for group in range(0, len(SLOW), CASES_AT_ONCE):
                cases = SLOW[group:group + CASES_AT_ONCE]
                self.run_side_by_side([
                    (f"{case.service.name} replying after {case.delay} s at interval "
                     f"{case.interval}", self.slow_case(case, host(number + 1), environment))
                    for number, case in enumerate(cases)])

    def slow_case(self, case, address, environment):
        with contextlib.ExitStack() as stack:
            service = case.service
            server = stack.enter_context(Server(address, service.port, case.delay,
                                                service.reply))
            program, dialog = self.start(stack, {"Host": address, "Service": service.name,
                                                 "Interval": str(case.interval)}, environment)
            program.press("Go")

            def judging():
                """The judged ticks, and the texts the line is to show for their probes."""
                ticks = [tick for tick in dialog.ticks()[0] if tick.number <= LAST_TICK]
                return ticks, [text for number in range(1, sum(tick.sent for tick in ticks) + 1)
                               for text in service.shown(address, number)]

            def settled():
                # The judged ticks are over and the line has told of all their probes (or a
                # probe was given up).
                ticks, shown = judging()
                if len(ticks) < LAST_TICK:
                    return False
                heard = dialog.heard()
                return any(line.startswith(NO_REPLY) for line in heard) or len(heard) >= len(shown)

            try:
                yield until(settled, LAST_TICK + 4, "")
            except AssertionError:
                pass  # what was heard tells what went wrong
            ticks, sent, received = dialog.ticks()
            judged, shown = judging()
            heard = dialog.heard()
            told = (f"Sent {sent}, Received {received} after {ticks[-1].number if ticks else 0}"
                    f" ticks; ticks {judged}")
            print(f"{address} {service.name} {case.delay} s, interval {case.interval}: {told}")
            self.assertEqual([line for line in heard if line.startswith(NO_REPLY)], [], told)
            self.assertEqual([tick.number for tick in judged], list(range(1, LAST_TICK + 1)),
                             "a tick not heard: " + told)
            # A due tick probes if no probe waits; one that finds one waiting lets it be.
            self.assertEqual([tick.number for tick in judged if tick.sent],
                             [tick.number for tick in judged
                              if due(tick.number, case.interval) and not tick.waiting],
                             "the ticks that probed: " + told)
            self.assertTrue(any(due(tick.number, case.interval) and tick.waiting
                                for tick in judged),
                            "no due tick found a probe waiting: the server was not slow " + told)
            replies = sum(tick.sent for tick in judged)
            self.assertGreaterEqual(received, replies, "a reply not counted: " + told)
            self.assertEqual(heard[:len(shown)], shown, "the replies shown: " + told)
            self.assertGreaterEqual(len(server.came), replies)


class SilentHost(SideBySide):
    """A host that takes the connection and never answers, at interval 2 (due ticks 1, 2, 4,
    ...): its probe is let be at tick 2, given up at tick 4 with a new probe at once, and the
    cycle goes on."""

    # Each tick: its number, whether a probe waited when it came, whether Sent rose, and what
    # the line said.
    TOLD = [(1, False, True, []), (2, True, False, []), (3, True, False, []),
            (4, True, True, [NO_REPLY + "127.0.0.1"]), (5, True, False, [])]

    def test_no_reply_is_told_at_the_second_due_tick_that_finds_it_waiting(self):
        with contextlib.ExitStack() as stack:
            bus = stack.enter_context(clock_test.SystemBus())
            stack.enter_context(clock_test.TimeService(bus, "set"))
            environment = {"DBUS_SYSTEM_BUS_ADDRESS": bus.address}
            self.run_side_by_side([(service.name, self.silent_case(service, environment))
                                   for service in (DAYTIME, TIME)])

    def silent_case(self, service, environment):
        with contextlib.ExitStack() as stack:
            server = stack.enter_context(Server("127.0.0.1", service.port, None))
            program, dialog = self.start(stack, {"Host": "127.0.0.1", "Service": service.name,
                                                 "Interval": "2"}, environment)
            program.press("Go")
            last = self.TOLD[-1][0]
            yield until(lambda: len(dialog.ticks()[0]) >= last, last + 3,
                        lambda: f"{last} ticks; heard {dialog.told}")
            ticks, sent, received = dialog.ticks()
            self.assertEqual([(tick.number, tick.waiting, tick.sent, tick.lines)
                              for tick in ticks[:last]], self.TOLD, ticks)
            self.assertEqual((sent, received), (2, 0))
            self.assertEqual(len(server.came), 2, "connections the host had")
            self.assertFalse(program.go_enabled(), "the probing stopped")


class FirstProbe(SideBySide):
    """Go's first tick probes at once, whatever the interval; so does a Go right after a Stop
    that left the clock's setting still waiting for the time service."""

    def test_go_probes_at_once(self):
        with contextlib.ExitStack() as stack:
            stack.enter_context(desktop.Inetd("127.0.0.1:daytime", "127.0.0.2:daytime"))
            bus = stack.enter_context(clock_test.SystemBus())
            stack.enter_context(clock_test.TimeService(bus, "late"))
            clock = stack.enter_context(Server("127.0.0.1", TIME.port, 0, TIME.reply))
            environment = {"DBUS_SYSTEM_BUS_ADDRESS": bus.address}
            self.run_side_by_side([
                ("DayTime at interval 1", self.first_case("127.0.0.1", "1")),
                ("DayTime at interval 60", self.first_case("127.0.0.2", "60")),
                ("Time after a Stop while the clock is set",
                 self.after_stop_case(clock, environment)),
            ])

    def first_case(self, address, interval):
        with contextlib.ExitStack() as stack:
            program, dialog = self.start(stack, {"Host": address, "Interval": interval})
            pressed = time.monotonic()
            program.press("Go")
            yield until(lambda: dialog.heard_at("sent", "1"), 5, "Sent 1")
            ticks, _, _ = dialog.ticks()
            after = dialog.heard_at("sent", "1") - pressed
            print(f"{address}, interval {interval}: Sent 1 {after:.3f} s after Go")
            self.assertLessEqual(after, FIRST_PROBE_SECONDS, "Sent 1 after Go")
            self.assertTrue(ticks[0].number == 1 and ticks[0].sent, ticks)
            yield until(lambda: dialog.heard(), 3, "inetd's reply")
            self.assertTrue(dialog.heard()[0].startswith(f"Time from {address}: "),
                            dialog.heard())

    def after_stop_case(self, clock, environment):
        with contextlib.ExitStack() as stack:
            program, dialog = self.start(stack, {"Host": "127.0.0.1", "Service": "Time",
                                                 "Interval": "60"}, environment)
            program.press("Go")
            first, second = (TIME.shown("127.0.0.1", number)[0] for number in (1, 2))
            yield until(lambda: first in dialog.heard(), 5, f"{first!r}")
            program.press("Stop")
            yield until(program.go_enabled, 2, "Go enabled by Stop")
            pressed = time.monotonic()
            program.press("Go")
            yield until(lambda: len(clock.came) >= 2, 5, "the probe of the second Go")
            after = clock.came[1] - pressed
            print(f"the probe of a Go after Stop {after:.3f} s after Go")
            self.assertLessEqual(after, FIRST_PROBE_SECONDS, "the probe after Go")
            yield until(lambda: second in dialog.heard(), 3,
                        lambda: f"{second!r}; heard {dialog.heard()}")


class ConnectNeverAnswered(SideBySide):
    """A host that drops connection requests: the connect fails after 21 s with 10060, and
    meanwhile the window is live; Exit and Stop end the wait at once."""

    def test_a_dropped_connect(self):
        with contextlib.ExitStack() as stack:
            stack.enter_context(FullQueue("127.0.0.1", DAYTIME.port))
            stack.enter_context(desktop.Inetd("127.0.0.2:daytime"))
            self.run_side_by_side([
                ("fails after 21 s, the window live meanwhile", self.timed_out_case()),
                ("Exit while it waits", self.exit_case()),
                ("Stop, another host, Go while it waits", self.new_host_case()),
            ])

    def wait_for_connect(self, program, dialog):
        """Waits while the first tick's connect waits for a while."""
        yield until(lambda: connects_waiting(program.process) == 1, 3, "the first tick's connect")
        yield pause(2)
        self.assertEqual(connects_waiting(program.process), 1, "the connect waiting")
        self.assertEqual(dialog.heard(), [])

    def timed_out_case(self):
        with contextlib.ExitStack() as stack:
            program, dialog = self.start(stack, {"Host": "127.0.0.1", "Interval": "60"})
            pressed = time.monotonic()
            program.press("Go")
            yield from self.wait_for_connect(program, dialog)
            program.put("Interval (Sec.)", "45")
            yield until(lambda: dialog.heard(), CONNECT_LIMIT + 4,
                        lambda: f"the connect's failure; ticks {dialog.ticks()[0]}")
            failed = dialog.moments[dialog.told.index(("line", dialog.heard()[0]))]
            ticks, sent, received = dialog.ticks()
            told = f"after {failed - pressed:.1f} s; ticks {ticks}"
            self.assertEqual(dialog.heard(), [TIMED_OUT], told)
            self.assertGreaterEqual(failed - pressed, CONNECT_LIMIT - CONNECT_SLACK, told)
            self.assertLessEqual(failed - pressed, CONNECT_LIMIT + CONNECT_SLACK + 2, told)
            # Time on Line counted on while the connect waited.
            before = [tick.number for tick in ticks if tick.moment < failed]
            self.assertEqual(before, list(range(1, len(before) + 1)), told)
            self.assertGreaterEqual(len(before), CONNECT_LIMIT - CONNECT_SLACK - 2, told)
            self.assertEqual((sent, received), (0, 0))
            self.assertEqual(connects_waiting(program.process), 0, "the connect after it failed")
            yield until(program.go_enabled, 2, "Go enabled again by the failure's Stop")

    def exit_case(self):
        with contextlib.ExitStack() as stack:
            program, dialog = self.start(stack, {"Host": "127.0.0.1", "Interval": "60"})
            program.press("Go")
            yield from self.wait_for_connect(program, dialog)
            os.remove(program.path)  # Go saved them; what is there afterwards Exit saved
            program.put("Interval (Sec.)", "45")
            action = program.find(pyatspi.ROLE_PUSH_BUTTON, "Exit").queryAction()
            started = time.monotonic()
            action.doAction(0)
            self.assertEqual(program.ended(started, END_SECONDS, "Exit"), 0)
            saved = desktop.saved_settings(program.path)
            wanted = dict(SETTINGS, Host="127.0.0.1", Interval="45")
            self.assertEqual({key: saved.get(key) for key in wanted}, wanted)

    def new_host_case(self):
        with contextlib.ExitStack() as stack:
            program, dialog = self.start(stack, {"Host": "127.0.0.1", "Interval": "60"})
            pressed = time.monotonic()
            program.press("Go")
            yield from self.wait_for_connect(program, dialog)
            program.press("Stop")
            yield until(program.go_enabled, 2, "Go enabled by Stop")
            yield until(lambda: connects_waiting(program.process) == 0, 1,
                        "Stop to end the waiting connect")
            program.put("Host Address or Name", "127.0.0.2")
            again = time.monotonic()
            program.press("Go")
            yield until(lambda: dialog.heard_at("sent", "1", again), 5,
                        lambda: f"Sent 1 after the second Go; heard {dialog.told}")
            after = dialog.heard_at("sent", "1", again) - again
            print(f"the new host: Sent 1 {after:.3f} s after Go")
            self.assertLessEqual(after, NEW_HOST_SECONDS, "Sent 1 after the second Go")
            yield until(lambda: dialog.heard_since(again), 3, "the new host's reply")
            self.assertTrue(dialog.heard_since(again)[0].startswith("Time from 127.0.0.2: "),
                            dialog.heard_since(again))
            # The abandoned connect's failure would have come by now.
            yield pause(max(0.0, pressed + FORGOTTEN_SECONDS - time.monotonic()))
            self.assertEqual([line for line in dialog.heard() if line.startswith(HAD_TO_STOP)],
                             [], "a failure of the abandoned connect")
            self.assertEqual(len(dialog.heard_since(again)), 1, dialog.heard_since(again))
            self.assertFalse(program.go_enabled(), "the new run was stopped")
            ticks, _, _ = dialog.ticks()
            self.assertGreaterEqual(ticks[-1].number,
                                    FORGOTTEN_SECONDS - (again - pressed) - 3, ticks)


if __name__ == "__main__":
    unittest.main(verbosity=2)
