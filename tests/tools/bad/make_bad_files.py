#!/usr/bin/env python3
"""Writes the converter's bad-file corpus (this folder; README says what
each file is and what kvxconv must do with it). The output is the same
every time:  python3 tests/tools/bad/make_bad_files.py
"""
import gzip
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def gz(data):
    # mtime 0 and no file name: the same bytes every time.
    return gzip.compress(data, compresslevel=9, mtime=0)


def chunk(kind, data, claimed=None):
    length = len(data) if claimed is None else claimed
    return struct.pack(">I", length) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


SIGNATURE = b"\x89PNG\r\n\x1a\n"


def ihdr(width, height, depth=8, colour=3):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0))


def png_sheet(extra=b""):
    """A 33x3 palette sheet of 16 one-pixel cells with gaps of one: cells
    0, 5 and 15 ink (index 1), the rest paper (0), the gaps index 2."""
    rows = []
    for y in range(3):
        row = bytearray([2] * 33)
        if y == 1:
            for c in range(16):
                row[1 + 2 * c] = 1 if c in (0, 5, 15) else 0
        rows.append(b"\x00" + bytes(row))
    plte = chunk(b"PLTE", bytes([255, 255, 255, 0, 0, 0, 128, 128, 128]))
    idat = chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    return SIGNATURE + ihdr(33, 3) + plte + extra + idat + chunk(b"IEND", b"")


def psf2(width, height, glyphs):
    row = (width + 7) // 8
    head = struct.pack("<IIIIIIII", 0x864AB572, 0, 32, 0, len(glyphs), row * height, height, width)
    return head + b"".join(glyphs)


