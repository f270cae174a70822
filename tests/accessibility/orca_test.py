# The real screen reader on the real program: Debian's Orca speaking through speech-dispatcher,
# whose output module writes each thing it is given to say to a file, on the test's display and
# accessibility bus. Keys move the focus and press Go against Debian's inetd, against port 23
# where nothing listens and for a name that does not resolve; each step says what Orca must
# have said. Orca's own record (its debug log) and what it said are kept as artefacts.
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import desktop

ORCA = shutil.which("orca")
SPEECH_DISPATCHER = shutil.which("speech-dispatcher")
HEARD_SECONDS = 15  # Orca says what a step brings within this
# After a step, what is said meanwhile is heard too: a result said twice would be said by then.
SETTLE_SECONDS = 2.5
SETTINGS = {"Host": "127.0.0.1", "Service": "DayTime", "Interval": "30", "GoMin": "99",
            "TZ": "PST8PDT"}

# speech-dispatcher with one output module, the generic one, whose "synthesis" appends the
# words to a file; ALSA's null device stands for the sound card.
SPEECHD_CONF = """\
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "written" "sd_generic" "written.conf"
DefaultModule written
"""
WRITTEN_CONF = """\
GenericExecuteSynth "printf '%s\\\\n' \\'$DATA\\' >> {spoken}"
GenericLanguage "en" "en" "utf-8"
AddVoice "en" "MALE1" "written"
"""


