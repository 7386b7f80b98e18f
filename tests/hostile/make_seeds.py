#!/usr/bin/env python3
"""Writes the seed files of the fuzz targets and the bad-file corpus.

Every file is small and of this project's own making. The files are kept in
the repository; run this only to make them again (the output is the same
every time):  python3 tests/hostile/make_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def kvx(height, width, bpp, count, kern, glyphs, clear=0, advances=b"",
        colours=b"", colour_count=None, offset=0, version=1):
    """A .kvx file: 8 header bytes, the advance table, the block, the palette."""
    if colour_count is None:
        colour_count = len(colours) // 3
    head = struct.pack("<BBBBhBB", version, height, width, bpp, count, clear, kern)
    return head + advances + glyphs + bytes([colour_count, offset]) + colours


def block_size(height, width, bpp, count):
    return height * width * bpp * count // 8 + 1


def bit_glyphs(height, width, count, ink):
    """A 1-bit block where ink(c, col, row) says which pixels are set."""
    size = block_size(height, width, 1, count)
    block = bytearray(size)
    for c in range(count):
        for row in range(height):
            for col in range(width):
                if ink(c, col, row):
                    p = c * height * width + row * width + col
                    block[p // 8] |= 0x80 >> (p % 8)
    return bytes(block)


def byte_glyphs(height, width, count, value):
    size = block_size(height, width, 8, count)
    block = bytearray(size)
    for c in range(count):
        for row in range(height):
            for col in range(width):
                block[c * height * width + row * width + col] = value(c, col, row)
    return bytes(block)


def ramp(n, step=(1, 2, 3)):
    return bytes(v for i in range(n) for v in ((i * step[0]) % 64, (i * step[1]) % 64, (i * step[2]) % 64))


def font_seeds():
    seeds = {}
    # 5x5 1-bit, 96 glyphs: glyphs begin in the middle of bytes.
    seeds["mono_5x5_96_monospaced.kvx"] = kvx(
        5, 5, 1, 96, 0, bit_glyphs(5, 5, 96, lambda c, x, y: (x * 3 + y + c) % 4 == 0))
    # 3 wide, 4 high, 16 glyphs, an advance table and a two-colour palette.
    seeds["prop_3x4_16_table_palette.kvx"] = kvx(
        4, 3, 1, 16, 4, bit_glyphs(4, 3, 16, lambda c, x, y: x <= c % 3 and y != c % 4),
        advances=bytes((c % 5) for c in range(16)), colours=ramp(2), offset=16)
    # 8-bit 4x4, 20 glyphs, ink width spacing, a palette that wraps past 255.
    seeds["eight_4x4_20_script_wrap.kvx"] = kvx(
        4, 4, 8, 20, 2, byte_glyphs(4, 4, 20, lambda c, x, y: 0 if x > c % 4 else 16 + c + y),
        colours=ramp(10), offset=250)
    # 8-bit 6 wide, 8 high, 10 glyphs, clear pixel 7, ink width + 1.
    seeds["eight_6x8_10_clear7.kvx"] = kvx(
        8, 6, 8, 10, 3, byte_glyphs(8, 6, 10, lambda c, x, y: 7 if (x + y + c) % 3 else 40 + x),
        clear=7)
    # No glyphs at all: a one-byte block.
    seeds["no_glyphs.kvx"] = kvx(8, 8, 1, 0, 1, b"\x00")
    # Width 0: every glyph is empty, the block still one byte.
    seeds["zero_width.kvx"] = kvx(5, 0, 1, 10, 3, b"\x00")
    # A depth nothing draws: stored and sized like the others.
    seeds["depth4_4x4_8.kvx"] = kvx(4, 4, 4, 8, 1, bytes(range(block_size(4, 4, 4, 8))))
    # A version other than 1 and the spacing option 9 (draws at one place).
    seeds["version7_kern9.kvx"] = kvx(
        2, 2, 1, 40, 9, bit_glyphs(2, 2, 40, lambda c, x, y: (c >> (x + 2 * y)) & 1), version=7)
    return seeds


def pcx_header(width=319, height=199, planes=1, bpp=8, bytes_per_line=320):
    head = struct.pack("<BBBBhhhhhh", 10, 5, 1, bpp, 0, 0, width, height, 300, 300)
    head += bytes(48) + bytes([0, planes]) + struct.pack("<hh", bytes_per_line, 1)
    return head + bytes(128 - len(head))


def rle_row(pixels):
    out = bytearray()
    i = 0
    while i < len(pixels):
        v = pixels[i]
        n = 1
        while i + n < len(pixels) and pixels[i + n] == v and n < 63:
            n += 1
        if n == 1 and v < 192:
            out.append(v)
        else:
            out += bytes([192 + n, v])
        i += n
    return bytes(out)


def pcx(pixel, palette=None):
    body = bytearray()
    for y in range(200):
        body += rle_row([pixel(x, y) for x in range(320)])
    if palette is None:
        palette = bytes(v for i in range(256) for v in (i, 255 - i, (i * 7) % 256))
    return pcx_header() + bytes(body) + b"\x0c" + palette


def pcx_seeds():
    return {
        "solid_85.pcx": pcx(lambda x, y: 85),
        "row_stripes.pcx": pcx(lambda x, y: y),
        # 16x16 cells of alternating colours, the sprite sheet's layout.
        "cell_sheet_16.pcx": pcx(lambda x, y: ((x // 16) + (y // 16) * 20) % 256),
        # Colours of 192 and more need a run of one to be stored.
        "high_colours.pcx": pcx(lambda x, y: 192 + (x // 40) + (y // 25) * 8 if y < 100 else (x ^ y) & 0xF0),
    }


def bad_files():
    good_5x5 = font_seeds()["mono_5x5_96_monospaced.kvx"]
    table = font_seeds()["prop_3x4_16_table_palette.kvx"]
    bad = {}
    bad["font_empty.kvx"] = b""
    bad["font_short_header.kvx"] = good_5x5[:5]
    bad["font_header_without_kern.kvx"] = good_5x5[:7]
    bad["font_short_advance_table.kvx"] = table[:8 + 9]
    bad["font_short_block.kvx"] = good_5x5[:8 + 150]
    bad["font_no_trailer.kvx"] = good_5x5[:8 + block_size(5, 5, 1, 96)]
    bad["font_half_trailer.kvx"] = good_5x5[:8 + block_size(5, 5, 1, 96) + 1]
    bad["font_short_palette.kvx"] = table[:-1]
    bad["font_negative_count.kvx"] = kvx(8, 8, 1, -1, 1, b"\x00" * 64)
    bad["font_most_negative_count.kvx"] = kvx(8, 8, 1, -32768, 4, b"\x00" * 64)
    # 16x16 at 8 bits, 128 glyphs: a block of 32769 bytes, two past the limit.
    bad["font_block_over_limit.kvx"] = kvx(16, 16, 8, 128, 1, b"\x00" * 64)
    bad["font_huge_claims.kvx"] = kvx(255, 255, 255, 32767, 4, b"\xff" * 64, colour_count=255)
    # A whole font followed by bytes that belong to no field: they are ignored.
    bad["font_trailing_bytes.kvx"] = good_5x5 + b"trailing bytes"
    bad["pcx_empty.pcx"] = b""
    bad["pcx_header_only.pcx"] = pcx_header()
    bad["pcx_shorter_than_palette.pcx"] = pcx_header() + bytes([192 + 63, 9]) * 100
    bad["pcx_ends_mid_picture.pcx"] = pcx(lambda x, y: y)[:128 + 100 * 12]  # rows 0-99
    # Runs of 63 that go on well past the picture and its spare byte.
    bad["pcx_runs_past_end.pcx"] = pcx_header() + bytes([255, 77]) * 1100 + b"\x0c" + bytes(768)
    # Runs of length 0 store nothing; the pixels come after them.
    bad["pcx_zero_length_runs.pcx"] = (pcx_header() + bytes([192, 200]) * 2000
                                       + pcx(lambda x, y: 3)[128:])
    # A 640x480 16-colour, 4-plane header: decoded as 320x200 8-bit all the same.
    bad["pcx_other_format_header.pcx"] = (pcx_header(639, 479, 4, 1, 80)
                                          + pcx(lambda x, y: (x // 16) % 16)[128:])
    return bad


def write_all(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(files.items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write_all(os.path.join(HERE, "seeds", "font"), font_seeds())
    write_all(os.path.join(HERE, "seeds", "pcx"), pcx_seeds())
    write_all(os.path.join(HERE, "bad"), bad_files())
