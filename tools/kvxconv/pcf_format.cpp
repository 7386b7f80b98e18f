/*
 * Reads PCF bytes into a conv_font through FreeType. The font's properties are taken first: the
 * charset registry and encoding settle, in `choice`, which glyphs are kept and whether their codes
 * stand for characters, and the loop over the character map depends on that. The glyphs it gathers
 * then get their codes and are placed in one cell. What the font says of its metrics goes back
 * through the options, while its version goes into the font itself.
 */
#include "pcf_format.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_FONT_FORMATS_H

#include "conv_codepage.h"
#include "conv_ft_library.h"

namespace {

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

// An empty string stands for a property that is absent, not a string or null. The type is tested
// before `u.atom` is read, as the union holds a pointer only for an atom.
std::string string_property(FT_Face face, const char* name) {
    BDF_PropertyRec p{};
    if (FT_Get_BDF_Property(face, name, &p) != 0 || p.type != BDF_PROPERTY_TYPE_ATOM || p.u.atom == nullptr) return "";
    return p.u.atom;
}

// Returns -1 for a property that is absent, not a number or outside lo to hi; this is distinct
// from a value because callers pass a `lo` of 0 or more. A CAP_HEIGHT of 300 with limits 1 to 255
// gives -1.
long number_property(FT_Face face, const char* name, long lo, long hi) {
    BDF_PropertyRec p{};
    if (FT_Get_BDF_Property(face, name, &p) != 0) return -1;
    long v;
    if (p.type == BDF_PROPERTY_TYPE_INTEGER) v = p.u.integer;
    else if (p.type == BDF_PROPERTY_TYPE_CARDINAL) v = long(p.u.cardinal);
    else return -1;
    return v >= lo && v <= hi ? v : -1;
}

}  // namespace

bool conv_pcf_magic(const std::vector<uint8_t>& b) {
    return b.size() >= 4 && b[0] == 0x01 && b[1] == 'f' && b[2] == 'c' && b[3] == 'p';
}

bool conv_pcf_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error) {
    if (!conv_pcf_magic(bytes)) return fail(error, "not a PCF font (no PCF magic number)");
    conv_ft ft;
    if (!conv_ft_start(&ft)) return fail(error, "FreeType cannot start");
    if (FT_New_Memory_Face(ft.library, bytes.data(), FT_Long(bytes.size()), 0, &ft.face) != 0) {
        return fail(error, "a PCF font FreeType cannot read (damaged or cut short)");
    }
    FT_Face face = ft.face;
    if (std::string(FT_Get_Font_Format(face)) != "PCF" || face->num_fixed_sizes < 1) {
        return fail(error, "not a PCF bitmap font");
    }
    if (FT_Select_Size(face, 0) != 0) return fail(error, "FreeType cannot select the PCF font's size");
    // FreeType opens a face with a Unicode map or none selected; without a map the loop below
    // would find no glyph.
    if (face->charmap == nullptr && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);

    const char* registry = nullptr;
    const char* encoding = nullptr;
    std::string reg, enc;
    // If the call fails, both names stay empty.
    if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0) {
        reg = registry != nullptr ? registry : "";
        enc = encoding != nullptr ? encoding : "";
    }
    conv_x_encoding choice;
    if (!conv_choose_x_encoding(reg, enc, string_property(face, "KVX_CODEPAGE"), options, &choice, error)) return false;
    // Absent, these two become -1, while the cap height below keeps its earlier value.
    options->font_ascent = int(number_property(face, "FONT_ASCENT", 0, 255));
    options->font_descent = int(number_property(face, "FONT_DESCENT", 0, 255));
    const long cap_height = number_property(face, "CAP_HEIGHT", 1, 255);
    if (cap_height >= 1) options->cap_height = int(cap_height);
    const long kvx_spacing = number_property(face, "KVX_SPACING", 0, 4);
    const long kvx_version = number_property(face, "KVX_VERSION", 0, 255);
    const long kvx_count = number_property(face, "KVX_CHARACTER_NUM", 0, 32767);
    if (kvx_count >= 0) options->font_count = int(kvx_count);

    std::vector<placed_glyph> glyphs;
    int64_t pixels = 0;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index)) {
        if (!choice.kept(long(code), false)) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) {
            return fail(error, "FreeType cannot load the glyph of encoding " + std::to_string(code));
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // A blank glyph of no rows passes whatever its pixel mode.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP || (bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)) {
            return fail(error, "the glyph of encoding " + std::to_string(code) + " is no 1-bit bitmap");
        }
        placed_glyph g;
        if (!conv_ft_placed_glyph(ft.library, slot, "the glyph of encoding " + std::to_string(code), &pixels, &g, error)) {
            return false;
        }
        g.code = int(code);
        if (choice.by_character) {
            // The code is a character here, so conv_assign_codes has to find the glyph's place in
            // the page.
            g.code = -1;
            g.chars.push_back(uint32_t(code));
        }
        glyphs.push_back(std::move(g));
    }
    choice.note(options);
    if (!conv_assign_codes(&glyphs, choice.page, options, error)) return false;
    if (glyphs.empty()) {
        return fail(error, choice.by_character ? "no glyphs of characters in " + choice.page.name
                                               : "no glyphs with encodings 0-32766");
    }
    int baseline = 0;
    // A font without KVX_SPACING passes -1 here.
    if (!conv_place(glyphs, int(kvx_spacing), out, &baseline, error, &options->notes)) return false;
    options->cell_descent = out->height - baseline;
    if (kvx_version >= 0) out->version = int(kvx_version);
    return true;
}

const conv_format conv_pcf_format = {
    .name = "pcf",
    .endings = "pcf",
    .help = "  pcf   .pcf               an X server font (read through FreeType, write)\n",
    .read = conv_read_bytes<conv_pcf_read>,
    .write = conv_write_bytes<conv_pcf_write>,
    .keeps_advances = true,
};
