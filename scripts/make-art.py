#!/usr/bin/env python3
"""Writes the program's button faces (resources/1200.xpm ... 5203.xpm) and its icon
(resources/wendle.xpm) as 16-colour XPM text.

Each button comes in three faces: up (1xxx), pressed (3xxx: the picture sunk by one pixel,
edge sunk) and focused (5xxx: the up face with its word underlined in red). Run it from
anywhere; it writes beside itself in ../resources. The XPMs it writes are committed, and are
what a reader edits when a single pixel needs mending.
"""

import os

# The classic 16-colour palette; one XPM character for each colour.
PALETTE = [
    ("k", "#000000"), ("r", "#800000"), ("g", "#008000"), ("y", "#808000"),
    ("n", "#000080"), ("p", "#800080"), ("t", "#008080"), (".", "#C0C0C0"),
    ("d", "#808080"), ("R", "#FF0000"), ("G", "#00FF00"), ("Y", "#FFFF00"),
    ("B", "#0000FF"), ("M", "#FF00FF"), ("C", "#00FFFF"), ("w", "#FFFFFF"),
]
TRANSPARENT = " "

WIDTH, HEIGHT = 64, 32
FACE = "."  # the light gray of a button face

# A bold pixel font: capitals 9 rows high, small letters 6, descenders 2 more.
# Rows run from the cap line (row 0) to the bottom of the descender (row 10).
GLYPHS = {
    "H": ["##...##", "##...##", "##...##", "##...##", "#######", "#######", "##...##",
          "##...##", "##...##"],
    "G": [".#####.", "##...##", "##.....", "##.....", "##.####", "##...##", "##...##",
          "##..###", ".####.#"],
    "S": [".#####.", "##...##", "##.....", "###....", ".#####.", "....###", ".....##",
          "##...##", ".#####."],
    "E": ["######", "##....", "##....", "##....", "#####.", "##....", "##....", "##....",
          "######"],
    "e": ["", "", "", ".####.", "##..##", "######", "##....", "##..##", ".####."],
    "l": ["##"] * 9,
    "p": ["", "", "", "#####.", "##..##", "##..##", "##..##", "##..##", "#####.", "##....",
          "##...."],
    "o": ["", "", "", ".####.", "##..##", "##..##", "##..##", "##..##", ".####."],
    "t": ["", ".##..", ".##..", "#####", ".##..", ".##..", ".##..", ".##..", "..###"],
    "x": ["", "", "", "##..##", "##..##", ".####.", ".####.", "##..##", "##..##"],
    "i": ["##", "##", "", "##", "##", "##", "##", "##", "##"],
}
CAP_TOP = 10  # the row of the words' cap line on an up face
BASELINE_ROW = CAP_TOP + 8
UNDERLINE_ROW = CAP_TOP + 13
WORD_LEFT, WORD_RIGHT = 27, 60  # the words are centred between these columns


class Canvas:
    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, left, top, right, bottom, colour):
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.set(x, y, colour)

    def frame(self, left, top, right, bottom, colour):
        for x in range(left, right + 1):
            self.set(x, top, colour)
            self.set(x, bottom, colour)
        for y in range(top, bottom + 1):
            self.set(left, y, colour)
            self.set(right, y, colour)

    def pattern(self, left, top, rows, colours):
        """Draws rows of text in which each character names a colour key of `colours`;
        characters not in it are left as they are."""
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch in colours:
                    self.set(left + dx, top + dy, colours[ch])


def glyph_width(c):
    return max(len(row) for row in GLYPHS[c])


def draw_word(canvas, word, dx, dy, underline):
    width = sum(glyph_width(c) for c in word) + len(word) - 1
    x = WORD_LEFT + (WORD_RIGHT - WORD_LEFT + 1 - width) // 2 + dx
    left = x
    for c in word:
        canvas.pattern(x, CAP_TOP + dy, GLYPHS[c], {"#": "k"})
        x += glyph_width(c) + 1
    if underline:
        for ux in range(left - 1, left + width + 1):
            canvas.set(ux, UNDERLINE_ROW + dy, "R")


# Pictures: each draws into the left part of the face, moved by (dx, dy).

