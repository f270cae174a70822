# Hosts of IPv6 as a user meets them: the real program on a desktop of its own, a host typed
# into its field as an IPv6 address or as a name with IPv6 addresses, probing Debian's inetd
# with tcp6 entries on [::1] (and servers of the test's own), with a stand-in for the desktop's
# time service on a system bus of the test's own. Names come from a hosts file of the test's
# own, which each program sees at /etc/hosts in a mount namespace of its own (with, where a
# case says, an address order of the test's own at /etc/gai.conf). What counts is what a
# reader hears: the result line, Sent and Received.
import calendar
import collections
import contextlib
import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
import clock_test  # noqa: E402
import desktop  # noqa: E402
import probe_cycle_test as cycle  # noqa: E402
import pyatspi  # noqa: E402

# The names of the cases. Refusing addresses are addresses of loopback with nothing listening
# at the port; 2001:db8::5 is unreachable in the test's namespace, whose only interface is
# loopback, and the resolver sorts it last.
HOSTS = """127.0.0.1 localhost
::1 localhost
::1 six.test
127.0.0.7 dual.test
::1 dual.test
::1 v6first.test
127.0.0.12 v6first.test
127.0.0.10 refused.test
::1 refused.test
127.0.0.11 far.test
2001:db8::5 far.test
127.0.0.13 dropping.test
::1 dropping.test
127.0.0.14 stopping.test
::1 stopping.test
127.0.0.15 exiting.test
::1 exiting.test
"""
# The order an administrator gives to put IPv4 first; the system's puts ::1 first.
IPV4_FIRST = "precedence ::ffff:0:0/96 100\n"

TOVO, DAYTIME, TIME = 23, 13, 37
SETTINGS = {"Interval": "60", "TZ": "GMT0"}  # one probe a case
CASES_AT_ONCE = 5
ANSWER_SECONDS = 5  # a probe of loopback is answered, or fails, within this
DATE_SLACK_SECONDS = 5  # how far inetd's date may lie from the test's clock
HAD_TO_STOP = "Had to Stop - Winsock error #"


def connect_failure(error):
    """A failed connect as a reader hears it: the line's "\n\r" breaks read as "\n"."""
    return f"{HAD_TO_STOP}{error}:\nCouldn't connect socket\nPlease connect first"


REFUSED = connect_failure("10061 CONNECTION REFUSED BY HOST")
UNREACHABLE = connect_failure("10051 NETWORK UNREACHABLE")


def daytime_date(line, shown):
    """The moment inetd's daytime line tells, from the line the program shows for it with the
    host as shown; fails when the line is anything else."""
    prefix = f"Time from {shown}: "
    if not line.startswith(prefix) or not line.endswith("\n"):
        raise AssertionError(f"{line!r} is no DayTime answer from {shown}")
    return time.mktime(time.strptime(line[len(prefix):-1], "%a %b %d %H:%M:%S %Y"))


def resolver_files(folder, order=""):
    """The hosts file, and the address order where one is given, as files of the test's own in
    the folder, for Program's files."""
    files = {}
    for target, text in (("/etc/hosts", HOSTS), ("/etc/gai.conf", order)):
        if text:
            path = os.path.join(folder, f"{len(os.listdir(folder))}-{os.path.basename(target)}")
            with open(path, "w") as file:
                file.write(text)
            files[target] = path
    return files


# 127.0.0.1 mapped, every group written out: 39 characters, 41 in brackets.
LONG_MAPPED = "0000:0000:0000:0000:0000:ffff:127.0.0.1"

# A host as typed, the service it is probed with, the address order, and what the reader is to
# hear: the DayTime answer of inetd with the host as shown; a Tovo connection that the test's
# own server at listened takes (Sent and Received 1, the line empty); or the failure's line.
Typed = collections.namedtuple("Typed", "name typed service order shown listened failure")
TYPED = [
    Typed("the IPv6 loopback", "::1", "DayTime", "", "::1", None, None),
    Typed("in brackets", "[::1]", "DayTime", "", "::1", None, None),
    Typed("written out", "0:0:0:0:0:0:0:1", "DayTime", "", "0:0:0:0:0:0:0:1", None, None),
    Typed("a mapped IPv4 address", "::ffff:127.0.0.1", "DayTime", "", "::ffff:127.0.0.1", None,
          None),
    Typed("41 characters, in brackets", f"[{LONG_MAPPED}]", "DayTime", "", LONG_MAPPED, None,
          None),
    Typed("a name with only ::1", "six.test", "DayTime", "", "six.test", None, None),
    Typed("localhost, offline", "localhost", "DayTime", "", "localhost", None, None),
    Typed("a name whose IPv4 address refuses before its ::1", "dual.test", "DayTime",
          IPV4_FIRST, "dual.test", None, None),
    Typed("a name whose ::1 refuses before its IPv4 address", "v6first.test", "Tovo", "",
          "v6first.test", "127.0.0.12", None),
    Typed("a name whose every address refuses", "refused.test", "Tovo", "", None, None,
          REFUSED),
    Typed("a name whose last address is unreachable", "far.test", "Tovo", "", None, None,
          UNREACHABLE),
    Typed("a link-local address with its zone", "fe80::1%lo", "Tovo", "", None, None,
          UNREACHABLE),
]


