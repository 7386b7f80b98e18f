// The editor's bridge to the converter (editor_formats.h): the same steps
// kvxconv takes from a file to the font core and back, on the converter's
// own format table, readers and writers.
#include "editor_formats.h"

#include <algorithm>

#include "conv_codepage.h"
#include "conv_files.h"
#include "conv_guides.h"
#include "conv_registry.h"

namespace {

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The rows that may read `bytes` whatever the file's name: those that tell
// their bytes from any other's.
std::vector<const conv_format*> recognising_rows() {
    std::vector<const conv_format*> rows;
    for (const conv_format* f : conv_formats()) {
        if (f->read != nullptr && f->recognise != nullptr) rows.push_back(f);
    }
    return rows;
}

bool is_kvx(const conv_format* f) { return std::string(f->name) == "kvx"; }

// The reading, with the questions a file leaves open: the pixel size of a
// scalable font, the size or code page of a file of several fonts, the cell
// of a glyph sheet that does not carry its layout.
editor_format_outcome read_asking(const conv_format& from, const conv_input& in, editor_ask_number ask,
                                  conv_options* options, conv_font* font, std::string* message) {
    if (from.needs_size) {
        long size = 0;
        if (!ask("", "Pixel size:  ", &size)) return editor_format_outcome::left;
        options->size = static_cast<int>(std::clamp(size, 0L, 10000L));
    }
    if (from.light_on_dark) {
        options->ink = 0xFFFFFF;
        options->paper = 0x000000;
    }
    std::string error;
    for (int tries = 0; tries < 4; ++tries) {
        if (conv_read_bytes_of(from, in, options, font, &error)) return editor_format_outcome::loaded;
        // A file of several fonts names them; the one picked is read again.
        const bool page = has(error, "pick one with --page"), size = has(error, "pick one with --size");
        if (has(error, "give its cell with --cell")) {
            long w = 0, h = 0;
            if (!ask("This glyph sheet does not say its cell size.", "Cell width:  ", &w) ||
                !ask("", "Cell height:  ", &h)) {
                return editor_format_outcome::left;
            }
            options->cell_width = static_cast<int>(std::clamp(w, 1L, 255L));
            options->cell_height = static_cast<int>(std::clamp(h, 1L, 255L));
            continue;
        }
        if (!page && !size) break;
        long value = 0;
        if (!ask(error, page ? "Code page:  " : "Pixel size:  ", &value)) return editor_format_outcome::left;
        (page ? options->page : options->size) = static_cast<int>(std::clamp(value, 0L, 100000L));
    }
    *message = error;
    return editor_format_outcome::failed;
}

}  // namespace

editor_format_outcome editor_format_load(const char* path, bool by_name, Lettra* into, editor_ask_number ask,
                                         std::string* message, kvx_guides* guides) {
    *guides = kvx_guides{};
    std::vector<const conv_format*> rows;
    conv_input in;
    std::string error;
    if (by_name) {
        rows = conv_formats_of_file(path);
        if (rows.empty() || std::any_of(rows.begin(), rows.end(), is_kvx)) return editor_format_outcome::none;
        const auto reads = std::find_if(rows.begin(), rows.end(), [](const conv_format* f) { return f->read != nullptr; });
        if (reads == rows.end()) {
            *message = rows.front()->refusal;
            return editor_format_outcome::failed;
        }
        if (!conv_read_input(**reads, path, &in, &error)) {
            *message = error;
            return editor_format_outcome::failed;
        }
    } else {
        rows = recognising_rows();
        in.path = path;
        if (!conv_read_file(path, &in.bytes, &error)) {
            *message = error;
            return editor_format_outcome::failed;
        }
    }
    const conv_format* from = conv_reader_for(rows, in.bytes);
    if (from == nullptr) {
        if (!by_name) return editor_format_outcome::none;
        from = *std::find_if(rows.begin(), rows.end(), [](const conv_format* f) { return f->read != nullptr; });
    }
    conv_options options;
    conv_font font;
    const editor_format_outcome read = read_asking(*from, in, ask, &options, &font, message);
    if (read != editor_format_outcome::loaded) return read;
    // Every format but .kvx has a glyph for every code it did not mark.
    if (font.present.size() != size_t(font.count)) font.present.assign(size_t(font.count), 1);
    if (!conv_cut_font(&font, &options, &error) || !conv_to_lettra(font, into, &error)) {
        *message = std::string(path) + ": " + error;
        return editor_format_outcome::failed;
    }
    *guides = conv_guides_of(font, options);
    *message = std::string(from->name) + ", " + std::to_string(font.width) + "x" + std::to_string(font.height) +
               ", " + std::to_string(font.count) + " glyphs";
    for (const std::string& note : options.notes) *message += "; " + note;
    return editor_format_outcome::loaded;
}

namespace {

struct export_row {
    editor_export_format shown;
    const char* row;  // the converter's name of the format
};
const export_row export_rows[] = {
    {{"BMFont", "fnt"}, "bmfont"}, {{"PNG sheet", "png"}, "png"}, {{"C source", "c"}, "c"},
    {{"BDF", "bdf"}, "bdf"},       {{"PSF", "psf"}, "psf"},       {{"yaff", "yaff"}, "yaff"},
    {{"PCF", "pcf"}, "pcf"},       {{"TrueType", "ttf"}, "ttf"},
};

}  // namespace

std::vector<editor_export_format> editor_export_formats(std::string* /*why_none*/) {
    std::vector<editor_export_format> list;
    for (const export_row& r : export_rows) list.push_back(r.shown);
    return list;
}

bool editor_export_font(size_t k, Lettra& font, const kvx_guides& guides, const std::string& path,
                        std::vector<std::string>* notes, std::string* error) {
    const conv_format* to = k < std::size(export_rows) ? conv_format_named(export_rows[k].row) : nullptr;
    if (to == nullptr) {
        *error = "no such format";
        return false;
    }
    conv_font f;
    if (!conv_from_lettra(font, &f, error)) return false;
    conv_options options;
    conv_take_guides(f, guides, &options);
    if (!conv_write_font(*to, f, &options, path, error)) return false;
    // As kvxconv says it: a .kvx font names no code page, so the page its
    // characters were written in was assumed. (The editor's fonts are
    // never read by character, so no characters are dropped.)
    conv_note_assumed_page(&options);
    *notes = options.notes;
    return true;
}
