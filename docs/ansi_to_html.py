#!/usr/bin/env python3
"""Turns a colour capture of an 80x25 terminal (tmux capture-pane -e -p) into
an HTML page of fixed-size cells, for a headless browser to photograph.

Usage: ansi_to_html.py CAPTURE HTML [COLUMNS ROWS]

Only SGR sequences are expected (tmux writes nothing else with -e). Colours use
the VGA palette, so the picture looks like the text screen it imitates.
"""
import html
import re
import sys

# ANSI colour order (black, red, green, brown, blue, magenta, cyan, grey), then the bright ones.
PALETTE = [
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
]
DEFAULT_FG = 7
DEFAULT_BG = 0
CELL_WIDTH = 10
CELL_HEIGHT = 20
SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def xterm_256(n):
    """A colour of the 256-colour cube or grey ramp as #rrggbb."""
    if n < 16:
        return PALETTE[n]
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return "#%02x%02x%02x" % (steps[n // 36], steps[(n // 6) % 6], steps[n % 6])
    level = 8 + (n - 232) * 10
    return "#%02x%02x%02x" % (level, level, level)


class Pen:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg = None  # None: the terminal's default
        self.bg = None
        self.bold = False
        self.reverse = False

    def apply(self, params):
        codes = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0:
                self.reset()
            elif c == 1:
                self.bold = True
            elif c == 22:
                self.bold = False
            elif c == 7:
                self.reverse = True
            elif c == 27:
                self.reverse = False
            elif 30 <= c <= 37:
                self.fg = PALETTE[c - 30]
            elif 90 <= c <= 97:
                self.fg = PALETTE[c - 90 + 8]
            elif c == 39:
                self.fg = None
            elif 40 <= c <= 47:
                self.bg = PALETTE[c - 40]
            elif 100 <= c <= 107:
                self.bg = PALETTE[c - 100 + 8]
            elif c == 49:
                self.bg = None
            elif c in (38, 48) and i + 1 < len(codes):
                if codes[i + 1] == 5 and i + 2 < len(codes):
                    colour = xterm_256(codes[i + 2])
                    i += 2
                elif codes[i + 1] == 2 and i + 4 < len(codes):
                    colour = "#%02x%02x%02x" % tuple(codes[i + 2:i + 5])
                    i += 4
                else:
                    colour = None
                    i += 1
                if c == 38:
                    self.fg = colour
                else:
                    self.bg = colour
            # blink (5), underline (4) and the rest do not change the picture
            i += 1

    def colours(self):
        fg = self.fg or PALETTE[DEFAULT_FG]
        # Bold on a plain colour brightens it, as VGA text mode does.
        if self.bold and fg in PALETTE[:8]:
            fg = PALETTE[PALETTE.index(fg) + 8]
        bg = self.bg or PALETTE[DEFAULT_BG]
        return (bg, fg) if self.reverse else (fg, bg)


def parse(capture, columns, rows):
    grid = [[(" ", PALETTE[DEFAULT_FG], PALETTE[DEFAULT_BG])] * columns for _ in range(rows)]
    pen = Pen()
    for row, line in enumerate(capture.split("\n")[:rows]):
        column = 0
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                pen.apply(m.group(1))
                pos = m.end()
                continue
            ch = line[pos]
            pos += 1
            if ch == "\x1b" or ch == "\r":
                continue
            if column < columns:
                fg, bg = pen.colours()
                grid[row][column] = (ch, fg, bg)
            column += 1
        # tmux leaves out trailing blanks; they take the colours in force at the line end.
        fg, bg = pen.colours()
        for rest in range(column, columns):
            grid[row][rest] = (" ", fg, bg)
    return grid


def to_html(grid, columns, rows):
    out = [
        "<!DOCTYPE html><html><head><meta charset='utf-8'><style>",
        "html,body{margin:0;padding:0;background:#000;overflow:hidden}",
        ".s{width:%dpx;height:%dpx;font:16px/%dpx 'DejaVu Sans Mono','Liberation Mono',monospace;"
        "}" % (columns * CELL_WIDTH, rows * CELL_HEIGHT, CELL_HEIGHT),
        ".r{height:%dpx;display:flex}" % CELL_HEIGHT,
        ".r span{display:inline-block;width:%dpx;height:%dpx;text-align:center;white-space:pre}"
        % (CELL_WIDTH, CELL_HEIGHT),
        "</style></head><body><div class='s'>",
    ]
    for line in grid:
        cells = []
        for ch, fg, bg in line:
            cells.append("<span style='color:%s;background:%s'>%s</span>" % (fg, bg, html.escape(ch)))
        out.append("<div class='r'>" + "".join(cells) + "</div>")
    out.append("</div></body></html>")
    # No line breaks between the rows: inside the page they would be text of their own.
    return "".join(out)


def main():
    if len(sys.argv) not in (3, 5):
        sys.exit(__doc__)
    columns, rows = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) == 5 else (80, 25)
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        capture = f.read()
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(to_html(parse(capture, columns, rows), columns, rows))
    print("%dx%d" % (columns * CELL_WIDTH, rows * CELL_HEIGHT))


if __name__ == "__main__":
    main()
