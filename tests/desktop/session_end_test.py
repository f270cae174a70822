# The desktop session's end, as a session manager tells it: "save yourself" on the way out,
# then "die". By the time the program answers that it has saved, its settings are saved as
# Exit saves them, whether or not the session lets it ask the user; then it ends with 0.
import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
import desktop  # noqa: E402

SESSION_MANAGER = os.path.join(os.path.dirname(desktop.PROGRAM), "tests", "session_standin")
END_SECONDS = 10


class SessionEnd(unittest.TestCase):
    STYLES = [("the user may not be asked", "none"), ("the user may be asked", "any")]

    def test_settings_are_saved_before_the_program_says_so(self):
        self.assertTrue(os.access(SESSION_MANAGER, os.X_OK),
                        "the stand-in session manager was not built (libsm-dev missing?)")
        for name, style in self.STYLES:
            with self.subTest(name):
                with open(desktop.SETTINGS, "w") as file:
                    file.write("[Default]\nHost=session.example\n")
                manager = subprocess.Popen([SESSION_MANAGER, style], stdin=subprocess.PIPE,
                                           stdout=subprocess.PIPE, text=True)
                address = manager.stdout.readline().strip()
                program = subprocess.Popen([desktop.PROGRAM],
                                           env=dict(os.environ, SESSION_MANAGER=address))
                manager.stdin.write(f"{program.pid}\n")
                manager.stdin.flush()
                steps = []
                at_saved = None
                for line in manager.stdout:
                    steps.append(line.strip())
                    if steps[-1] == "saved":
                        # The manager stopped the program before telling: nothing more can run.
                        at_saved = desktop.saved_settings()
                        os.kill(program.pid, signal.SIGCONT)
                try:
                    code = program.wait(END_SECONDS)
                finally:
                    desktop.stop(program)
                    desktop.stop(manager)
                self.assertEqual(steps[:3], ["registered", "save-yourself", "saved"])
                self.assertIsNotNone(at_saved)
                self.assertEqual(at_saved.get("Host"), "session.example")
                for key in ("Interval", "User", "TZ", "Alarm", "GoMin", "Hourly Rate", "Service"):
                    self.assertIn(key, at_saved, "saved by the time the program said so")
                self.assertEqual(code, 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
