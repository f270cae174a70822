# The dialog opens centred on the screen: its whole frame, title bar included, when a window
# manager frames it; the window itself on a bare X server.
import contextlib
import unittest

import desktop


def settled_frame():
    """The window and its frame once the window manager has stopped moving them."""
    last = None
    for _ in range(50):
        geometry = desktop.geometry_of(desktop.TITLE)
        if geometry == last:
            return geometry
        last = geometry
        desktop.pump(0.1)
    return last


def centred(width, height):
    """Where the dialog puts a window of that size: left edge on a multiple of 8 pixels."""
    screen_width, screen_height = desktop.SCREEN
    return ((screen_width - width) // 2 + 4) & ~7, (screen_height - height) // 2


class Centring(unittest.TestCase):
    CASES = [
        # name, desktop around the program, a frame wider and taller than the window
        ("bare X server", contextlib.nullcontext, False),
        ("openbox", desktop.WindowManager, True),
    ]

    def test_the_frame_is_centred_on_the_screen(self):
        for name, around, framed in self.CASES:
            with self.subTest(name), around(), desktop.Program():
                window, (x, y, width, height) = settled_frame()
                desktop.screenshot(f"desktop-{name.replace(' ', '-')}.png")
                self.assertEqual(framed, (width, height) != window[2:], (window, width, height))
                want_x, want_y = centred(width, height)
                self.assertLessEqual(abs(x - want_x), 1, f"frame at x {x}, centred at {want_x}")
                self.assertLessEqual(abs(y - want_y), 1, f"frame at y {y}, centred at {want_y}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
