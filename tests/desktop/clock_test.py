# The clock set from a Time reply, as a user meets it: the real program on a desktop of its own
# against real Time servers on 127.0.0.1:37 (inetd's own, and small ones of the test's), with a
# stand-in for the desktop's time service on a system bus of the test's own. The program runs
# in a namespace that may not set this machine's clock, so it always goes to the service; and
# its system bus is the test's, so no call can reach the machine's own service.
#
# A reader reads the result line's line break as "\n".
import collections
import contextlib
import datetime
import itertools
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
import desktop  # noqa: E402
import pyatspi  # noqa: E402

STANDIN = os.environ["WENDLE_TIMEDATE_STANDIN"]
SECONDS_1900_TO_1970 = 2208988800
# How far the moment the service is asked to set may lie from the reply's own.
MOMENT_SLACK_SECONDS = 3
END_SECONDS = 1.0  # Exit ends the program within this, whatever the service does
# The slowest answer, the bus's NoReply after 5 s, comes well within this (the one that comes
# after the program's own wait aside).
ANSWER_SECONDS = 15
GO_SECONDS = 2.0  # Go probes at once: its reply is told within this
# The program's own wait for the service's answer, which the line names.
WAIT_SECONDS = 120
WAIT_SLACK_SECONDS = 10  # the line tells the end of the wait no sooner than this before it
AFTER_WAIT_SECONDS = 125  # when the after-wait stand-in answers
# The stand-ins that answer twice send their second answer this long after the first.
SECOND_ANSWER_SECONDS = 0.3

JULY_1996 = 836222400  # 1 July 1996 12:00:00 UTC
JUNE_2040 = 2222164800  # 1 June 2040 12:00:00 UTC, past the 32-bit count's wrap in 2036
DATE_1996 = "Time from 127.0.0.1: Mon Jul 01 05:00:00 1996 PDT"
DATE_2040 = "Time from 127.0.0.1: Fri Jun 01 05:00:00 2040 PDT"
SETTING = "\nSetting the clock.."
NOT_CAME = "Time from 127.0.0.1 didn't come in.."
# What the line adds after the date for the service's answers, in the words of the service
# (timedated's own for polkit's no and for automatic synchronisation) or of the bus for it
# (dbus-daemon's, for a call left unanswered past its reply_timeout and for a service that left
# the bus during the call).
PERMISSION_DENIED = "\nClock not set: Permission denied"
SYNCHRONISING = "\nClock not set: Automatic time synchronization is enabled"
BUS_GAVE_UP = "\nClock not set: Message did not receive a reply (timeout by message bus)"
SERVICE_LEFT = "\nClock not set: Message recipient disconnected from message bus without replying"
UNEXPECTED = "\nClock setting unknown: the time service gave an unexpected answer"
NOT_ANSWERED = "\nClock setting unknown: the time service has not answered in 2 minutes"

SETTINGS = {"Host": "127.0.0.1", "Service": "Time", "TZ": "PST8PDT", "Interval": "60",
            "GoMin": "99", "User": "someone"}


def reply_of(moment):
    """The 4 bytes an RFC 868 server sends for a moment (seconds since 1970 UTC)."""
    return struct.pack("!I", (moment + SECONDS_1900_TO_1970) % 2**32)


PDT = datetime.timezone(datetime.timedelta(hours=-7))


def date_line(moment):
    """What the line says of a reply of a summer moment from 127.0.0.1, in PST8PDT."""
    local = datetime.datetime.fromtimestamp(moment, PDT)
    return "Time from 127.0.0.1: " + local.strftime("%a %b %d %H:%M:%S %Y") + " PDT"


# How the test's system bus treats calls and replies: how long a call may go unanswered
# before the bus answers it with its NoReply, and whether it passes on replies to calls
# already answered (a system bus drops them).
Bus = collections.namedtuple("Bus", "reply_milliseconds unrequested_replies")
# Longer than the late service takes, far shorter than the program's own wait.
SHORT_BUS = Bus(5000, False)
# Longer than the program's own wait and the after-wait service's answer.
LONG_BUS = Bus(600000, False)
# A bus that lets a second answer to one call through to the caller.
LOOSE_BUS = Bus(5000, True)


