// DOS code-page font files, read only: the .cpi files of DOS's DISPLAY.SYS
// and MODE (EGA.CPI and the like), in their "FONT" and "FONT.NT" forms,
// and the single code pages of the Linux console's .cp files. Each holds,
// for one or more code pages, the screen fonts of one code page in a few
// heights (8, 14, 16 rows), every glyph 8 pixels wide, 256 of them.
//
// A .cpi file, little-endian:
//   0    1   FFh ("FONT") or FFh ("FONT.NT"); 7Fh is DR-DOS's DRFONT (refused)
//   1    7   "FONT   " or "FONT.NT"
//   16   2   pointer count (1), 18 1 pointer type (1)
//   19   4   offset of the font info header: 2 bytes, the number of code
//            pages; the first code page entry follows it
// A code page entry (the whole of a .cp file's start):
//   0    2   its size (28)
//   2    4   offset of the next entry ("FONT": from the file's start;
//            "FONT.NT": from this entry's start)
//   6    2   device type: 1 screen, 2 printer (printer entries are skipped)
//   8    8   device name ("EGA     ")
//   16   2   code page number (437, 850, ...)
//   24   4   offset of its info header (as the next entry's offset; in a
//            .cp file the header simply follows the entry)
// The info header: version (2 bytes, 1), number of fonts (2), size (2);
// then each font: height (1), width (1), two aspect bytes, glyph count
// (2), then count * height * ((width + 7) / 8) bytes, one glyph after the
// other, rows top down, most significant bit leftmost.
// Worked example: a .cp file of fonts 16, 14 and 8 rows high is
// 28 + 6 + 3 * 6 + 256 * (16 + 14 + 8) = 9780 bytes.
//
// --page picks the code page (needed when the file has several), --size
// the height (needed when the code page has several). The glyphs' codes
// are the code page's: a font of code page 850 read into CP437 (the
// default of --codepage) keeps the characters both have. Safe on
// untrusted files: every offset and size is checked against the file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conv_font.h"
#include "conv_format.h"

// One screen font of the file, as --info lists them.
struct conv_cpi_font {
    int codepage = 0;
    std::string device;  // "EGA", "LCD" ...
    int height = 0, width = 0, count = 0;
};

extern const conv_format conv_cpi_format;
bool conv_cpi_magic(const std::vector<uint8_t>& bytes);
bool conv_cpi_list(const std::vector<uint8_t>& bytes, std::vector<conv_cpi_font>* fonts, std::string* error);
bool conv_cpi_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error);
