// PCF, the X server's compiled bitmap fonts (as Debian ships them, most
// often gzip'd), read through FreeType's PCF driver rather than a parser
// of our own. The X font's registry decides how its glyphs find their
// codes, as for BDF (conv_codepage.h): ISO10646 fonts by character into
// the code page, fonts of a known code page by code. Glyphs are placed in
// one cell by their rasters, offsets and advances; FONT_ASCENT and
// FONT_DESCENT are kept for the writers that hold them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conv_format.h"

// Whether `bytes` begin as a PCF file: 01h 'f' 'c' 'p'.
bool conv_pcf_magic(const std::vector<uint8_t>& bytes);
bool conv_pcf_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error);
// Writes the font as the PCF that bdftopcf makes of its BDF form (the same
// properties, encodings and rasters; pcf_writer.cpp has the layout). A
// glyph whose encoding does not fit in 16 bits is kept but unreachable,
// with a note.
bool conv_pcf_write(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error);

// Its row in the format table (conv_registry.h).
extern const conv_format conv_pcf_format;
