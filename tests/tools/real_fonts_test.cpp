// Real fonts from Debian's packages come in, and what kvxconv writes in
// BDF goes through the X font tools, bdf2psf and FontForge: every glyph is
// drawn with Putch and every string of codes 1-255 with Putstr, and the
// frames must match what the other program holds, pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "conv_fixture.h"
#include "test_paths.h"

namespace {

const std::string console_fonts_dir = "/usr/share/consolefonts/";
const std::string x_fonts_dir = "/usr/share/fonts/X11/misc/";

// Loads a .kvx file through the font core, failing the test when it cannot.
bool load(Lettra* font, const std::string& path) {
    if (font->Load(path.c_str(), 1, 15) != 1) {
        ADD_FAILURE() << "the font core cannot load " << path;
        return false;
    }
    return true;
}

// The reference reading of a BDF file: its encodings as codes, or, with an
// `x_table`, as characters placed by X's own table of that code page (a
// DOS page's with the PC's pictures at its control codes). False when the
// table is not installed.
bool reference_of(const std::string& bdf, const char* x_table, conv_ref_font* ref) {
    if (*x_table == 0) {
        *ref = conv_decode_bdf(kvx_read_text(bdf));
        return true;
    }
    const std::map<int, uint32_t> page =
        std::string(x_table).rfind("ibm-", 0) == 0 ? conv_pc_encoding_file(x_table) : conv_x_encoding_file(x_table);
    if (page.empty()) return false;
    *ref = conv_decode_bdf(kvx_read_text(bdf), conv_codes_of(page));
    return true;
}

// The font draws as the reference does: every glyph by Putch, and the
// reference's codes strung together by Putstr.
::testing::AssertionResult draws_as(const std::string& name, const conv_ref_font& ref, Lettra& font) {
    const ::testing::AssertionResult putch = conv_same_frames(name + "-putch", conv_putch_frames(ref), conv_putch_frames(font));
    const ::testing::AssertionResult putstr =
        conv_same_frames(name + "-putstr", conv_putstr_frames(ref), conv_putstr_frames(font, conv_codes(ref)));
    if (putch && putstr) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (putch ? "" : putch.message()) << (putch || putstr ? "" : "; ")
                                         << (putstr ? "" : putstr.message());
}

struct console_case {
    const char* name;
    const char* file;
    const char* package;
    int width, height;
};

// What a VGA font in CP437 holds of a PSF, found apart from the converter:
// each code takes the first glyph whose Unicode table entry holds the
// code's character in X's own CP437 table; a code of a control character
// that no glyph draws keeps the glyph at its place when none of that
// glyph's characters has a code of its own. A PSF without a table: glyph
// n is code n.
conv_ref_font psf_in_cp437(const conv_psf_file& psf) {
    const conv_ref_font all = conv_psf_reference(psf);
    if (psf.unicode.empty()) return all;
    const std::map<int, uint32_t> page = conv_pc_encoding_file("ibm-cp437");
    const std::map<uint32_t, int> codes = conv_codes_of(page);
    std::map<uint32_t, int> glyph_of;
    for (const auto& [index, chars] : psf.unicode) {
        for (uint32_t ch : chars) glyph_of.emplace(ch, index);
    }
    conv_ref_font r = all;
    r.glyphs.clear();
    for (const auto& [code, ch] : page) {
        const auto found = glyph_of.find(ch);
        if (found != glyph_of.end()) {
            r.glyphs[code] = all.glyphs.at(found->second);
            continue;
        }
        if (!(ch < 0x20 || ch == 0x7F) || code >= int(psf.glyphs.size())) continue;
        bool elsewhere = false;
        const auto entry = psf.unicode.find(code);
        if (entry != psf.unicode.end()) {
            for (uint32_t other : entry->second) elsewhere = elsewhere || codes.count(other) != 0;
        }
        if (!elsewhere) r.glyphs[code] = all.glyphs.at(code);
    }
    return r;
}

class KvxconvConsoleFontComesIn : public ::testing::TestWithParam<console_case> {};

TEST_P(KvxconvConsoleFontComesIn, EveryGlyphDrawsAsTheConsoleHasIt) {
    const console_case& c = GetParam();
    const std::string source = console_fonts_dir + c.file;
    if (!kvx_file_exists(source)) GTEST_SKIP() << source << " is not installed (Debian package " << c.package << ")";
    if (conv_pc_encoding_file("ibm-cp437").empty()) GTEST_SKIP() << "X's CP437 table is not installed (Debian package xfonts-encodings)";
    const std::string dir = kvx_temp_dir(std::string("console-") + c.name);
    const std::string kvx = dir + "/font.kvx";
    const conv_run_result r = conv_run_kvxconv({source, kvx});
    ASSERT_EQ(r.status, 0) << r.err;

    const conv_psf_file psf = conv_decode_psf(conv_read_maybe_gz(source));
    ASSERT_EQ(psf.width, c.width);
    ASSERT_EQ(psf.height, c.height);
    const conv_ref_font ref = psf_in_cp437(psf);
    Lettra font(nullptr);
    ASSERT_TRUE(load(&font, kvx));
    EXPECT_EQ(font.font.h.width, c.width);
    EXPECT_EQ(font.font.h.height, c.height);
    EXPECT_EQ(font.font.h.character_num, ref.glyphs.rbegin()->first + 1);
    EXPECT_EQ(font.font.k.kern, Mono_Script) << "the console steps by the cell width";
    EXPECT_TRUE(draws_as(std::string("console-") + c.name, ref, font));
}

INSTANTIATE_TEST_SUITE_P(
    Debian, KvxconvConsoleFontComesIn,
    ::testing::Values(console_case{"psf1_8x16_with_unicode_table", "Lat15-Terminus16.psf.gz", "console-setup-linux", 8, 16},
                      console_case{"psf1_8x8", "Lat15-VGA8.psf.gz", "console-setup-linux", 8, 8},
                      console_case{"psf1_512_glyphs", "Uni2-VGA14.psf.gz", "console-setup-linux", 8, 14},
                      console_case{"psf2_6_wide", "Lat2-Terminus12x6.psf.gz", "console-setup-linux", 6, 12},
                      console_case{"psf2_11_wide_two_bytes_a_row", "Lat15-TerminusBold22x11.psf.gz", "console-setup-linux", 11, 22},
                      console_case{"psf2_16x32", "Lat15-Terminus32x16.psf.gz", "console-setup-linux", 16, 32},
                      console_case{"cp437_vga_with_its_table", "default8x16.psf.gz", "console-data", 8, 16},
                      console_case{"cp850_without_a_table", "cp850-8x16.psf.gz", "console-data", 8, 16}),
    [](const auto& info) { return std::string(info.param.name); });

struct bdf_case {
    const char* name;
    const char* pcf;  // a Terminus PCF, turned back into its BDF by pcf2bdf
    int width, height;
};

class KvxconvTerminusBdfComesIn : public ::testing::TestWithParam<bdf_case> {};

TEST_P(KvxconvTerminusBdfComesIn, EveryGlyphAndAdvanceAsTheBdfHasThem) {
    const bdf_case& c = GetParam();
    const std::string pcf = x_fonts_dir + c.pcf;
    if (!kvx_file_exists(pcf)) GTEST_SKIP() << pcf << " is not installed (Debian package xfonts-terminus)";
    if (!conv_have_program("pcf2bdf")) GTEST_SKIP() << "pcf2bdf is not installed (Debian package pcf2bdf)";
    const std::string dir = kvx_temp_dir(std::string("terminus-") + c.name);
    const std::string bdf = dir + "/terminus.bdf", kvx = dir + "/terminus.kvx";
    ASSERT_EQ(conv_run("pcf2bdf -o " + conv_quote(bdf) + " " + conv_quote(pcf)).status, 0);
    // The font's own code page: each glyph at its encoding.
    const conv_run_result r = conv_run_kvxconv({"--codepage", "ISO-8859-1", bdf, kvx});
    ASSERT_EQ(r.status, 0) << r.err;

    const std::vector<uint8_t> text = kvx_read_file(bdf);
    const conv_ref_font ref = conv_decode_bdf(std::string(text.begin(), text.end()));
    ASSERT_EQ(ref.width, c.width);
    ASSERT_EQ(ref.height, c.height);
    Lettra font(nullptr);
    ASSERT_TRUE(load(&font, kvx));
    EXPECT_EQ(font.font.h.width, c.width);
    EXPECT_EQ(font.font.h.height, c.height);
    EXPECT_EQ(font.font.k.kern, Mono_Script) << "every Terminus glyph advances by the cell width";
    EXPECT_TRUE(draws_as(std::string("terminus-") + c.name, ref, font));
}

INSTANTIATE_TEST_SUITE_P(Debian, KvxconvTerminusBdfComesIn,
                         ::testing::Values(bdf_case{"normal_8x16", "ter-u16n_iso-8859-1.pcf.gz", 8, 16},
                                           bdf_case{"bold_6x12", "ter-u12b_iso-8859-1.pcf.gz", 6, 12},
                                           bdf_case{"bold_16x32", "ter-u32b_iso-8859-1.pcf.gz", 16, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unifont's first 256 code points: 8 and 16 pixels wide side by side, so
// the font comes in with its own advance table.
TEST(KvxconvUnifontBdfComesIn, MixedWidthsKeepTheirAdvances) {
    const std::string hex = "/usr/share/unifont/unifont.hex";
    if (!kvx_file_exists(hex)) GTEST_SKIP() << hex << " is not installed (Debian package unifont)";
    if (!conv_have_program("hex2bdf")) GTEST_SKIP() << "hex2bdf is not installed (Debian package unifont-bin)";
    const std::string dir = kvx_temp_dir("unifont");
    const std::string bdf = dir + "/unifont.bdf", kvx = dir + "/unifont.kvx";
    ASSERT_EQ(conv_run("grep '^00[0-9A-F][0-9A-F]:' " + conv_quote(hex) + " | hex2bdf > " + conv_quote(bdf)).status, 0);
    // Latin-1's codes are the first 256 code points.
    const conv_run_result r = conv_run_kvxconv({"--codepage", "ISO-8859-1", bdf, kvx});
    ASSERT_EQ(r.status, 0) << r.err;

    const std::vector<uint8_t> text = kvx_read_file(bdf);
    const conv_ref_font ref = conv_decode_bdf(std::string(text.begin(), text.end()));
    ASSERT_EQ(ref.glyphs.size(), 256u);
    ASSERT_EQ(ref.glyphs.at('A').advance, 8);
    ASSERT_EQ(ref.glyphs.at(1).advance, 16);
    Lettra font(nullptr);
    ASSERT_TRUE(load(&font, kvx));
    EXPECT_EQ(font.font.h.width, 16);
    EXPECT_EQ(font.font.h.height, 16);
    ASSERT_EQ(font.font.k.kern, Font_Defined_Space);
    EXPECT_TRUE(conv_same_frames("unifont-putch", conv_putch_frames(ref), conv_putch_frames(font)));
    EXPECT_TRUE(conv_same_frames("unifont-putstr", conv_putstr_frames(ref), conv_putstr_frames(font)));
}

// Debian's Unifont in each of its forms (the .hex source, its BDF as
// hex2bdf makes it, the PCF of xfonts-unifont, the bitmap-only TrueType
// sample and the OpenType outlines of fonts-unifont at 16 pixels) comes in
// as the 8x16 VGA font that bdf2psf makes of the same BDF in CP437's
// characters: the PC's pictures at 1-31 and 127, and code 0 empty, since
// the 16-wide box Unifont draws for the control character U+0000 would
// alone make the cell 16 wide (left out with a note).
TEST(KvxconvUnifont, EachFormComesInAsBdf2psfsConsoleFont) {
    const std::string hex = "/usr/share/unifont/unifont.hex";
    if (!kvx_file_exists(hex)) GTEST_SKIP() << hex << " is not installed (Debian package unifont)";
    for (const char* tool : {"hex2bdf", "bdf2psf"}) {
        if (!conv_have_program(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh test installs it)";
    }
    const std::string dir = kvx_temp_dir("unifont-forms");
    const std::string bdf = dir + "/unifont.bdf", set = dir + "/cp437.set", psf = dir + "/bdf2psf.psf";
    // The blocks CP437's characters come from, U+0000 among them.
    ASSERT_EQ(conv_run("grep '^\\(0[0-3]\\|2[0-6]\\)[0-9A-F][0-9A-F]:' " + conv_quote(hex) + " | hex2bdf > " + conv_quote(bdf)).status, 0);
    const std::map<int, uint32_t> page = conv_pc_encoding_file("ibm-cp437");
    ASSERT_EQ(page.size(), 256u);
    std::string chars;
    for (const auto& [code, ch] : page) {
        char line[16];
        std::snprintf(line, sizeof line, "U+%04X\n", unsigned(ch));
        if (code > 0) chars += line;  // the console's code 0 is no character of the font
    }
    kvx_write_text(set, chars);
    // No equivalents: each character its own glyph (the standard ones fold
    // the double box lines onto the single).
    kvx_write_text(dir + "/none.equivalents", "");
    conv_run_result r = conv_run("bdf2psf --fb " + conv_quote(bdf) + " " + conv_quote(dir + "/none.equivalents") + " " +
                                 conv_quote(set) + " 256 " + conv_quote(psf));
    ASSERT_EQ(r.status, 0) << r.err;
    const conv_ref_font ref = psf_in_cp437(conv_decode_psf(kvx_read_file(psf)));
    ASSERT_EQ(ref.width, 8);
    ASSERT_EQ(ref.glyphs.size(), 255u);
    ASSERT_EQ(ref.glyphs.count(0), 0u);

    struct form {
        std::string path;
        std::vector<std::string> options;
    };
    const std::vector<form> forms = {
        {hex, {}},
        {bdf, {}},
        {"/usr/share/fonts/X11/misc/unifont.pcf.gz", {}},
        {"/usr/share/fonts/truetype/unifont/unifont_sample.ttf", {}},
        {"/usr/share/fonts/opentype/unifont/unifont.otf", {"--size", "16"}},
    };
    for (const form& f : forms) {
        SCOPED_TRACE(f.path);
        if (!kvx_file_exists(f.path)) {
            std::printf("skipped %s: not installed (scripts/deps.sh test installs its package)\n", f.path.c_str());
            continue;
        }
        const std::string kvx = dir + "/font.kvx";
        std::vector<std::string> args = f.options;
        args.push_back(f.path);
        args.push_back(kvx);
        r = conv_run_kvxconv(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("note: code 0 (the control character U+0000) left out: its glyph alone would make the cell "
                             "16x16 where the others need 8x16 (--keep-controls keeps it)"),
                  std::string::npos)
            << r.err;
        Lettra font(nullptr);
        ASSERT_TRUE(load(&font, kvx));
        EXPECT_EQ(font.font.h.width, 8);
        EXPECT_EQ(font.font.h.height, 16);
        kvx_frame blank, drawn;
        font.Redirect_Output(drawn.pixels.data());
        font.Putch(0, 0, 0, 0x0F01);
        EXPECT_TRUE(kvx_frames_equal("unifont-code-0", blank, drawn));
        EXPECT_TRUE(draws_as("unifont-" + f.path.substr(f.path.rfind('/') + 1), ref, font));
    }
}

// Unicode fonts into code pages, checked against tables and fonts made
// apart from the converter: Unifont into CP437 and CP866 against X's own
// tables, Terminus's Unicode font into KOI8-R against the KOI8-R font that
// Terminus builds itself.
struct page_case {
    const char* name;
    const char* source;    // "unifont" or a Terminus PCF of the Unicode font
    const char* codepage;  // --codepage
    const char* x_table;   // X's table of that page, or "" when ...
    const char* built;     // ... a Terminus PCF of the page is the reference
};

class KvxconvCodePage : public ::testing::TestWithParam<page_case> {};

TEST_P(KvxconvCodePage, EveryCodeTakesTheGlyphOfItsCharacter) {
    const page_case& c = GetParam();
    if (!conv_have_program("pcf2bdf")) GTEST_SKIP() << "pcf2bdf is not installed (Debian package pcf2bdf)";
    const std::string dir = kvx_temp_dir(std::string("page-") + c.name);
    const std::string bdf = dir + "/source.bdf", kvx = dir + "/font.kvx";
    if (std::string(c.source) == "unifont") {
        const std::string hex = "/usr/share/unifont/unifont.hex";
        if (!kvx_file_exists(hex)) GTEST_SKIP() << hex << " is not installed (Debian package unifont)";
        if (!conv_have_program("hex2bdf")) GTEST_SKIP() << "hex2bdf is not installed (Debian package unifont-bin)";
        const std::string blocks = "grep '^\\(00\\|03\\|04\\|2[0-5]\\)[0-9A-F][0-9A-F]:' " + conv_quote(hex);
        ASSERT_EQ(conv_run(blocks + " | hex2bdf > " + conv_quote(bdf)).status, 0);
        // The reference lacks the 16-wide box Unifont draws for U+0000,
        // the one glyph wider than 8: kvxconv leaves it out (said in a note).
        ASSERT_EQ(conv_run(blocks + " | grep -v '^0000:' | hex2bdf > " + conv_quote(dir + "/built.bdf")).status, 0);
    } else {
        if (!kvx_file_exists(x_fonts_dir + c.source)) GTEST_SKIP() << c.source << " is not installed (Debian package xfonts-terminus)";
        ASSERT_EQ(conv_run("pcf2bdf -o " + conv_quote(bdf) + " " + conv_quote(x_fonts_dir + c.source)).status, 0);
    }
    const conv_run_result r = conv_run_kvxconv({"--codepage", c.codepage, bdf, kvx});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string reference_bdf = bdf;
    if (std::string(c.source) == "unifont") {
        reference_bdf = dir + "/built.bdf";
        EXPECT_NE(r.err.find("note: code 0 (the control character U+0000) left out: its glyph alone would make the cell "
                             "16x16 where the others need 8x16 (--keep-controls keeps it)"),
                  std::string::npos)
            << r.err;
    }

    // Without X's table, the font X ships built for the page is the reference.
    if (*c.x_table == 0) {
        reference_bdf = dir + "/built.bdf";
        ASSERT_EQ(conv_run("pcf2bdf -o " + conv_quote(reference_bdf) + " " + conv_quote(x_fonts_dir + c.built)).status, 0);
    }
    conv_ref_font ref;
    if (!reference_of(reference_bdf, c.x_table, &ref)) GTEST_SKIP() << c.x_table << " is not installed (Debian package xfonts-encodings)";
    ASSERT_GT(ref.glyphs.size(), 200u);
    Lettra font(nullptr);
    ASSERT_TRUE(load(&font, kvx));
    EXPECT_EQ(font.font.h.width, ref.width);
    EXPECT_EQ(font.font.h.height, ref.height);
    // Codes the reference has no glyph for are blank in the font.
    std::vector<int> codes;
    for (int code = 0; code < font.font.h.character_num; ++code) {
        if (ref.glyphs.count(code) == 0) {
            kvx_frame blank, drawn;
            font.Redirect_Output(drawn.pixels.data());
            font.Putch(0, 0, int16_t(code), 0x0F01);
            EXPECT_TRUE(kvx_frames_equal(std::string(c.name) + "-blank-" + std::to_string(code), blank, drawn));
        }
    }
    EXPECT_TRUE(draws_as(std::string("page-") + c.name, ref, font));
}

INSTANTIATE_TEST_SUITE_P(
    Debian, KvxconvCodePage,
    ::testing::Values(page_case{"unifont_cp437", "unifont", "CP437", "ibm-cp437", ""},
                      page_case{"unifont_cp866", "unifont", "CP866", "ibm-cp866", ""},
                      page_case{"terminus_koi8_r", "ter-u16n_unicode.pcf.gz", "KOI8-R", "", "ter-u16n_koi8-r.pcf.gz"},
                      page_case{"terminus_cp1251", "ter-u16n_unicode.pcf.gz", "CP1251", "", "ter-u16n_cp1251.pcf.gz"}),
    [](const auto& info) { return std::string(info.param.name); });

// PCF fonts as Debian ships them (gzip'd) and plain, read through
// FreeType, against pcf2bdf's reading of the same file; a Unicode font into
// CP866 against X's own table of CP866.
struct pcf_case {
    const char* name;
    const char* pcf;
    bool unpack;            // gunzip it first
    const char* codepage;   // --codepage
    const char* x_table;    // the reference BDF's encodings through X's table of this page; "": as they are
};

class KvxconvPcfComesIn : public ::testing::TestWithParam<pcf_case> {};

TEST_P(KvxconvPcfComesIn, EveryGlyphAsPcf2bdfReadsIt) {
    const pcf_case& c = GetParam();
    const std::string pcf = x_fonts_dir + c.pcf;
    if (!kvx_file_exists(pcf)) GTEST_SKIP() << pcf << " is not installed (Debian package xfonts-terminus)";
    if (!conv_have_program("pcf2bdf")) GTEST_SKIP() << "pcf2bdf is not installed (Debian package pcf2bdf)";
    const std::string dir = kvx_temp_dir(std::string("pcf-") + c.name);
    std::string input = pcf;
    if (c.unpack) {
        input = dir + "/font.pcf";
        ASSERT_EQ(conv_run("gzip -dc " + conv_quote(pcf) + " > " + conv_quote(input)).status, 0);
    }
    const std::string bdf = dir + "/reference.bdf", kvx = dir + "/font.kvx";
    ASSERT_EQ(conv_run("pcf2bdf -o " + conv_quote(bdf) + " " + conv_quote(pcf)).status, 0);
    const conv_run_result r = conv_run_kvxconv({"--codepage", c.codepage, input, kvx});
    ASSERT_EQ(r.status, 0) << r.err;

    conv_ref_font ref;
    if (!reference_of(bdf, c.x_table, &ref)) GTEST_SKIP() << c.x_table << " is not installed (Debian package xfonts-encodings)";
    ASSERT_GT(ref.glyphs.size(), 150u);
    Lettra font(nullptr);
    ASSERT_TRUE(load(&font, kvx));
    EXPECT_EQ(font.font.h.width, ref.width);
    EXPECT_EQ(font.font.h.height, ref.height);
    EXPECT_TRUE(draws_as(std::string("pcf-") + c.name, ref, font));
}

INSTANTIATE_TEST_SUITE_P(
    Debian, KvxconvPcfComesIn,
    ::testing::Values(pcf_case{"gzipped_latin_1", "ter-u16n_iso-8859-1.pcf.gz", false, "ISO-8859-1", ""},
                      pcf_case{"plain_bold_6x12", "ter-u12b_iso-8859-1.pcf.gz", true, "ISO-8859-1", ""},
                      pcf_case{"koi8_r_as_it_is", "ter-u16n_koi8-r.pcf.gz", false, "KOI8-R", ""},
                      pcf_case{"unicode_into_cp866", "ter-u16n_unicode.pcf.gz", false, "CP866", "ibm-cp866"}),
    [](const auto& info) { return std::string(info.param.name); });

// X fonts there and back (BDF to .kvx to BDF, in the font's own code
// page): the result is what the other tools took before, to the byte for
// bdf2psf: same spacing, average width, ascent, descent and glyphs, and
// bdftopcf and fonttosfnt take it.
struct trip_case {
    const char* name;
    const char* pcf;
    const char* codepage;
};

class KvxconvXFontRoundTrip : public ::testing::TestWithParam<trip_case> {};

std::string lower(std::string s) {
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

std::string property(const std::string& bdf, const std::string& key) {
    const size_t at = bdf.find("\n" + key + " ");
    if (at == std::string::npos) return "";
    const size_t start = at + key.size() + 2;
    return bdf.substr(start, bdf.find('\n', start) - start);
}

TEST_P(KvxconvXFontRoundTrip, TheOtherToolsTakeItAsBefore) {
    const trip_case& c = GetParam();
    const std::string pcf = x_fonts_dir + c.pcf;
    if (!kvx_file_exists(pcf)) GTEST_SKIP() << pcf << " is not installed (scripts/deps.sh test installs its package)";
    for (const char* tool : {"pcf2bdf", "bdf2psf", "bdftopcf", "fonttosfnt"}) {
        if (!conv_have_program(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh test installs it)";
    }
    const std::string dir = kvx_temp_dir(std::string("xtrip-") + c.name);
    const std::string before = dir + "/before.bdf", kvx = dir + "/font.kvx", after = dir + "/after.bdf";
    ASSERT_EQ(conv_run("pcf2bdf -o " + conv_quote(before) + " " + conv_quote(pcf)).status, 0);
    conv_run_result r = conv_run_kvxconv({"--codepage", c.codepage, before, kvx});
    ASSERT_EQ(r.status, 0) << r.err;
    r = conv_run_kvxconv({"--codepage", c.codepage, "--charset", "codepage", kvx, after});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string a = kvx_read_text(before), b = kvx_read_text(after);
    for (const char* key : {"SPACING", "AVERAGE_WIDTH", "FONT_ASCENT", "FONT_DESCENT", "CHARS", "CHARSET_REGISTRY"}) {
        EXPECT_EQ(lower(property(a, key)), lower(property(b, key))) << key;
    }
    const std::string share = "/usr/share/bdf2psf/";
    for (const std::string& bdf : {before, after}) {
        r = conv_run("bdf2psf --fb " + conv_quote(bdf) + " " + conv_quote(share + "standard.equivalents") + " " +
                     conv_quote(share + "useful.set") + " 512 " + conv_quote(bdf + ".psf"));
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(kvx_read_file(before + ".psf"), kvx_read_file(after + ".psf")) << "bdf2psf makes the same console font of both";
    r = conv_run("bdftopcf -o " + conv_quote(dir + "/after.pcf") + " " + conv_quote(after));
    EXPECT_EQ(r.status, 0) << r.err;
    // fonttosfnt wants a Unicode font: the same, each code as its character.
    r = conv_run_kvxconv({"--codepage", c.codepage, kvx, dir + "/unicode.bdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = conv_run("fonttosfnt -o " + conv_quote(dir + "/after.otb") + " " + conv_quote(dir + "/unicode.bdf"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(property(kvx_read_text(dir + "/unicode.bdf"), "CHARS"), property(a, "CHARS"));
}

INSTANTIATE_TEST_SUITE_P(Debian, KvxconvXFontRoundTrip,
                         ::testing::Values(trip_case{"terminus_latin_1", "ter-u16n_iso-8859-1.pcf.gz", "ISO-8859-1"},
                                           trip_case{"terminus_koi8_r", "ter-u14b_koi8-r.pcf.gz", "KOI8-R"},
                                           trip_case{"terminus_cp1251", "ter-u12n_cp1251.pcf.gz", "CP1251"},
                                           trip_case{"terminus_mik", "ter-u16n_mik.pcf.gz", "MIK"},
                                           // Cronyx's, whose properties agree with their glyphs
                                           // (the README names the five that do not)
                                           trip_case{"cronyx_koi8_8x16", "koi8x16_r.pcf.gz", "KOI8-R"},
                                           trip_case{"cronyx_koi8_9x15_bold", "koi9x15b_r.pcf.gz", "KOI8-R"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fonts written out as BDF: the toolkit's own, and fonts of every spacing.
struct written_case {
    const char* name;
    std::string (*make)(const std::string& dir);  // writes the .kvx, returns its path
    bool cell;  // every advance the cell width: the console tools can hold it exactly
};

std::string naples(const std::string&) { return kvx_share_path("naples.kvx"); }
std::string builtin(const std::string& dir) {
    Lettra f(nullptr);
    EXPECT_EQ(f.Save((dir + "/builtin.kvx").c_str()), 1);
    return dir + "/builtin.kvx";
}
std::string pattern(const std::string& dir, int w, int h, int n, uint8_t kern, const char* name) {
    conv_built_font f = conv_pattern_font(w, h, 1, n, kern, 7);
    f.save(dir + "/" + name + ".kvx");
    return dir + "/" + name + ".kvx";
}
std::string table_9x11(const std::string& dir) { return pattern(dir, 9, 11, 200, Font_Defined_Space, "table"); }
std::string mono_5x5(const std::string& dir) { return pattern(dir, 5, 5, 96, Monospaced, "mono"); }
std::string script_7x9(const std::string& dir) { return pattern(dir, 7, 9, 128, Script, "script"); }
std::string terminus_16(const std::string& dir) {
    const std::string source = console_fonts_dir + "Lat15-Terminus16.psf.gz";
    if (!kvx_file_exists(source)) return "";
    EXPECT_EQ(conv_run_kvxconv({source, dir + "/terminus.kvx"}).status, 0);
    return dir + "/terminus.kvx";
}

const written_case written_cases[] = {
    {"naples", naples, false},
    {"builtin_8x8", builtin, true},
    {"console_terminus_8x16", terminus_16, true},
    {"advance_table_9x11", table_9x11, false},
    {"monospaced_5x5", mono_5x5, false},
    {"script_7x9", script_7x9, false},
};

// Writes the case's font as BDF; empty path when the font is not at hand.
struct written {
    std::string dir, kvx, bdf;
};
// `cell`: as a character-cell font (--spacing 1), as the console needs.
written write_bdf(const written_case& c, const std::string& tool, bool cell = false) {
    written w;
    w.dir = kvx_temp_dir(tool + "-" + c.name);
    w.kvx = c.make(w.dir);
    if (w.kvx.empty()) return w;
    w.bdf = w.dir + "/font.bdf";
    std::vector<std::string> args = {w.kvx, w.bdf};
    if (cell) args.insert(args.begin(), {"--spacing", "1"});
    const conv_run_result r = conv_run_kvxconv(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return w;
}

// The BDF `text` holds the font of `kvx`: same glyphs, same advances.
// A code with no ink may be missing: kvxconv leaves out blank glyphs of a
// .kvx font that are no space. `blank_may_go`: the space may be missing too
// (FontForge leaves empty bitmaps out when it reads an OpenType bitmap font).
void expect_same(const std::string& name, const std::string& kvx, const std::string& text, bool blank_may_go = false) {
    Lettra font(nullptr);
    ASSERT_TRUE(load(&font, kvx));
    // kvxconv writes each code as its character in CP437; FontForge and the
    // X tools keep those encodings.
    const conv_ref_font ref = conv_decode_bdf_in_cell(text, font.font.h.width, font.font.h.height, conv_codes_of(conv_pc_encoding_file("ibm-cp437")));
    for (int c = 0; c < font.font.h.character_num; ++c) {
        if (ref.glyphs.count(c) != 0) continue;
        EXPECT_TRUE(blank_may_go || c != ' ') << "the space was left out";
        kvx_frame blank, drawn;
        font.Redirect_Output(drawn.pixels.data());
        font.Putch(0, 0, int16_t(c), 0x0F01);
        EXPECT_TRUE(kvx_frames_equal(name + "-missing-" + std::to_string(c), blank, drawn)) << "glyph " << c << " has ink but was lost";
    }
    EXPECT_TRUE(draws_as(name, ref, font));
}


// FontForge reads `font` (any format it knows) and writes it again as BDF.
conv_run_result fontforge_to_bdf(const std::string& font, const std::string& dir) {
    const std::string script = dir + "/to_bdf.py";
    kvx_write_file(script, [] {
        const std::string s =
            "import fontforge, sys\n"
            "f = fontforge.open(sys.argv[1])\n"
            "f.generate(sys.argv[2], bitmap_type='bdf')\n";
        return std::vector<uint8_t>(s.begin(), s.end());
    }());
    return conv_run("fontforge -lang=py -script " + conv_quote(script) + " " + conv_quote(font) + " " + conv_quote(dir + "/ff."));
}

std::string fontforge_output(const std::string& dir) {
    const conv_run_result ls = conv_run("ls " + conv_quote(dir) + " | grep '^ff-.*\\.bdf$' | head -1");
    std::string name = ls.out;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return name.empty() ? "" : dir + "/" + name;
}

class KvxconvWrittenBdf : public ::testing::TestWithParam<written_case> {};

TEST_P(KvxconvWrittenBdf, BdftopcfTakesItAndKeepsEveryGlyph) {
    if (!conv_have_program("bdftopcf")) GTEST_SKIP() << "bdftopcf is not installed (Debian package xfonts-utils)";
    const written w = write_bdf(GetParam(), "bdftopcf");
    if (w.kvx.empty()) GTEST_SKIP() << "the console font is not installed (Debian package console-setup-linux)";
    const std::string pcf = w.dir + "/font.pcf";
    const conv_run_result r = conv_run("bdftopcf -o " + conv_quote(pcf) + " " + conv_quote(w.bdf));
    ASSERT_EQ(r.status, 0) << r.err;
    if (!conv_have_program("pcf2bdf")) GTEST_SKIP() << "accepted; pcf2bdf (Debian package pcf2bdf) would read it back";
    ASSERT_EQ(conv_run("pcf2bdf -o " + conv_quote(w.dir + "/back.bdf") + " " + conv_quote(pcf)).status, 0);
    expect_same(std::string("pcf-") + GetParam().name, w.kvx, kvx_read_text(w.dir + "/back.bdf"));
}

TEST_P(KvxconvWrittenBdf, FonttosfntTakesItAndFontForgeReadsTheGlyphsBack) {
    if (!conv_have_program("fonttosfnt")) GTEST_SKIP() << "fonttosfnt is not installed (Debian package xfonts-utils)";
    const written w = write_bdf(GetParam(), "fonttosfnt");
    if (w.kvx.empty()) GTEST_SKIP() << "the console font is not installed (Debian package console-setup-linux)";
    const std::string otb = w.dir + "/font.otb";
    const conv_run_result r = conv_run("fonttosfnt -o " + conv_quote(otb) + " " + conv_quote(w.bdf));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GT(kvx_read_file(otb).size(), 0u);
    if (!conv_have_program("fontforge")) GTEST_SKIP() << "accepted; FontForge (Debian package fontforge-nox) would read it back";
    const conv_run_result ff = fontforge_to_bdf(otb, w.dir);
    ASSERT_EQ(ff.status, 0) << ff.err;
    const std::string back = fontforge_output(w.dir);
    ASSERT_FALSE(back.empty()) << "FontForge wrote no BDF strike: " << ff.err;
    expect_same(std::string("otb-") + GetParam().name, w.kvx, kvx_read_text(back), true);
}

TEST_P(KvxconvWrittenBdf, FontForgeReadsItToTheSamePixelsAndAdvances) {
    if (!conv_have_program("fontforge")) GTEST_SKIP() << "FontForge is not installed (Debian package fontforge-nox)";
    const written w = write_bdf(GetParam(), "fontforge");
    if (w.kvx.empty()) GTEST_SKIP() << "the console font is not installed (Debian package console-setup-linux)";
    const conv_run_result ff = fontforge_to_bdf(w.bdf, w.dir);
    ASSERT_EQ(ff.status, 0) << ff.err;
    const std::string back = fontforge_output(w.dir);
    ASSERT_FALSE(back.empty()) << "FontForge wrote no BDF strike: " << ff.err;
    expect_same(std::string("fontforge-") + GetParam().name, w.kvx, kvx_read_text(back));
}

// bdf2psf makes console fonts, which step by a fixed cell: proportional
// fonts go to it with --spacing 1.
TEST_P(KvxconvWrittenBdf, Bdf2psfTakesItAndKeepsTheAsciiGlyphs) {
    if (!conv_have_program("bdf2psf")) GTEST_SKIP() << "bdf2psf is not installed (Debian package bdf2psf)";
    const std::string share = "/usr/share/bdf2psf/";
    const written w = write_bdf(GetParam(), "bdf2psf", !GetParam().cell);
    if (w.kvx.empty()) GTEST_SKIP() << "the console font is not installed (Debian package console-setup-linux)";
    const std::string psf = w.dir + "/font.psf";
    const conv_run_result r = conv_run("bdf2psf --fb " + conv_quote(w.bdf) + " " + conv_quote(share + "standard.equivalents") + " " +
                                       conv_quote(share + "ascii.set") + " 256 " + conv_quote(psf));
    ASSERT_EQ(r.status, 0) << r.err;
    const conv_psf_file made = conv_decode_psf(kvx_read_file(psf));
    Lettra font(nullptr);
    ASSERT_TRUE(load(&font, w.kvx));
    EXPECT_EQ(made.height, font.font.h.height);
    ASSERT_EQ(made.width, font.font.h.width);
    // Each printable ASCII glyph, found through the PSF's Unicode table,
    // holds the font's glyph of that code.
    std::set<uint32_t> checked;
    for (const auto& [index, points] : made.unicode) {
        for (uint32_t cp : points) {
            if (cp < 0x20 || cp > 0x7E || cp >= uint32_t(font.font.h.character_num) || !checked.insert(cp).second) continue;
            conv_ref_font one;
            one.width = made.width;
            one.height = made.height;
            one.glyphs[int(cp)] = conv_psf_reference(made).glyphs.at(index);
            Lettra single(nullptr);
            ASSERT_TRUE(load(&single, w.kvx));
            kvx_frame expected, actual;
            for (auto [x, y] : one.glyphs[int(cp)].ink) expected.at(x, y) = 1;
            single.Redirect_Output(actual.pixels.data());
            single.Putch(0, 0, int16_t(cp), 0x0F01);
            EXPECT_TRUE(kvx_frames_equal(std::string("bdf2psf-") + GetParam().name + "-" + std::to_string(cp), expected, actual));
        }
    }
    // Blank glyphs other than the space are codes without a glyph, which
    // kvxconv leaves out.
    size_t printable = 0;
    for (int c = 0x20; c < std::min(0x7F, int(font.font.h.character_num)); ++c) {
        kvx_frame blank, drawn;
        font.Redirect_Output(drawn.pixels.data());
        font.Putch(0, 0, int16_t(c), 0x0F01);
        if (c == ' ' || !(blank.pixels == drawn.pixels)) ++printable;
    }
    EXPECT_EQ(checked.size(), printable) << "every printable ASCII code the font has, found in the PSF";
}

INSTANTIATE_TEST_SUITE_P(Fonts, KvxconvWrittenBdf, ::testing::ValuesIn(written_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
