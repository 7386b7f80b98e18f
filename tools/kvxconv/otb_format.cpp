/*
 * Turns sfnt fonts of bitmap strikes into the tool's conv_font and back. Both the size listing and
 * the full read start in open_face, which loads the bytes into FreeType and lists the strikes; the
 * read then chooses one, collects its glyphs through the Unicode map, gives them codes and places
 * them in one cell, in that order. Writing goes through BDF text in a temporary folder, from which
 * fonttosfnt makes the file. The options carry the user's wishes in and bring notes and metrics
 * back.
 */
#include "otb_format.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include <cstdio>
#include <fstream>
#include <sstream>

#include "bdf_format.h"
#include "conv_child.h"
#include "conv_codepage.h"
#include "conv_files.h"
#include "conv_ft_library.h"

namespace {

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

// The strike's pixel size: its y_ppem, rounded, else its height.
int strike_size(const FT_Bitmap_Size& s) { return s.y_ppem > 0 ? int((s.y_ppem + 32) >> 6) : int(s.height); }

std::string size_list(const std::vector<int>& sizes) {
    std::string s;
    for (int v : sizes) s += (s.empty() ? "" : ", ") + std::to_string(v);
    return s;
}

// The face is left open in the caller's `ft`, with no strike selected. FreeType reads a memory
// face from the caller's buffer without copying it, so `bytes` must stay alive and unchanged as
// long as `ft` is used.
bool open_face(const std::vector<uint8_t>& bytes, conv_ft* ft, std::vector<int>* sizes, std::string* error) {
    if (!conv_ft_start(ft)) return fail(error, "FreeType cannot start");
    if (FT_New_Memory_Face(ft->library, bytes.data(), FT_Long(bytes.size()), 0, &ft->face) != 0) {
        return fail(error, "not a font FreeType reads");
    }
    if (ft->face->num_fixed_sizes < 1) return fail(error, "an sfnt font without bitmap strikes (a scalable font is read at --size as .ttf or .otf)");
    sizes->clear();
    // An entry's place in `sizes` is its strike index, which conv_otb_read hands to
    // FT_Select_Size. A y_ppem of 768 in 26.6 fixed point gives (768 + 32) >> 6 = 12 pixels.
    for (int i = 0; i < ft->face->num_fixed_sizes; ++i) sizes->push_back(strike_size(ft->face->available_sizes[i]));
    return true;
}

}  // namespace

// A failure here only means the bytes are not of this kind, so no message is made.
bool conv_otb_strikes_only(const std::vector<uint8_t>& bytes) {
    conv_ft ft;
    if (!conv_ft_start(&ft) || FT_New_Memory_Face(ft.library, bytes.data(), FT_Long(bytes.size()), 0, &ft.face) != 0) {
        return false;
    }
    // PCF and BDF faces also have fixed sizes and no outlines; the driver's name keeps them out.
    return !FT_IS_SCALABLE(ft.face) && ft.face->num_fixed_sizes > 0 && std::string(FT_Get_Font_Format(ft.face)) == "TrueType";
}

bool conv_otb_sizes(const std::vector<uint8_t>& bytes, std::vector<int>* sizes, std::string* error) {
    conv_ft ft;
    return open_face(bytes, &ft, sizes, error);
}

