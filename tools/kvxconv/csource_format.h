// C source out: a header for programs that compile their font in. By
// default one array, NAME, of the .kvx file's bytes and NAME_size, which
// Lettra::Load(NAME, NAME_size) reads as it reads the file. With --layout
// the record instead: its fields as constants, and the advance table, the
// glyph block and the palette as arrays of their own, with the packing in
// a comment, for programs that fill a KVX_Font and Create from it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conv_format.h"

// `path` is the file being written; its name, made a C identifier, names
// the arrays unless options->name gives one (which must be an identifier).
bool conv_csource_write(const conv_font& font, const conv_options* options, const std::string& path,
                   std::vector<uint8_t>* out, std::string* error);
// The name conv_csource_write gives the arrays of `path` without --name.
std::string conv_csource_name(const std::string& path);

// Its row in the format table (conv_registry.h).
extern const conv_format conv_c_format;
