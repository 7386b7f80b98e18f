/*
 * Finds the format for a name, a file or its bytes, and runs that format's reader or writer.
 * conv_formats_of_file narrows the table to the rows an ending names, conv_reader_for or
 * conv_writer_for picks one of them, and conv_read_bytes_of or conv_write_font calls it. The rows
 * keep the table's order throughout, so it settles the choice between rows that serve equally
 * well. The pointers handed out are to the modules' own rows and are not the caller's to free.
 */
#include "conv_registry.h"

#include <algorithm>
#include <cctype>

#include "bdf_format.h"
#include "bmfont_format.h"
#include "conv_files.h"
#include "cpi_format.h"
#include "csource_format.h"
#include "kvx_format.h"
#include "otb_format.h"
#include "pcf_format.h"
#include "png_format.h"
#include "hex_format.h"
#include "psf_format.h"
#include "rom_format.h"
#include "scalable_format.h"
#include "truetype_format.h"
#include "winfnt_format.h"
#include "yaff_format.h"

namespace {

// The table. The help lists the formats in this order.
const conv_format* const formats[] = {
    &conv_kvx_format,
    &conv_bdf_format,
    &conv_psf_format,
    &conv_yaff_format,
    &conv_png_format,
    &conv_rom_format,
    &conv_pcf_format,
    &conv_bmfont_format,
    &conv_winfnt_format,
    &conv_cpi_format,
    &conv_hex_format,
    &conv_c_format,
    &conv_ttf_format,
    &conv_scalable_format,
    &conv_otb_format,  // after ttf: a .ttf is written as TrueType, read as strikes when it holds only those
};

// Endings of font formats that are neither read nor written here, and
// what to say of a file that has one.
struct unread_ending {
    const char* ending;
    // Follows "PATH is " in the message of conv_no_format, so it starts with an article.
    const char* is;
};
const unread_ending unread_endings[] = {
    {"sfd", "a FontForge source font (.sfd), which kvxconv does not read (FontForge exports BDF)"},
};

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A file name's ending, lower case, after a .gz; "" when it has none.
std::string ending_of(const std::string& path) {
    std::string name = lower(path);
    // "Font.PSF.gz" gives "psf"; "fonts.gz" has no ending left and gives "".
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, ".gz") == 0) name.resize(name.size() - 3);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

}  // namespace

std::span<const conv_format* const> conv_formats() { return formats; }

const conv_format* conv_format_named(const std::string& name) {
    // Only the name asked for is lowered, so a row's own name must be lower case to be found.
    const std::string wanted = lower(name);
    for (const conv_format* format : formats) {
        if (wanted == format->name) return format;
    }
    return nullptr;
}

std::vector<const conv_format*> conv_formats_of_file(const std::string& path) {
    std::vector<const conv_format*> rows;
    const std::string ending = ending_of(path);
    if (ending.empty()) return rows;
    for (const conv_format* format : formats) {
        // One ending can name several rows; which of them reads the file is left to
        // conv_reader_for, which sees the bytes.
        if (conv_format_has_ending(*format, ending)) rows.push_back(format);
    }
    return rows;
}

std::string conv_no_format(const std::string& path, const char* option) {
    const std::string ending = ending_of(path);
    for (const unread_ending& u : unread_endings) {
        if (ending == u.ending) return path + " is " + u.is;
    }
    return "cannot tell the format of " + path + " from its name: give " + option;
}

std::string conv_formats_help() {
    std::string text;
    for (const conv_format* format : formats) text += format->help;
    return text;
}

// Two passes, so that a row that recognises the bytes wins over one that takes any, even when the
// latter stands earlier in the table. Null when no row with a reader fits.
const conv_format* conv_reader_for(const std::vector<const conv_format*>& rows, const std::vector<uint8_t>& bytes) {
    for (const conv_format* format : rows) {
        if (format->read != nullptr && format->recognise != nullptr && format->recognise(bytes)) return format;
    }
    for (const conv_format* format : rows) {
        if (format->read != nullptr && format->recognise == nullptr) return format;
    }
    return nullptr;
}

// No bytes exist yet to choose by, so the first row with a writer is taken. Null when there is
// none, as for an empty list.
const conv_format* conv_writer_for(const std::vector<const conv_format*>& rows) {
    for (const conv_format* format : rows) {
        if (format->write != nullptr) return format;
    }
    return nullptr;
}

bool conv_read_input(const conv_format& format, const std::string& path, conv_input* in, std::string* error) {
    in->path = path;
    // Kept apart from `error` so that the reason can be set inside the format's own words, when it
    // has some.
    std::string why;
    if (conv_read_file(path, &in->bytes, &why)) return true;
    *error = *format.unreadable != '\0' ? "cannot read " + path + " as " + format.unreadable + " (" + why + ")" : why;
    return false;
}

bool conv_read_bytes_of(const conv_format& format, const conv_input& in, conv_options* options, conv_font* font,
                        std::string* error) {
    // The refusal goes out without the path, since it is about the format; a reader's failure
    // below gets the path put before it.
    if (format.read == nullptr) {
        *error = format.refusal;
        return false;
    }
    if (format.read(in, options, font, error)) return true;
    *error = in.path + ": " + *error;
    return false;
}

bool conv_write_font(const conv_format& format, const conv_font& font, conv_options* options, const std::string& path,
                     std::string* error) {
    if (format.write == nullptr) {
        *error = format.refusal;
        return false;
    }
    conv_output out;
    // Set before the call, because a writer that creates its files itself needs the path while it
    // runs.
    out.path = path;
    bool ok = format.write(font, options, &out, error);
    // Skipped when the writer wrote its own files: `bytes` need not hold anything then, and
    // writing it would replace what is already there.
    if (ok && !out.written) ok = conv_write_file(path, out.bytes, error);
    // Covers both failures, the writer's and that of writing the file.
    if (!ok) *error = path + ": " + *error;
    return ok;
}
