// Scalable fonts in: DejaVu Sans Mono and DejaVu Sans rendered by kvxconv
// at 8, 12 and 16 pixels, 1 bit and 8 bits, each glyph held against
// FreeType's own rendering of it made here (its bitmap placed at the pen
// and the baseline, in a cell grown to hold every glyph's ink, or with
// --clip cut to the size's cell and each cut glyph named), 8-bit grey
// levels against the ramp, and each advance against FreeType's; an italic
// keeps its overhang.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "KVX_USE.h"
#include "conv_fixture.h"
#include "kvx_record.h"
#include "test_paths.h"

namespace {

// The trailing slash matters, because file names are appended to this directly.
const std::string dejavu_dir = "/usr/share/fonts/truetype/dejavu/";

struct scalable_case {
    const char* name;
    const char* file;  // in dejavu_dir, or a whole path
    int size, depth;
    int glyphs;     // --glyphs, or -1 for all 256 codes
    int levels, ramp;  // 8 bits: --levels and --ramp
    bool clip = false;  // --clip: the size's cell, the ink outside it cut
};

class KvxconvScalableFontComesIn : public ::testing::TestWithParam<scalable_case> {};

// A glyph as FreeType renders it: each pixel against the pen and the
// baseline (x right, y up), 1 bit or 8-bit grey.
struct ft_glyph {
    bool present = false;
    int advance = 0;
    std::map<std::pair<int, int>, uint8_t> pixels;  // (x, y of the pixel's top edge) -> value, ink only
};

}  // namespace