bool conv_otb_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error) {
    conv_ft ft;
    std::vector<int> sizes;
    if (!open_face(bytes, &ft, &sizes, error)) return false;
    FT_Face face = ft.face;
    options->info.push_back("strikes: " + size_list(sizes) + " pixels" +
                            (sizes.size() > 1 && options->size <= 0 ? " (--size picks one; shown: the first)" : ""));
    int strike = -1;
    // Without a size the loop does not run; of two strikes of the same size the first is taken.
    for (size_t i = 0; i < sizes.size() && options->size > 0; ++i) {
        if (sizes[i] == options->size && strike < 0) strike = int(i);
    }
    if (options->size > 0 && strike < 0) {
        return fail(error, "no strike of " + std::to_string(options->size) + " pixels: the font has " + size_list(sizes));
    }
    // --info may go on with the first strike of several; a conversion may not guess.
    if (strike < 0 && sizes.size() > 1 && !options->info_asked) return fail(error, "the font has strikes of " + size_list(sizes) + " pixels: give --size PX");
    if (strike < 0) strike = 0;
    // The metrics and the glyph loads below are those of the selected strike, so this comes first.
    if (FT_Select_Size(face, strike) != 0) return fail(error, "FreeType cannot select the strike of " + std::to_string(sizes[size_t(strike)]) + " pixels");
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return fail(error, "the font has no Unicode character map");

    conv_codepage page;
    if (!conv_codepage_for(*options, "", &page, error)) return false;
    if (page.none) return fail(error, "an OpenType font's glyphs are found by character: give a code page other than none");
    const FT_Size_Metrics& m = face->size->metrics;
    // Rounded from 26.6 fixed point, the descender being negative below the baseline: 704 gives
    // (704 + 32) >> 6 = 11, and -192 gives (32 + 192) >> 6 = 3.
    const long ascent = (long(m.ascender) + 32) >> 6, descent = (32 - long(m.descender)) >> 6;
    if (ascent >= 0 && ascent <= 255 && descent >= 0 && descent <= 255) {
        options->font_ascent = int(ascent);
        options->font_descent = int(descent);
    }

    std::vector<placed_glyph> glyphs;
    int64_t pixels = 0;
    long outside = 0;
    FT_UInt index = 0;
    // FreeType sets `index` to 0 when the characters run out.
    for (FT_ULong ch = FT_Get_First_Char(face, &index); index != 0; ch = FT_Get_Next_Char(face, ch, &index)) {
        if (page.code_of(uint32_t(ch)) < 0) {
            ++outside;  // said by the code assignment below as glyphs outside the page
            continue;
        }
        // Fits exactly at worst: 15 characters of text, 16 hex digits of a 64-bit value and the
        // closing zero.
        char name[32];
        std::snprintf(name, sizeof name, "the glyph of U+%04lX", static_cast<unsigned long>(ch));
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return fail(error, std::string("FreeType cannot load ") + name);
        const FT_GlyphSlot slot = face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP) continue;  // an outline beside the strikes
        placed_glyph g;
        if (!conv_ft_placed_glyph(ft.library, slot, name, &pixels, &g, error)) return false;
        // No code yet: conv_assign_codes finds it from the character.
        g.code = -1;
        g.chars.push_back(uint32_t(ch));
        glyphs.push_back(std::move(g));
    }
    if (outside > 0) options->notes.push_back(std::to_string(outside) + " glyphs of characters outside " + page.name + " dropped");
    if (!conv_assign_codes(&glyphs, page, options, error)) return false;
    if (glyphs.empty()) return fail(error, "no glyphs of characters in " + page.name);
    int baseline = 0;
    if (!conv_place(glyphs, -1, out, &baseline, error, &options->notes)) return false;
    // The rows under the baseline: a cell 16 high with its baseline at 12 has 4.
    options->cell_descent = out->height - baseline;
    return true;
}

bool conv_otb_write(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error) {
    if (!options->charset.empty() && options->charset != "unicode") {
        return fail(error, "an OpenType font maps characters: --charset is for BDF out");
    }
    std::vector<uint8_t> bdf;
    if (!conv_bdf_write(font, options, &bdf, error)) return false;
    conv_codepage page;
    if (!conv_codepage_for(*options, options->read_page, &page, error)) return false;
    if (conv_has_glyph(font, 0, page) && page.char_of(0) == 0) {
        options->notes.push_back("the glyph of code 0 becomes the font's missing-glyph box: an OpenType font maps no character to it");
    }
    conv_temp_folder folder;
    if (!folder.make("kvxconv-otb")) return fail(error, "cannot make a temporary folder");
    const std::string source = folder.path + "/font.bdf", made = folder.path + "/font.otb";
    {
        std::ofstream f(source, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bdf.data()), std::streamsize(bdf.size()));
        // The stream keeps an earlier failure to open or write, so this one test covers those too.
        if (!f.flush()) return fail(error, "cannot write the font's BDF for fonttosfnt");
    }
    std::string output;
    const int status = conv_run_child("fonttosfnt", {"-c", "-o", made, "--", source}, &output);
    // 127 is the usual status for a command that was not found, so it is told apart before the
    // general failure.
    if (status == 127) {
        return fail(error, "OpenType bitmap fonts are written by fonttosfnt, which is not installed (Debian package xfonts-utils)");
    }
    if (status != 0) return fail(error, "fonttosfnt could not write the font: " + output);
    if (!conv_read_file(made, out, error)) return fail(error, "fonttosfnt wrote no font: " + output);
    return true;
}

// The ending .ttf is shared with scalable fonts, so the row also has a test of the bytes.
const conv_format conv_otb_format = {
    .name = "otb",
    .endings = "otb ttf",
    .help = "  otb   .otb               OpenType bitmap strikes (a .ttf of strikes only too),\n"
            "                           through FreeType (read, --size picks a strike);\n"
            "                           through fonttosfnt (write)\n",
    .recognise = conv_otb_strikes_only,
    .read = conv_read_bytes<conv_otb_read>,
    .write = conv_write_bytes<conv_otb_write>,
    .keeps_advances = true,
};
