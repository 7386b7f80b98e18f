// Reading bitmap fonts in the yaff text format: a few "key: value" lines
// for the font, then each glyph as one or more label lines ("0x41:") and
// its rows indented below, '.' for paper and '@' for ink. Knows nothing of
// .kvx files; the font compiler and any converter build on it.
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
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct yaff_glyph {
    std::vector<int> codes;          // every code label, in order
    std::vector<uint32_t> chars;     // every u+ label, in order
    int width = 0, height = 0;       // 0 x 0 for "-"
    std::vector<std::string> rows;   // height strings of width '.'/'@'
    std::vector<std::pair<std::string, std::string>> properties;
    int line = 0;                    // the line of its first label
    bool ink(int col, int row) const { return rows[size_t(row)][size_t(col)] == '@'; }
};

struct yaff_font {
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<yaff_glyph> glyphs;
    // The value of a font property, or `fallback` when it is not there.
    std::string property(const std::string& key, const std::string& fallback = "") const;
};

// Parses `text`; false with `error` set ("line 12: ...") on a fault.
bool yaff_parse(const std::string& text, yaff_font* out, std::string* error);
// Reads and parses the file `path`.
bool yaff_read_file(const std::string& path, yaff_font* out, std::string* error);
