# What a screen reader finds in the running program over the accessibility bus: the roles,
# names, states and relations of every control a person uses, the keyboard's way through them,
# and the changes of the result line and the counters as they happen.
import time
import unittest

import pyatspi

import desktop

SERVICES = ["Tovo", "DayTime", "Time", "Quote", "Finger", "Users"]
GROUPS = ["Settings", "Service", "Results", "Winsock version", "Statistics"]

# A label, what it labels (its role, and the text it shows when that is fixed) and whether the
# two share a row (else the label stands above).
LABELS = [
    ("Host Address or Name", pyatspi.ROLE_TEXT, None, False),
    ("Interval (Sec.)", pyatspi.ROLE_TEXT, None, False),
    ("Time Zone", pyatspi.ROLE_TEXT, None, False),
    ("User to Finger", pyatspi.ROLE_TEXT, None, False),
    ("Minimize at", pyatspi.ROLE_TEXT, None, True),
    ("Alarm at", pyatspi.ROLE_TEXT, None, True),
    ("Hourly rate", pyatspi.ROLE_TEXT, None, True),
    ("Sent", pyatspi.ROLE_LABEL, "0", True),
    ("Received", pyatspi.ROLE_LABEL, "0", True),
    ("Time on Line", pyatspi.ROLE_LABEL, "0", True),
    ("Online Charge", pyatspi.ROLE_LABEL, "$0.00", True),
]
# Texts the program changes, named by the group box around them.
BOXED = [
    ("Results", ""),
    ("Winsock version", "Wendle16 sockets 1.1 on Linux TCP/IP"),
]

# A Daytime probe of the loopback server, the dialog left open whatever the count.
DAYTIME_PROBE = {"Host": "127.0.0.1", "Service": "DayTime", "GoMin": "99", "Interval": "60"}


def state(accessible, which):
    return accessible.getState().contains(which)


def same_row(first, second):
    a = first.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    b = second.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return a.y < b.y + b.height and b.y < a.y + a.height


