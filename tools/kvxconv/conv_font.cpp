/*
 * Converts between the one-byte-per-pixel conv_font and the font core's Lettra, and fits separate
 * glyph rasters with their advances into a single font. conv_to_lettra holds the limits of the
 * .kvx format, and conv_advances goes through it for the two options measured from ink, so such a
 * font must be within those limits before it can be measured. conv_place and conv_set_spacing in
 * turn ask conv_advances what a spacing option gives. A refusal returns false by way of fail,
 * which fills the error text when the caller passed one.
 */
#include "conv_font.h"

#include <algorithm>
#include <climits>
#include <map>

#include "kvx_record.h"

// Blank means clear_pixel in an 8-bit font, so clear_pixel has to be set before this call; a 1-bit
// font is blank at 0. The advances and present tables are emptied because their entries belong to
// the old count, while spacing, palette and version stay as they were.
void conv_font::reset(int w, int h, int bpp, int n) {
    width = w;
    height = h;
    bits_per_pixel = bpp;
    count = n;
    pixels.assign(size_t(w) * size_t(h) * size_t(n), bpp == 8 ? uint8_t(clear_pixel) : uint8_t(0));
    advances.clear();
    present.clear();
}

namespace {

bool fail(std::string* error, const std::string& what) {
    if (error != nullptr) *error = what;
    return false;
}

}  // namespace

bool conv_pixels_fit(int64_t width, int64_t height, int64_t count, std::string* error) {
    if (width < 0 || height < 0 || count < 0) return fail(error, "a negative glyph size or count");
    // Holding each factor to 65536 first keeps the product at 2^48 or less, so the 64-bit
    // multiplication cannot overflow. A 255x255 glyph has 65025 pixels: 258 of them make 16776450
    // and pass, 259 go over the limit of 16776704.
    if (width > 65536 || height > 65536 || count > 65536 || width * height * count > conv_pixel_limit) {
        return fail(error, std::to_string(count) + " glyphs of " + std::to_string(width) + "x" + std::to_string(height) +
                               ": " + conv_pixel_limit_text);
    }
    return true;
}

const char* conv_spacing_name(int spacing) {
    switch (spacing) {
        case Monospaced: return "Monospaced";
        case Mono_Script: return "Mono_Script";
        case Script: return "Script";
        case Normal_Space: return "Normal_Space";
        case Font_Defined_Space: return "Font_Defined_Space";
        default: return "none";
    }
}

bool conv_from_lettra(Lettra& source, conv_font* out, std::string* error) {
    if (source.font.character == nullptr) return fail(error, "no font held");
    KVX_Font f{};
    source.Retrieve(&f);
    if (f.character == nullptr) return fail(error, "out of memory");
    conv_font c;
    c.version = f.h.version;
    c.clear_pixel = f.h.clear_pixel;
    c.spacing = f.k.kern;
    const int bpp = f.h.bits_per_pixel;
    // A wrong depth is recorded here instead of returned at once, so that kvx_record_free below
    // releases the retrieved record on both paths. The caller's font is written only on success.
    bool ok = true;
    if (bpp != 1 && bpp != 8) {
        ok = fail(error, "a font of " + std::to_string(bpp) + " bits per pixel (only 1 and 8 are drawn)");
    } else {
        c.reset(f.h.width, f.h.height, bpp, f.h.character_num);
        for (int code = 0; code < c.count; ++code) {
            for (int row = 0; row < c.height; ++row) {
                for (int col = 0; col < c.width; ++col) c.pixels[c.index(code, col, row)] = kvx_pixel_get(f, code, col, row);
            }
        }
        if (f.k.kern == Font_Defined_Space && f.k.kern_string != nullptr) {
            c.advances.assign(f.k.kern_string, f.k.kern_string + f.h.character_num);
        }
        c.color_offset = f.palette.color_offset;
        if (f.palette.color != nullptr) c.palette.assign(f.palette.color, f.palette.color + f.palette.color_num);
    }
    kvx_record_free(&f);
    if (ok) *out = std::move(c);
    return ok;
}

