# The real program ended while a probe's connect hangs: Exit, the window's Close command and
# SIGTERM each end it within moments, not when the kernel gives up on the connect, with its
# settings saved and exit code 0; and nothing that the run started outlives it.
import os
import signal
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
import desktop  # noqa: E402
import pyatspi  # noqa: E402

# The connect would hang for about two minutes; an end that takes this long has waited for it.
END_SECONDS = 5.0
SETTINGS = {"Host": "127.0.0.1", "Interval": "60", "Hourly Rate": "2.5", "Service": "Tovo"}
PRIVATE_BUSES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                             "private-buses.sh")
KEY_ALT = 64  # the X server's keycodes for the left Alt key and F4
KEY_F4 = 70


class HangingPort:
    """Port 23 on 127.0.0.1 whose connections get no answer: a listener with a backlog of 0
    that never accepts, its queue already full."""

    def __enter__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 23))
        self.listener.listen(0)
        self.fillers = []
        for _ in range(4):
            filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            filler.setblocking(False)
            filler.connect_ex(("127.0.0.1", 23))
            self.fillers.append(filler)
        time.sleep(0.2)
        return self

    def __exit__(self, *exc):
        for filler in self.fillers:
            filler.close()
        self.listener.close()


def connects_waiting():
    """The connects to 127.0.0.1:23 of the test's network that wait for an answer."""
    with open("/proc/net/tcp") as table:
        rows = [line.split() for line in table][1:]
    return sum(1 for row in rows if row[2] == "0100007F:0017" and row[3] == "02")


def processes():
    """Every process of the test's namespace but this one's own children by name."""
    found = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as file:
                    found[int(entry)] = file.read().replace(b"\0", b" ").decode().strip()
            except OSError:
                pass
    return found


def parents():
    """Every process of the test's namespace with its parent's pid."""
    table = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as file:
                    table[int(entry)] = int(file.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                pass
    return table


def descendants(root):
    """The processes below the root, each with its name."""
    table = parents()
    found, frontier = {}, [root]
    while frontier:
        parent = frontier.pop()
        for pid, parent_pid in table.items():
            if parent_pid == parent and pid not in found:
                try:
                    with open(f"/proc/{pid}/comm") as file:
                        found[pid] = file.read().strip()
                except OSError:
                    continue
                frontier.append(pid)
    return found


def child_named(parent, name):
    """The process of that name that descends from the parent (the lowest pid of several), or
    None."""
    return min((pid for pid, comm in descendants(parent).items() if comm == name), default=None)


def listening(pid):
    """Whether the process catches SIGTERM, SIGINT and SIGHUP, as the program does once it
    has taken them over."""
    wanted = (1 << (signal.SIGTERM - 1)) | (1 << (signal.SIGINT - 1)) | (1 << (signal.SIGHUP - 1))
    with open(f"/proc/{pid}/status") as file:
        for line in file:
            if line.startswith("SigCgt:"):
                return int(line.split()[1], 16) & wanted == wanted
    return False


def press_exit(program):
    program.press("Exit")


def press_close(program):
    # Alt+F4: the window manager's Close, as its close button sends it.
    pyatspi.Registry.generateKeyboardEvent(KEY_ALT, None, pyatspi.KEY_PRESS)
    pyatspi.Registry.generateKeyboardEvent(KEY_F4, None, pyatspi.KEY_PRESSRELEASE)
    pyatspi.Registry.generateKeyboardEvent(KEY_ALT, None, pyatspi.KEY_RELEASE)


def terminate(program):
    program.process.send_signal(signal.SIGTERM)


class EndingWhileAConnectHangs(unittest.TestCase):
    ENDINGS = [("Exit", press_exit), ("Close", press_close), ("SIGTERM", terminate)]

    def test_each_ending_is_prompt_saves_and_answers_zero(self):
        for name, end in self.ENDINGS:
            with self.subTest(name), desktop.WindowManager(), HangingPort(), \
                    desktop.Program(SETTINGS) as program:
                os.remove(desktop.SETTINGS)  # so that what is there afterwards was saved
                waiting = connects_waiting()
                program.press("Go")
                desktop.wait_until(lambda: connects_waiting() > waiting,
                                   what="the first tick's connect")
                self.assertIsNone(program.process.poll())
                started = time.monotonic()
                end(program)
                self.assertEqual(program.ended(started, END_SECONDS, name), 0)
                saved = desktop.saved_settings()
                for key, value in SETTINGS.items():
                    self.assertEqual(saved.get(key), value, key)
                for key in ("User", "TZ", "Alarm", "GoMin", "Autostart"):
                    self.assertIn(key, saved)


class NothingOutlivesARun(unittest.TestCase):
    """The program as the scripts run it, with a session bus of its own that must end with
    it, however it is ended."""

    def test_no_process_of_a_run_is_left(self):
        for name, stop in [("SIGTERM to the program", self.stop_program),
                           ("SIGTERM to the script", self.stop_script)]:
            with self.subTest(name):
                desktop.pump(0.5)
                before = processes()
                script = subprocess.Popen([PRIVATE_BUSES, desktop.PROGRAM])
                program = desktop.wait_until(lambda: child_named(script.pid, "wendle16"),
                                             what="the program")
                desktop.wait_until(lambda: listening(program), what="the program's signals")
                self.assertIsNotNone(child_named(script.pid, "dbus-daemon"), "no private bus")
                started = set(processes()) - set(before)
                stop(script, program)
                self.assertEqual(script.wait(END_SECONDS), 0)
                desktop.wait_until(lambda: not set(processes()) & started, seconds=END_SECONDS,
                                   what="the run's processes to end: " +
                                   ", ".join(processes().get(p, "") for p in started))
                self.assertIn("Host", desktop.saved_settings(), "the ending saved the settings")

    @staticmethod
    def stop_program(script, program):
        os.kill(program, signal.SIGTERM)

    @staticmethod
    def stop_script(script, program):
        script.send_signal(signal.SIGTERM)


if __name__ == "__main__":
    unittest.main(verbosity=2)
