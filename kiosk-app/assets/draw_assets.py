#!/usr/bin/env python3
"""Draws the kiosk's own pictures (plain Python, no image library): run it to rewrite them."""
import math
import struct
import zlib


class Canvas:
    def __init__(self, w, h, ss=2):
        self.w, self.h, self.ss = w, h, ss
        self.W, self.H = w * ss, h * ss
        self.px = [[(0, 0, 0, 0)] * self.W for _ in range(self.H)]

    def shade(self, test, colour):
        s = self.ss
        for y in range(self.H):
            row = self.px[y]
            for x in range(self.W):
                if test(x / s, y / s):
                    row[x] = colour(x / s, y / s) if callable(colour) else colour

    def rrect(self, x0, y0, x1, y1, r, colour):
        def inside(x, y):
            if x < x0 or x > x1 or y < y0 or y > y1:
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.shade(inside, colour)

    def circle(self, cx, cy, r, colour, inner=0):
        self.shade(lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)

    def pixels(self):
        s, out = self.ss, []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                acc = [0, 0, 0, 0]
                for dy in range(s):
                    for dx in range(s):
                        p = self.px[y * s + dy][x * s + dx]
                        acc[0] += p[0] * p[3]
                        acc[1] += p[1] * p[3]
                        acc[2] += p[2] * p[3]
                        acc[3] += p[3]
                a = acc[3]
                row.append((acc[0] // a, acc[1] // a, acc[2] // a, a // (s * s)) if a else (0, 0, 0, 0))
            out.append(row)
        return out


def write_png(path, pixels):
    h, w = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_gif(path, frames, palette, delay_cs):
    """Frames are rows of palette indices (at most 128 colours, index 2 transparent); LZW with a clear code
    every 100 codes."""
    h, w = len(frames[0]), len(frames[0][0])
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF6, 0, 0))
    pal = palette + [(0, 0, 0)] * (128 - len(palette))
    for c in pal:
        out += bytes(c)
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for frame in frames:
        # Index 2 is transparent (the corners outside the round button); each frame replaces the last.
        out += b"\x21\xF9\x04\x09" + struct.pack("<H", delay_cs) + b"\x02\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0)
        min_code = 7
        clear, end = 1 << min_code, (1 << min_code) + 1
        bits, nbits, data = 0, 0, bytearray()
        def emit(code):
            nonlocal bits, nbits
            bits |= code << nbits
            nbits += 8
            while nbits >= 8:
                data.append(bits & 0xFF)
                bits >>= 8
                nbits -= 8
        flat = [i for row in frame for i in row]
        for n, i in enumerate(flat):
            if n % 100 == 0:
                emit(clear)
            emit(i)
        emit(end)
        if nbits:
            data.append(bits & 0xFF)
        out += bytes([min_code])
        for k in range(0, len(data), 255):
            block = data[k:k + 255]
            out += bytes([len(block)]) + block
        out += b"\x00"
    out += b"\x3B"
    with open(path, "wb") as f:
        f.write(out)


WHITE, INK, BLUE, ORANGE = (255, 255, 255, 255), (33, 33, 33, 255), (88, 159, 249, 255), (255, 152, 0, 255)


def tile(pressed, draw):
    c = Canvas(300, 300)
    c.rrect(4, 4, 296, 296, 48, (230, 230, 230, 255) if pressed else WHITE)
    draw(c, (20, 90, 200, 255) if pressed else BLUE)
    return c.pixels()


def plate(c, colour):
    c.circle(150, 150, 95, colour, 80)
    c.circle(150, 150, 60, colour, 52)
    c.rrect(38, 70, 48, 230, 5, colour)   # fork
    c.rrect(252, 70, 262, 230, 5, colour)  # knife


def bag(c, colour):
    c.rrect(70, 110, 230, 250, 18, colour)
    c.circle(150, 110, 50, colour, 38)
    c.rrect(70, 110, 230, 116, 0, colour)


def gradient(w, h, top, bottom, blobs):
    # Shown stretched to the whole screen: the edges are smoothed here, where it costs nothing.
    c = Canvas(w, h, 4)
    def col(x, y):
        t = y / h
        return tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
    c.shade(lambda x, y: True, col)
    for (bx, by, br, bc) in blobs:
        c.circle(bx, by, br, bc)
    return c.pixels()


if __name__ == "__main__":
    write_png("castorel/eat_in.png", tile(False, plate))
    write_png("castorel/eat_in_press.png", tile(True, plate))
    write_png("castorel/take_away.png", tile(False, bag))
    write_png("castorel/take_away_press.png", tile(True, bag))
    write_png("castorel/login_bg.png", gradient(270, 480, (30, 50, 80), (12, 16, 28),
                                                [(40, 80, 90, (62, 113, 178, 255)), (230, 420, 70, (88, 159, 249, 255))]))
    write_png("login_bg.png", gradient(270, 480, (40, 40, 40), (15, 15, 15),
                                       [(200, 90, 60, (255, 152, 0, 255)), (60, 380, 80, (62, 113, 178, 255))]))
    # The start button: a white ring that breathes on the secondary colour.
    palette = [(88, 159, 249), (255, 255, 255), (33, 33, 33)]
    frames = []
    for k in range(8):
        grow = 6 * math.sin(k / 8 * 2 * math.pi)
        frame = []
        for y in range(110):
            row = []
            for x in range(110):
                d = math.hypot(x - 55, y - 55)
                if d <= 54:
                    if 30 + grow <= d <= 38 + grow:
                        row.append(1)
                    elif d <= 12 + grow / 2:
                        row.append(1)
                    else:
                        row.append(0)
                else:
                    row.append(2)
            frame.append(row)
        frames.append(frame)
    write_gif("order.gif", frames, palette, 12)
