// One format kvxconv reads or writes, as a row of the format table
// (conv_registry.h): its name, the file endings that name it, how its bytes
// are told from another format's of the same ending, its reader and writer,
// and the facts its writer is checked against. Each format module defines
// its own row (conv_<name>_format) beside its reader and writer; the table
// lists the rows, and the command line, its help, the choice of a format,
// its refusals and the fuzz targets all read them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "conv_codepage.h"
#include "conv_font.h"

// Reads a file named by the one being read, from beside it (a BMFont
// page); false with the reason when there is none.
using conv_file_source = std::function<bool(const std::string& name, std::vector<uint8_t>* bytes, std::string* error)>;

// What a reader is given: the file's bytes (unpacked when gzip'd) and its
// name; `beside`, when set, stands in for the files next to it.
struct conv_input {
    std::string path;
    std::vector<uint8_t> bytes;
    conv_file_source beside;
};

// What a writer gives: the bytes of `path`, written whole after it (an
// existing file replaced only by a complete one), unless it wrote its files
// itself (`written`: a .kvx font through the font core, BMFont's pages).
struct conv_output {
    std::string path;
    std::vector<uint8_t> bytes;
    bool written = false;
};

using conv_read_fn = bool (*)(const conv_input& in, conv_options* options, conv_font* out, std::string* error);
using conv_write_fn = bool (*)(const conv_font& font, conv_options* options, conv_output* out, std::string* error);

// Readers and writers of whole bytes, as most modules have them, in a row:
// .read = conv_read_bytes<conv_bdf_read>, .write = conv_write_bytes<conv_bdf_write>.
template <bool (*reader)(const std::vector<uint8_t>&, conv_options*, conv_font*, std::string*)>
bool conv_read_bytes(const conv_input& in, conv_options* options, conv_font* out, std::string* error) {
    return reader(in.bytes, options, out, error);
}
template <bool (*writer)(const conv_font&, conv_options*, std::vector<uint8_t>*, std::string*)>
bool conv_write_bytes(const conv_font& font, conv_options* options, conv_output* out, std::string* error) {
    return writer(font, options, &out->bytes, error);
}

struct conv_format {
    const char* name = "";     // --from and --to NAME, and in --info
    // The endings that name it, lower case, without the dot, one space
    // between; "f#" stands for f and digits (.f08, .f16).
    const char* endings = "";
    const char* help = "";     // its lines of kvxconv --help
    // For an ending several formats share (.fnt: BMFont or a ROM dump):
    // whether the bytes are of this format. Null: any bytes of its endings
    // that no format sharing one of them recognises.
    bool (*recognise)(const std::vector<uint8_t>& bytes) = nullptr;
    conv_read_fn read = nullptr;    // null: written only
    conv_write_fn write = nullptr;  // null: read only
    const char* refusal = "";       // why the missing one of the two is not there
    // The words of a file read error ("a .kvx font": "cannot read F as a
    // .kvx font (why)"); "": the reading's own words.
    const char* unreadable = "";
    // The reader opens files the one read names, from beside it (through
    // conv_input::beside when that is set: BMFont's pages).
    bool reads_beside = false;
    // The reader needs --size (the pixels per em of a scalable font): a
    // usage error without it.
    bool needs_size = false;
    // For a file that holds several fonts (the sizes of a .fon, the code
    // pages of a .cpi): the fonts it holds, a line each, for --info; false
    // with the reason when the file is damaged. Null: one font a file.
    bool (*contents)(const std::vector<uint8_t>& bytes, std::string* out, std::string* error) = nullptr;
    // Grey levels are read onto a ramp from dark paper to light ink unless
    // --ink or --paper say otherwise (scalable fonts on a dark screen).
    bool light_on_dark = false;

    // What its writer is checked against (conv_writer_open):
    bool keeps_spacing = false;     // holds the option: one past 0-4 refused, not dropped with a note
    bool keeps_advances = false;    // holds each advance, read back as at most 255
    bool holds_palette = false;     // keeps the palette of a 1-bit font
    // Names the characters of a font read by character (a Unicode font);
    // when it does not, the note says whose codes the font's are.
    bool keeps_characters = true;
    // Gives characters by the source's own code page (options->font_page)
    // rather than the one the font was read into (options->read_page).
    bool source_page = false;
};

// Whether `ending` (lower case, no dot) is one of the format's.
bool conv_format_has_ending(const conv_format& format, const std::string& ending);

// What every writer starts from: the code page its codes are characters
// of, and the advance Putstr gives each code.
struct conv_writer_start {
    conv_codepage page;
    std::vector<int> advances;
};
// The writers' shared opening: the code page (--codepage, else the one the
// font was read in, see source_page, else CP437), the advances, and the
// checks of conv_check_for_writer. False with `error` set when the font
// cannot go out in the format.
bool conv_writer_open(const conv_font& font, const conv_format& format, conv_options* options, conv_writer_start* out,
                      std::string* error);

// What every writer checks first (`advances` as Putstr gives them): a
// spacing option beyond 0-4 (refused by the formats that keep the option,
// said in a note by the others), an advance past 255 in the formats that
// hold advances (refused: the readers take at most 255), and a palette a
// 1-bit format drops (said in a note).
bool conv_check_for_writer(const conv_font& font, const conv_format& format, const std::vector<int>& advances,
                           const conv_codepage& page, conv_options* options, std::string* error);
