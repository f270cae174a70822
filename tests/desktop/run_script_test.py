# scripts/run.sh as a person runs it: a demo whose first Go is answered by the services it starts
# on 127.0.0.1, on the desktop's own session bus where the sandbox can reach it (so that a screen
# reader finds the window), and ended by a signal or the terminal with nothing of it left behind.
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "accessibility"))
import desktop  # noqa: E402
import pyatspi  # noqa: E402
from ending_test import END_SECONDS, descendants, listening  # noqa: E402

RUN_SCRIPT = os.path.join(HERE, "..", "..", "scripts", "run.sh")
DEMO_SETTINGS = os.path.join("demo-settings", "WENDLE.INI")
SAVED_KEYS = ["Host", "Interval", "User", "TZ", "Alarm", "GoMin", "Hourly Rate", "Service"]


def session_bus():
    return os.environ["DBUS_SESSION_BUS_ADDRESS"]


def setUpModule():
    # The session's accessibility bus is up and tells its clients that a screen reader runs,
    # as a screen reader makes it do. Its address is then found only through the session bus,
    # as on a Wayland desktop: the X server's note of it goes.
    for call in (["org.a11y.Bus.GetAddress"],
                 ["org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                  "string:IsEnabled", "variant:boolean:true"]):
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                        "/org/a11y/bus"] + call, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["xprop", "-root", "-remove", "AT_SPI_BUS"], check=True)


def alive(pids):
    return [pid for pid in pids if os.path.exists(f"/proc/{pid}")]


def bus_call(address, user, method, *arguments):
    """The words of a call's reply on the bus at that address, made as that user; none when
    the call failed (a connection that has gone meanwhile)."""
    reply = subprocess.run(["dbus-send", "--bus=" + address, "--print-reply=literal",
                            "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus." + method] + list(arguments),
                           user=user, capture_output=True, text=True)
    return reply.stdout.split() if reply.returncode == 0 else []


def connected_processes(address, user=None):
    """The processes that have a connection to the bus."""
    names = [name for name in bus_call(address, user, "ListNames") if name.startswith(":")]
    return {int(words[-1]) for name in names
            if (words := bus_call(address, user, "GetConnectionUnixProcessID", "string:" + name))}


class UserBus:
    """A session bus of a user other than root, for as long as the block lasts."""

    USER = 65534  # nobody, who is there on every machine

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="wendle-user-bus-")
        os.chown(self.folder, self.USER, self.USER)
        self.address = "unix:path=" + os.path.join(self.folder, "bus")
        self.process = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + self.address],
            user=self.USER, group=self.USER, extra_groups=[], stderr=subprocess.DEVNULL)
        desktop.wait_until(lambda: os.path.exists(os.path.join(self.folder, "bus")),
                           what="the user's bus")
        return self

    def __exit__(self, *exc):
        desktop.stop(self.process)
        shutil.rmtree(self.folder, ignore_errors=True)


def environment_of(pid):
    with open(f"/proc/{pid}/environ", "rb") as file:
        entries = file.read().split(b"\0")
    return dict(entry.decode().split("=", 1) for entry in entries if b"=" in entry)


