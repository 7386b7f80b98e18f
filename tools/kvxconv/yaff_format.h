// yaff, the readable text format of bitmap fonts (monobit's), read and
// written for 1-bit fonts; a good form for fonts kept under version
// control. The build makes the fonts the programs ship with (naples.kvx)
// from their yaff sources with kvxconv.
//
// The format, as used here:
//   # comment                        at the start of a line
//   key: value                       font properties, before the first glyph
//   0x41:                            a glyph label (a code; several labels may
//                                    name one glyph), at the start of a line
//       ..@@..                       the glyph's rows, indented: '.' paper, '@' ink
//       ..@@..                       ("-" alone: a glyph of no pixels)
//       right-bearing: 1             glyph properties, indented after the rows
// Metrics: a glyph's advance is left-bearing + its width + right-bearing;
// shift-up is how far the bottom row lies above the baseline (negative:
// below). Each may be a font property (the default) or a glyph property.
// Older files say offset: X Y (left-bearing, shift-up) and tracking (right-
// bearing), which are read too.
// This toolkit's own properties:
//   kvx-spacing: 0-4                 the spacing option
//   kvx-version: N                   the version byte
//   kvx-advance: N                   a glyph's advance under option 4
//   kvx-codepage: NAME               the code page of the codes (--codepage)
//   kvx-character-num: N             the glyph count, when codes at the end have no glyph
// Reading: the glyphs are placed in one cell by their metrics; with
// kvx-spacing the font takes that option (option 4 takes kvx-advance, ink
// width + 1 where one is missing); without it, a font of full cells that
// says "spacing: proportional" takes option 3 (ink width + 1), any other
// the option that gives the glyphs' advances. Glyphs with only u+ labels
// fill the codes of their characters (conv_codepage.h). Writing: every
// code that has a glyph as a full cell, labelled with its code and its
// character, the standard metrics that give the advances Putstr uses, and
// the kvx- properties.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "conv_format.h"

// Reading bitmap fonts in the yaff text format: a few "key: value" lines
// for the font, then each glyph as one or more label lines ("0x41:") and
// its rows indented below, '.' for paper and '@' for ink. 
//
// The subset read here, line by line (UTF-8 or ASCII):
//   # ...                a comment (at the start of a line); blank lines are skipped
//   key: value           a font property, before the first glyph
//   key:                 a font property whose value is on the indented lines below
//   0x41:  65:  'A':     a glyph label, at the start of the line: a code in hex,
//                        in decimal, or one ASCII character in single quotes;
//   u+0041:              or the Unicode character it draws, in hex;
//                        several labels in a row name the same glyph
//       ..@@..           indented rows of the glyph below its labels, all of one
//                        length; a lone "-" is a glyph with no pixels
//       key: value       indented after the rows: a property of that glyph
// Anything else is an error that names its line. Labels of the one other
// kind in the full format (tags in double quotes) are refused.
struct conv_yaff_glyph {
    std::vector<int> codes;          // every code label, in order
    std::vector<uint32_t> chars;     // every u+ label, in order
    int width = 0, height = 0;       // 0 x 0 for "-"
    std::vector<std::string> rows;   // height strings of width '.'/'@'
    std::vector<std::pair<std::string, std::string>> properties;
    int line = 0;                    // the line of its first label
    bool ink(int col, int row) const { return rows[size_t(row)][size_t(col)] == '@'; }
};

struct conv_yaff_font {
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<conv_yaff_glyph> glyphs;
    // The value of a font property, or `fallback` when it is not there.
    std::string property(const std::string& key, const std::string& fallback = "") const;
};

// Parses `text`; false with `error` set ("line 12: ...") on a fault.
bool conv_yaff_parse(const std::string& text, conv_yaff_font* out, std::string* error);
// Reads and parses the file `path`.
bool conv_yaff_read_file(const std::string& path, conv_yaff_font* out, std::string* error);


bool conv_yaff_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error);
bool conv_yaff_write(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error);

// Its row in the format table (conv_registry.h).
extern const conv_format conv_yaff_format;