QUESTION_MARK = [
    "....######....",
    "..##########..",
    ".####....####.",
    ".###......###.",
    ".###......###.",
    "..........###.",
    ".........####.",
    "........####..",
    ".......####...",
    "......####....",
    "......###.....",
    "......###.....",
    "......###.....",
    "..............",
    "..............",
    "......###.....",
    "......###.....",
    "......###.....",
]


def draw_help(canvas, dx, dy):
    # A shadow of dark red one pixel down and right gives the mark its depth.
    canvas.pattern(7 + dx, 7 + dy, QUESTION_MARK, {"#": "r"})
    canvas.pattern(6 + dx, 6 + dy, QUESTION_MARK, {"#": "R"})


LAMP = [".####.", "######", "######", "######", "######", ".####."]


def draw_traffic_light(canvas, dx, dy, lit):
    left, top, right, bottom = 10 + dx, 3 + dy, 21 + dx, 26 + dy
    # The pole and its foot, then the housing with its lamps.
    canvas.rect(15 + dx, bottom + 1, 16 + dx, 28 + dy, "d")
    canvas.rect(12 + dx, 28 + dy, 19 + dx, 28 + dy, "d")
    canvas.rect(left, top, right, bottom, "k")
    canvas.frame(left + 1, top + 1, right - 1, bottom - 1, "d")
    lamps = [("red", "R", "r"), ("yellow", "Y", "y"), ("green", "G", "g")]
    for index, (name, bright, dim) in enumerate(lamps):
        lamp_left, lamp_top = left + 3, top + 2 + index * 7
        canvas.pattern(lamp_left, lamp_top, LAMP, {"#": bright if name == lit else dim})
        if name == lit:
            # A glint shows the lamp is burning.
            canvas.set(lamp_left + 1, lamp_top + 1, "w")
            canvas.set(lamp_left + 2, lamp_top + 1, "w")
            canvas.set(lamp_left + 1, lamp_top + 2, "w")


def draw_go(canvas, dx, dy):
    draw_traffic_light(canvas, dx, dy, "green")


def draw_stop(canvas, dx, dy):
    draw_traffic_light(canvas, dx, dy, "red")


def draw_exit(canvas, dx, dy):
    left, top, right, bottom = 7 + dx, 3 + dy, 21 + dx, 27 + dy
    # A dark gray jamb around a blue leaf with two raised panels and a brass knob, on a
    # threshold; the leaf's light edge is on the side the light comes from.
    canvas.rect(left - 2, bottom + 1, right + 2, bottom + 1, "d")
    canvas.rect(left - 1, top - 1, right + 1, bottom, "d")
    canvas.rect(left, top, right, bottom, "k")
    canvas.rect(left + 1, top + 1, right - 1, bottom, "B")
    canvas.rect(left + 1, top + 1, left + 1, bottom, "C")
    for panel_top, panel_bottom in ((top + 3, top + 10), (top + 14, bottom - 3)):
        canvas.rect(left + 4, panel_top, right - 4, panel_top, "C")
        canvas.rect(left + 4, panel_top, left + 4, panel_bottom, "C")
        canvas.rect(left + 4, panel_bottom, right - 4, panel_bottom, "n")
        canvas.rect(right - 4, panel_top, right - 4, panel_bottom, "n")
    canvas.rect(right - 3, top + 11, right - 2, top + 12, "Y")
    canvas.set(right - 2, top + 12, "y")


BUTTONS = [
    (200, "Help", draw_help),
    (201, "Go", draw_go),
    (202, "Stop", draw_stop),
    (203, "Exit", draw_exit),
]


def raised_edge(canvas):
    # A black rim; inside it light falls from the top left: white there, and a two-pixel
    # dark gray shadow along the bottom and the right.
    w, h = canvas.width, canvas.height
    canvas.frame(0, 0, w - 1, h - 1, "k")
    canvas.rect(1, 1, w - 2, 1, "w")
    canvas.rect(1, 1, 1, h - 2, "w")
    for i in (1, 2):
        canvas.rect(i, h - 1 - i, w - 2, h - 1 - i, "d")
        canvas.rect(w - 1 - i, i, w - 1 - i, h - 2, "d")