def main():
    # PNG chunks whose length fields claim 2 GB in a file of a few dozen bytes.
    for kind in (b"tEXt", b"zTXt", b"iTXt", b"sPLT"):
        body = b"k\x00v"
        write("png_%s_claims_2gb.png" % kind.decode().lower(),
              SIGNATURE + ihdr(33, 3) + chunk(kind, body, claimed=0x7FFFFFF0))
    # The same with the file ending 3 bytes into the chunk's data: no room
    # even for its check sum.
    write("png_text_claims_2gb_cut_short.png",
          SIGNATURE + ihdr(33, 3) + struct.pack(">I", 0x7FFFFF77) + b"tEXti\xc0J")
    # A whole sheet with a zTXt chunk that unpacks to 8 MiB of text.
    bomb = b"comment\x00\x00" + zlib.compress(b" " * (8 << 20), 9)
    write("png_ztxt_unpacks_to_8mb.png", png_sheet(chunk(b"zTXt", bomb)))
    # A picture header claiming 8000 x 8000 pixels, with almost no data.
    write("png_claims_8000_square.png",
          SIGNATURE + ihdr(8000, 8000) + chunk(b"PLTE", bytes(6)) +
          chunk(b"IDAT", zlib.compress(b"\x00" * 100)) + chunk(b"IEND", b""))

    # yaff: the highest code a .kvx font holds, on a glyph whose bearings
    # make a 251 x 251 cell with glyph 0: 32767 such cells would be 2 GB.
    write("yaff_code_7ffe.yaff",
          b"0:\n    @\n\n0x7ffe:\n    @\n    left-bearing: 250\n    shift-up: 250\n")
    # 20000 labels on one 250 x 250 glyph, gzip'd.
    labels = b"".join(b"0x%04x:\n" % c for c in range(20000))
    rows = b"".join(b"    " + b"@" * 250 + b"\n" for _ in range(250))
    write("yaff_20000_labels.yaff.gz", gz(labels + rows))

    # A PSF2 of one glyph 255 wide and 16 high, to be padded to 32767 glyphs.
    write("psf_one_255_wide_glyph.psf", psf2(255, 16, [bytes([0x80] * 32 * 16)]))
    # A BDF glyph kept (code 65) whose BBX claims 4096 x 4096 pixels.
    write("bdf_bbx_4096_square.bdf",
          b"STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 0\nCHARS 1\nSTARTCHAR A\nENCODING 65\n"
          b"BBX 4096 4096 0 0\nBITMAP\n80\nENDCHAR\nENDFONT\n")

    # A ROM dump, 256 glyphs of 14 rows, whose first rows happen to read
    # 1F 8B 08 00: a gzip header, but no gzip data follows.
    rom = bytearray(256 * 14)
    for c in range(256):
        for r in range(14):
            rom[c * 14 + r] = (c * 7 + r * 13) & 0xFF
    rom[0:4] = b"\x1f\x8b\x08\x00"
    write("rom_starting_1f8b.rom", bytes(rom))

    # A PSF2 of 64 glyphs 8x8 (glyph c's rows all c), gzip'd in two members.
    font = psf2(8, 8, [bytes([c]) * 8 for c in range(64)])
    half = len(font) // 2
    write("psf_two_gzip_members.psf.gz", gz(font[:half]) + gz(font[half:]))
    write("psf_gzip_then_junk.psf.gz", gz(font) + b"not gzip")

    # A .kvx font (8x8, 1 bit, 16 glyphs, spacing option 1) gzip'd, under
    # the plain ending.
    kvx = struct.pack("<BBBBhBB", 1, 8, 8, 1, 16, 0, 1) + bytes(range(128)) + b"\x00" + b"\x00\x00"
    write("kvx_gzip_under_kvx_name.kvx", gz(kvx))

    # A BMFont descriptor whose page is a PNG with a tEXt chunk claiming
    # 2 GB: the page goes through the same chunk check as a sheet.
    write("bmfont_page_claims_2gb.fnt",
          b'info face="bad" size=8 bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=0 aa=1 '
          b'padding=0,0,0,0 spacing=1,1\n'
          b"common lineHeight=8 base=7 scaleW=33 scaleH=3 pages=1 packed=0\n"
          b'page id=0 file="bmfont_page_claims_2gb_0.png"\n'
          b"chars count=1\n"
          b"char id=65 x=1 y=1 width=1 height=1 xoffset=0 yoffset=0 xadvance=2 page=0 chnl=15\n"
          b"kernings count=0\n")
    write("bmfont_page_claims_2gb_0.png",
          SIGNATURE + ihdr(33, 3) + chunk(b"tEXt", b"k\x00v", claimed=0x7FFFFFF0))

    # A Windows .fnt (version 3) of one 8x8 glyph whose bitmap offset
    # claims 4 GB.
    fnt = bytearray(148 + 2 * 6)
    struct.pack_into("<HI", fnt, 0, 0x300, len(fnt))
    struct.pack_into("<H", fnt, 74, 7)
    fnt[85] = 255
    struct.pack_into("<HH", fnt, 86, 8, 8)
    fnt[95], fnt[96] = 65, 65
    struct.pack_into("<HI", fnt, 148, 8, 0xFFFFFFF0)
    write("fnt_glyph_offset_claims_4gb.fnt", bytes(fnt))
    # A .fon whose one font resource starts past the file's end.
    fon = bytearray(0x80)
    fon[0:2] = b"MZ"
    struct.pack_into("<I", fon, 0x3C, 0x40)
    fon[0x40:0x42] = b"NE"
    struct.pack_into("<H", fon, 0x40 + 0x24, 0x40)
    fon += struct.pack("<HHHI", 4, 0x8008, 1, 0) + struct.pack("<HHHHI", 0xFFF0, 0x10, 0, 0, 0) + b"\0\0"
    write("fon_font_resource_past_end.fon", bytes(fon))
    # A .cpi file whose second code page entry points back at the first.
    cpi = bytearray(b"\xffFONT   " + bytes(8) + struct.pack("<HBI", 1, 1, 23) + struct.pack("<H", 2))
    entry = struct.pack("<HIH8sH6sI", 28, 25, 1, b"EGA     ", 437, bytes(6), 25 + 28)
    cpi += entry + struct.pack("<HHH", 1, 1, 6 + 256) + bytes([1, 8, 0, 0]) + struct.pack("<H", 256) + bytes(256)
    write("cpi_entries_turn_back.cpi", bytes(cpi))

    # A BMFont char line of 65 distinct keys: past what a line may give.
    keys = b" ".join(b"k%d=1" % i for i in range(65))
    write("bmfont_char_line_of_65_keys.fnt",
          b'info face="bad" size=8 unicode=1\ncommon lineHeight=8 base=7 scaleW=33 scaleH=3 pages=1\n'
          b'page id=0 file="none.png"\nchar ' + keys + b"\n")
    # A yaff of 4097 font properties: past what a font may give.
    write("yaff_4097_properties.yaff", b"".join(b"p%d: 1\n" % i for i in range(4097)) + b"0x41:\n    #\n")


if __name__ == "__main__":
    main()