class RunScript(desktop.Program):
    """scripts/run.sh with the options and environment given, in a process group of its own
    (as a terminal runs it), its build folder and temporary folder the test's own."""

    def __init__(self, *options, environment=None, settings=None, user=None):
        super().__init__()
        self.options = list(options)
        self.environment = environment or {}
        self.demo_settings = settings
        self.user = user

    def __enter__(self):
        self.scratch = tempfile.mkdtemp(prefix="wendle-run-")
        self.build = os.path.join(self.scratch, "build")
        self.tmp = os.path.join(self.scratch, "tmp")
        os.makedirs(self.build)
        os.makedirs(self.tmp)
        run_script = RUN_SCRIPT
        if self.user is None:
            os.symlink(os.path.abspath(desktop.PROGRAM), os.path.join(self.build, "wendle16"))
        else:
            # The checkout may lie where that user cannot enter (a clone under a home of mode
            # 0700, as Debian makes them): the run gets copies of the scripts and the program.
            scripts = os.path.join(self.scratch, "checkout", "scripts")
            shutil.copytree(os.path.dirname(RUN_SCRIPT), scripts)
            run_script = os.path.join(scripts, os.path.basename(RUN_SCRIPT))
            shutil.copy2(desktop.PROGRAM, os.path.join(self.build, "wendle16"))
        if self.demo_settings is not None:
            os.makedirs(os.path.dirname(self.settings_file()))
            with open(self.settings_file(), "w") as file:
                file.write(self.demo_settings)
        environment = dict(os.environ, WENDLE_BUILD=self.build, TMPDIR=self.tmp)
        as_user = {}
        if self.user is not None:
            # The user's own home and runtime folder, and everything the run writes.
            for folder in ("home", "runtime"):
                os.makedirs(os.path.join(self.scratch, folder), mode=0o700)
            for folder, _, files in os.walk(self.scratch):
                for name in [folder] + [os.path.join(folder, file) for file in files]:
                    os.lchown(name, self.user, self.user)
            environment.update(HOME=os.path.join(self.scratch, "home"),
                               XDG_CONFIG_HOME=os.path.join(self.scratch, "home", ".config"),
                               XDG_RUNTIME_DIR=os.path.join(self.scratch, "runtime"))
            as_user = {"user": self.user, "group": self.user, "extra_groups": []}
        # The screen reader's request, not the test's, makes the program accessible.
        environment.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        for name, value in self.environment.items():
            if value is None:
                environment.pop(name, None)
            else:
                environment[name] = value
        self.process = subprocess.Popen([run_script, "--no-build"] + self.options,
                                        env=environment, start_new_session=True, **as_user)
        self.pid = desktop.wait_until(lambda: self._named("wendle16"), what="the program")
        desktop.wait_until(lambda: listening(self.pid), what="the program's signals")
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def settings_file(self):
        return os.path.join(self.build, DEMO_SETTINGS)

    def saved(self):
        return desktop.saved_settings(self.settings_file())

    def _named(self, name):
        if self.process.poll() is not None:
            raise AssertionError(f"run.sh ended with {self.process.returncode}")
        return next((pid for pid, comm in descendants(self.process.pid).items()
                     if comm == name), None)

    def window(self):
        self.dialog = desktop.wait_until(self._find_dialog,
                                         what="the window on the accessibility bus")
        return self

    def _find_dialog(self):
        for application in pyatspi.Registry.getDesktop(0):
            if application is None or application.get_process_id() != self.pid:
                continue
            for window in application:
                if window is not None and window.name == desktop.TITLE and desktop.showing(window):
                    return window
        return None

    def end(self, number=signal.SIGTERM, group=False):
        """Sends the signal to the script, or to its whole process group as a terminal does,
        and waits until no process of the run is left; answers the script's exit status (None
        when it still ran after END_SECONDS) and the processes the run had started."""
        started = descendants(self.process.pid)
        began = time.monotonic()
        if group:
            os.killpg(self.process.pid, number)
        else:
            self.process.send_signal(number)
        try:
            status = self.process.wait(END_SECONDS)
        except subprocess.TimeoutExpired:
            status = None
        desktop.wait_until(lambda: not alive(started), seconds=END_SECONDS,
                           what="the run's processes to end: " +
                           ", ".join(started[pid] for pid in alive(started)))
        print(f"{signal.Signals(number).name}{' to the group' if group else ''}: "
              f"{len(started)} processes ended {time.monotonic() - began:.3f} s after it")
        return status, started


class FirstRun(unittest.TestCase):
    # name | options | demo settings file before the run (None: none) | host shown
    ROWS = [
        ("a first demo run", [], None, "127.0.0.1"),
        ("a later demo run keeps its settings", [], "[Default]\nHost=127.0.0.9\n", "127.0.0.9"),
        ("the user's own settings", ["--own-settings"], None, "own.example"),
    ]

    def test_each_run_opens_the_settings_it_says(self):
        with open(desktop.SETTINGS, "w") as file:
            file.write("[Default]\nHost=own.example\n")
        for name, options, before, host in self.ROWS:
            with self.subTest(name), RunScript(*options, settings=before) as run:
                run.window()
                field = run.labelled("Host Address or Name")
                self.assertEqual(desktop.text_of(field), host)
                status, _ = run.end()
                self.assertEqual(status, 0)
                own = desktop.saved_settings()
                if options:
                    self.assertFalse(os.path.exists(run.settings_file()))
                    self.assertEqual(list(own), SAVED_KEYS)
                else:
                    self.assertEqual(run.saved()["Host"], host)
                    self.assertEqual(own, {"Host": "own.example"}, "the user's settings untouched")
        os.remove(desktop.SETTINGS)

    def test_every_service_shown_answers_the_first_go(self):
        # service button | where a reader finds the answer | what it begins with
        services = [("Tovo", "Received", "1"), ("DayTime", "Results", "Time from 127.0.0.1: "),
                    ("Time", "Results", "Time from 127.0.0.1: ")]
        for service, where, begins in services:
            with self.subTest(service), RunScript() as run:
                with open(run.settings_file()) as file:
                    self.assertEqual(file.read(), "[Default]\nHost=127.0.0.1\n")
                run.window()
                run.press(service, pyatspi.ROLE_RADIO_BUTTON)
                run.press("Go")
                role = pyatspi.ROLE_PANEL if where == "Results" else pyatspi.ROLE_LABEL
                shown = run.labelled(where, role)
                desktop.wait_until(lambda: desktop.text_of(shown).startswith(begins),
                                   what=f"{begins!r} in {where}, not {desktop.text_of(shown)!r}")
                status, _ = run.end()
                self.assertEqual(status, 0)
                self.assertEqual(run.saved()["Service"], service)


