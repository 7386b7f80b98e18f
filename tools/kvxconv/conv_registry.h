// The format table: every format kvxconv reads or writes, one row each
// (conv_format.h), and the steps that read it: finding a format by its name
// or a file's ending, the formats' lines of the help, and reading a font
// from a file or writing one. A new format is its module with its row,
// one line in the table (conv_registry.cpp) and its tests.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "conv_format.h"

// Every row, in the order the help lists them.
std::span<const conv_format* const> conv_formats();

// The row named `name` (--from, --to; any case); null when none is.
const conv_format* conv_format_named(const std::string& name);

// The rows a file name's ending names (after a .gz), in the table's order;
// none when no format has that ending.
std::vector<const conv_format*> conv_formats_of_file(const std::string& path);

// Why a file's name gives no format: an ending of a font format that is
// not read or written here is named as such; any other asks for `option`.
std::string conv_no_format(const std::string& path, const char* option);

// The formats' lines of kvxconv --help, in the table's order.
std::string conv_formats_help();

// Of the rows a file's name gives, the one that reads its bytes: the first
// that recognises them, else the first that takes any bytes; null when
// none reads.
const conv_format* conv_reader_for(const std::vector<const conv_format*>& rows, const std::vector<uint8_t>& bytes);
// Of the rows a file's name gives, the first with a writer; null when none.
const conv_format* conv_writer_for(const std::vector<const conv_format*>& rows);

// Reads `path` whole into `in` (gzip'd files unpacked), in the words of
// `format` when it has its own.
bool conv_read_input(const conv_format& format, const std::string& path, conv_input* in, std::string* error);
// The reader of `format` on bytes already read; the error names the file.
bool conv_read_bytes_of(const conv_format& format, const conv_input& in, conv_options* options, conv_font* font,
                        std::string* error);

// Writes the font as `path` in `format`; the error names the file. An
// existing file is replaced only by a complete one.
bool conv_write_font(const conv_format& format, const conv_font& font, conv_options* options, const std::string& path,
                     std::string* error);