bool conv_to_lettra(const conv_font& font, Lettra* target, std::string* error) {
    const std::string size = std::to_string(font.width) + "x" + std::to_string(font.height);
    // The range checks come before the header is filled because its fields are 8 and 16 bits wide:
    // without them a width of 256 would be cast to 0. The glyph block size depends on several
    // fields together, so it is tested afterwards on the filled header.
    if (font.bits_per_pixel != 1 && font.bits_per_pixel != 8) return fail(error, "only 1- and 8-bit fonts are kept");
    if (font.width < 0 || font.height < 0 || font.width > 255 || font.height > 255) {
        return fail(error, "glyphs of " + size + " pixels (a .kvx font holds 0-255 a side)");
    }
    if (font.count < 0 || font.count > 32767) {
        return fail(error, std::to_string(font.count) + " glyphs (a .kvx font holds at most 32767): "
                           "give --glyphs N or --range FIRST-LAST to keep part of them");
    }
    if (font.spacing < 0 || font.spacing > 255) return fail(error, "spacing option outside 0-255");
    if (font.palette.size() > 255) return fail(error, "a palette of more than 255 entries");
    if (font.color_offset < 0 || font.color_offset > 255) return fail(error, "palette offset outside 0-255");
    if (font.version < 0 || font.version > 255 || font.clear_pixel < 0 || font.clear_pixel > 255) {
        return fail(error, "version or clear pixel outside 0-255");
    }
    KVX_Font f{};
    f.h.version = uint8_t(font.version);
    f.h.height = uint8_t(font.height);
    f.h.width = uint8_t(font.width);
    f.h.bits_per_pixel = uint8_t(font.bits_per_pixel);
    f.h.character_num = int16_t(font.count);
    f.h.clear_pixel = uint8_t(font.clear_pixel);
    if (!kvx_header_storable(f.h)) {
        // The most glyphs of this size a .kvx font holds, for the option that keeps part.
        KVX_Font_Header fits = f.h;
        // The division gives a starting count and the loop steps down to the first one the core
        // accepts. An 8x16 glyph at 1 bit has 128 bits, so 32766 * 8 / 128 + 1 starts the search
        // at 2048. Glyphs without area start at 0, which avoids dividing by zero.
        long bits = long(font.width) * font.height * font.bits_per_pixel;
        fits.character_num = int16_t(bits > 0 ? std::min<long>(32767, 32766l * 8 / bits + 1) : 0);
        while (fits.character_num > 0 && !kvx_header_storable(fits)) --fits.character_num;
        return fail(error, std::to_string(font.count) + " glyphs of " + size + " at " +
                               std::to_string(font.bits_per_pixel) + " bit need a glyph block of " +
                               std::to_string(kvx_glyph_block_bytes(f.h)) + " bytes (a .kvx font holds 32767): give " +
                               "--glyphs N or --range FIRST-LAST to keep at most " +
                               std::to_string(fits.character_num) + " of them");
    }
    // The copy loop below reads through conv_font::index, which has no bounds check, so a shorter
    // pixel vector would be read past its end.
    if (font.pixels.size() != size_t(font.width) * size_t(font.height) * size_t(font.count)) {
        return fail(error, "pixel count does not match the glyph size");
    }
    std::vector<uint8_t> block(size_t(kvx_glyph_block_bytes(f.h)), 0);
    f.character = block.data();
    for (int code = 0; code < font.count; ++code) {
        for (int row = 0; row < font.height; ++row) {
            for (int col = 0; col < font.width; ++col) kvx_pixel_set(&f, code, col, row, font.pixel(code, col, row));
        }
    }
    std::vector<uint8_t> table;
    f.k.kern = uint8_t(font.spacing);
    if (font.spacing == Font_Defined_Space) {
        if (font.advances.size() != size_t(font.count)) return fail(error, "the advance table does not cover every glyph");
        table = font.advances;
        table.push_back(0);  // never null, even for a font of no glyphs
        f.k.kern_string = table.data();
    }
    std::vector<RGB_color_typ> colors = font.palette;
    // The spare entry keeps data() pointing at real storage when the palette is empty. It is not
    // counted, since color_num is taken from font.palette.
    colors.push_back({0, 0, 0});
    f.palette.color_num = uint8_t(font.palette.size());
    f.palette.color_offset = uint8_t(font.color_offset);
    f.palette.color = colors.data();
    f.character = block.data();
    target->Create(&f);
    // Success is judged by what the target holds after Create: a glyph block, and the count and
    // size that were asked for.
    if (target->font.character == nullptr || target->font.h.character_num != f.h.character_num ||
        target->font.h.width != f.h.width || target->font.h.height != f.h.height) {
        return fail(error, "out of memory for the font");
    }
    return true;
}