TEST_P(KvxconvScalableFontComesIn, EveryGlyphIsFreetypesOwnRendering) {
    const scalable_case& c = GetParam();
    const std::string source = c.file[0] == '/' ? std::string(c.file) : dejavu_dir + c.file;
    if (!kvx_file_exists(source)) GTEST_SKIP() << source << " is not installed (Debian package fonts-dejavu-core, fonts-urw-base35)";
    const std::string dir = kvx_temp_dir(std::string("scalable-") + c.name);
    std::vector<std::string> args = {"--size", std::to_string(c.size)};
    if (c.depth == 8) {
        args.insert(args.end(), {"--depth", "8", "--levels", std::to_string(c.levels), "--ramp", std::to_string(c.ramp)});
    }
    if (c.glyphs >= 0) args.insert(args.end(), {"--glyphs", std::to_string(c.glyphs)});
    if (c.clip) args.push_back("--clip");
    args.insert(args.end(), {source, dir + "/font.kvx"});
    const conv_run_result r = conv_run_kvxconv(args);
    ASSERT_EQ(r.status, 0) << r.err;
    Lettra font(nullptr);
    ASSERT_EQ(font.Load((dir + "/font.kvx").c_str(), 1, 15), 1);
    const KVX_Font& f = font.font;
    EXPECT_EQ(f.h.bits_per_pixel, c.depth);
    EXPECT_EQ(f.h.character_num, c.glyphs >= 0 ? c.glyphs : 256);

    FT_Library library;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, source.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(c.size)), 0);
    const int ascent = int((face->size->metrics.ascender + 63) >> 6);
    const int descent = int((63 - face->size->metrics.descender) >> 6);
    std::vector<ft_glyph> rendered(size_t(f.h.character_num));
    int widest = 0;
    for (int code = 0; code < f.h.character_num; ++code) {
        const int32_t u = conv_cp437_char(code);
        const FT_UInt index = u < 0 ? 0 : FT_Get_Char_Index(face, FT_ULong(u));
        if (index == 0) continue;
        ASSERT_EQ(FT_Load_Glyph(face, index, c.depth == 8 ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO), 0);
        ASSERT_EQ(FT_Render_Glyph(face->glyph, c.depth == 8 ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO), 0);
        const FT_GlyphSlot g = face->glyph;
        ft_glyph& out = rendered[size_t(code)];
        out.present = true;
        out.advance = int((g->advance.x + 32) >> 6);
        widest = std::max(widest, out.advance);
        for (int y = 0; y < int(g->bitmap.rows); ++y) {
            for (int x = 0; x < int(g->bitmap.width); ++x) {
                const uint8_t* line = g->bitmap.buffer + long(y) * g->bitmap.pitch;
                uint8_t v;
                if (c.depth == 1) {
                    v = (line[x / 8] >> (7 - x % 8)) & 1;
                    if (v == 0) continue;
                } else {
                    // Grey g to level round(g * N / 255); level L >= 1 is entry FIRST + L - 1.
                    const int level = (line[x] * c.levels + 127) / 255;
                    if (level == 0) continue;
                    v = uint8_t(c.ramp + level - 1);
                }
                out.pixels[{g->bitmap_left + x, g->bitmap_top - y}] = v;
            }
        }
    }
    // The cell: the size's ascender, descender and widest advance, grown to
    // hold every pixel FreeType draws (--clip: not grown, the rest cut).
    int left = 0, right = widest, top = ascent, bottom = -descent;
    if (!c.clip) {
        for (const ft_glyph& g : rendered) {
            for (const auto& [at, v] : g.pixels) {
                left = std::min(left, at.first), right = std::max(right, at.first + 1);
                top = std::max(top, at.second), bottom = std::min(bottom, at.second - 1);
            }
        }
    }
    EXPECT_EQ(f.h.height, top - bottom) << "the cell holds the ascender, the descender and every glyph's ink";
    // Option 1 when every glyph advances the cell's width, else the table.
    bool cell_wide = true;
    for (const ft_glyph& g : rendered) cell_wide = cell_wide && (!g.present || g.advance == f.h.width);
    EXPECT_EQ(f.k.kern, cell_wide ? Mono_Script : Font_Defined_Space);
    if (c.glyphs < 0) {
        EXPECT_EQ(f.h.width, right - left) << "the cell holds the widest advance and every glyph's ink";
    }
    std::vector<int> cut;
    for (int code = 0; code < f.h.character_num; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        const ft_glyph& g = rendered[size_t(code)];
        std::vector<uint8_t> expected(size_t(f.h.width) * f.h.height, c.depth == 8 ? f.h.clear_pixel : 0);
        bool cut_here = false;
        for (const auto& [at, v] : g.pixels) {
            const int col = at.first - left, row = top - at.second;
            if (col < 0 || row < 0 || col >= f.h.width || row >= f.h.height) {
                cut_here = true;
                continue;
            }
            expected[size_t(row) * f.h.width + size_t(col)] = v;
        }
        if (cut_here) cut.push_back(code);
        if (g.present) {
            const int kept = f.k.kern == Font_Defined_Space ? f.k.kern_string[code] : f.k.kern == Mono_Script ? f.h.width : -1;
            EXPECT_EQ(kept, g.advance);
        }
        std::vector<uint8_t> actual;
        for (int row = 0; row < f.h.height; ++row) {
            for (int col = 0; col < f.h.width; ++col) actual.push_back(kvx_pixel_get(f, code, col, row));
        }
        if (actual != expected) {
            for (size_t p = 0; p < actual.size(); ++p) {
                if (actual[p] != expected[p]) {
                    ADD_FAILURE() << "pixel (" << p % f.h.width << ", " << p / f.h.width << ") is " << int(actual[p])
                                  << ", FreeType's " << int(expected[p]);
                    break;
                }
            }
        }
    }
    // Nothing is cut without a note naming it.
    if (!cut.empty()) {
        EXPECT_TRUE(c.clip) << "the grown cell cuts nothing";
        const size_t at = r.err.find("--clip: the ink of codes ");
        ASSERT_NE(at, std::string::npos) << r.err;
        // The codes named, "1-3, 36, 65": each range spelt out.
        const std::string said = r.err.substr(at, r.err.find(" is cut", at) - at);
        std::vector<int> named;
        const std::regex item("([0-9]+)(-([0-9]+))?");
        for (auto m = std::sregex_iterator(said.begin(), said.end(), item); m != std::sregex_iterator(); ++m) {
            const int a = std::stoi((*m)[1]), b = (*m)[3].matched ? std::stoi((*m)[3]) : a;
            for (int k = a; k <= b; ++k) named.push_back(k);
        }
        EXPECT_EQ(named, cut) << r.err;
    }
    if (c.depth == 8) {
        // The ramp: N entries from FIRST, black paper to white ink by default,
        // the last the ink itself.
        ASSERT_EQ(f.palette.color_num, c.levels);
        EXPECT_EQ(f.palette.color_offset, c.ramp);
        for (int i = 0; i < c.levels; ++i) {
            const int level = (63 * (i + 1) * 2 + c.levels) / (2 * c.levels);
            EXPECT_EQ(f.palette.color[i].red, level) << "entry " << i;
            EXPECT_EQ(f.palette.color[i].green, level) << "entry " << i;
            EXPECT_EQ(f.palette.color[i].blue, level) << "entry " << i;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

const char* const nimbus_italic = "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf";

INSTANTIATE_TEST_SUITE_P(
    DejaVu, KvxconvScalableFontComesIn,
    ::testing::Values(scalable_case{"mono_8", "DejaVuSansMono.ttf", 8, 1, -1, 0, 0},
                      scalable_case{"mono_12", "DejaVuSansMono.ttf", 12, 1, -1, 0, 0},
                      scalable_case{"mono_16", "DejaVuSansMono.ttf", 16, 1, -1, 0, 0},
                      scalable_case{"mono_8_clipped", "DejaVuSansMono.ttf", 8, 1, -1, 0, 0, true},
                      scalable_case{"sans_8", "DejaVuSans.ttf", 8, 1, -1, 0, 0},
                      scalable_case{"sans_12", "DejaVuSans.ttf", 12, 1, -1, 0, 0},
                      scalable_case{"sans_16", "DejaVuSans.ttf", 16, 1, -1, 0, 0},
                      scalable_case{"sans_16_clipped", "DejaVuSans.ttf", 16, 1, -1, 0, 0, true},
                      scalable_case{"mono_8_grey", "DejaVuSansMono.ttf", 8, 8, -1, 4, 1},
                      scalable_case{"mono_12_grey_128", "DejaVuSansMono.ttf", 12, 8, 128, 8, 16},
                      scalable_case{"mono_16_grey_128", "DejaVuSansMono.ttf", 16, 8, 128, 16, 240},
                      scalable_case{"sans_8_grey", "DejaVuSans.ttf", 8, 8, -1, 8, 16},
                      scalable_case{"sans_12_grey_128", "DejaVuSans.ttf", 12, 8, 128, 3, 100},
                      scalable_case{"sans_16_grey_80", "DejaVuSans.ttf", 16, 8, 80, 8, 16},
                      // An italic whose overhang (A f j p $ ...) is kept whole.
                      scalable_case{"nimbus_italic_16", nimbus_italic, 16, 1, -1, 0, 0},
                      scalable_case{"nimbus_italic_16_clipped", nimbus_italic, 16, 1, -1, 0, 0, true},
                      scalable_case{"nimbus_italic_12_grey", nimbus_italic, 12, 8, 128, 8, 16}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KvxconvScalableFont, BadAsksAreRefused) {
    const std::string source = dejavu_dir + "DejaVuSans.ttf";
    if (!kvx_file_exists(source)) GTEST_SKIP() << source << " is not installed (Debian package fonts-dejavu-core)";
    const std::string dir = kvx_temp_dir("scalable-bad");
    kvx_write_file(dir + "/junk.ttf", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
    struct bad_case {
        const char* name;
        std::vector<std::string> args;
        const char* says;
    };
    const bad_case cases[] = {
        {"no_size", {source}, "give --size PX"},
        {"not_a_font", {"--size", "12", dir + "/junk.ttf"}, "not a font FreeType reads"},
        {"ramp_past_255", {"--size", "8", "--depth", "8", "--ramp", "250", "--levels", "8", source}, "runs past 255"},
        {"clear_inside_ramp", {"--size", "8", "--depth", "8", "--ramp", "0", source}, "inside the ramp"},
        {"too_big_at_8_bits", {"--size", "16", "--depth", "8", source}, "32767"},
        // A cell grown past a .kvx block where the size's own would fit.
        {"grown_past_the_block", {"--size", "28", dejavu_dir + "DejaVuSerif.ttf"}, "give --clip to keep the size's cell"},
        // Glyphs no cell holds whole are refused, naming --clip.
        {"glyphs_7000_pixels_square", {"--size", "16", kvx_source_path("tests/tools/bad/ttf_glyphs_7000_pixels_square.ttf")}, "give --clip"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.push_back(dir + "/out.kvx");
        const conv_run_result r = conv_run_kvxconv(args);
        EXPECT_EQ(r.status, std::string(c.name) == "no_size" ? 2 : 1);  // a missing option is a usage error
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(kvx_file_exists(dir + "/out.kvx"));
    }
}

TEST(KvxconvScalableFont, TheBaselineGoesOnToTheFormatsThatHoldOne) {
    const std::string source = dejavu_dir + "DejaVuSans.ttf";
    if (!kvx_file_exists(source)) GTEST_SKIP() << source << " is not installed (Debian package fonts-dejavu-core)";
    const std::string dir = kvx_temp_dir("scalable-baseline");
    FT_Library library;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, source.c_str(), 0, &face), 0);
    for (int size : {8, 12, 16}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)), 0);
        const int ascent = int((face->size->metrics.ascender + 63) >> 6);
        const int descent = int((63 - face->size->metrics.descender) >> 6);
        // The size's cell (--clip): its ascender and descender.
        for (const char* out : {"font.bdf", "font.fnt"}) {
            const conv_run_result r = conv_run_kvxconv({"--clip", "--size", std::to_string(size), source, dir + "/" + out});
            ASSERT_EQ(r.status, 0) << r.err;
        }
        const std::vector<uint8_t> bdf = kvx_read_file(dir + "/font.bdf"), fnt = kvx_read_file(dir + "/font.fnt");
        const std::string bdf_text(bdf.begin(), bdf.end()), fnt_text(fnt.begin(), fnt.end());
        EXPECT_NE(bdf_text.find("FONT_ASCENT " + std::to_string(ascent) + "\n"), std::string::npos);
        EXPECT_NE(bdf_text.find("FONT_DESCENT " + std::to_string(descent) + "\n"), std::string::npos);
        EXPECT_NE(fnt_text.find(" base=" + std::to_string(ascent) + " "), std::string::npos);
        // A grown cell: the baseline where it moved, the rows above and
        // below it the cell's height.
        ASSERT_EQ(conv_run_kvxconv({"--size", std::to_string(size), source, dir + "/grown.kvx"}).status, 0);
        ASSERT_EQ(conv_run_kvxconv({"--size", std::to_string(size), source, dir + "/grown.bdf"}).status, 0);
        Lettra grown((dir + "/grown.kvx").c_str());
        const std::string grown_text = kvx_read_text(dir + "/grown.bdf");
        std::smatch a, d;
        ASSERT_TRUE(std::regex_search(grown_text, a, std::regex("FONT_ASCENT ([0-9]+)\n")));
        ASSERT_TRUE(std::regex_search(grown_text, d, std::regex("FONT_DESCENT ([0-9]+)\n")));
        EXPECT_GE(std::stoi(a[1]), ascent);
        EXPECT_GE(std::stoi(d[1]), descent);
        EXPECT_EQ(std::stoi(a[1]) + std::stoi(d[1]), grown.font.h.height);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