class SpeechDispatcher:
    """speech-dispatcher on a socket of the test's own, everything it writes in its folder."""

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="wendle-speech-")
        self.spoken = os.path.join(self.folder, "spoken.txt")
        self.socket = os.path.join(self.folder, "speechd.sock")
        config = os.path.join(self.folder, "config")
        os.makedirs(os.path.join(config, "modules"))
        with open(os.path.join(config, "speechd.conf"), "w") as file:
            file.write(SPEECHD_CONF)
        with open(os.path.join(config, "modules", "written.conf"), "w") as file:
            file.write(WRITTEN_CONF.format(spoken=self.spoken))
        self.environment = dict(os.environ, HOME=self.folder, XDG_RUNTIME_DIR=self.folder,
                                XDG_CACHE_HOME=self.folder, XDG_CONFIG_HOME=self.folder)
        self.process = subprocess.Popen(
            [SPEECH_DISPATCHER, "--run-single", "--timeout", "0", "--config-dir", config,
             "--socket-path", self.socket, "--log-dir", self.folder],
            env=self.environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        desktop.wait_until(self._listening, what="speech-dispatcher's socket")
        return self

    def _listening(self):
        if self.process.poll() is not None:
            raise AssertionError(f"speech-dispatcher ended with {self.process.returncode}")
        return os.path.exists(self.socket)

    def said(self):
        """Each thing said so far, in order."""
        if not os.path.exists(self.spoken):
            return []
        with open(self.spoken, encoding="utf-8", errors="replace") as file:
            return [line.rstrip("\n") for line in file]

    def __exit__(self, *exc):
        desktop.stop(self.process)
        shutil.copy(self.spoken, os.path.join(desktop.ARTEFACTS, "orca-spoken.txt"))
        shutil.rmtree(self.folder, ignore_errors=True)


class Orca:
    """Orca with its settings and record in a folder of its own, speaking through speech."""

    def __init__(self, speech):
        self.speech = speech

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="wendle-orca-")
        self.log = os.path.join(self.folder, "orca-debug.log")
        environment = dict(os.environ, HOME=self.folder, XDG_DATA_HOME=self.folder,
                           XDG_CONFIG_HOME=self.folder, XDG_CACHE_HOME=self.folder,
                           SPEECHD_ADDRESS="unix_socket:" + self.speech.socket)
        self.process = subprocess.Popen([ORCA, "--debug-file=" + self.log], env=environment,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        desktop.wait_until(lambda: "Screen reader on." in self.speech.said(), HEARD_SECONDS,
                           what="Orca to say it is on")
        return self

    def __exit__(self, *exc):
        desktop.stop(self.process)
        if os.path.exists(self.log):
            shutil.copy(self.log, os.path.join(desktop.ARTEFACTS, "orca-debug.log"))
        shutil.rmtree(self.folder, ignore_errors=True)


RESULT = "Time from 127.0.0.1: "
REFUSED = ("Had to Stop - Winsock error #10061 CONNECTION REFUSED BY HOST: Couldn't connect "
           "socket. Please connect first")
UNRESOLVED = "Couldn't resolve host name or address nowhere.invalid. Please connect first"
CLOCK = re.compile(r"\b\d\d:\d\d:\d\d\b$")  # a time on line said alone

# name | what the person does (keys, or a text typed) | what Orca says then, in order | a
# result that it says exactly once
STEPS = [
    ("the dialog opens with the focus on the first service", [],
     ["Wendle16 v" + os.environ["WENDLE_VERSION"] + " dialog", "Tovo", "not selected radio button"],
     None),
    ("the right arrow moves to DayTime and checks it", ["Right"],
     ["DayTime", "selected radio button"], None),
    ("Tab reads the host field: its label, its whole text, selected", ["Tab"],
     ["Host Address or Name text", "127.0.0.1 selected"], None),
    ("Tab reads the interval", ["Tab"], ["Interval (Sec.) text", "30 selected"], None),
    ("Tab reaches Go", ["Tab"], ["Go push button"], None),
    ("Space presses Go: the focus moves to Stop, and inetd's date is heard once", ["space"],
     ["Stop push button", RESULT], RESULT),
    ("flat review reads the counts beside their captions, and the time on line",
     ["Shift+Tab", "Shift+Tab", "KP_Up", "KP_Home"],
     ["Host Address or Name text", "127.0.0.1 1 Received", "1 Sent Time on Line 00:00:0"], None),
    ("Alt+S stops, Shift+Tab goes back to the services and the left arrow picks Tovo",
     ["Alt+S", "Shift+Tab", "Left"], ["Tovo", "selected radio button"], None),
    ("Alt+G probes port 23, where nothing listens: the refusal is heard once", ["Alt+G"],
     [REFUSED], REFUSED),
    ("a name that does not resolve: the failure is heard once",
     ["Shift+Tab", "Tab", "nowhere.invalid", "Alt+G"], [UNRESOLVED], UNRESOLVED),
    ("F1 opens the help, a document", ["F1"],
     ["Wendle16 Help frame", "Wendle16 Help read only document frame Wendle16 Help"], None),
    ("the caret reads the page line by line", ["Down", "Down"],
     ["Wendle16 keeps an eye on one Internet host.", "short connection to the host"], None),
    ("Tab reaches a link, Enter follows it", ["Tab", "Tab", "Return"],
     ["Getting started, link", "Host Address or Name, link", "Host Address or Name"], None),
    ("Say All reads on from the caret", ["KP_Add"],
     ["The host to probe: a name such as time.nist.gov", "Interval (Sec.)"], None),
    ("Esc closes the help and the dialog is back", ["Escape"],
     ["Wendle16 v" + os.environ["WENDLE_VERSION"] + " dialog"], None),
]


def spoken_text(said):
    """What was said as one text, a line for each thing said. speech-dispatcher cuts a long
    message at its sentences, and each piece after the first begins with the space after the
    sentence before it."""
    return "".join(piece if piece.startswith(" ") else "\n" + piece for piece in said)


def contains_in_order(text, phrases):
    """Whether each phrase is part of the text, each after the one before."""
    at = 0
    for phrase in phrases:
        at = text.find(phrase, at)
        if at < 0:
            return False
        at += len(phrase)
    return True


class WhatOrcaSays(unittest.TestCase):
    def setUp(self):
        missing = [name for name, path in (("orca", ORCA),
                                           ("speech-dispatcher", SPEECH_DISPATCHER)) if not path]
        if missing:
            self.skipTest(" and ".join(missing) + " not installed (scripts/test-packages.txt "
                          "lists them); the events Orca relies on are checked by "
                          "screen_reader_test.py")

    def test_each_step_is_heard(self):
        with desktop.WindowManager(), desktop.Inetd("127.0.0.1:daytime"), \
                SpeechDispatcher() as speech, Orca(speech), desktop.Program(SETTINGS) as program:
            desktop.wait_until(program.focused, what="the focus in the dialog")
            for name, actions, phrases, once in STEPS:
                with self.subTest(name):
                    before = len(speech.said())
                    for action in actions:
                        if action in desktop.KEYS or "+" in action or len(action) == 1:
                            desktop.press_key(action)
                        else:
                            desktop.type_text(action)
                        desktop.pump(0.6)
                    heard = lambda: spoken_text(speech.said()[before:])
                    try:
                        desktop.wait_until(lambda: contains_in_order(heard(), phrases),
                                           HEARD_SECONDS, what=f"Orca to say {phrases}")
                    except AssertionError:
                        self.fail(f"Orca said {heard()}, not {phrases} in this order")
                    desktop.pump(SETTLE_SECONDS)
                    print(f"{name}: Orca said {heard().splitlines()[1:]}")
                    if once is not None:
                        self.assertEqual(heard().count(once), 1, heard())
                    if "flat review" not in name:
                        ticks = [line for line in heard().splitlines() if CLOCK.search(line)]
                        self.assertEqual(ticks, [], "the time on line announced")


if __name__ == "__main__":
    unittest.main(verbosity=2)
