#include "kvx_format.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include "conv_files.h"
#include "conv_guides.h"
#include "kvx_record.h"

bool conv_kvx_read_file(const std::string& path, conv_font* out, std::string* error) {
    // Read as every input is, so a gzip'd .kvx font is unpacked first and
    // never taken for a font as its packed bytes are.
    std::vector<uint8_t> bytes;
    std::string why;
    if (!conv_read_file(path, &bytes, &why)) {
        *error = "cannot read " + path + " as a .kvx font (" + why + ")";
        return false;
    }
    if (!conv_kvx_read(bytes, out, &why)) {
        *error = "cannot read " + path + " as a .kvx font (missing, unreadable, short or outside the format)";
        return false;
    }
    return true;
}

bool conv_kvx_read(const std::vector<uint8_t>& bytes, conv_font* out, std::string* error) {
    Lettra font(nullptr);
    font.Delete();
    if (font.Load(bytes.data(), bytes.size()) == 0 || font.font.character == nullptr) {
        *error = "cannot read it as a .kvx font (short or outside the format)";
        return false;
    }
    if (!conv_from_lettra(font, out, error)) return false;
    // A .kvx font does not say which of its codes have glyphs.
    out->present.assign(size_t(out->count), 2);
    return true;
}

bool conv_kvx_write_file(const conv_font& font, const std::string& path, std::string* error) {
    Lettra target(nullptr);
    if (!conv_to_lettra(font, &target, error)) return false;
    // Cleared so that the reason given below cannot come from an earlier, unrelated call.
    errno = 0;
    if (target.Save(path.c_str()) == 0) {
        *error = "cannot write " + path + conv_write_reason(path, errno);
        return false;
    }
    return true;
}

bool conv_kvx_bytes(const conv_font& font, std::vector<uint8_t>* out, std::string* error) {
    Lettra held(nullptr);
    if (!conv_to_lettra(font, &held, error)) return false;
    const KVX_Font& f = held.font;
    const auto count = uint16_t(f.h.character_num);
    // The count goes low byte first: 256 glyphs are stored as 0, 1.
    std::vector<uint8_t> bytes = {f.h.version,       f.h.height, f.h.width, f.h.bits_per_pixel, uint8_t(count & 0xFF),
                                  uint8_t(count >> 8), f.h.clear_pixel, f.k.kern};
    // The advance table, one byte a glyph, is present only under this spacing option, so the glyph
    // block's position depends on the kern byte before it.
    if (f.k.kern == Font_Defined_Space) bytes.insert(bytes.end(), f.k.kern_string, f.k.kern_string + count);
    bytes.insert(bytes.end(), f.character, f.character + kvx_glyph_block_bytes(f.h));
    bytes.push_back(f.palette.color_num);
    bytes.push_back(f.palette.color_offset);
    for (int i = 0; i < f.palette.color_num; ++i) {
        bytes.push_back(f.palette.color[i].red);
        bytes.push_back(f.palette.color[i].green);
        bytes.push_back(f.palette.color[i].blue);
    }
    *out = std::move(bytes);
    return true;
}

namespace {

// The guides beside a .kvx file (NAME.kvx.guides) come in with it.
bool read_row(const conv_input& in, conv_options* options, conv_font* out, std::string* error) {
    if (!conv_kvx_read(in.bytes, out, error)) return false;
    kvx_guides guides;
    if (!in.path.empty() && kvx_guides_read(in.path, &guides)) {
        conv_take_guides(*out, guides, options);
        const kvx_guides taken = conv_guides_of(*out, *options);
        std::string line = "guides:";
        if (taken.baseline >= 0) line += " baseline " + std::to_string(taken.baseline);
        if (taken.capitals >= 0) line += " capitals " + std::to_string(taken.capitals);
        if (!kvx_guides_any(taken)) line += " none within the cell";
        options->info.push_back(line);
    }
    return true;
}

// The font, then its guides beside it when the source gave any; a guides
// file left there from another font goes, so it is never taken for this
// one's. A guides file that cannot be written is a note: the font is.
bool write_row(const conv_font& font, conv_options* options, conv_output* out, std::string* error) {
    out->written = true;
    if (!conv_kvx_write_file(font, out->path, error)) return false;
    const kvx_guides guides = conv_guides_of(font, *options);
    if (!kvx_guides_write(out->path, guides)) {
        options->notes.push_back(std::string(kvx_guides_any(guides) ? "cannot write " : "cannot remove the old ") +
                                 kvx_guides_name(out->path) + ": the font's guides are not beside it");
    }
    return true;
}

}  // namespace

const conv_format conv_kvx_format = {
    .name = "kvx",
    .endings = "kvx",
    .help = "  kvx   .kvx               the toolkit's fonts (read, write)\n",
    .read = read_row,
    .write = write_row,
    .unreadable = "a .kvx font",
    .holds_palette = true,
    .keeps_characters = false,
};
