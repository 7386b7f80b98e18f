// Scalable fonts in: DejaVu Sans Mono and DejaVu Sans rendered by kvxconv
// at 8, 12 and 16 pixels, 1 bit and 8 bits, each glyph held against
// FreeType's own rendering of it made here (its bitmap placed at the pen
// and the baseline, cut to the cell), 8-bit grey levels against the ramp,
// and each advance against FreeType's.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVX_USE.h"
#include "conv_fixture.h"
#include "kvx_record.h"
#include "test_paths.h"

namespace {

// The trailing slash matters, because file names are appended to this directly.
const std::string dejavu_dir = "/usr/share/fonts/truetype/dejavu/";

// One run of the converter and what its font must hold: spacing is compared with the stored kern
// value, while levels and ramp are read only when depth is 8, so the 1-bit cases leave them at 0.
struct scalable_case {
    const char* name;
    const char* file;
    int size, depth;
    int glyphs;     // --glyphs, or -1 for all 256 codes
    int spacing;    // the option the advances come out as
    int levels, ramp;  // 8 bits: --levels and --ramp
};

class KvxconvScalableFontComesIn : public ::testing::TestWithParam<scalable_case> {};

}  // namespace

// Converts the font, loads the result through Lettra, then builds for each code the cell that
// FreeType's bitmap gives, in the font's own pixel values, and compares it with what kvx_pixel_get
// reads. The expected cell starts as paper, so a code without a glyph must come out blank.
TEST_P(KvxconvScalableFontComesIn, EveryGlyphIsFreetypesOwnRendering) {
    const scalable_case& c = GetParam();
    const std::string source = dejavu_dir + c.file;
    if (!kvx_file_exists(source)) GTEST_SKIP() << source << " is not installed (Debian package fonts-dejavu-core)";
    const std::string dir = kvx_temp_dir(std::string("scalable-") + c.name);
    std::vector<std::string> args = {"--size", std::to_string(c.size)};
    if (c.depth == 8) {
        args.insert(args.end(), {"--depth", "8", "--levels", std::to_string(c.levels), "--ramp", std::to_string(c.ramp)});
    }
    if (c.glyphs >= 0) args.insert(args.end(), {"--glyphs", std::to_string(c.glyphs)});
    args.insert(args.end(), {source, dir + "/font.kvx"});
    const conv_run_result r = conv_run_kvxconv(args);
    ASSERT_EQ(r.status, 0) << r.err;
    Lettra font(nullptr);
    ASSERT_EQ(font.Load((dir + "/font.kvx").c_str(), 1, 15), 1);
    const KVX_Font& f = font.font;
    EXPECT_EQ(f.h.bits_per_pixel, c.depth);
    EXPECT_EQ(f.h.character_num, c.glyphs >= 0 ? c.glyphs : 256);
    EXPECT_EQ(f.k.kern, c.spacing);

    FT_Library library;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, source.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(c.size)), 0);
    // FreeType's metrics count 64ths of a pixel. Adding 63 before the shift rounds up, so an
    // ascender of 475 (7.42 pixels) takes (475 + 63) >> 6 = 8 rows.
    const int ascent = int((face->size->metrics.ascender + 63) >> 6);
    // The descender is negative below the baseline, so subtracting it from 63 rounds its depth up:
    // -121 gives 184 >> 6 = 2 rows.
    const int descent = int((63 - face->size->metrics.descender) >> 6);
    EXPECT_EQ(f.h.height, ascent + descent) << "the cell holds the size's ascender and descender";
    int widest = 0;
    for (int code = 0; code < f.h.character_num; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        const int32_t u = conv_cp437_char(code);
        // A negative u means the code has no character. It gets index 0, the same as a character
        // the font lacks, and both skip the drawing below.
        const FT_UInt index = u < 0 ? 0 : FT_Get_Char_Index(face, FT_ULong(u));
        // The glyph as FreeType draws it, cut to the cell.
        std::vector<uint8_t> expected(size_t(f.h.width) * f.h.height, c.depth == 8 ? f.h.clear_pixel : 0);
        if (index != 0) {
            // The load target has to agree with the render mode on the next line, since hinting
            // for mono and for grey can give different outlines and so different pixels.
            ASSERT_EQ(FT_Load_Glyph(face, index, c.depth == 8 ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO), 0);
            ASSERT_EQ(FT_Render_Glyph(face->glyph, c.depth == 8 ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO), 0);
            const FT_GlyphSlot g = face->glyph;
            for (int y = 0; y < int(g->bitmap.rows); ++y) {
                for (int x = 0; x < int(g->bitmap.width); ++x) {
                    // bitmap_top counts rows from the baseline up to the bitmap's top row. With an
                    // ascent of 12 and a bitmap_top of 9, the first bitmap row lands on cell row
                    // 3. bitmap_left can be negative, which puts columns left of the cell.
                    const int col = g->bitmap_left + x, row = ascent - g->bitmap_top + y;
                    // Ink past the cell is dropped without failing, since the converter is
                    // expected to cut it too; the test also keeps the index into expected within
                    // bounds.
                    if (col < 0 || row < 0 || col >= f.h.width || row >= f.h.height) continue;
                    // Rows are stepped by pitch, not by width, because FreeType may pad each row.
                    const uint8_t* line = g->bitmap.buffer + long(y) * g->bitmap.pitch;
                    uint8_t v;
                    if (c.depth == 1) {
                        // Mono bitmaps hold eight pixels a byte with the leftmost in the high bit:
                        // x = 10 is byte 1, shifted right by 5.
                        v = (line[x / 8] >> (7 - x % 8)) & 1;
                    } else {
                        // Grey g to level round(g * N / 255); level L >= 1 is entry FIRST + L - 1.
                        const int level = (line[x] * c.levels + 127) / 255;
                        // With 8 levels from 16, grey 15 rounds to level 0 and stays paper, grey
                        // 16 is level 1 and entry 16, grey 128 is level 4 and entry 19, and grey
                        // 255 is level 8 and entry 23, the last of the ramp.
                        v = level == 0 ? f.h.clear_pixel : uint8_t(c.ramp + level - 1);
                    }
                    expected[size_t(row) * f.h.width + size_t(col)] = v;
                }
            }
            // Advances are in 64ths too, but here 32 is added, which rounds to the nearest pixel
            // rather than up.
            const int advance = int((g->advance.x + 32) >> 6);
            widest = std::max(widest, advance);
            // Where the advance is kept depends on the spacing: in the table, or as the cell width
            // itself. Another spacing yields -1, which no real advance matches, so the check
            // fails.
            const int kept = f.k.kern == Font_Defined_Space ? f.k.kern_string[code] : f.k.kern == Mono_Script ? f.h.width : -1;
            EXPECT_EQ(kept, advance);
        }
        std::vector<uint8_t> actual;
        // Pixels are gathered row by row, the order expected is filled in, so the two vectors
        // compare directly and an index p is column p % width, row p / width.
        for (int row = 0; row < f.h.height; ++row) {
            for (int col = 0; col < f.h.width; ++col) actual.push_back(kvx_pixel_get(f, code, col, row));
        }
        if (actual != expected) {
            // Only the first differing pixel of a glyph is reported.
            for (size_t p = 0; p < actual.size(); ++p) {
                if (actual[p] != expected[p]) {
                    ADD_FAILURE() << "pixel (" << p % f.h.width << ", " << p / f.h.width << ") is " << int(actual[p])
                                  << ", FreeType's " << int(expected[p]);
                    break;
                }
            }
        }
    }
    // widest has seen only the codes below --glyphs that have a glyph, so a shortened font is not
    // held to it.
    if (c.glyphs < 0) {
        EXPECT_EQ(f.h.width, widest) << "the cell is as wide as the widest advance";
    }
    if (c.depth == 8) {
        // The ramp: N entries from FIRST, black paper to white ink by default,
        // the last the ink itself.
        ASSERT_EQ(f.palette.color_num, c.levels);
        EXPECT_EQ(f.palette.color_offset, c.ramp);
        for (int i = 0; i < c.levels; ++i) {
            // This is 63 * (i + 1) / N rounded to nearest in whole numbers. For 4 levels the
            // entries are 16, 32, 47 and 63. The ASSERT on color_num above keeps i inside the
            // palette.
            const int level = (63 * (i + 1) * 2 + c.levels) / (2 * c.levels);
            EXPECT_EQ(f.palette.color[i].red, level) << "entry " << i;
            EXPECT_EQ(f.palette.color[i].green, level) << "entry " << i;
            EXPECT_EQ(f.palette.color[i].blue, level) << "entry " << i;
        }
    }
    // The face goes first, because closing the library also destroys the faces still open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// The ramp of 16 levels from 240 ends exactly on entry 255. The 16-pixel grey DejaVu Sans is held