bool conv_advances(const conv_font& font, std::vector<int>* advances, std::string* error) {
    // These zeros are also the final answer for options past 4, which reach the default case; a
    // negative count gives an empty table.
    advances->assign(size_t(std::max(font.count, 0)), 0);
    switch (font.spacing) {
        case Monospaced: std::fill(advances->begin(), advances->end(), font.width + 1); return true;
        case Mono_Script: std::fill(advances->begin(), advances->end(), font.width); return true;
        case Font_Defined_Space:
            if (font.advances.size() != size_t(font.count)) return fail(error, "the advance table does not cover every glyph");
            for (int c = 0; c < font.count; ++c) (*advances)[size_t(c)] = font.advances[size_t(c)];
            return true;
        case Script:
        case Normal_Space: {
            // Ink widths depend on the pixels, so a temporary Lettra is built from the font and
            // asked code by code. A font that conv_to_lettra refuses therefore fails here, though
            // the fixed-width options above would still answer for it.
            Lettra measure(nullptr);
            if (!conv_to_lettra(font, &measure, error)) return false;
            for (int c = 0; c < font.count; ++c) {
                (*advances)[size_t(c)] = measure.get_width(int16_t(c)) + (font.spacing == Normal_Space ? 1 : 0);
            }
            return true;
        }
        default: return true;  // any other option draws every glyph in one place
    }
}

bool conv_set_spacing(conv_font* font, int spacing, std::string* error) {
    if (spacing < 0 || spacing > 4) return fail(error, "spacing option outside 0-4");
    if (spacing == Font_Defined_Space && font->spacing != Font_Defined_Space) {
        std::vector<int> now;
        // The old advances are read while font->spacing still names the old option, which is why
        // that field is assigned last; a failure here leaves the font unchanged. A Monospaced font
        // 255 wide advances 256, which the clamp below stores as 255.
        if (!conv_advances(*font, &now, error)) return false;
        font->advances.clear();
        for (int a : now) font->advances.push_back(uint8_t(std::clamp(a, 0, 255)));
    } else if (spacing != Font_Defined_Space) {
        font->advances.clear();
    }
    font->spacing = spacing;
    return true;
}