class TypedHosts(cycle.SideBySide):
    """Each typed host, probed once: the line names the host as typed (without brackets), an
    IPv6 host is answered over IPv6, and a name is answered from the first of its addresses
    that takes the connection; when none does, the line tells the last one's failure and the
    probing stops."""

    def test_each_typed_host(self):
        with contextlib.ExitStack() as stack:
            stack.enter_context(desktop.Inetd("[::1]:daytime", "[::1]:time", "127.0.0.1:daytime"))
            folder = stack.enter_context(tempfile.TemporaryDirectory(prefix="wendle-hosts."))
            server = stack.enter_context(cycle.Server("127.0.0.12", TOVO, None))
            bus = stack.enter_context(clock_test.SystemBus())
            service = stack.enter_context(clock_test.TimeService(bus, "set"))
            environment = {"DBUS_SYSTEM_BUS_ADDRESS": bus.address}
            cases = [(row.name, self.typed_case(row, folder, server)) for row in TYPED]
            cases.append(("Time from ::1 sets the clock once",
                          self.time_case(folder, service, environment)))
            for group in range(0, len(cases), CASES_AT_ONCE):
                self.run_side_by_side(cases[group:group + CASES_AT_ONCE])

    def probe(self, stack, folder, typed, service, order="", environment=None):
        program, dialog = self.start(stack, dict(SETTINGS, Service=service), environment,
                                     resolver_files(folder, order))
        program.put("Host Address or Name", typed)
        program.press("Go")
        return program, dialog

    def typed_case(self, row, folder, server):
        with contextlib.ExitStack() as stack:
            program, dialog = self.probe(stack, folder, row.typed, row.service, row.order)
            if row.listened:
                yield cycle.until(lambda: dialog.counts() == ("1", "1"), ANSWER_SECONDS,
                                  lambda: f"Sent and Received 1; heard {dialog.told}")
                self.assertEqual(dialog.heard(), [], "a line for a Tovo connection")
                self.assertEqual(len(server.came), 1, f"connections at {server.came}")
                self.assertFalse(program.go_enabled(), "the probing stopped")
                return
            yield cycle.until(dialog.heard, ANSWER_SECONDS, f"a line for {row.typed!r}")
            heard = dialog.heard()
            print(f"{row.typed!r}: {heard}")
            if row.failure:
                self.assertEqual(heard, [row.failure])
                self.assertEqual(dialog.counts(), ("0", "0"))
                yield cycle.until(program.go_enabled, 2, "Go enabled again by the failure's Stop")
                return
            self.assertEqual(len(heard), 1, heard)
            self.assertLessEqual(abs(daytime_date(heard[0], row.shown) - time.time()),
                                 DATE_SLACK_SECONDS, heard)
            self.assertEqual(dialog.counts(), ("1", "1"))

    def time_case(self, folder, service, environment):
        with contextlib.ExitStack() as stack:
            asked = time.time()
            program, dialog = self.probe(stack, folder, "[::1]", "Time", environment=environment)
            yield cycle.until(lambda: len(dialog.heard()) == 2, ANSWER_SECONDS,
                              lambda: f"inetd's reply and the service's answer; heard "
                                      f"{dialog.heard()}")
            asking, line = dialog.heard()
            self.assertEqual(asking, line + clock_test.SETTING)
            prefix = "Time from ::1: "
            self.assertTrue(line.startswith(prefix) and line.endswith(" GMT"), line)
            shown = calendar.timegm(time.strptime(line[len(prefix):], "%a %b %d %H:%M:%S %Y GMT"))
            self.assertLessEqual(abs(shown - asked), DATE_SLACK_SECONDS, line)
            self.assertEqual(dialog.counts(), ("1", "1"))
            calls = service.calls()
            self.assertEqual(len(calls), 1, f"the clock's calls {calls}")
            self.assertLessEqual(abs(calls[0].microseconds / 1e6 - asked), DATE_SLACK_SECONDS)
            self.assertEqual((calls[0].relative, calls[0].interactive), ("false", "true"))