def sunk_edge(canvas):
    # Pressed in: the shadow moves to the top left and the highlight is gone.
    w, h = canvas.width, canvas.height
    canvas.frame(0, 0, w - 1, h - 1, "k")
    canvas.rect(1, 1, w - 2, 1, "d")
    canvas.rect(1, 1, 1, h - 2, "d")


def face(word, picture, pressed, focused):
    canvas = Canvas(WIDTH, HEIGHT, FACE)
    shift = 1 if pressed else 0
    picture(canvas, shift, shift)
    draw_word(canvas, word, shift, shift, focused)
    if pressed:
        sunk_edge(canvas)
    else:
        raised_edge(canvas)
    return canvas


def draw_clock(canvas, left, top, size):
    # A round white face with a black rim, ticks at the quarters, and the hands at three.
    centre = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            distance = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5
            if distance <= centre + 0.5:
                canvas.set(left + x, top + y, "k" if distance > centre - 0.7 else "w")
    middle = size // 2
    for x, y in ((middle - 1, 2), (middle, 2), (middle - 1, size - 3), (middle, size - 3),
                 (2, middle - 1), (2, middle), (size - 3, middle - 1), (size - 3, middle)):
        canvas.set(left + x, top + y, "k")
    canvas.rect(left + middle - 1, top + 4, left + middle, top + middle, "n")
    canvas.rect(left + middle - 1, top + middle - 1, left + size - 6, top + middle, "n")
    canvas.set(left + middle - 1, top + middle - 1, "R")


GLOBE = [
    ".....nnnnn.....",
    "...nnBBBBBnn...",
    "..nBCCBBGGBBn..",
    ".nBCBGGBGGGGBn.",
    ".nBBGGGGBGGBBn.",
    "nBBBGGGGBBBBBBn",
    "nBBBBGGBBBBGGBn",
    "nBBBBBGBBBGGGBn",
    "nBBBBBGGBBGGGBn",
    "nBBBBBBGBBBGBBn",
    ".nBBBBBGBBBBBn.",
    ".nBBBBBBBBBBBn.",
    "..nBBBBBBBBBn..",
    "...nnBBBBBnn...",
    ".....nnnnn.....",
]

BOLT = [
    "......kkk",
    ".....kYYk",
    "....kYYk.",
    "...kYYk..",
    "..kYYkkkk",
    ".kYYYYYYk",
    "kkkkkYYk.",
    "....kYk..",
    "...kYk...",
    "...kYk...",
    "..kYk....",
    "..kk.....",
]


def icon():
    canvas = Canvas(32, 32, TRANSPARENT)
    # A cable from the clock down to the globe: the probe's line to the network.
    canvas.rect(7, 16, 8, 23, "d")
    canvas.rect(7, 22, 17, 23, "d")
    draw_clock(canvas, 0, 0, 16)
    canvas.pattern(17, 17, GLOBE, {c: c for c, _ in PALETTE if c != "."})
    canvas.pattern(20, 2, BOLT, {"k": "k", "Y": "Y"})
    return canvas


def write_xpm(path, name, canvas, transparent):
    colours = [f'"{c} c {v}",' for c, v in PALETTE]
    if transparent:
        colours.append(f'"{TRANSPARENT} c None",')
    lines = ["/* XPM */", f"static const char* {name}[] = {{",
             f'"{canvas.width} {canvas.height} {len(colours)} 1",']
    lines += colours
    rows = ['"' + "".join(row) + '"' for row in canvas.pixels]
    lines += [row + "," for row in rows[:-1]] + [rows[-1]]
    lines.append("};")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def main():
    resources = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    for control, word, picture in BUTTONS:
        for offset, pressed, focused in ((1000, False, False), (3000, True, False),
                                         (5000, False, True)):
            number = control + offset
            write_xpm(os.path.join(resources, f"{number}.xpm"), f"face_{number}",
                      face(word, picture, pressed, focused), False)
    write_xpm(os.path.join(resources, "wendle.xpm"), "wendle", icon(), True)


if __name__ == "__main__":
    main()
