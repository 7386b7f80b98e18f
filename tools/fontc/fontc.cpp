// kvxfontc: builds a .kvx font file from its yaff text source, through the
// font core's own Create and Save, so the shipped binary fonts are never
// edited by hand.
//
//   kvxfontc SOURCE.yaff OUTPUT.kvx
//
// What it takes from the source (the subset of yaff in yaff_reader.h):
//   every glyph must have the same size (a "-" glyph takes that size); the
//   font is 1 bit per pixel, its glyph codes 0 up to the highest label, and
//   codes with no glyph are blank;
//   kvx-spacing: 0-4    the spacing option; without it "spacing: proportional"
//                       gives 3 (ink width + 1) and anything else 1 (width)
//   kvx-version: N      the version byte, 1 when absent
//   kvx-advance: N      a glyph property, its advance under option 4; a
//                       glyph without one (or a code without a glyph)
//                       advances by its ink width + 1, as option 3 would
// Other properties are kept in the source for people and ignored here.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "KVX_USE.h"
#include "kvx_record.h"
#include "yaff_reader.h"

namespace {

int fail(const std::string& what) {
    std::fprintf(stderr, "kvxfontc: %s\n", what.c_str());
    return 1;
}

bool to_int(const std::string& s, long lo, long hi, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 0);
    if (*end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

std::string glyph_property(const yaff_glyph& g, const std::string& key) {
    for (const auto& [k, v] : g.properties) {
        if (k == key) return v;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: kvxfontc SOURCE.yaff OUTPUT.kvx");
    const std::string source = argv[1];
    yaff_font yaff;
    std::string error;
    if (!yaff_read_file(source, &yaff, &error)) return fail(source + ": " + error);
    if (yaff.glyphs.empty()) return fail(source + ": no glyphs");

    int width = -1, height = -1, top_code = -1;
    std::map<int, const yaff_glyph*> by_code;
    for (const yaff_glyph& g : yaff.glyphs) {
        const std::string where = source + ": line " + std::to_string(g.line) + ": ";
        if (!g.rows.empty()) {
            if (width < 0) {
                width = g.width;
                height = g.height;
            } else if (g.width != width || g.height != height) {
                return fail(where + "glyph of " + std::to_string(g.width) + "x" + std::to_string(g.height) +
                            " in a font of " + std::to_string(width) + "x" + std::to_string(height));
            }
        }
        for (int code : g.codes) {
            if (code > 32766) return fail(where + "code " + std::to_string(code) + " beyond the format");
            if (!by_code.emplace(code, &g).second) return fail(where + "code " + std::to_string(code) + " given twice");
            if (code > top_code) top_code = code;
        }
    }
    if (width < 1 || height < 1 || width > 255 || height > 255) return fail(source + ": glyphs must be 1-255 pixels a side");

    KVX_Font f{};
    long v = 1;
    if (!to_int(yaff.property("kvx-version", "1"), 0, 255, &v)) return fail(source + ": kvx-version must be 0-255");
    f.h.version = static_cast<uint8_t>(v);
    f.h.height = static_cast<uint8_t>(height);
    f.h.width = static_cast<uint8_t>(width);
    f.h.bits_per_pixel = 1;
    f.h.character_num = static_cast<int16_t>(top_code + 1);
    f.h.clear_pixel = 0;
    const std::string fallback = yaff.property("spacing") == "proportional" ? "3" : "1";
    if (!to_int(yaff.property("kvx-spacing", fallback), 0, 4, &v)) return fail(source + ": kvx-spacing must be 0-4");
    f.k.kern = static_cast<uint8_t>(v);
    if (!kvx_header_storable(f.h)) return fail(source + ": the glyph block would exceed 32767 bytes");

    std::vector<uint8_t> block(static_cast<size_t>(kvx_glyph_block_bytes(f.h)), 0);
    std::vector<uint8_t> advances(static_cast<size_t>(f.h.character_num), 0);
    for (int code = 0; code < f.h.character_num; ++code) {
        const auto found = by_code.find(code);
        const yaff_glyph* g = found == by_code.end() ? nullptr : found->second;
        int widest = -1;
        if (g != nullptr && !g->rows.empty()) {
            for (int row = 0; row < height; ++row) {
                for (int col = 0; col < width; ++col) {
                    if (!g->ink(col, row)) continue;
                    const int64_t p = (int64_t{code} * height + row) * width + col;
                    block[size_t(p / 8)] |= static_cast<uint8_t>(0x80 >> (p % 8));
                    if (col > widest) widest = col;
                }
            }
        }
        long advance = (widest >= 0 ? widest + 1 : width / 2 + 1) + 1;
        const std::string given = g != nullptr ? glyph_property(*g, "kvx-advance") : "";
        if (!given.empty() && !to_int(given, 0, 255, &advance)) {
            return fail(source + ": line " + std::to_string(g->line) + ": kvx-advance must be 0-255");
        }
        advances[size_t(code)] = static_cast<uint8_t>(advance > 255 ? 255 : advance);
    }
    f.character = block.data();
    f.k.kern_string = f.k.kern == Font_Defined_Space ? advances.data() : nullptr;

    Lettra font(nullptr);
    font.Create(&f);
    if (font.font.character == nullptr || font.font.h.height != f.h.height) return fail("out of memory");
    if (font.Save(argv[2]) == 0) return fail(std::string("cannot write ") + argv[2]);
    return 0;
}
