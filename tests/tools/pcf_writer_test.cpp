// PCF out: the font written as PCF reads back as the font (through
// FreeType's PCF driver, as every reader of PCF does), and says what
// bdftopcf's compilation of the same font's BDF says, for the shipped font
// and for a proportional font of more than 256 codes.
#include <gtest/gtest.h>

#include "bdf_format.h"
#include "conv_fixture.h"
#include "conv_font.h"
#include "pcf_format.h"

namespace {

// Writes a font as PCF and checks the result along several routes that should all end in the same
// conv_font. Each case makes a .kvx file, loads it and converts it; the PCF and BDF written from
// it are read back and compared with it. Then bdftopcf compiles our BDF for comparison with our
// PCF, and pcf2bdf turns our PCF back into BDF. The options are copied for each read or write,
// since those calls take them by non-const pointer.
conv_font read_pcf(const std::vector<uint8_t>& bytes, const conv_options& given) {
    conv_options options = given;
    conv_font font;
    std::string error;
    // ASSERT_TRUE works only in functions returning void, so a failed read is recorded here and
    // the font is still returned for comparison.
    EXPECT_TRUE(conv_pcf_read(bytes, &options, &font, &error)) << error;
    return font;
}

void expect_same(const conv_font& a, const conv_font& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.spacing, b.spacing);
    EXPECT_EQ(a.advances, b.advances);
    // Compared inside EXPECT_TRUE, so a mismatch does not print the pixel data.
    EXPECT_TRUE(a.pixels == b.pixels);
}

}  // namespace

TEST(PcfOut, ReadsBackAsTheFontAndAsBdftopcfMakesIt) {
    struct font_case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* codepage;
    };
    const font_case cases[] = {
        {"the shipped font", [](const std::string& path) { kvx_write_file(path, kvx_read_file(kvx_share_path("naples.kvx"))); },
         ""},
        {"proportional, 300 codes", [](const std::string& path) { conv_pattern_font(7, 9, 1, 300, Font_Defined_Space, 5).save(path); },
         "none"},
    };
    for (const font_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder: the empty codepage gives pcf-out-cp437, "none" gives
        // pcf-out-none.
        const std::string dir = kvx_temp_dir(std::string("pcf-out-") + (c.codepage[0] ? "none" : "cp437"));
        const std::string kvx = dir + "/font.kvx";
        c.make(kvx);
        Lettra object(kvx.c_str());
        conv_font font;
        std::string error;
        ASSERT_TRUE(conv_from_lettra(object, &font, &error)) << error;
        conv_options options;
        options.codepage = c.codepage;
        std::vector<uint8_t> pcf, bdf;
        conv_options write_options = options;
        ASSERT_TRUE(conv_pcf_write(font, &write_options, &pcf, &error)) << error;
        const conv_font back = read_pcf(pcf, options);
        {
            // The braces end this trace with the block, so later failures do not carry its label.
            SCOPED_TRACE("our PCF read back");
            expect_same(back, font);
        }
        {
            SCOPED_TRACE("our BDF read back");
            std::vector<uint8_t> b;
            conv_options o = options;
            ASSERT_TRUE(conv_bdf_write(font, &o, &b, &error));
            o = options;
            conv_font f;
            ASSERT_TRUE(conv_bdf_read(b, &o, &f, &error)) << error;
            expect_same(f, font);
        }

        // GTEST_SKIP returns from the whole test body, so the checks that need no outside program
        // come before it.
        if (!conv_have_program("bdftopcf")) GTEST_SKIP() << "needs Debian's xfonts-utils (bdftopcf)";
        write_options = options;
        ASSERT_TRUE(conv_bdf_write(font, &write_options, &bdf, &error)) << error;
        kvx_write_file(dir + "/font.bdf", bdf);
        ASSERT_EQ(conv_run("bdftopcf -o " + conv_quote(dir + "/ref.pcf") + " " + conv_quote(dir + "/font.bdf")).status, 0);
        {
            SCOPED_TRACE("bdftopcf's PCF");
            // Compared with what our own PCF read back as, so both sides have passed through the
            // same reader.
            expect_same(read_pcf(kvx_read_file(dir + "/ref.pcf"), options), back);
        }

        if (!conv_have_program("pcf2bdf")) GTEST_SKIP() << "needs Debian's pcf2bdf";
        kvx_write_file(dir + "/ours.pcf", pcf);
        const conv_run_result r = conv_run("pcf2bdf " + conv_quote(dir + "/ours.pcf"));
        ASSERT_EQ(r.status, 0) << r.err;
        conv_options bdf_options = options;
        conv_font from_bdf;
        // Without an output file pcf2bdf prints the BDF, so the captured text is turned into bytes
        // for the reader.
        ASSERT_TRUE(conv_bdf_read(std::vector<uint8_t>(r.out.begin(), r.out.end()), &bdf_options, &from_bdf, &error)) << error;
        SCOPED_TRACE("pcf2bdf's BDF of our PCF");
        expect_same(from_bdf, font);
    }
}
