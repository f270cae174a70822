# The real program with a settings folder it cannot write to, as a person meets it: Go and
# Exit each show one box that names the file and the system's reason; once Go's box is
# answered its probes go on; after Exit's the program ends with 1; the old file stays whole.
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
import desktop  # noqa: E402
import pyatspi  # noqa: E402

SETTINGS = {"Host": "127.0.0.1", "Service": "DayTime", "Interval": "1", "GoMin": "99"}
FOLDER = os.path.dirname(desktop.SETTINGS)
BOX_TEXT = f"Settings not saved\n\n{desktop.SETTINGS}\nRead-only file system"
END_SECONDS = 5


class ReadOnlyFolder:
    """The settings folder mounted read-only over itself, in the session's own mounts."""

    def __enter__(self):
        subprocess.run(["mount", "--bind", FOLDER, FOLDER], check=True)
        subprocess.run(["mount", "-o", "remount,bind,ro", FOLDER], check=True)
        return self

    def __exit__(self, *exc):
        subprocess.run(["umount", FOLDER], check=True)


def descendants(accessible):
    for child in accessible:
        if child is not None:
            yield child
            yield from descendants(child)


def boxes(program):
    """The program's message boxes that show, as (box, its text)."""
    found = []
    for application in pyatspi.Registry.getDesktop(0):
        if application is None or application.get_process_id() != program.process.pid:
            continue
        for window in application:
            if window is None or window.getRole() != pyatspi.ROLE_ALERT:
                continue
            if desktop.showing(window):
                texts = [child.name for child in descendants(window)
                         if child.getRole() == pyatspi.ROLE_LABEL and child.name]
                found.append((window, "\n".join(texts)))
    return found


def answer(box):
    for child in descendants(box):
        if child.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            child.queryAction().doAction(0)
            return
    raise AssertionError("the box has no button")


def count(program, caption):
    """The number a count of the Statistics box shows."""
    label = program.find(pyatspi.ROLE_LABEL, caption)
    return int(desktop.relation_targets(label, pyatspi.RELATION_LABEL_FOR)[0].name)


class SettingsNotSaved(unittest.TestCase):
    def test_go_and_exit_each_tell_it_once(self):
        with desktop.WindowManager(), desktop.DaytimeServer(), \
                desktop.Program(SETTINGS) as program:
            with open(desktop.SETTINGS) as file:
                old = file.read()
            with ReadOnlyFolder():
                program.press("Go")
                shown = desktop.wait_until(lambda: boxes(program), what="Go's box")
                self.assertEqual([text for _, text in shown], [BOX_TEXT])
                desktop.screenshot("settings-not-saved.png")
                answer(shown[0][0])
                received = count(program, "Received")
                desktop.wait_until(lambda: count(program, "Received") >= received + 2,
                                   what="the probes after the box")
                self.assertEqual(boxes(program), [], "one box for one Go")

                program.press("Exit")
                shown = desktop.wait_until(lambda: boxes(program), what="Exit's box")
                self.assertEqual([text for _, text in shown], [BOX_TEXT])
                answer(shown[0][0])
                code = program.ended(time.monotonic(), END_SECONDS, "Exit's box answered")
            self.assertEqual(code, 1)
            with open(desktop.SETTINGS) as file:
                self.assertEqual(file.read(), old, "the old file stays whole")


if __name__ == "__main__":
    unittest.main(verbosity=2)
