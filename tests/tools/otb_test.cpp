// OpenType bitmap fonts in and out: Debian's Terminus OTB at its strikes,
// and what fonttosfnt makes of a Terminus PCF, come in as FreeType reads
// them (and as the PCF does); what kvxconv writes FreeType reads back, each
// glyph's ink and advance as the .kvx font has them.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "KVX_USE.h"
#include "conv_fixture.h"
#include "kvx_record.h"
#include "test_paths.h"

namespace {

const std::string terminus_otb = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
const std::string terminus_pcf = "/usr/share/fonts/X11/misc/ter-u16n_unicode.pcf.gz";

// A glyph's ink against the pen and the baseline (x right, y down from
// the baseline) and its advance.
struct ink_glyph {
    int advance = 0;
    std::set<std::pair<int, int>> ink;
};

// The glyphs of a strike of `size` pixels as FreeType gives them, each
// at the code CP437 gives its character (codes 0-255 of `codes`).
std::map<int, ink_glyph> freetype_glyphs(const std::string& path, int size, int* strikes = nullptr) {
    std::map<int, ink_glyph> out;
    FT_Library library;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        ADD_FAILURE() << "FreeType cannot open " << path;
        return out;
    }
    if (strikes != nullptr) *strikes = face->num_fixed_sizes;
    int strike = -1;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        if (int((face->available_sizes[i].y_ppem + 32) >> 6) == size) strike = i;
    }
    EXPECT_GE(strike, 0) << "no strike of " << size << " in " << path;
    if (strike >= 0 && FT_Select_Size(face, strike) == 0 && FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
        for (int code = 0; code < 256; ++code) {
            const int32_t ch = conv_cp437_char(code);
            const FT_UInt index = ch < 0 ? 0 : FT_Get_Char_Index(face, FT_ULong(ch));
            if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
            const FT_GlyphSlot g = face->glyph;
            ink_glyph& glyph = out[code];
            glyph.advance = int(g->advance.x >> 6);
            for (int row = 0; row < int(g->bitmap.rows); ++row) {
                const uint8_t* line = g->bitmap.buffer + long(row) * g->bitmap.pitch;
                for (int col = 0; col < int(g->bitmap.width); ++col) {
                    if ((line[col / 8] >> (7 - col % 8)) & 1) glyph.ink.emplace(g->bitmap_left + col, row - g->bitmap_top);
                }
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

// The advance Putstr gives code `c` under options 0, 1 and 4 (-1 for the others).
int putstr_advance(const KVX_Font& f, int c) {
    if (f.k.kern == Font_Defined_Space) return f.k.kern_string[c];
    if (f.k.kern == Mono_Script) return f.h.width;
    if (f.k.kern == 0) return f.h.width + 1;
    return -1;
}

// The .kvx font holds `ref`'s glyphs: one offset from each glyph's pen and
// baseline to the cell's left edge and top row for all, every ink pixel
// and advance the same, no ink at codes `ref` lacks (but `except`).
void expect_holds(const std::string& kvx, const std::map<int, ink_glyph>& ref, int except = -1) {
    Lettra font(nullptr);
    ASSERT_EQ(font.Load(kvx.c_str(), 1, 15), 1) << kvx;
    const KVX_Font& f = font.font;
    bool offset_known = false;
    int dx = 0, dy = 0;
    int checked = 0;
    for (int c = 0; c < f.h.character_num && c < 256; ++c) {
        SCOPED_TRACE("code " + std::to_string(c));
        std::set<std::pair<int, int>> ink;
        for (int row = 0; row < f.h.height; ++row) {
            for (int col = 0; col < f.h.width; ++col) {
                if (kvx_pixel_get(f, c, col, row) != 0) ink.emplace(col, row);
            }
        }
        const auto found = ref.find(c);
        if (found == ref.end()) {
            if (c != except) {
                EXPECT_TRUE(ink.empty()) << "ink where the reference has no glyph";
            }
            continue;
        }
        if (putstr_advance(f, c) >= 0) {
            EXPECT_EQ(putstr_advance(f, c), found->second.advance);
        }
        if (!found->second.ink.empty() && !offset_known) {
            dx = ink.empty() ? 0 : ink.begin()->first - found->second.ink.begin()->first;
            dy = ink.empty() ? 0 : ink.begin()->second - found->second.ink.begin()->second;
            offset_known = !ink.empty();
        }
        std::set<std::pair<int, int>> moved;
        for (auto [x, y] : found->second.ink) moved.emplace(x + dx, y + dy);
        EXPECT_EQ(ink, moved);
        ++checked;
    }
    EXPECT_GT(checked, 200);
}

}  // namespace

// Debian's Terminus OTB at three of its strikes: each glyph as FreeType
// reads it; --info lists the strikes, a file of several asks for --size.
TEST(KvxconvOtbIn, DebiansTerminusAtItsStrikesIsFreetypesOwn) {
    if (!kvx_file_exists(terminus_otb)) GTEST_SKIP() << terminus_otb << " is not installed (Debian package fonts-terminus-otb)";
    const std::string dir = kvx_temp_dir("otb-in");
    for (int size : {12, 16, 32}) {
        SCOPED_TRACE(size);
        const conv_run_result r = conv_run_kvxconv({"--size", std::to_string(size), terminus_otb, dir + "/font.kvx"});
        ASSERT_EQ(r.status, 0) << r.err;
        expect_holds(dir + "/font.kvx", freetype_glyphs(terminus_otb, size));
    }
    const conv_run_result info = conv_run_kvxconv({"--info", terminus_otb});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("strikes: 12, 14, 16, 18, 20, 22, 24, 28, 32 pixels"), std::string::npos) << info.out;
    const conv_run_result no_size = conv_run_kvxconv({terminus_otb, dir + "/none.kvx"});
    EXPECT_EQ(no_size.status, 1);
    EXPECT_NE(no_size.err.find("give --size PX"), std::string::npos) << no_size.err;
    const conv_run_result wrong_size = conv_run_kvxconv({"--size", "13", terminus_otb, dir + "/none.kvx"});
    EXPECT_EQ(wrong_size.status, 1);
    EXPECT_NE(wrong_size.err.find("no strike of 13 pixels"), std::string::npos) << wrong_size.err;
}

// fonttosfnt's OTB of Terminus's 16-pixel PCF comes in as the PCF does,
// under either ending (but code 0: fonttosfnt makes the glyph of U+0000
// the font's .notdef, which no character maps to).
TEST(KvxconvOtbIn, FonttosfntsOtbOfAPcfComesInAsThePcf) {
    if (!kvx_file_exists(terminus_pcf)) GTEST_SKIP() << terminus_pcf << " is not installed (Debian package xfonts-terminus)";
    if (!conv_have_program("fonttosfnt")) GTEST_SKIP() << "fonttosfnt is not installed (Debian package xfonts-utils)";
    const std::string dir = kvx_temp_dir("otb-of-pcf");
    kvx_write_file(dir + "/font.pcf", conv_read_maybe_gz(terminus_pcf));
    const conv_run_result made = conv_run("fonttosfnt -o " + conv_quote(dir + "/font.otb") + " " + conv_quote(dir + "/font.pcf"));
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_EQ(conv_run_kvxconv({"--range", "1-255", terminus_pcf, dir + "/pcf.kvx"}).status, 0);
    ASSERT_EQ(conv_run_kvxconv({"--range", "1-255", dir + "/font.otb", dir + "/otb.kvx"}).status, 0);
    kvx_write_file(dir + "/font.ttf", kvx_read_file(dir + "/font.otb"));
    const conv_run_result as_ttf = conv_run_kvxconv({"--range", "1-255", dir + "/font.ttf", dir + "/ttf.kvx"});
    ASSERT_EQ(as_ttf.status, 0) << "a bitmap-only .ttf is read by its strikes: " << as_ttf.err;
    Lettra pcf((dir + "/pcf.kvx").c_str()), otb((dir + "/otb.kvx").c_str()), ttf((dir + "/ttf.kvx").c_str());
    EXPECT_TRUE(conv_same_font(pcf, otb, false));
    EXPECT_TRUE(conv_same_font(pcf, ttf, false));
}

// What kvxconv writes as OTB: FreeType reads every glyph and advance
// back, and kvxconv reads the same font back.
TEST(KvxconvOtbOut, FreetypeReadsEveryGlyphBack) {
    if (!conv_have_program("fonttosfnt")) GTEST_SKIP() << "fonttosfnt is not installed (Debian package xfonts-utils)";
    const std::string dir = kvx_temp_dir("otb-out");
    conv_pattern_font(7, 11, 1, 256, Font_Defined_Space, 5).save(dir + "/table.kvx");
    conv_pattern_font(8, 16, 1, 256, Mono_Script, 9).save(dir + "/mono.kvx");
    for (const std::string name : {"table", "mono"}) {
        SCOPED_TRACE(name);
        const conv_run_result r = conv_run_kvxconv({dir + "/" + name + ".kvx", dir + "/" + name + ".otb"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("code 0 becomes the font's missing-glyph box"), std::string::npos) << r.err;
        Lettra source((dir + "/" + name + ".kvx").c_str());
        expect_holds(dir + "/" + name + ".kvx", freetype_glyphs(dir + "/" + name + ".otb", source.font.h.height), 0);
        const conv_run_result back = conv_run_kvxconv({dir + "/" + name + ".otb", dir + "/" + name + "-back.kvx"});
        ASSERT_EQ(back.status, 0) << back.err;
        expect_holds(dir + "/" + name + "-back.kvx", freetype_glyphs(dir + "/" + name + ".otb", source.font.h.height));
    }
}
