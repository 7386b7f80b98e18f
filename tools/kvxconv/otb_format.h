// OpenType bitmap fonts (.otb: an sfnt holding bitmap strikes, EBLC/EBDT
// or bloc/bdat, as Debian ships Terminus for Pango), read through
// FreeType's strikes and written through fonttosfnt.
//
// Reading: the strike --size PX names (its pixel size, the y_ppem), or the
// only one; a file of several without --size is refused with their sizes
// named, and --info lists them. The glyphs are found by character through
// the font's Unicode character map into the code page, as for a BDF under
// ISO10646-1; each glyph keeps its raster, offsets and advance, placed in
// one cell; the strike's ascender and descender go on to the writers that
// hold them.
//
// Writing: the BDF this tool writes (ISO10646-1, every glyph its full cell)
// handed to fonttosfnt (Debian package xfonts-utils) with -c, so no glyph
// is cropped and FreeType gives back the cell as the .kvx has it. fonttosfnt
// is X.org's own wrapper of bitmap fonts into sfnt files, the route Debian's
// bitmap fonts took when Pango stopped reading PCF: a small C program made
// for exactly this, taking the BDF's metrics as they are, with no Python
// module to start (FontForge's, which writes TrueType, would also do).
// fonttosfnt makes the glyph of code 0 (U+0000) the font's .notdef, which
// no character maps to: said in a note.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conv_format.h"

// Whether the bytes are an sfnt font of bitmap strikes and no outlines.
bool conv_otb_strikes_only(const std::vector<uint8_t>& bytes);
// The pixel sizes of a font's bitmap strikes, in the file's order; false
// with `error` set when FreeType cannot read it or it has none.
bool conv_otb_sizes(const std::vector<uint8_t>& bytes, std::vector<int>* sizes, std::string* error);
bool conv_otb_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error);
bool conv_otb_write(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error);

// Its row in the format table (conv_registry.h).
extern const conv_format conv_otb_format;