class SystemBus:
    """A dbus-daemon playing the system bus with a configuration of the test's own: anyone may
    own and call anything, and a call left unanswered gets the bus's NoReply when the kind of
    bus says."""

    CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>{unrequested}
  </policy>
  <limit name="reply_timeout">{timeout}</limit>
</busconfig>
"""
    UNREQUESTED = """
    <allow send_destination="*" send_requested_reply="false"/>
    <allow receive_sender="*" receive_requested_reply="false"/>"""

    def __init__(self, kind=SHORT_BUS):
        self.kind = kind

    def __enter__(self):
        self.folder = tempfile.TemporaryDirectory(prefix="wendle-bus.")
        config = os.path.join(self.folder.name, "bus.conf")
        with open(config, "w") as file:
            file.write(self.CONFIG.format(
                socket=os.path.join(self.folder.name, "socket"),
                timeout=self.kind.reply_milliseconds,
                unrequested=self.UNREQUESTED if self.kind.unrequested_replies else ""))
        self.log = os.path.join(self.folder.name, "bus.log")
        with open(self.log, "w") as log:
            self.process = subprocess.Popen(
                ["dbus-daemon", "--nofork", "--nopidfile", "--print-address",
                 "--config-file=" + config], stdout=subprocess.PIPE, stderr=log, text=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address.startswith("unix:"):
            self.__exit__()
            with open(self.log) as log:
                raise AssertionError("the system bus did not start: " + log.read())
        return self

    def rejected(self):
        """The messages the bus would not pass on, as its log tells them."""
        with open(self.log) as log:
            return [line for line in log if "Rejected" in line]

    def __exit__(self, *exc):
        desktop.stop(self.process)
        self.process.stdout.close()
        self.folder.cleanup()


Call = collections.namedtuple("Call", "signature microseconds relative interactive asking")


class TimeService:
    """The stand-in time service on the bus, answering as the behaviour says (see
    timedate_standin), and the SetTime calls it has had."""

    def __init__(self, bus, behaviour):
        self.bus = bus
        self.behaviour = behaviour
        self.record = os.path.join(bus.folder.name, "calls." + behaviour)

    def __enter__(self):
        self.process = subprocess.Popen([STANDIN, self.bus.address, self.behaviour, self.record],
                                        stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            self.__exit__()
            raise AssertionError(f"the stand-in service ({self.behaviour}) did not start")
        return self

    def __exit__(self, *exc):
        desktop.stop(self.process)
        self.process.stdout.close()

    def calls(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record) as file:
            rows = [line.split() for line in file if line.strip()]
        return [Call(row[0], int(row[1]), row[2], row[3], row[4]) for row in rows]


class TimeServer(desktop.LoopbackServer):
    """127.0.0.1:37 as an RFC 868 server of the test's own: to each connection it sends its
    reply in the pieces given, with a pause between them, and closes."""

    PORT = 37

    def __init__(self, pieces, pause=0.3):
        self.pieces = pieces
        self.pause = pause

    def answer(self, peer):
        # Each piece a segment of its own.
        peer.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        for number, piece in enumerate(self.pieces):
            if number > 0:
                time.sleep(self.pause)
            peer.sendall(piece)


class MinuteServer(TimeServer):
    """127.0.0.1:37 sending 1 July 1996 12:00:00 UTC to its first connection and a minute later
    to each next one, so that every reply the line tells is told apart from the others."""

    def __init__(self):
        super().__init__([])
        self.sent = []  # the moments sent, in order

    def answer(self, peer):
        moment = JULY_1996 + 60 * len(self.sent)
        self.sent.append(moment)
        self.pieces = [reply_of(moment)]
        super().answer(peer)

    def told(self, dialog, since=0):
        """Each text the result line was given from change number since on, as the moment of
        the reply it tells and what it adds after the date."""
        lines = {date_line(moment): moment for moment in list(self.sent)}
        told = []
        for text in dialog.heard(since):
            line, newline, added = text.partition("\n")
            if line not in lines:
                raise AssertionError(f"{text!r} tells no reply sent; heard {dialog.heard(since)}")
            told.append((lines[line], newline + added))
        return told


class Dialog:
    """The running program's dialog as a reader meets it: what it hears of the result line,
    the counts and Time on Line, in the order told, and what they show now."""

    WATCHED = {"line": ("Results", pyatspi.ROLE_PANEL), "sent": ("Sent", pyatspi.ROLE_LABEL),
               "received": ("Received", pyatspi.ROLE_LABEL),
               "clock": ("Time on Line", pyatspi.ROLE_LABEL)}

    def __init__(self, program):
        # One pass over the dialog's controls: each look-up asks the program again.
        wanted = {(role, caption): name for name, (caption, role) in self.WATCHED.items()}
        self.controls = {}
        for control in program.controls():
            name = wanted.get((control.getRole(), control.name))
            if name is not None:
                (self.controls[name],) = desktop.relation_targets(control,
                                                                  pyatspi.RELATION_LABEL_FOR)
        if len(self.controls) != len(self.WATCHED):
            raise AssertionError(f"found only {sorted(self.controls)} of {sorted(self.WATCHED)}")
        self.told = []  # (name, text) of every change heard, in order
        pyatspi.Registry.registerEventListener(self._hear, "object:text-changed:insert")

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._hear, "object:text-changed:insert")

    def _hear(self, event):
        for name, control in self.controls.items():
            if event.source == control:
                self.told.append((name, str(event.any_data)))

    def heard(self, since=0):
        """The texts the result line was given, from change number since on, without the
        "Reading" that each read notice shows while a reply is still coming."""
        return [text for name, text in self.told[since:] if name == "line" and text != "Reading"]

    def between(self, first, then):
        """The other changes heard after the line first said one text and before it next said
        the other."""
        start = self.told.index(("line", first))
        end = self.told.index(("line", then), start)
        return [change for change in self.told[start + 1:end] if change[0] != "line"]

    def counts(self):
        """What Sent and Received show now."""
        return desktop.text_of(self.controls["sent"]), desktop.text_of(self.controls["received"])

    def wait_for(self, condition, seconds, what):
        """Waits as desktop.wait_until does; a failure tells what the line was heard to say."""
        try:
            desktop.wait_until(condition, seconds, what)
        except AssertionError as error:
            raise AssertionError(f"{error}; heard {self.heard()}") from None

    def wait_to_hear(self, text, seconds=ANSWER_SECONDS):
        try:
            desktop.wait_until(lambda: text in self.heard(), seconds)
        except AssertionError:
            raise AssertionError(f"{text!r} never on the result line; heard {self.heard()}")

    def ticks_go_on(self, after):
        """Time on Line counts on after the line said that."""
        start = self.told.index(("line", after))
        desktop.wait_until(lambda: ("clock" in (name for name, _ in self.told[start:])), 3,
                           what="Time on Line to count on after " + repr(after))


class ProgramTest(unittest.TestCase):
    """Each case has a system bus of its own with the stand-in service on it, and the program
    with that bus for its system bus."""

    def start(self, stack, behaviour, settings=SETTINGS, typed=None, bus=SHORT_BUS):
        """Starts them all for the case; presses Go once the fields hold what typed says."""
        self.bus = stack.enter_context(SystemBus(bus))
        self.service = stack.enter_context(TimeService(self.bus, behaviour))
        self.program = stack.enter_context(desktop.Program(
            settings, environment={"DBUS_SYSTEM_BUS_ADDRESS": self.bus.address}))
        dialog = Dialog(self.program)
        stack.callback(dialog.close)
        for caption, text in (typed or {}).items():
            self.program.put(caption, text)
        self.program.press("Go")
        return dialog

    def go_again(self):
        """Presses Go once the Stop before has made it a button to press again."""
        go = self.program.find(pyatspi.ROLE_PUSH_BUTTON, "Go")
        desktop.wait_until(lambda: go.getState().contains(pyatspi.STATE_ENABLED), 2,
                           what="Go enabled by Stop")
        go.queryAction().doAction(0)

    def check_calls(self, moments):
        """The service had one call for each of the moments, in that order, and no other: each
        to set the clock to that moment, absolute, interactive, and polkit allowed to ask the
        user."""
        try:
            # The stand-in writes its record as each call comes.
            desktop.wait_until(lambda: len(self.service.calls()) >= len(moments), 2)
        except AssertionError:
            pass
        desktop.pump(0.3)  # a call too many comes as soon
        calls = self.service.calls()
        self.assertEqual(len(calls), len(moments), f"calls {calls} for the moments {moments}")
        for call, moment in zip(calls, moments):
            self.assertEqual(call.signature, "xbb")
            self.assertLessEqual(abs(call.microseconds / 1e6 - moment), MOMENT_SLACK_SECONDS,
                                 f"{call.microseconds} microseconds for the moment {moment}")
            self.assertEqual((call.relative, call.interactive, call.asking),
                             ("false", "true", "may-ask"))


# The stand-in's ways of answering: what the line says after the date once the answer is in,
# and the fewest ticks of Time on Line while the program waits for it (the user types in a
# field meanwhile, where there is a while). The answers that come twice go through a bus that
# passes the second on, as no system bus does.
Answer = collections.namedtuple("Answer", "name behaviour added ticks bus")
ANSWERS = [
    Answer("sets the clock at once", "set", "", 0, SHORT_BUS),
    Answer("refuses while automatic synchronisation is on", "ntp", SYNCHRONISING, 0, SHORT_BUS),
    Answer("refuses as polkit does", "polkit", PERMISSION_DENIED, 0, SHORT_BUS),
    Answer("never answers, till the bus gives up on it", "silent", BUS_GAVE_UP, 4, SHORT_BUS),
    Answer("leaves the bus during the call", "leave", SERVICE_LEFT, 1, SHORT_BUS),
    Answer("answers with a value where none belongs", "odd", UNEXPECTED, 0, SHORT_BUS),
    Answer("sets the clock, then refuses", "set-refuse", "", 0, LOOSE_BUS),
    Answer("refuses, then sets the clock", "refuse-set", PERMISSION_DENIED, 0, LOOSE_BUS),
]
# The stand-ins that keep the program waiting for an answer.
WAITS = ["late", "silent", "leave"]

# The service keeps the program waiting for its answer while the replies come every second:
# what the line adds once the answer is in (None: it never comes while the case looks).
Awaited = collections.namedtuple("Awaited", "name behaviour bus added")
AWAITED = [
    Awaited("an answer after 3 s", "late", SHORT_BUS, ""),
    Awaited("no answer at all", "silent", LONG_BUS, None),
]
AWAITED_REPLIES = 5  # where no answer comes, the case looks for this many replies

# Stop and Go while the service thinks; what the line adds to the new run's first reply once
# the answer to the old run's question is in.
StopGo = collections.namedtuple("StopGo", "name behaviour added")
STOP_GO = [
    StopGo("an answer after 3 s", "late", ""),
    StopGo("no answer, till the bus gives up on it", "silent", BUS_GAVE_UP),
]

# Refusals, with replies every second, over two runs: whether the service is asked again at
# each reply of a run, or only at its first.
Refusal = collections.namedtuple("Refusal", "name behaviour added asked_again")
REFUSALS = [
    Refusal("polkit's no holds for the run", "polkit", PERMISSION_DENIED, False),
    Refusal("automatic synchronisation is asked about again", "ntp", SYNCHRONISING, True),
]
REFUSED_REPLIES = (3, 1)  # the replies each run looks for before Stop


class ClockThroughTheService(ProgramTest):
    """Replies from a server that sends its 4 bytes and closes, as every Time server does, and
    the service's answers to the calls they ask."""

    def test_the_line_tells_the_services_own_answer(self):
        for answer in ANSWERS:
            with self.subTest(answer.name), contextlib.ExitStack() as stack:
                stack.enter_context(TimeServer([reply_of(JULY_1996)]))
                dialog = self.start(stack, answer.behaviour, bus=answer.bus)
                asking = DATE_1996 + SETTING
                dialog.wait_to_hear(asking, 5)
                self.assertEqual(dialog.counts(), ("1", "1"), "the reply counted, once")
                if answer.ticks:
                    self.program.put("User to Finger", "typed.meanwhile")
                final = DATE_1996 + answer.added
                dialog.wait_to_hear(final)
                self.assertEqual(dialog.heard()[:2], [asking, final])
                meanwhile = dialog.between(asking, final)
                self.assertNotIn("sent", [name for name, _ in meanwhile], "a probe meanwhile")
                ticks = [text for name, text in meanwhile if name == "clock"]
                self.assertGreaterEqual(len(ticks), answer.ticks, "Time on Line meanwhile")
                dialog.ticks_go_on(final)
                # A second answer to the call has come by now, and is not told.
                desktop.pump(3 * SECOND_ANSWER_SECONDS)
                self.assertEqual(dialog.heard(), [asking, final])
                self.assertEqual(self.bus.rejected(), [], "the bus kept an answer back")
                self.program.press("Stop")
                self.check_calls([JULY_1996])

    def test_probing_goes_on_while_the_answer_is_awaited(self):
        for row in AWAITED:
            with self.subTest(row.name), contextlib.ExitStack() as stack:
                server = stack.enter_context(MinuteServer())
                dialog = self.start(stack, row.behaviour, dict(SETTINGS, Interval="1"),
                                    bus=row.bus)

                def answered():
                    told = server.told(dialog)
                    return bool(told) and told[-1][1] != SETTING

                if row.added is None:
                    dialog.wait_for(lambda: len(server.told(dialog)) >= AWAITED_REPLIES, 10,
                                    f"{AWAITED_REPLIES} replies told")
                else:
                    dialog.wait_for(answered, ANSWER_SECONDS, "the answer told")
                self.program.press("Stop")
                told = server.told(dialog)
                waited = list(itertools.takewhile(lambda reply: reply[1] == SETTING, told))
                moments = [moment for moment, _ in waited]
                # Each reply told once, in turn, every one of them waiting for the answer.
                self.assertEqual(moments, server.sent[:len(moments)], told)
                self.assertGreaterEqual(len(moments), 2, f"no probe while waiting: {told}")
                if row.added is not None:
                    # Told on the line of the latest reply, which waited for it.
                    self.assertEqual(told[len(waited)], (moments[-1], row.added), told)
                # One question at a time: none for the replies that came while it was out.
                calls = [call.microseconds // 10**6 for call in self.service.calls()]
                self.assertEqual(calls[:1], moments[:1])
                self.assertEqual(set(calls[1:]) & set(moments), set(), told)
                if row.added is None:
                    self.assertEqual(waited, told, "every reply waits")
                    self.check_calls(moments[:1])
                    sent, received = dialog.counts()
                    self.assertEqual(received, str(len(told)))
                    self.assertGreaterEqual(int(sent), len(told))

    def test_go_probes_at_once_while_the_answer_is_awaited(self):
        for row in STOP_GO:
            with self.subTest(row.name), contextlib.ExitStack() as stack:
                stack.enter_context(MinuteServer())
                dialog = self.start(stack, row.behaviour)
                dialog.wait_to_hear(date_line(JULY_1996) + SETTING, 5)
                self.program.press("Stop")
                gone = len(dialog.told)
                self.go_again()
                asking = date_line(JULY_1996 + 60) + SETTING
                dialog.wait_to_hear(asking, GO_SECONDS)
                self.assertEqual(dialog.counts(), ("1", "1"), "the new run's counts")
                final = date_line(JULY_1996 + 60) + row.added
                dialog.wait_to_hear(final)
                desktop.pump(0.3)
                self.assertEqual(dialog.heard(gone), [asking, final])
                self.program.press("Stop")
                # The new run's reply came while the old run's question was out.
                self.check_calls([JULY_1996])

    def test_a_refusal_holds_until_the_next_go(self):
        for refusal in REFUSALS:
            with self.subTest(refusal.name), contextlib.ExitStack() as stack:
                server = stack.enter_context(MinuteServer())
                dialog = self.start(stack, refusal.behaviour, dict(SETTINGS, Interval="1"))
                asked = []
                since = 0
                for run, replies in enumerate(REFUSED_REPLIES):
                    if run > 0:
                        since = len(dialog.told)
                        self.go_again()
                    dialog.wait_for(
                        lambda: len({moment for moment, _ in server.told(dialog, since)}) >=
                        replies, 10, f"{replies} replies of run {run + 1}")
                    self.program.press("Stop")
                    # The answer to a question of the last reply comes after Stop.
                    dialog.wait_for(lambda: server.told(dialog, since)[-1][1] == refusal.added, 3,
                                    f"the answer to the last reply of run {run + 1}")
                    told = server.told(dialog, since)
                    moments = sorted({moment for moment, _ in told})
                    expected = [(moments[0], SETTING), (moments[0], refusal.added)]
                    for moment in moments[1:]:
                        if refusal.asked_again:
                            expected.append((moment, SETTING))
                        expected.append((moment, refusal.added))
                    self.assertEqual(told, expected, f"run {run + 1}")
                    self.assertEqual(dialog.counts()[1], str(len(moments)), f"run {run + 1}")
                    asked += [moment for moment, added in told if added == SETTING]
                self.check_calls(asked)

    def test_an_answer_after_the_programs_own_wait_is_still_told(self):
        with contextlib.ExitStack() as stack:
            stack.enter_context(TimeServer([reply_of(JULY_1996)]))
            # No second probe while the case lasts.
            dialog = self.start(stack, "after-wait", dict(SETTINGS, Interval="300"),
                                bus=LONG_BUS)
            asking = DATE_1996 + SETTING
            dialog.wait_to_hear(asking, 5)
            asked = time.monotonic()
            waited = DATE_1996 + NOT_ANSWERED
            dialog.wait_to_hear(waited, WAIT_SECONDS + ANSWER_SECONDS)
            self.assertGreaterEqual(time.monotonic() - asked, WAIT_SECONDS - WAIT_SLACK_SECONDS,
                                    "the wait told over before its 2 minutes")
            dialog.wait_to_hear(DATE_1996, AFTER_WAIT_SECONDS - WAIT_SECONDS + ANSWER_SECONDS)
            self.assertEqual(dialog.heard(), [asking, waited, DATE_1996])
            ticks = [text for name, text in dialog.between(asking, waited) if name == "clock"]
            self.assertGreaterEqual(len(ticks), WAIT_SECONDS // 2, "Time on Line while waiting")
            dialog.ticks_go_on(DATE_1996)
            self.assertEqual(dialog.counts(), ("1", "1"))
            self.program.press("Stop")
            self.check_calls([JULY_1996])

    def test_exit_while_the_service_thinks_ends_at_once_and_saves(self):
        for behaviour in WAITS:
            with self.subTest(behaviour), contextlib.ExitStack() as stack:
                stack.enter_context(TimeServer([reply_of(JULY_1996)]))
                dialog = self.start(stack, behaviour)
                dialog.wait_to_hear(DATE_1996 + SETTING, 5)
                os.remove(desktop.SETTINGS)  # Go saved them; what is there afterwards Exit saved
                action = self.program.find(pyatspi.ROLE_PUSH_BUTTON, "Exit").queryAction()
                started = time.monotonic()
                action.doAction(0)
                self.assertEqual(self.program.ended(started, END_SECONDS, "Exit"), 0)
                saved = desktop.saved_settings()
                self.assertEqual({key: saved.get(key) for key in SETTINGS}, SETTINGS)
                self.assertEqual(len(self.service.calls()), 1)

    def test_an_answer_after_stop_is_still_told(self):
        for behaviour, final in [("late", DATE_1996), ("silent", DATE_1996 + BUS_GAVE_UP)]:
            with self.subTest(behaviour), contextlib.ExitStack() as stack:
                stack.enter_context(TimeServer([reply_of(JULY_1996)]))
                dialog = self.start(stack, behaviour)
                dialog.wait_to_hear(DATE_1996 + SETTING, 5)
                stopped = len(dialog.told)
                self.program.press("Stop")
                dialog.wait_to_hear(final)
                desktop.pump(0.3)
                self.assertEqual(dialog.heard(stopped), [final])
                self.assertEqual(dialog.counts(), ("1", "1"))
                self.check_calls([JULY_1996])


# Replies as servers send them, and what the line says of each; moment None where the reply
# did not come in and the service is not to be asked.
Reply = collections.namedtuple("Reply", "name pieces final moment")
REPLIES = [
    Reply("1 June 2040", [reply_of(JUNE_2040)], DATE_2040, JUNE_2040),
    Reply("2 + 2 bytes", [reply_of(JULY_1996)[:2], reply_of(JULY_1996)[2:]], DATE_1996,
          JULY_1996),
    Reply("1 + 3 bytes", [reply_of(JULY_1996)[:1], reply_of(JULY_1996)[1:]], DATE_1996,
          JULY_1996),
    Reply("a close without a byte", [], NOT_CAME, None),
    Reply("a close after 1 + 2 bytes", [reply_of(JULY_1996)[:1], reply_of(JULY_1996)[1:3]],
          NOT_CAME, None),
]


class RepliesAsServersSendThem(ProgramTest):
    def test_each_reply_is_read_whole(self):
        for reply in REPLIES:
            with self.subTest(reply.name), contextlib.ExitStack() as stack:
                stack.enter_context(TimeServer(reply.pieces))
                # Typed over the saved ones: the fields' texts are what count.
                dialog = self.start(stack, "set",
                                    dict(SETTINGS, Host="elsewhere.invalid", TZ="EST5EDT"),
                                    {"Host Address or Name": "127.0.0.1", "Time Zone": "PST8PDT"})
                dialog.wait_to_hear(reply.final, 5)
                dialog.ticks_go_on(reply.final)
                if reply.moment is None:
                    self.assertEqual(dialog.heard(), [reply.final])
                    self.assertEqual(dialog.counts(), ("1", "0"))
                    self.assertEqual(self.service.calls(), [])
                else:
                    self.assertEqual(dialog.heard(), [reply.final + SETTING, reply.final])
                    self.assertEqual(dialog.counts(), ("1", "1"))
                    self.check_calls([reply.moment])

    def test_inetds_own_time_sets_the_clock_to_now(self):
        with contextlib.ExitStack() as stack:
            stack.enter_context(desktop.Inetd("127.0.0.1:time"))
            asked = time.time()
            dialog = self.start(stack, "set", dict(SETTINGS, TZ="GMT0"))
            desktop.wait_until(lambda: len(dialog.heard()) == 2, 5,
                               what="inetd's reply and the service's answer")
            asking, line = dialog.heard()
            self.assertEqual(asking, line + SETTING)
            prefix = "Time from 127.0.0.1: "
            self.assertTrue(line.startswith(prefix) and line.endswith(" GMT"), line)
            shown = datetime.datetime.strptime(line[len(prefix):], "%a %b %d %H:%M:%S %Y GMT")
            shown = shown.replace(tzinfo=datetime.timezone.utc).timestamp()
            self.assertLessEqual(abs(shown - asked), MOMENT_SLACK_SECONDS, line)
            self.assertEqual(dialog.counts(), ("1", "1"))
            self.check_calls([asked])


if __name__ == "__main__":
    unittest.main(verbosity=2)