class Buses(unittest.TestCase):
    def test_the_session_bus_is_kept_where_reachable_and_no_system_bus_is_reached(self):
        # name | the session bus run.sh is given (None: none) | whether the program keeps it
        rows = [
            ("the session's own bus", session_bus(), True),
            ("no session bus", None, False),
            ("an abstract socket, which the sandbox cannot reach", "unix:abstract=/tmp/x",
             False),
            ("a path where no bus listens", "unix:path=/nonexistent/bus", False),
        ]
        for name, address, kept in rows:
            with self.subTest(name), RunScript(
                    environment={"DBUS_SESSION_BUS_ADDRESS": address}) as run:
                self.check_buses(run, address, kept)
                if kept:
                    run.window()
                status, _ = run.end()
                self.assertEqual(status, 0)

    def test_a_user_other_than_root_keeps_their_session_bus(self):
        with UserBus() as bus, RunScript(environment={"DBUS_SESSION_BUS_ADDRESS": bus.address},
                                         user=bus.USER) as run:
            self.check_buses(run, bus.address, True, bus.USER)
            status, _ = run.end()
            self.assertEqual(status, 0)
            self.assertEqual(list(run.saved()), SAVED_KEYS)

    def check_buses(self, run, address, kept, user=None):
        seen = environment_of(run.pid)
        system = seen.get("DBUS_SYSTEM_BUS_ADDRESS", "")
        self.assertTrue(system.startswith("unix:path=/nonexistent/"), system)
        private = [pid for pid, comm in descendants(run.process.pid).items()
                   if comm == "dbus-daemon"]
        if kept:
            self.assertEqual(seen.get("DBUS_SESSION_BUS_ADDRESS"), address)
            self.assertEqual(private, [], "a bus of its own beside the session's")
            desktop.wait_until(lambda: run.pid in connected_processes(address, user),
                               what="the program on the session bus")
        else:
            self.assertNotEqual(seen.get("DBUS_SESSION_BUS_ADDRESS"), address)
            self.assertEqual(len(private), 1, "no bus of its own")


class Ending(unittest.TestCase):
    # name | signal | to the whole process group, as the terminal sends it
    ROWS = [
        ("SIGTERM to the script", signal.SIGTERM, False),
        ("SIGINT to the script", signal.SIGINT, False),
        ("SIGHUP to the script", signal.SIGHUP, False),
        ("Ctrl-C in its terminal", signal.SIGINT, True),
        ("its terminal closed", signal.SIGHUP, True),
    ]

    def test_a_signal_ends_everything_the_run_started_and_saves(self):
        for name, number, group in self.ROWS:
            # With no session bus the run starts the most: inetd, a bus, the program.
            with self.subTest(name), RunScript(
                    environment={"DBUS_SESSION_BUS_ADDRESS": None}) as run:
                status, started = run.end(number, group)
                names = sorted(started.values())
                for needed in ("wendle16", "inetd", "dbus-daemon"):
                    self.assertIn(needed, names)
                self.assertEqual(status, 0)
                self.assertEqual(list(run.saved()), SAVED_KEYS, "the settings saved")
                self.assertEqual(os.listdir(run.tmp), [], "temporary files left")

    def test_inetd_keeps_its_pid_file_out_of_the_machines_run_folder(self):
        # As namespace root inetd is root on files: its /run must be one of the run's own.
        with RunScript() as run:
            inetd = run._named("inetd")
            self.assertIsNotNone(inetd, "no inetd")
            theirs = os.stat(f"/proc/{inetd}/root/run")
            ours = os.stat("/run")
            self.assertNotEqual((theirs.st_dev, theirs.st_ino), (ours.st_dev, ours.st_ino))
            run.end()
            self.assertEqual(os.listdir(run.tmp), [], "temporary files left")


if __name__ == "__main__":
    unittest.main(verbosity=2)
