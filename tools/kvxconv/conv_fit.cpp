/*
 * Fits a font to data that comes as plain lists: one advance per glyph code, or a full palette of
 * 256 entries. The spacing fit asks conv_advances what each computed option would give and falls
 * back on a stored table. The palette fit looks for the longest circular run of default entries
 * and keeps what is left. Both write straight into the caller's font, and the spacing fit needs
 * the glyphs in place because it may measure their ink.
 */
#include "conv_fit.h"

#include "pc_dac.h"

bool conv_fit_spacing(conv_font* font, const std::vector<int>& advances, std::string* error) {
    if (advances.size() != size_t(font->count)) {
        *error = "the advances do not cover every glyph";
        return false;
    }
    for (size_t c = 0; c < advances.size(); ++c) {
        if (advances[c] > 255) {
            *error = "glyph " + std::to_string(c) + " advances " + std::to_string(advances[c]) + " (a .kvx font holds 0-255)";
            return false;
        }
    }
    font->advances.clear();
    for (int option : {int(Mono_Script), int(Monospaced), int(Normal_Space), int(Script)}) {
        font->spacing = option;
        std::vector<int> would;
        std::string why;
        // Ink widths are measured by the font core: a font it cannot hold
        // yet (one to be cut with --glyphs) keeps its advances as a table.
        if (!conv_advances(*font, &would, &why)) continue;
        bool all = true;
        // A negative advance matches anything, so a list of nothing but -1 takes Mono_Script at
        // once.
        for (size_t c = 0; c < advances.size() && all; ++c) all = advances[c] < 0 || would[c] == advances[c];
        if (all) return true;
    }
    font->spacing = Font_Defined_Space;
    for (int a : advances) font->advances.push_back(uint8_t(a < 0 ? 0 : a));
    return true;
}

void conv_palette_run(const std::vector<RGB_color_typ>& colors, conv_font* font, std::vector<std::string>* notes) {
    bool differs[256];
    int n_differ = 0;
    for (int i = 0; i < 256; ++i) {
        const pc_dac_entry d = pc_dac_default(i);
        const RGB_color_typ& c = colors[size_t(i)];
        differs[i] = c.red != d.red || c.green != d.green || c.blue != d.blue;
        n_differ += differs[i];
    }
    int offset = 0, num = 0;
    if (n_differ == 256) {
        num = 255;
        notes->push_back("the palette differs from the default in all 256 entries; entries 0-254 kept");
    } else if (n_differ > 0) {
        // The run starts after the longest run of entries that do not differ.
        int best_start = 0, best_len = 0;
        for (int start = 0; start < 256; ++start) {
            // A default run starts only where the entry before it differs, counted around the end.
            // With 250-255 and 0-9 at their defaults, start is 250 and len 16, so the kept run
            // begins at (250 + 16) % 256 = 10 and has 240 entries. The inner loop ends because at
            // least one entry differs here.
            if (differs[start] || !differs[(start + 255) % 256]) continue;
            int len = 0;
            while (!differs[(start + len) % 256]) ++len;
            if (len > best_len) best_start = start, best_len = len;
        }
        offset = (best_start + best_len) % 256;
        num = 256 - best_len;
    }
    font->color_offset = offset;
    font->palette.clear();
    for (int i = 0; i < num; ++i) font->palette.push_back(colors[size_t((offset + i) & 255)]);
}
