# The display lost under the running program: its X server killed, or its Wayland compositor
# gone. That is an ending like the session's end: the program saves what Exit saves, from what
# its fields held last, and then ends with a status of its own, never by a signal, also when
# ending signals keep coming all the while.
import os
import signal
import socket
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
import desktop  # noqa: E402
import ending_test  # noqa: E402
import pyatspi  # noqa: E402

# Only Exit writes the hourly rate and the service; Go never does.
SETTINGS = {"Host": "before.example", "Hourly Rate": "2.5", "Interval": "60"}
END_SECONDS = 10


class Display:
    """A display server for the program alone, apart from the session's, that can be lost as
    a crash loses it: at once, with nothing said to its clients."""

    def lose(self):
        self.process.kill()
        self.process.wait()

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.lose()


class XServer(Display):
    """An X server."""

    def __enter__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-nolock", "-screen", "0", "1024x768x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as answer:
            display = answer.readline().strip()
        if not display:
            raise AssertionError("the X server did not start")
        self.environment = {"QT_QPA_PLATFORM": "xcb", "DISPLAY": ":" + display}
        return self


def accepts(path):
    """Whether a server listens on the Unix socket at the path."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        try:
            probe.connect(path)
            return True
        except OSError:
            return False


class Compositor(Display):
    """A Wayland compositor without a screen."""

    started = 0

    def __enter__(self):
        # A socket of its own: a compositor that crashed leaves its socket behind.
        Compositor.started += 1
        self.socket = f"wendle-{os.getpid()}-{Compositor.started}"
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], self.socket)
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=" + self.socket,
             "--idle-time=0", "--no-config"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        desktop.wait_until(lambda: accepts(path) or self.process.poll() is not None,
                           what="the compositor")
        if self.process.poll() is not None:
            raise AssertionError("the compositor did not start")
        self.environment = {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": self.socket}
        return self


class SignalStorm:
    """SIGTERM, SIGINT and SIGHUP, one after the other as fast as they go, at the process
    until it has ended. Sent through a descriptor of the process, so that none can reach
    another process that takes its number."""

    def __init__(self, pid):
        self.handle = os.pidfd_open(pid)
        self.thread = threading.Thread(target=self._send)

    def _send(self):
        numbers = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]
        sent = 0
        while True:
            try:
                signal.pidfd_send_signal(self.handle, numbers[sent % 3])
            except ProcessLookupError:
                return
            sent += 1

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.thread.join()
        os.close(self.handle)


def type_into_the_fields(program):
    """A host typed and Time chosen since the start: what Exit must save."""
    program.put("Host Address or Name", "typed.example")
    time_button = program.press("Time", pyatspi.ROLE_RADIO_BUTTON)
    desktop.wait_until(lambda: time_button.getState().contains(pyatspi.STATE_CHECKED),
                       what="Time checked")
    return {"Host": "typed.example", "Service": "Time"}


def go_into_a_hanging_connect(program):
    """Go, with the first tick's connect waiting for an answer that never comes."""
    program.put("Host Address or Name", "127.0.0.1")
    waiting = ending_test.connects_waiting()
    program.press("Go")
    desktop.wait_until(lambda: ending_test.connects_waiting() > waiting,
                       what="the first tick's connect")
    return {"Host": "127.0.0.1", "Service": "Tovo"}


class LostDisplay(unittest.TestCase):
    # name, display, what is done before it goes, whether ending signals storm meanwhile
    CASES = [
        ("X server killed", XServer, type_into_the_fields, False),
        ("Wayland compositor gone", Compositor, type_into_the_fields, False),
        ("X server killed while a connect hangs", XServer, go_into_a_hanging_connect, False),
        ("Wayland compositor gone while a connect hangs", Compositor, go_into_a_hanging_connect,
         False),
        ("X server killed amid a signal storm", XServer, type_into_the_fields, True),
        ("Wayland compositor gone amid a signal storm", Compositor, type_into_the_fields, True),
    ]

    def test_the_settings_are_saved_and_the_program_ends_by_itself(self):
        for name, display, before, storm in self.CASES:
            with self.subTest(name), ending_test.HangingPort(), display() as server, \
                    desktop.Program(SETTINGS, server.environment) as program:
                os.remove(desktop.SETTINGS)  # so that what is there afterwards was saved
                expected = before(program)
                started = time.monotonic()
                server.lose()
                if storm:
                    with SignalStorm(program.process.pid):
                        code = program.ended(started, END_SECONDS, name)
                else:
                    code = program.ended(started, END_SECONDS, name)
                self.assertGreaterEqual(code, 0, f"ended by signal {-code}")
                # The window system's own status; a signal may have begun the ending first.
                self.assertIn(code, (0, 1) if storm else (1,))
                self.assertTrue(os.path.exists(desktop.SETTINGS), "nothing was saved")
                saved = desktop.saved_settings()
                for key, value in expected.items():
                    self.assertEqual(saved.get(key), value, key)
                self.assertEqual(saved.get("Hourly Rate"), "2.5")
                for key in ("Interval", "User", "TZ", "Alarm", "GoMin"):
                    self.assertIn(key, saved)


if __name__ == "__main__":
    unittest.main(verbosity=2)