// to 80 glyphs; the same request without --glyphs is one that BadAsksAreRefused expects to fail
// for size.
INSTANTIATE_TEST_SUITE_P(
    DejaVu, KvxconvScalableFontComesIn,
    ::testing::Values(scalable_case{"mono_8", "DejaVuSansMono.ttf", 8, 1, -1, Mono_Script, 0, 0},
                      scalable_case{"mono_12", "DejaVuSansMono.ttf", 12, 1, -1, Mono_Script, 0, 0},
                      scalable_case{"mono_16", "DejaVuSansMono.ttf", 16, 1, -1, Mono_Script, 0, 0},
                      scalable_case{"sans_8", "DejaVuSans.ttf", 8, 1, -1, Font_Defined_Space, 0, 0},
                      scalable_case{"sans_12", "DejaVuSans.ttf", 12, 1, -1, Font_Defined_Space, 0, 0},
                      scalable_case{"sans_16", "DejaVuSans.ttf", 16, 1, -1, Font_Defined_Space, 0, 0},
                      scalable_case{"mono_8_grey", "DejaVuSansMono.ttf", 8, 8, -1, Mono_Script, 4, 1},
                      scalable_case{"mono_12_grey", "DejaVuSansMono.ttf", 12, 8, -1, Mono_Script, 8, 16},
                      scalable_case{"mono_16_grey_128", "DejaVuSansMono.ttf", 16, 8, 128, Mono_Script, 16, 240},
                      scalable_case{"sans_8_grey", "DejaVuSans.ttf", 8, 8, -1, Font_Defined_Space, 8, 16},
                      scalable_case{"sans_12_grey_128", "DejaVuSans.ttf", 12, 8, 128, Font_Defined_Space, 3, 100},
                      scalable_case{"sans_16_grey_80", "DejaVuSans.ttf", 16, 8, 80, Font_Defined_Space, 8, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// Each command must exit with 1, name its reason on the error stream and leave no output file. For
// the ramp case, 8 levels from 250 would end at entry 257.
TEST(KvxconvScalableFont, BadAsksAreRefused) {
    const std::string source = dejavu_dir + "DejaVuSans.ttf";
    if (!kvx_file_exists(source)) GTEST_SKIP() << source << " is not installed (Debian package fonts-dejavu-core)";
    const std::string dir = kvx_temp_dir("scalable-bad");
    // The file exists but holds plain text, so the refusal is about its contents and not a missing
    // path.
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
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        // The cases end with their source, so the output path is added last, where kvxconv takes
        // it.
        args.push_back(dir + "/out.kvx");
        const conv_run_result r = conv_run_kvxconv(args);
        EXPECT_EQ(r.status, 1);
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
        // The rounding has to be the same as in the glyph test, or the expected baseline would be
        // a row off.
        const int ascent = int((face->size->metrics.ascender + 63) >> 6);
        const int descent = int((63 - face->size->metrics.descender) >> 6);
        // Both files are written over at each size, so they are read back inside the same turn of
        // the loop.
        for (const char* out : {"font.bdf", "font.fnt"}) {
            const conv_run_result r = conv_run_kvxconv({"--size", std::to_string(size), source, dir + "/" + out});
            ASSERT_EQ(r.status, 0) << r.err;
        }
        const std::vector<uint8_t> bdf = kvx_read_file(dir + "/font.bdf"), fnt = kvx_read_file(dir + "/font.fnt");
        const std::string bdf_text(bdf.begin(), bdf.end()), fnt_text(fnt.begin(), fnt.end());
        // The newline closes the number, so an expected ascent of 1 cannot match a line that says
        // 12; the spaces in the fnt check do the same.
        EXPECT_NE(bdf_text.find("FONT_ASCENT " + std::to_string(ascent) + "\n"), std::string::npos);
        EXPECT_NE(bdf_text.find("FONT_DESCENT " + std::to_string(descent) + "\n"), std::string::npos);
        EXPECT_NE(fnt_text.find(" base=" + std::to_string(ascent) + " "), std::string::npos);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
