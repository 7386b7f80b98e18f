// .kvx files, the toolkit's own font format, read and written only through
// the font core (Lettra::Load and Lettra::Save), so kvxconv accepts and
// produces exactly what the editor and the demo do. The byte layout is the
// one in font/KVX_USE.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conv_format.h"

// Reads `path` (unpacked first when gzip'd) and loads its bytes through the
// font core; false when it cannot be read or the core refuses it (short,
// outside the format).
bool conv_kvx_read_file(const std::string& path, conv_font* out, std::string* error);
// The same from the file's bytes; the font's codes marked as not saying
// whether they have a glyph (conv_font::present 2).
bool conv_kvx_read(const std::vector<uint8_t>& bytes, conv_font* out, std::string* error);
// Saves the font as `path`; an existing file is replaced only by a complete one.
bool conv_kvx_write_file(const conv_font& font, const std::string& path, std::string* error);
// The bytes of the .kvx file Save would write for the font (for formats
// that carry a whole .kvx file inside them).
bool conv_kvx_bytes(const conv_font& font, std::vector<uint8_t>* out, std::string* error);

// Its row in the format table (conv_registry.h).
extern const conv_format conv_kvx_format;