bool conv_place(const std::vector<placed_glyph>& glyphs, int preferred, conv_font* out, int* baseline,
                std::string* error, std::vector<std::string>* notes) {
    if (glyphs.empty()) return fail(error, "no glyphs");
    // min_x starts at the pen position and can only move left from there, while the other bounds
    // are taken from the glyphs.
    int min_x = 0, max_x = INT_MIN, min_y = INT_MAX, max_y = INT_MIN, top_code = -1;
    std::map<int, const placed_glyph*> by_code;
    for (const placed_glyph& g : glyphs) {
        // The highest code becomes a count of top_code + 1, and conv_to_lettra takes at most 32767
        // glyphs.
        if (g.code < 0 || g.code > 32766) return fail(error, "glyph code " + std::to_string(g.code) + " outside 0-32766");
        if (!by_code.emplace(g.code, &g).second) return fail(error, "glyph code " + std::to_string(g.code) + " given twice");
        if (g.advance < 0 || g.advance > 255) {
            return fail(error, "glyph " + std::to_string(g.code) + " advances " + std::to_string(g.advance) +
                                   " (a .kvx font holds 0-255)");
        }
        if (g.width < 0 || g.height < 0 || g.bits.size() != size_t(g.width) * size_t(g.height)) {
            return fail(error, "glyph " + std::to_string(g.code) + " has a damaged raster");
        }
        top_code = std::max(top_code, g.code);
        min_x = std::min(min_x, g.left);
        max_x = std::max(max_x, g.left + g.width);
        // A raster without rows, as a space may have, must not stretch the cell towards its bottom
        // value, though its width still counts. When no glyph has rows, min_y stays at INT_MAX and
        // the height is set to 0 below.
        if (g.height > 0) {
            min_y = std::min(min_y, g.bottom);
            max_y = std::max(max_y, g.bottom + g.height);
        }
    }
    if (min_y == INT_MAX) min_y = max_y = 0;
    const long long w = (long long)max_x - min_x, h = (long long)max_y - min_y;
    if (w > 255 || h > 255) {
        return fail(error, "the glyphs need a cell of " + std::to_string(w) + "x" + std::to_string(h) +
                               " pixels (a .kvx font holds 255 a side)");
    }
    if (!conv_pixels_fit(w, h, top_code + 1, error)) return false;
    if (notes != nullptr && glyphs.size() > 1) {
        // The one glyph, if one alone, that reaches the cell's right edge,
        // and how wide the cell is without it.
        int widest_code = -1, reaching = 0, others = 0;
        for (const placed_glyph& g : glyphs) {
            // A glyph's need is the larger of its right edge and its advance. With code 200
            // reaching column 16 and the others needing 8, reaching is 1 and others is 8, so the
            // note names code 200. Two glyphs at the right edge give no note.
            const int right = std::max(g.left + g.width, g.advance);
            if (g.left + g.width == max_x) {
                widest_code = g.code;
                ++reaching;
            } else {
                others = std::max(others, right);
            }
        }
        if (reaching == 1 && others - min_x < w && others > 0) {
            notes->push_back("the cell is " + std::to_string(w) + " wide for code " + std::to_string(widest_code) +
                             " alone (the other glyphs need " + std::to_string(others - min_x) +
                             "): --range or --glyphs can leave it out");
        }
    }
    conv_font f;
    f.reset(int(w), int(h), 1, top_code + 1);
    f.present.assign(size_t(f.count), 0);
    for (const placed_glyph& g : glyphs) {
        f.present[size_t(g.code)] = 1;
        // Rasters count upwards from the baseline but cell rows count down from the top, hence the
        // subtraction from max_y. If max_y is 8, a glyph with bottom 0 and height 5 starts at row
        // 3 and ends at row 7, and the baseline value handed back is 8.
        const int col0 = g.left - min_x, row0 = max_y - (g.bottom + g.height);
        for (int row = 0; row < g.height; ++row) {
            for (int col = 0; col < g.width; ++col) {
                if (g.bits[size_t(row) * size_t(g.width) + size_t(col)] != 0) f.pixels[f.index(g.code, col0 + col, row0 + row)] = 1;
            }
        }
    }
    if (baseline != nullptr) *baseline = max_y;
    // The first option, in this order, whose advances are every glyph's.
    for (int option : {preferred, int(Mono_Script), int(Monospaced), int(Normal_Space), int(Script)}) {
        // A preferred of -1 is passed over and the fixed candidates follow. A preferred of 4
        // passes over every candidate, so the table is used even where a simpler option would
        // match.
        if (option < 0 || option > 3 || preferred == Font_Defined_Space) continue;
        f.spacing = option;
        std::vector<int> would;
        if (!conv_advances(f, &would, error)) return false;
        bool all = true;
        // Only the codes given are compared; blank ones in between do not matter. In a cell 8 wide
        // where every advance is 9, Mono_Script gives 8 and fails, then Monospaced gives 9 and is
        // taken.
        for (const placed_glyph& g : glyphs) all = all && would[size_t(g.code)] == g.advance;
        if (all) {
            *out = std::move(f);
            return true;
        }
    }
    f.spacing = Font_Defined_Space;
    f.advances.assign(size_t(f.count), 0);
    // The cast loses nothing, as advances outside 0-255 were refused in the first loop.
    for (const placed_glyph& g : glyphs) f.advances[size_t(g.code)] = uint8_t(g.advance);
    *out = std::move(f);
    return true;
}

int conv_descent(const conv_font& font, int given) {
    if (given >= 0) return std::min(given, font.height);
    // Voting lets a few letters that dip below the line, such as a Q with a tail, be outvoted by
    // those that stand on it. Glyphs without ink cast no vote.
    std::map<int, int> votes;  // lowest ink row -> glyphs
    for (int c = 0; c < font.count; ++c) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) continue;
        int lowest = -1;
        for (int row = 0; row < font.height; ++row) {
            for (int col = 0; col < font.width; ++col) {
                if (font.ink(c, col, row)) lowest = row;
            }
        }
        if (lowest >= 0) ++votes[lowest];
    }
    int best = -1, best_votes = 0;
    // The map runs from the top row down and only a strictly larger count wins, so a tie goes to
    // the higher row and so to the larger descent.
    for (auto [row, n] : votes) {
        if (n > best_votes) best = row, best_votes = n;
    }
    // In a font 16 high whose digits and capitals mostly end on row 11, this gives 16 - 1 - 11 = 4
    // rows below the baseline.
    return best < 0 ? 0 : font.height - 1 - best;
}