class WhatIsThere(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.program = desktop.Program(DAYTIME_PROBE).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.program.__exit__(None, None, None)

    def test_the_window_is_a_dialog_named_by_its_title(self):
        self.assertEqual(self.program.dialog.getRoleName(), "dialog")
        self.assertEqual(self.program.dialog.name, desktop.TITLE)

    def test_service_buttons_are_radio_buttons_with_their_checked_state(self):
        for name in SERVICES:
            with self.subTest(name):
                button = self.program.find(pyatspi.ROLE_RADIO_BUTTON, name)
                self.assertEqual(state(button, pyatspi.STATE_CHECKED), name == "DayTime")

    def test_service_buttons_are_labelled_by_their_group_box(self):
        for name in SERVICES:
            with self.subTest(name):
                button = self.program.find(pyatspi.ROLE_RADIO_BUTTON, name)
                group = desktop.relation_targets(button, pyatspi.RELATION_LABELLED_BY)
                self.assertEqual([(g.getRole(), g.name) for g in group],
                                 [(pyatspi.ROLE_PANEL, "Service")])

    def test_group_boxes_are_panels_named_by_their_captions(self):
        for caption in GROUPS:
            with self.subTest(caption):
                self.program.find(pyatspi.ROLE_PANEL, caption)

    def test_each_field_and_count_is_labelled_by_its_label(self):
        for caption, role, shows, beside in LABELS:
            with self.subTest(caption):
                label = self.program.find(pyatspi.ROLE_LABEL, caption)
                target = self.program.labelled(caption)
                self.assertEqual(target.getRole(), role, target.getRoleName())
                if shows is not None:
                    self.assertEqual(desktop.text_of(target), shows)
                back = desktop.relation_targets(target, pyatspi.RELATION_LABELLED_BY)
                self.assertEqual([other.name for other in back], [caption])
                if desktop.showing(label) and desktop.showing(target):
                    self.assertEqual(same_row(label, target), beside)

    def test_a_field_counting_hits_says_so_in_its_description(self):
        for caption in ["Minimize at", "Alarm at"]:
            with self.subTest(caption):
                field = self.program.labelled(caption)
                self.assertEqual(field.description, "hits")

    def test_changing_texts_are_labels_named_by_their_group_box(self):
        for caption, shows in BOXED:
            with self.subTest(caption):
                target = self.program.labelled(caption, pyatspi.ROLE_PANEL)
                self.assertEqual(target.getRole(), pyatspi.ROLE_LABEL, target.getRoleName())
                self.assertEqual(desktop.text_of(target), shows)
                self.assertEqual(target.name, shows)

    def test_a_label_reads_as_the_text_it_shows(self):
        for caption, *_ in LABELS:
            with self.subTest(caption):
                label = self.program.find(pyatspi.ROLE_LABEL, caption)
                self.assertEqual(desktop.text_of(label), caption)


class Opening(unittest.TestCase):
    def test_a_reader_hears_the_dialog_open_and_the_focus_on_its_first_control(self):
        events = []
        kinds = ["window:activate", "object:state-changed:focused"]
        pyatspi.Registry.registerEventListener(events.append, *kinds)
        self.addCleanup(pyatspi.Registry.deregisterEventListener, events.append, *kinds)
        with desktop.WindowManager(), desktop.Program(DAYTIME_PROBE):
            told = lambda: [(e.type, e.source.getRoleName(), e.source.name) for e in events
                            if e.type == "window:activate" or e.detail1 == 1]
            desktop.wait_until(lambda: len(told()) >= 2, what="the opening heard")
            self.assertEqual(told()[:2], [
                ("window:activate", "dialog", desktop.TITLE),
                ("object:state-changed:focused", "radio button", "Tovo"),
            ])


def tab_stops(program):
    """The controls Tab should reach, in order: a group of radio buttons is one stop, at its
    checked button."""
    stops = []
    for control in program.controls():
        usable = all(state(control, s) for s in
                     (pyatspi.STATE_FOCUSABLE, pyatspi.STATE_SHOWING, pyatspi.STATE_SENSITIVE))
        if not usable:
            continue
        if control.getRole() == pyatspi.ROLE_RADIO_BUTTON:
            if not state(control, pyatspi.STATE_CHECKED):
                continue
        stops.append(control.name)
    return stops


def focused_name(program):
    focused = program.focused()
    return focused.name if focused is not None else None


def press_and_follow(program, key):
    """Presses the key and answers where the focus went, once it has moved."""
    before = focused_name(program)
    desktop.press_key(key)
    return desktop.wait_until(lambda: (now := focused_name(program)) != before and now,
                              what=f"the focus to leave {before!r} on {key}")


def press_until_focused(program, key, name, presses=30):
    for _ in range(presses):
        if focused_name(program) == name:
            return program.focused()
        press_and_follow(program, key)
    raise AssertionError(f"{key} never reached {name!r}")


class Keyboard(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.manager = desktop.WindowManager().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.manager.__exit__(None, None, None)

    def setUp(self):
        self.server = desktop.DaytimeServer().__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)
        self.program = desktop.Program(DAYTIME_PROBE).__enter__()
        self.addCleanup(self.program.__exit__, None, None, None)
        desktop.wait_until(self.program.focused, what="the focus in the dialog")

    def heard(self):
        events = []
        listener = events.append
        kinds = ["object:property-change:accessible-name", "object:text-changed",
                 "object:state-changed:checked"]
        pyatspi.Registry.registerEventListener(listener, *kinds)
        self.addCleanup(pyatspi.Registry.deregisterEventListener, listener, *kinds)
        return events

    def test_tab_reaches_every_control_in_turn(self):
        stops = tab_stops(self.program)
        for name in ["DayTime", "Host Address or Name", "Interval (Sec.)", "Go", "Help"]:
            self.assertIn(name, stops)
        # From the field after the radio buttons, which Tab then enters at the checked one.
        first = stops.index("Host Address or Name")
        stops = stops[first:] + stops[:first]
        press_until_focused(self.program, "Tab", stops[0])
        reached = [focused_name(self.program)]
        for _ in stops:
            reached.append(press_and_follow(self.program, "Tab"))
        self.assertEqual(reached, stops + stops[:1])

    def test_arrows_move_through_the_radio_group_and_check_as_they_go(self):
        press_until_focused(self.program, "Tab", "DayTime")
        events = self.heard()
        for key, name in [("Right", "Time"), ("Right", "Tovo"), ("Left", "Time")]:
            with self.subTest(key + " to " + name):
                desktop.press_key(key)
                button = desktop.wait_until(
                    lambda: (f := self.program.focused()) is not None and f.name == name and f,
                    what=name + " focused")
                self.assertEqual(button.getRole(), pyatspi.ROLE_RADIO_BUTTON)
                desktop.wait_until(lambda: state(button, pyatspi.STATE_CHECKED),
                                   what=name + " checked")
                checked = [n for n in SERVICES if state(
                    self.program.find(pyatspi.ROLE_RADIO_BUTTON, n), pyatspi.STATE_CHECKED)]
                self.assertEqual(checked, [name])
        desktop.pump(0.3)
        news = [(e.source.name, e.detail1) for e in events
                if e.type.startswith("object:state-changed:checked")]
        self.assertIn(("Time", 1), news)
        self.assertIn(("Tovo", 1), news)

    def test_space_presses_go_and_the_changes_are_heard(self):
        press_until_focused(self.program, "Tab", "Go")
        events = self.heard()
        desktop.press_key("space")
        line = self.program.labelled("Results", pyatspi.ROLE_PANEL)
        reply = desktop.DaytimeServer.LINE.decode().strip()
        desktop.wait_until(lambda: reply in line.name, what="the reply on the result line")
        sent = self.program.labelled("Sent")
        received = self.program.labelled("Received")
        desktop.wait_until(
            lambda: desktop.text_of(sent) == "1" and desktop.text_of(received) == "1",
            what="the counts")
        desktop.pump(0.3)
        names = [(e.source.getRoleName(), e.source.name) for e in events
                 if e.type == "object:property-change:accessible-name"]
        inserted = [e.any_data for e in events if e.type.startswith("object:text-changed:insert")
                    and e.source.getRole() == pyatspi.ROLE_LABEL]
        self.assertTrue(any(reply in str(text) for _, text in names), names)
        self.assertIn(("label", "1"), names)
        self.assertTrue(any(reply in str(text) for text in inserted), inserted)
        self.assertIn("1", inserted)


REPLY = "Time from 127.0.0.1: " + desktop.DaytimeServer.LINE.decode().strip()
REFUSED = ("Had to Stop - Winsock error #10061 CONNECTION REFUSED BY HOST: Couldn't connect "
           "socket. Please connect first")
POLITE, ASSERTIVE = 1, 2


class Announcements(unittest.TestCase):
    """What readers rely on to hear the result line, which never has the focus: each new result
    once, as an announcement with its politeness to a reader that listens for those, and else as
    a new description of the focused control, its own description told again after it (what
    Orca 43 speaks). The line reads as an error while it is red."""

    @classmethod
    def setUpClass(cls):
        cls.manager = desktop.WindowManager().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.manager.__exit__(None, None, None)

    # name | the event the reader listens for | what it is told, in order
    ROWS = [
        ("a reader that listens for announcements", "object:announcement",
         [(REPLY, POLITE), (REFUSED, ASSERTIVE)]),
        ("a reader that does not, as Orca 43", "object:property-change:accessible-description",
         [(REPLY, 0), ("", 0), (REFUSED, 0), ("", 0)]),
    ]

    def test_each_new_result_is_told_once_an_error_assertively(self):
        for name, kind, expected in self.ROWS:
            with self.subTest(name), desktop.DaytimeServer() as server, \
                    desktop.Program(DAYTIME_PROBE) as program:
                events = []
                pyatspi.Registry.registerEventListener(events.append, kind)
                try:
                    desktop.wait_until(program.focused, what="the focus in the dialog")
                    # The toolkit's own description changes (of the line's) tell no text.
                    told = lambda: [(e.any_data, e.detail1) for e in events
                                    if isinstance(e.any_data, str)]
                    line = program.labelled("Results", pyatspi.ROLE_PANEL)
                    program.press("Go")
                    desktop.wait_until(lambda: told()[:1] == expected[:1],
                                       what=f"the reply told, not {told()}")
                    self.assertEqual(line.description, "")
                    server.close()
                    program.press("Stop")
                    program.press("Go")
                    desktop.wait_until(lambda: REFUSED in [text for text, _ in told()],
                                       what=f"the refusal told, not {told()}")
                    desktop.pump(1.5)
                    self.assertEqual(told(), expected)
                    self.assertEqual(line.description, "Error")
                finally:
                    pyatspi.Registry.deregisterEventListener(events.append, kind)


class Fields(unittest.TestCase):
    """A field reads as its whole text: one run of attributes over all of it, never a run of no
    characters, and the selection that is really there."""

    def test_each_field_reads_whole(self):
        with desktop.WindowManager(), desktop.Program(DAYTIME_PROBE) as program:
            desktop.wait_until(program.focused, what="the focus in the dialog")
            # caption | its text
            for caption, shown in [("Host Address or Name", "127.0.0.1"),
                                   ("Interval (Sec.)", "60")]:
                with self.subTest(caption):
                    field = press_until_focused(program, "Tab", caption)
                    text = field.queryText()
                    self.assertEqual(desktop.text_of(field), shown)
                    runs = {tuple(text.getAttributeRun(offset, False)[1:])
                            for offset in range(text.characterCount)}
                    self.assertEqual(runs, {(0, len(shown))})
                    desktop.wait_until(lambda: text.getNSelections() == 1, what="the selection")
                    self.assertEqual(text.getSelection(0), (0, len(shown)))


def help_window(program):
    """The help window, while it is shown."""
    for application in pyatspi.Registry.getDesktop(0):
        if application is None or application.get_process_id() != program.process.pid:
            continue
        for window in application:
            if window is not None and window.name == "Wendle16 Help" and desktop.showing(window):
                return window
    return None


class Keys(unittest.TestCase):
    """The dialog's keys, pressed on the keyboard: each does what a click of its button does,
    nothing where the button is disabled; the help window they open is a document window that
    Esc and Ctrl+W close."""

    @classmethod
    def setUpClass(cls):
        cls.manager = desktop.WindowManager().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.manager.__exit__(None, None, None)

    def setUp(self):
        self.server = desktop.DaytimeServer().__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)
        self.program = desktop.Program(DAYTIME_PROBE).__enter__()
        self.addCleanup(self.program.__exit__, None, None, None)
        desktop.wait_until(self.program.focused, what="the focus in the dialog")

    def test_go_and_stop(self):
        go = self.program.find(pyatspi.ROLE_PUSH_BUTTON, "Go")
        sent = self.program.labelled("Sent")
        on_line = self.program.labelled("Time on Line")
        # name | key | whether Go is enabled after it | Sent after it
        rows = [
            ("Alt+G presses Go", "Alt+G", False, "1"),
            ("Alt+G on the disabled Go does nothing", "Alt+G", False, "1"),
            ("Alt+S presses Stop", "Alt+S", True, "1"),
        ]
        for name, key, enabled, count in rows:
            with self.subTest(name):
                running = desktop.text_of(on_line)
                desktop.press_key(key)
                desktop.wait_until(lambda: state(go, pyatspi.STATE_SENSITIVE) == enabled,
                                   what="Go " + ("enabled" if enabled else "disabled"))
                desktop.wait_until(lambda: desktop.text_of(sent) == count, what="Sent " + count)
                if name.endswith("does nothing"):
                    desktop.pump(1.2)
                    self.assertNotEqual(desktop.text_of(on_line), "0", "the run started again")
                    self.assertNotEqual(desktop.text_of(on_line), running, "the run stopped")
        self.assertEqual(go.queryAction().getKeyBinding(0), "Alt+G")

    def test_help_opens_as_a_document_and_closes(self):
        # key that opens it | key that closes it
        for opens, closes in [("Alt+H", "Escape"), ("F1", "Ctrl+W")]:
            with self.subTest(opens + " then " + closes):
                desktop.press_key(opens)
                window = desktop.wait_until(lambda: help_window(self.program),
                                            what="the help window after " + opens)
                self.assertEqual(window.getRole(), pyatspi.ROLE_FRAME, window.getRoleName())
                page = window[0]
                self.assertEqual((page.getRole(), page.name),
                                 (pyatspi.ROLE_DOCUMENT_FRAME, "Wendle16 Help"))
                desktop.wait_until(lambda: state(page, pyatspi.STATE_FOCUSED), what="the page")
                text = page.queryText()
                self.assertEqual(text.caretOffset, 0)
                # Read by the caret line by line as shown: the first paragraph's lines.
                heading, _, end = text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)
                self.assertEqual((heading.strip(), heading[-1]), ("Wendle16 Help", "\n"))
                line, start, _ = text.getTextAtOffset(end, pyatspi.TEXT_BOUNDARY_LINE_START)
                self.assertTrue(line.startswith("Wendle16 keeps an eye on one Internet host."))
                self.assertEqual(start, end)
                self.assertNotIn("\n", line)
                paragraph = text.getText(end, text.characterCount).split("\n")[0]
                self.assertLess(len(line), len(paragraph), "a paragraph read as one line")
                desktop.press_key(closes)
                desktop.wait_until(lambda: help_window(self.program) is None,
                                   what="the help window gone after " + closes)

    def test_alt_x_exits_and_saves(self):
        self.program.put("Host Address or Name", "127.0.0.7")
        desktop.press_key("Alt+X")
        self.assertEqual(self.program.ended(time.monotonic(), 5, "Alt+X"), 0)
        self.assertEqual(desktop.saved_settings()["Host"], "127.0.0.7")


if __name__ == "__main__":
    unittest.main(verbosity=2)
