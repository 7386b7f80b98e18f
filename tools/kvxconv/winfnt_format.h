// Windows raster fonts, read only: a .fnt font resource (versions 2 and 3)
// and the .fon file that holds several of them (a 16-bit "NE" executable
// whose resources of type 8008h are .fnt fonts, one a size or style).
//
// A .fnt resource, little-endian:
//   0    2   dfVersion: 0200h or 0300h (0100h, Windows 1, is refused)
//   2    4   dfSize: bytes of the whole resource
//   6   60   dfCopyright
//   66   2   dfType: bit 0 set = a vector font (refused)
//   74   2   dfAscent: rows from the top of the cell to the baseline
//   85   1   dfCharSet: 0 ANSI (CP1252), 255 OEM (CP437), 204 Cyrillic
//            (CP1251), 238 Central European (CP1250), ... (charset_page)
//   86   2   dfPixWidth: the width of every glyph, 0 when they differ
//   88   2   dfPixHeight: the height of every glyph
//   95   1   dfFirstChar, 96 dfLastChar: the codes of the first and last glyph
//   105  4   dfFace: offset of the face name (a zero-ended string)
//   118      version 2: the glyph table, 4 bytes a glyph (width 16 bits,
//            offset 16 bits), dfLastChar - dfFirstChar + 2 entries (the
//            last one a space of its own, not read)
//   148      version 3: the same with 32-bit offsets, 6 bytes a glyph
// A glyph's bitmap lies at its offset from the resource's start in columns
// of 8 pixels: all rows of columns 0-7, then all rows of 8-15, and so on;
// the most significant bit is the leftmost pixel.
// Worked example: an 8x16 fixed font of codes 32-126 (version 2) has 96
// table entries at 118-501 and its glyphs at 16 bytes each after them.
//
// A .fon file: "MZ", at 3Ch the offset of the "NE" header, at NE + 24h the
// offset (from NE) of the resource table: a 16-bit alignment shift, then
// type blocks (type id, count, 4 reserved bytes, then `count` entries of
// offset << shift, length << shift, flags, id, 4 reserved), a type id of 0
// ending them.
//
// Every glyph keeps its own width: the font takes the spacing option that
// gives the advances (option 4 for a proportional font). Codes are those
// of the font's character set, turned into the code page asked for
// (--codepage, else CP437) like any other source. Safe on untrusted files:
// every offset and size is checked against the file before it is read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conv_font.h"
#include "conv_format.h"

// One font of a .fnt or .fon file, as --info lists them.
struct conv_winfnt_face {
    std::string name;      // the face name
    int height = 0;        // dfPixHeight: what --size picks
    int width = 0;         // dfPixWidth, 0 for a proportional font
    int points = 0;        // dfPoints
    int weight = 0;        // dfWeight (400 normal, 700 bold)
    bool italic = false;
    int charset = 0;       // dfCharSet
    int first = 0, last = 0;
};

// A .fnt resource (version 2 or 3) or an NE executable.
bool conv_winfnt_magic(const std::vector<uint8_t>& bytes);
// The fonts the file holds, in their order in the file.
bool conv_winfnt_list(const std::vector<uint8_t>& bytes, std::vector<conv_winfnt_face>* faces, std::string* error);
// Reads one font: the only one, or the one of height --size (the first of
// that height). A file of several without --size is refused with their
// sizes named.
bool conv_winfnt_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error);
extern const conv_format conv_winfnt_format;
// The code page (an iconv name) of a dfCharSet; "" for the sets that are no
// single-byte code page (symbol fonts, the East Asian sets).
std::string conv_winfnt_charset_page(int charset);
