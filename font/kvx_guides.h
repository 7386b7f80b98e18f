// The guides of a font's drawing, kept beside the font and never in it: the
// baseline the glyphs stand on and the line the capitals reach up to. They
// live in a small text file next to the .kvx file, its name with ".guides"
// after it (NAPLES.KVX -> NAPLES.KVX.guides), that the editor's drawing view
// and kvxconv both read and write. Its lines:
//
//   # any comment (the file starts with one that says what it is)
//   baseline R    the glyphs stand on cell row R (rows from 0 at the top):
//                 the baseline runs under it, rows R+1.. hang below
//   capitals C    the capitals' tops are in row C: the line runs over it
//
// Either line may be missing (no such guide). Lines of other words are
// passed over, so that a later program may add its own; a number that is
// no row of 0-254 leaves its guide unset.
#pragma once
#include <string>

struct kvx_guides {
    int baseline = -1;  // the row the glyphs stand on; -1: none
    int capitals = -1;  // the row the capitals' tops are in; -1: none
};

inline bool kvx_guides_any(const kvx_guides& g) { return g.baseline >= 0 || g.capitals >= 0; }
inline bool operator==(const kvx_guides& a, const kvx_guides& b) {
    return a.baseline == b.baseline && a.capitals == b.capitals;
}

// The file of the guides of the font `font_file`: its name with ".guides".
std::string kvx_guides_name(const std::string& font_file);
// The guides the text of such a file gives.
kvx_guides kvx_guides_parse(const std::string& text);
// The text of the file for `g`: the comment of what it is, then a line for
// each guide set.
std::string kvx_guides_text(const kvx_guides& g);
// The guides of a font `height` rows high: those outside its rows dropped.
kvx_guides kvx_guides_within(const kvx_guides& g, int height);
// The guides beside `font_file`; false (and none) when there is no such
// file or it cannot be read (at most 4 KiB of it are read).
bool kvx_guides_read(const std::string& font_file, kvx_guides* out);
// Writes the guides beside `font_file`, replacing the file only once it is
// whole (pc_replace_begin); with no guide set the file is removed instead.
// False when it could not be written (or removed).
bool kvx_guides_write(const std::string& font_file, const kvx_guides& g);