class AddressesInTurn(cycle.SideBySide):
    """A name whose first address drops connection requests: its connect is given up after
    21 s and the next address answers, the window live meanwhile; Stop and Exit end the wait
    at once, and no further address is tried."""

    def test_a_first_address_that_drops_requests(self):
        with contextlib.ExitStack() as stack:
            stack.enter_context(desktop.Inetd("[::1]:daytime"))
            for address, port in (("127.0.0.13", DAYTIME), ("127.0.0.14", TOVO),
                                  ("127.0.0.15", DAYTIME)):
                stack.enter_context(cycle.FullQueue(address, port))
            folder = stack.enter_context(tempfile.TemporaryDirectory(prefix="wendle-hosts."))
            next_address = stack.enter_context(cycle.Server("::1", TOVO, None))
            self.run_side_by_side([
                ("given up after 21 s, the next answers", self.given_up_case(folder)),
                ("Stop while it waits", self.stop_case(folder, next_address)),
                ("Exit while it waits", self.exit_case(folder)),
            ])

    def start_waiting(self, stack, folder, host, service):
        program, dialog = self.start(stack, dict(SETTINGS, Host=host, Service=service),
                                     files=resolver_files(folder, IPV4_FIRST))
        pressed = time.monotonic()
        program.press("Go")
        yield cycle.until(lambda: cycle.connects_waiting(program.process) == 1, 3,
                          "the connect to the first address")
        yield cycle.pause(2)
        self.assertEqual(cycle.connects_waiting(program.process), 1, "the connect waiting")
        self.assertEqual(dialog.heard(), [])
        return program, dialog, pressed

    def given_up_case(self, folder):
        with contextlib.ExitStack() as stack:
            program, dialog, pressed = yield from self.start_waiting(stack, folder,
                                                                     "dropping.test", "DayTime")
            yield cycle.until(dialog.heard, cycle.CONNECT_LIMIT + 4,
                              lambda: f"the next address's answer; ticks {dialog.ticks()[0]}")
            line = dialog.heard()[0]
            answered = dialog.moments[dialog.told.index(("line", line))]
            ticks, sent, received = dialog.ticks()
            told = f"after {answered - pressed:.1f} s; ticks {ticks}"
            print(f"dropping.test: {line!r} {told}")
            self.assertLessEqual(abs(daytime_date(line, "dropping.test") - time.time()),
                                 DATE_SLACK_SECONDS + cycle.CONNECT_LIMIT, line)
            self.assertGreaterEqual(answered - pressed, cycle.CONNECT_LIMIT - cycle.CONNECT_SLACK,
                                    told)
            self.assertLessEqual(answered - pressed,
                                 cycle.CONNECT_LIMIT + cycle.CONNECT_SLACK + 2, told)
            # Time on Line counted on while the first connect waited.
            before = [tick.number for tick in ticks if tick.moment < answered]
            self.assertEqual(before, list(range(1, len(before) + 1)), told)
            self.assertGreaterEqual(len(before), cycle.CONNECT_LIMIT - cycle.CONNECT_SLACK - 2,
                                    told)
            self.assertEqual((sent, received), (1, 1), told)
            self.assertFalse(program.go_enabled(), "the probing stopped")

    def stop_case(self, folder, next_address):
        with contextlib.ExitStack() as stack:
            program, dialog, _ = yield from self.start_waiting(stack, folder, "stopping.test",
                                                               "Tovo")
            program.press("Stop")
            yield cycle.until(program.go_enabled, 2, "Go enabled by Stop")
            yield cycle.until(lambda: cycle.connects_waiting(program.process) == 0, 1,
                              "Stop to end the waiting connect")
            yield cycle.pause(2)
            self.assertEqual(next_address.came, [], "the next address was tried after Stop")
            self.assertEqual(dialog.heard(), [], "a failure of the stopped open")
            self.assertEqual(dialog.counts(), ("0", "0"))

    def exit_case(self, folder):
        with contextlib.ExitStack() as stack:
            program, _, _ = yield from self.start_waiting(stack, folder, "exiting.test",
                                                          "DayTime")
            os.remove(program.path)  # Go saved them; what is there afterwards Exit saved
            action = program.find(pyatspi.ROLE_PUSH_BUTTON, "Exit").queryAction()
            started = time.monotonic()
            action.doAction(0)
            self.assertEqual(program.ended(started, cycle.END_SECONDS, "Exit"), 0)
            self.assertEqual(desktop.saved_settings(program.path).get("Host"), "exiting.test")


if __name__ == "__main__":
    unittest.main(verbosity=2)
