# The real program on the test's desktop, met as a screen reader meets it: over the
# accessibility bus. Run under desktop_session.sh, which provides the display and the buses.
import os
import socket
import subprocess
import tempfile
import threading
import time

import pyatspi
from gi.repository import GLib

PROGRAM = os.environ["WENDLE_PROGRAM"]
ARTEFACTS = os.environ.get("WENDLE_ARTEFACTS", ".")
SETTINGS = os.path.join(os.environ["XDG_CONFIG_HOME"], "WENDLE.INI")
TITLE = "Wendle16 v" + os.environ["WENDLE_VERSION"]
SCREEN = (1024, 768)
INETD = "/usr/sbin/inetd"


def wait_until(condition, seconds=10.0, what="a condition"):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        pump(0.05)


def pump(seconds):
    """Lets the accessibility bus deliver its events for a while."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not context.iteration(False):
            time.sleep(0.005)


class WindowManager:
    """openbox, the desktop's window manager, for as long as the block lasts."""

    def __enter__(self):
        # A window manager that went before may have left its mark on the screen; only this
        # one's own counts.
        subprocess.run(["xprop", "-root", "-remove", "_NET_SUPPORTING_WM_CHECK"], check=True,
                       stderr=subprocess.DEVNULL)
        self.process = subprocess.Popen(["openbox", "--sm-disable"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: b"window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True).stdout,
            what="the window manager")
        return self

    def __exit__(self, *exc):
        stop(self.process)


class LoopbackServer:
    """A server of the test's own on 127.0.0.1 at the class's PORT: it answers each connection
    in turn with answer(peer), then closes it, until the block ends."""

    def __enter__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", self.PORT))
        self.listener.listen(4)
        threading.Thread(target=self._serve, daemon=True).start()
        return self

    def _serve(self):
        while True:
            try:
                peer, _ = self.listener.accept()
            except OSError:
                return
            with peer:
                try:
                    self.answer(peer)
                except OSError:
                    pass

    def __exit__(self, *exc):
        self.close()

    def close(self):
        """Stops answering: the port is refused from now on."""
        if self.listener.fileno() < 0:
            return
        # Wakes the accepting thread, so that the port is free again at once.
        self.listener.shutdown(socket.SHUT_RDWR)
        self.listener.close()


class DaytimeServer(LoopbackServer):
    """Answers each connection to 127.0.0.1:13 with one date line, as RFC 867 says."""

    PORT = 13
    LINE = b"Sunday, December 20, 2026 06:00:00-UTC\r\n"

    def answer(self, peer):
        peer.sendall(self.LINE)


def family_of(address):
    return socket.AF_INET6 if ":" in address else socket.AF_INET


def tcp_rows():
    """The rows of the kernel's tables of TCP sockets, IPv4 and IPv6, split into fields."""
    rows = []
    for name in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(name) as table:
            rows += [line.split() for line in table][1:]
    return rows


def table_address(address, port):
    """An address and port as the kernel's TCP tables write them."""
    packed = socket.inet_pton(family_of(address), address)
    # Each 32-bit word in the machine's byte order.
    words = [packed[i:i + 4][::-1].hex().upper() for i in range(0, len(packed), 4)]
    return f"{''.join(words)}:{port:04X}"


class Inetd:
    """Debian's inetd with only its own built-in services, one at each address:service given
    (as "127.0.0.2:daytime", or "[::1]:daytime" for a tcp6 entry). inetd writes its pid file
    into /run, so it runs with a scratch folder of its own mounted there."""

    def __init__(self, *services):
        self.services = services

    def __enter__(self):
        if not os.access(INETD, os.X_OK):
            raise AssertionError("inetd is not installed (Debian package openbsd-inetd)")
        self.folder = tempfile.TemporaryDirectory(prefix="wendle-inetd.")
        config = os.path.join(self.folder.name, "inetd.conf")
        with open(config, "w") as file:
            for service in self.services:
                protocol = "tcp6" if service.startswith("[") else "tcp"
                file.write(f"{service} stream {protocol} nowait root internal\n")
        run = os.path.join(self.folder.name, "run")
        os.mkdir(run)
        self.process = subprocess.Popen(
            ["unshare", "--mount", "sh", "-c", 'mount --bind "$0" /run && exec "$@"', run,
             INETD, "-d", config], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(self._listening, what="inetd's " + ", ".join(self.services))
        return self

    def _listening(self):
        if self.process.poll() is not None:
            raise AssertionError(f"inetd ended with {self.process.returncode}")
        listening = {row[1] for row in tcp_rows() if row[3] == "0A"}
        for service in self.services:
            address, name = service.rsplit(":", 1)
            port = socket.getservbyname(name, "tcp")
            if table_address(address.strip("[]"), port) not in listening:
                return False
        return True

    def __exit__(self, *exc):
        stop(self.process)
        self.folder.cleanup()


class Program:
    """The program with the settings given, until the block ends; environment adds to or
    replaces variables of the test's own environment for it."""

    def __init__(self, settings=None, environment=None):
        self.settings = settings or {}
        self.environment = dict(os.environ, **(environment or {}))

    def __enter__(self):
        if os.path.exists(SETTINGS):
            os.remove(SETTINGS)
        if self.settings:
            with open(SETTINGS, "w") as file:
                file.write("[Default]\n")
                for key, value in self.settings.items():
                    file.write(f"{key}={value}\n")
        self.process = subprocess.Popen([PROGRAM], env=self.environment)
        self.dialog = wait_until(self._find_dialog, what="the dialog on the accessibility bus")
        return self

    def __exit__(self, *exc):
        stop(self.process)

    def _find_dialog(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended with {self.process.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for application in desktop:
            if application is None or application.get_process_id() != self.process.pid:
                continue
            for window in application:
                if window is not None and window.name == TITLE and showing(window):
                    return window
        return None

    def controls(self):
        """Every accessible object below the dialog, in the order of the dialog's children."""
        return [child for child in self.dialog if child is not None]

    def find(self, role, name):
        for control in self.controls():
            if control.getRole() == role and control.name == name:
                return control
        raise AssertionError(f"no {pyatspi.Role(role)} named {name!r}")

    def labelled(self, caption, role=pyatspi.ROLE_LABEL):
        """The one control that the label (or group box, by role) of that caption labels."""
        targets = relation_targets(self.find(role, caption), pyatspi.RELATION_LABEL_FOR)
        if len(targets) != 1:
            raise AssertionError(f"{caption!r} labels {len(targets)} objects")
        return targets[0]

    def put(self, caption, text):
        """Puts the text into the field that the label of that caption labels, as a reader's
        user does, and waits until the field holds it."""
        field = self.labelled(caption)
        field.queryEditableText().setTextContents(text)
        wait_until(lambda: text_of(field) == text, what=f"{text!r} in the field {caption!r}")

    def press(self, name, role=pyatspi.ROLE_PUSH_BUTTON):
        """The action of the button of that name (a push button unless role says otherwise),
        as a reader's user presses it; answers the button."""
        button = self.find(role, name)
        button.queryAction().doAction(0)
        return button

    def ended(self, started, seconds, request):
        """The exit code of the program once it has ended after the request to end it, made at
        started (time.monotonic()); fails if it runs on for more than seconds after that."""
        try:
            code = self.process.wait(max(0.0, started + seconds - time.monotonic()))
        except subprocess.TimeoutExpired:
            raise AssertionError(f"still running {seconds} s after {request}")
        print(f"{request}: ended {time.monotonic() - started:.3f} s after the request")
        return code

    def focused(self):
        for control in self.controls():
            if control.getState().contains(pyatspi.STATE_FOCUSED):
                return control
        return None


def saved_settings(path=None):
    """The keys and values of the settings file (the one at path, else the program's own), as
    the program left it."""
    with open(path or SETTINGS) as file:
        return dict(line.strip().split("=", 1) for line in file if "=" in line)


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


KEYS = {"Tab": 0xFF09, "Left": 0xFF51, "Up": 0xFF52, "Right": 0xFF53, "Down": 0xFF54,
        "space": 0x0020, "Return": 0xFF0D, "Escape": 0xFF1B, "F1": 0xFFBE,
        "KP_Home": 0xFF95, "KP_Up": 0xFF97, "KP_Add": 0xFFAB}
# The modifiers a key may be pressed with, by their masks in the X server's key state.
MODIFIERS = {"Shift": 1 << 0, "Ctrl": 1 << 2, "Alt": 1 << 3}


def press_key(name):
    """A key pressed and released on the keyboard, as the X server sees it: a name of KEYS or a
    letter, after modifiers held with it ("Alt+G", "Shift+Tab")."""
    *held, key = name.split("+")
    mask = sum(MODIFIERS[modifier] for modifier in held)
    if mask:
        pyatspi.Registry.generateKeyboardEvent(mask, None, pyatspi.KEY_LOCKMODIFIERS)
    pyatspi.Registry.generateKeyboardEvent(KEYS.get(key, ord(key.lower()[0])), None,
                                           pyatspi.KEY_SYM)
    if mask:
        pyatspi.Registry.generateKeyboardEvent(mask, None, pyatspi.KEY_UNLOCKMODIFIERS)


def type_text(text):
    """Text typed on the keyboard, one key after another."""
    pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)


def relation_targets(accessible, relation):
    for entry in accessible.getRelationSet():
        if entry.getRelationType() == relation:
            return [entry.getTarget(i) for i in range(entry.getNTargets())]
    return []


def geometry_of(title):
    """The window of that title and the window manager's frame around it (the window itself
    where there is no frame), each as x, y, width, height."""
    info = subprocess.run(["xwininfo", "-name", title], capture_output=True, text=True,
                          check=True).stdout
    fields = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    x = int(fields["Absolute upper-left X"])
    y = int(fields["Absolute upper-left Y"])
    width = int(fields["Width"])
    height = int(fields["Height"])
    extents = subprocess.run(["xprop", "-name", title, "_NET_FRAME_EXTENTS"],
                             capture_output=True, text=True).stdout
    left = right = top = bottom = 0
    if "=" in extents:
        left, right, top, bottom = (int(n) for n in extents.split("=")[1].split(","))
    return (x, y, width, height), (x - left, y - top, width + left + right, height + top + bottom)


def screenshot(name):
    path = os.path.join(ARTEFACTS, name)
    subprocess.run(["import", "-window", "root", path], check=True)
    return path
