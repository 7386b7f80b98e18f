// The PC's graphic characters and the code pages around them: CP437's
// codes 1-31 and 127 are pictures (☺ ☻ ♥ ... ⌂) in every format that names
// characters, there and back; the console's map gives a PSF table each
// glyph's further characters and a console font's own table survives a
// .kvx; X registries by the names Debian's fonts use; no code page taken
// without a note.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "conv_codepage.h"
#include "conv_fixture.h"
#include "conv_mapping.h"
#include "kvx_record.h"
#include "test_paths.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An 8x8 font of 128 glyphs, each with ink of its own.
void picture_font(const std::string& path) {
    conv_built_font f;
    f.h = {1, 8, 8, 1, 128, 0};
    f.block.assign(size_t(kvx_glyph_block_bytes(f.h)), 0);
    for (int c = 0; c < 128; ++c) {
        for (int row = 0; row < 8; ++row) f.block[size_t(c * 8 + row)] = uint8_t((c * 37 + row * 11) ^ (row == 0 ? 0x81 : c));
    }
    f.save(path);
}

kvx_frame glyph(const std::string& kvx, int code) {
    Lettra f(kvx.c_str());
    kvx_frame out;
    EXPECT_NE(f.font.character, nullptr) << kvx;
    if (f.font.character == nullptr || code >= f.font.h.character_num) return out;
    f.Redirect_Output(out.pixels.data());
    f.Putch(0, 0, int16_t(code), 0x0F01);
    return out;
}

std::string hex(uint32_t v, const char* format) {
    char s[16];
    std::snprintf(s, sizeof s, format, unsigned(v));
    return s;
}

struct picture_format {
    const char* name;
    const char* file;  // the file written ("font.bdf")
    // Whether the written file names picture `ch` for code `code`, and no
    // control character there (text formats: the text; others: the path).
    std::function<void(const std::string& path, int code, uint32_t ch)> names;
    bool back;  // read back to .kvx
};

const picture_format picture_formats[] = {
    {"bdf", "font.bdf",
     [](const std::string& p, int, uint32_t ch) {
         const std::string t = kvx_read_text(p);
         EXPECT_TRUE(has(t, "ENCODING " + std::to_string(ch) + "\n")) << hex(ch, "U+%04X");
         EXPECT_FALSE(std::regex_search(t, std::regex("ENCODING ([1-9]|[12][0-9]|3[01]|127)\n")));
     },
     true},
    {"yaff", "font.yaff",
     [](const std::string& p, int, uint32_t ch) {
         const std::string t = kvx_read_text(p);
         EXPECT_TRUE(has(t, hex(ch, "u+%04x:\n"))) << hex(ch, "U+%04X");
         EXPECT_FALSE(std::regex_search(t, std::regex("u\\+00(0[1-9a-f]|1[0-9a-f]|7f):")));
     },
     true},
    {"psf", "font.psf",
     [](const std::string& p, int code, uint32_t ch) {
         const conv_psf_file psf = conv_decode_psf(kvx_read_file(p));
         bool found = false;
         for (const auto& [index, chars] : psf.unicode) {
             if (chars.front() != ch) continue;
             found = true;
             EXPECT_EQ(psf.glyphs.at(size_t(index)), conv_decode_psf(kvx_read_file(p)).glyphs.at(size_t(index)));
         }
         EXPECT_TRUE(found) << hex(ch, "U+%04X") << " for code " << code;
     },
     true},
    {"bmfont", "font.fnt",
     [](const std::string& p, int, uint32_t ch) {
         const std::string t = kvx_read_text(p);
         EXPECT_TRUE(has(t, "char id=" + std::to_string(ch) + " ")) << hex(ch, "U+%04X");
         EXPECT_FALSE(std::regex_search(t, std::regex("char id=([1-9]|[12][0-9]|3[01]|127) ")));
     },
     true},
    {"ttf", "font.ttf",
     [](const std::string& p, int code, uint32_t ch) {
         FT_Library library;
         FT_Face face;
         ASSERT_EQ(FT_Init_FreeType(&library), 0);
         ASSERT_EQ(FT_New_Face(library, p.c_str(), 0, &face), 0);
         EXPECT_NE(FT_Get_Char_Index(face, ch), 0u) << hex(ch, "U+%04X");
         EXPECT_EQ(FT_Get_Char_Index(face, FT_ULong(code)), 0u) << "no control character " << code;
         FT_Done_Face(face);
         FT_Done_FreeType(library);
     },
     false},
    {"otb", "font.otb",
     [](const std::string& p, int code, uint32_t ch) {
         FT_Library library;
         FT_Face face;
         ASSERT_EQ(FT_Init_FreeType(&library), 0);
         ASSERT_EQ(FT_New_Face(library, p.c_str(), 0, &face), 0);
         ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
         EXPECT_NE(FT_Get_Char_Index(face, ch), 0u) << hex(ch, "U+%04X");
         EXPECT_EQ(FT_Get_Char_Index(face, FT_ULong(code)), 0u) << "no control character " << code;
         FT_Done_Face(face);
         FT_Done_FreeType(library);
     },
     true},
};

class KvxconvPictures : public ::testing::TestWithParam<picture_format> {};

}  // namespace

// The converter's CP437 is iconv's with the pictures at the control codes,
// each of which console-data's map of CP437 (and of CP850 and CP866, DOS
// pages too) lists at the same code; "cp437-controls" keeps iconv's.
TEST(KvxconvPictures, TheCodePagesHoldThePcsGraphicCharacters) {
    for (const char* name : {"CP437", "IBM850", "cp866", "MIK"}) {
        conv_codepage page, controls;
        std::string error;
        ASSERT_TRUE(conv_codepage_open(name, &page, &error)) << error;
        ASSERT_TRUE(conv_codepage_open(std::string(name) + "-controls", &controls, &error)) << error;
        for (const auto& [code, ch] : conv_pc_pictures_expected()) {
            EXPECT_EQ(page.char_of(code), int32_t(ch)) << name << " code " << code;
            EXPECT_EQ(page.code_of(ch), code) << name;
            EXPECT_EQ(controls.char_of(code), code) << name << " code " << code;
        }
        for (int code = 32; code < 256; ++code) {
            if (code != 127) {
                EXPECT_EQ(page.char_of(code), controls.char_of(code)) << name << " code " << code;
            }
        }
    }
    conv_codepage koi8;
    std::string error;
    ASSERT_TRUE(conv_codepage_open("KOI8-R", &koi8, &error)) << error;
    EXPECT_EQ(koi8.char_of(1), 1) << "KOI8-R is no DOS page: its control codes stay controls";

    // (cp866's map gives 7Fh only DEL; the PC draws ⌂ there in every page.)
    for (const auto& [map_name, last] : {std::pair{"cp437", 127}, {"cp850", 127}, {"cp866", 31}}) {
        const std::map<int, std::vector<uint32_t>> map = conv_console_map(map_name);
        if (map.empty()) GTEST_SKIP() << "console-data's screen font maps are not installed (Debian package console-data)";
        for (const auto& [code, ch] : conv_pc_pictures_expected()) {
            if (code > last) continue;
            const std::vector<uint32_t>& listed = map.at(code);
            EXPECT_NE(std::find(listed.begin(), listed.end(), ch), listed.end()) << map_name << " code " << code;
        }
    }
}

// A code page is worked out once and kept: every later opening, in any
// order and after the caller changed its copy, is the same page again.
TEST(KvxconvPictures, ACodePageOpenedAgainIsTheSame) {
    const char* names[] = {"CP437", "KOI8-R", "cp866", "CP437", "cp866-controls", "KOI8-R", "cp866"};
    std::map<std::string, conv_codepage> first;
    for (const char* name : names) {
        conv_codepage page;
        std::string error;
        ASSERT_TRUE(conv_codepage_open(name, &page, &error)) << error;
        const auto had = first.find(name);
        if (had == first.end()) {
            first.emplace(name, page);
        } else {
            EXPECT_EQ(page.name, had->second.name);
            EXPECT_EQ(page.chars, had->second.chars) << name;
            EXPECT_EQ(page.codes, had->second.codes) << name;
            EXPECT_EQ(page.aliases, had->second.aliases) << name;
            EXPECT_EQ(page.alias_codes, had->second.alias_codes) << name;
            EXPECT_EQ(page.pictures, had->second.pictures) << name;
        }
        page.chars.fill(7);  // the caller's own copy
        page.codes.clear();
        page.aliases[65].push_back(1);
    }
    conv_codepage none;
    std::string error;
    EXPECT_FALSE(conv_codepage_open("NO-SUCH-PAGE", &none, &error));
    EXPECT_FALSE(conv_codepage_open("NO-SUCH-PAGE", &none, &error)) << "a page iconv does not know is never kept";
}

// A font with ink at every code: the 33 pictures go out as their
// characters and come back at their codes.
TEST_P(KvxconvPictures, GoThereAndBackAsTheirCharacters) {
    const picture_format& f = GetParam();
    const std::string dir = kvx_temp_dir(std::string("pictures-") + f.name);
    picture_font(dir + "/font.kvx");
    const std::string out = dir + "/" + f.file;
    const conv_run_result r = conv_run_kvxconv({dir + "/font.kvx", out});
    if (r.status != 0 && has(r.err, "python3-fontforge")) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.err, "taken as CP437's")) << "the page a .kvx font is taken in is said: " << r.err;
    for (const auto& [code, ch] : conv_pc_pictures_expected()) f.names(out, code, ch);
    if (!f.back) return;
    const conv_run_result back = conv_run_kvxconv({out, dir + "/back.kvx"});
    ASSERT_EQ(back.status, 0) << back.err;
    for (const auto& [code, ch] : conv_pc_pictures_expected()) {
        EXPECT_TRUE(kvx_frames_equal(std::string(f.name) + "-" + std::to_string(code), glyph(dir + "/font.kvx", code),
                                     glyph(dir + "/back.kvx", code)));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, KvxconvPictures, ::testing::ValuesIn(picture_formats),
                         [](const auto& info) { return std::string(info.param.name); });

// A PSF out of a .kvx font names every character console-data's map of
// CP437 gives each code; with the console font itself as the code page,
// its whole table (528 characters for Lat15-Terminus16) survives a .kvx.
TEST(KvxconvPsfTable, AConsoleFontsOwnTableSurvivesAKvx) {
    const std::string source = "/usr/share/consolefonts/Lat15-Terminus16.psf.gz";
    if (!kvx_file_exists(source)) GTEST_SKIP() << source << " is not installed (Debian package console-setup-linux)";
    const std::string dir = kvx_temp_dir("psf-own-table");
    const conv_run_result in = conv_run_kvxconv({"--codepage", source, source, dir + "/font.kvx"});
    ASSERT_EQ(in.status, 0) << in.err;
    const conv_run_result out = conv_run_kvxconv({"--codepage", source, dir + "/font.kvx", dir + "/font.psf"});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_FALSE(has(out.err, "taken as")) << out.err;
    const conv_psf_file a = conv_decode_psf(conv_read_maybe_gz(source)), b = conv_decode_psf(kvx_read_file(dir + "/font.psf"));
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    size_t chars = 0;
    for (size_t i = 0; i < a.glyphs.size(); ++i) {
        EXPECT_EQ(a.glyphs[i], b.glyphs[i]) << "glyph " << i;
        // The source lists one character twice (U+0073); a table names each once.
        std::vector<uint32_t> once;
        for (uint32_t ch : a.unicode.at(int(i))) {
            if (std::find(once.begin(), once.end(), ch) == once.end()) once.push_back(ch);
        }
        EXPECT_EQ(b.unicode.at(int(i)), once) << "glyph " << i;
        chars += b.unicode.at(int(i)).size();
    }
    EXPECT_EQ(chars, 528u);
}

// A console font's table that gives its pictures' glyphs the control
// characters too (U+0001 and U+263A at 1): every character of a glyph
// with ink survives, control characters included.
TEST(KvxconvPsfTable, AnOwnTablesControlCharactersSurviveToo) {
    const std::string source = "/usr/share/consolefonts/Cyr_a8x16.psf.gz";
    if (!kvx_file_exists(source)) GTEST_SKIP() << source << " is not installed (Debian package console-data)";
    const std::string dir = kvx_temp_dir("psf-own-controls");
    ASSERT_EQ(conv_run_kvxconv({"--codepage", source, source, dir + "/font.kvx"}).status, 0);
    ASSERT_EQ(conv_run_kvxconv({"--codepage", source, dir + "/font.kvx", dir + "/font.psf"}).status, 0);
    const conv_psf_file a = conv_decode_psf(conv_read_maybe_gz(source)), b = conv_decode_psf(kvx_read_file(dir + "/font.psf"));
    std::map<std::vector<uint8_t>, std::set<uint32_t>> written;
    for (const auto& [index, chars] : b.unicode) written[b.glyphs.at(size_t(index))].insert(chars.begin(), chars.end());
    int with_controls = 0;
    for (const auto& [index, chars] : a.unicode) {
        const std::vector<uint8_t>& g = a.glyphs.at(size_t(index));
        if (std::find(g.begin(), g.end(), 1) == g.end()) continue;  // blank glyphs are left out
        for (uint32_t ch : chars) EXPECT_EQ(written[g].count(ch), 1u) << "glyph " << index << hex(ch, " U+%04X");
        with_controls += chars.front() < 0x20 ? 1 : 0;
    }
    EXPECT_GT(with_controls, 20);
}

// The console's VGA font there and back: what was lost before (46
// characters written as controls) is each at its glyph.
TEST(KvxconvPsfTable, TheVgaFontsPicturesKeepTheirCharacters) {
    const std::string source = "/usr/share/consolefonts/default8x16.psf.gz";
    if (!kvx_file_exists(source)) GTEST_SKIP() << source << " is not installed (Debian package console-data)";
    const std::string dir = kvx_temp_dir("psf-vga-table");
    ASSERT_EQ(conv_run_kvxconv({source, dir + "/font.kvx"}).status, 0);
    ASSERT_EQ(conv_run_kvxconv({dir + "/font.kvx", dir + "/font.psf"}).status, 0);
    const conv_psf_file a = conv_decode_psf(conv_read_maybe_gz(source)), b = conv_decode_psf(kvx_read_file(dir + "/font.psf"));
    std::map<uint32_t, std::vector<uint8_t>> glyph_of;
    for (const auto& [index, chars] : b.unicode) {
        for (uint32_t ch : chars) glyph_of.emplace(ch, b.glyphs.at(size_t(index)));
    }
    for (const auto& [code, ch] : conv_pc_pictures_expected()) {
        ASSERT_EQ(glyph_of.count(ch), 1u) << hex(ch, "U+%04X");
        EXPECT_EQ(glyph_of.at(ch), a.glyphs.at(size_t(code))) << hex(ch, "U+%04X");
    }
    for (const auto& [index, chars] : b.unicode) {
        EXPECT_GE(chars.front(), 0x20u) << "no control character named";
    }
}

// Every registry of the alias table is a code page iconv knows, and the
// page's registry is the name the fonts use.
TEST(KvxconvRegistries, TheNamesDebiansFontsUseAreCodePages) {
    for (const conv_registry_alias& a : conv_registry_aliases()) {
        const std::string r = a.registry;
        const size_t dash = r.rfind('-');
        const std::string page = conv_codepage_of_registry(r.substr(0, dash), r.substr(dash + 1));
        EXPECT_EQ(page, a.page) << r;
    }
    EXPECT_EQ(conv_codepage_registry("MIK"), "Bulgarian-MIK");
    EXPECT_EQ(conv_codepage_of_registry("Bulgarian", "MIK"), "MIK");
    EXPECT_EQ(conv_codepage_of_registry("Ukrainian", "ruscii"), "RUSCII");
    EXPECT_EQ(conv_codepage_of_registry("DEC", "DECtech"), "");
}

// Terminus's MIK font: its Cyrillic is Cyrillic, in MIK or written out by
// character; read into CP437, what CP437 lacks is said, not relabelled.
TEST(KvxconvRegistries, TheMikFontsCyrillicStaysCyrillic) {
    const std::string source = "/usr/share/fonts/X11/misc/ter-u16n_mik.pcf.gz";
    if (!kvx_file_exists(source)) GTEST_SKIP() << source << " is not installed (Debian package xfonts-terminus-dos)";
    const std::string dir = kvx_temp_dir("mik");
    const conv_run_result in = conv_run_kvxconv({"--codepage", "MIK", source, dir + "/mik.kvx"});
    ASSERT_EQ(in.status, 0) << in.err;
    const conv_run_result out = conv_run_kvxconv({"--codepage", "MIK", dir + "/mik.kvx", dir + "/mik.bdf"});
    ASSERT_EQ(out.status, 0) << out.err;
    const conv_ref_font ref = conv_decode_bdf(kvx_read_text(dir + "/mik.bdf"), {{0x0410, 0x80}, {0x044F, 0xBF}});
    const conv_run_result unicode = conv_run_kvxconv({"/usr/share/fonts/X11/misc/ter-u16n_unicode.pcf.gz", "--codepage", "MIK", dir + "/uni.kvx"});
    if (unicode.status == 0) {
        // The same glyphs as Terminus's Unicode font has for А and я.
        for (int code : {0x80, 0xBF}) {
            EXPECT_TRUE(kvx_frames_equal("mik-" + std::to_string(code), glyph(dir + "/uni.kvx", code), glyph(dir + "/mik.kvx", code)));
        }
    }
    EXPECT_EQ(ref.glyphs.count(0x80), 1u) << "А (U+0410) is written as itself";
    EXPECT_EQ(ref.glyphs.count(0xBF), 1u) << "я (U+044F) is written as itself";

    const conv_run_result cp437 = conv_run_kvxconv({source, dir + "/cp437.kvx"});
    ASSERT_EQ(cp437.status, 0) << cp437.err;
    EXPECT_TRUE(std::regex_search(cp437.err, std::regex("note: [0-9]+ glyphs of characters outside CP437 dropped"))) << cp437.err;
    EXPECT_TRUE(kvx_frames_equal("no-c-cedilla", kvx_frame{}, glyph(dir + "/cp437.kvx", 0x80))) << "MIK has no Ç";
}

// An X font under a registry no code page answers to: the page its codes
// are taken in is named.
TEST(KvxconvRegistries, AnUnknownRegistryIsNamedWithThePageAssumed) {
    const std::string dir = kvx_temp_dir("unknown-registry");
    kvx_write_text(dir + "/in.bdf",
                   "STARTFONT 2.1\nFONT x\nSIZE 8 75 75\nFONTBOUNDINGBOX 4 4 0 0\nSTARTPROPERTIES 2\nCHARSET_REGISTRY \"Acme\"\n"
                   "CHARSET_ENCODING \"Private\"\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 5 0\n"
                   "BBX 4 4 0 0\nBITMAP\nF0\n90\n90\nF0\nENDCHAR\nENDFONT\n");
    const conv_run_result r = conv_run_kvxconv({dir + "/in.bdf", dir + "/out.kvx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.err, "note: the registry Acme-Private is no code page kvxconv knows: its codes are taken as CP437's")) << r.err;
    const conv_run_result given = conv_run_kvxconv({"--codepage", "CP850", dir + "/in.bdf", dir + "/out.kvx"});
    EXPECT_FALSE(has(given.err, "Acme")) << "a code page given is no guess: " << given.err;
}

// A Unicode font whose control character's glyph alone would widen the
// cell (Unifont's box at U+0000, 16 wide beside 8-wide glyphs), as BDF and
// as .hex: the glyph is left out with a note naming it and the flag that
// keeps it. A glyph of a control character that fits the others' cell (as
// in every font kvxconv writes) stays, and so does a wide glyph of any other
// character (it is named, as the one glyph that widens the cell).
struct wide_case {
    const char* name;
    const char* format;  // "bdf" or "hex"
    uint32_t wide;       // the character of the 16-wide glyph, -1u for none
    std::vector<std::string> options;
    int width;           // of the cell read
    bool code_0;         // code 0 has its glyph
    const char* note;    // "" for none expected of this kind
};

const wide_case wide_cases[] = {
    {"bdf_control_box_left_out", "bdf", 0x0000, {}, 8, false,
     "note: code 0 (the control character U+0000) left out: its glyph alone would make the cell 16x2 where the others need 8x2 "
     "(--keep-controls keeps it)"},
    {"hex_control_box_left_out", "hex", 0x0000, {}, 8, false,
     "note: code 0 (the control character U+0000) left out: its glyph alone would make the cell 16x16 where the others need 8x16 "
     "(--keep-controls keeps it)"},
    {"keep_controls_keeps_it", "bdf", 0x0000, {"--keep-controls"}, 16, true,
     "note: the cell is 16 wide for code 0 alone (the other glyphs need 8): --range or --glyphs can leave it out"},
    {"range_leaves_it_out", "bdf", 0x0000, {"--range", "1-255"}, 8, false, "codes 0 dropped, as --range or --glyphs ask"},
    {"controls_page_left_out_too", "bdf", 0x0001, {"--codepage", "cp437-controls"}, 8, true,
     "note: code 1 (the control character U+0001) left out: its glyph alone would make the cell 16x2 where the others need 8x2"},
    {"a_control_glyph_in_the_cell_stays", "bdf", uint32_t(-1), {}, 8, true, ""},
    {"a_wide_letter_stays", "bdf", 'B', {}, 16, true,
     "note: the cell is 16 wide for code 66 alone (the other glyphs need 8)"},
};

class KvxconvWideControl : public ::testing::TestWithParam<wide_case> {};

TEST_P(KvxconvWideControl, LeftOutWhenItAloneWidensTheCell) {
    const wide_case& c = GetParam();
    const std::string dir = kvx_temp_dir(std::string("wide-") + c.name);
    // U+0000 and U+0001, A and B: all 8 wide but the one named 16.
    const std::vector<uint32_t> chars = {0x0000, 0x0001, 'A', 'B'};
    const std::string in = dir + "/in." + c.format;
    std::string text;
    if (std::string(c.format) == "bdf") {
        text = "STARTFONT 2.1\nFONT x\nSIZE 8 75 75\nFONTBOUNDINGBOX 16 2 0 0\nSTARTPROPERTIES 2\nCHARSET_REGISTRY \"ISO10646\"\n"
               "CHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 4\n";
        for (uint32_t ch : chars) {
            const int width = ch == c.wide ? 16 : 8;
            text += "STARTCHAR g\nENCODING " + std::to_string(ch) + "\nSWIDTH 500 0\nDWIDTH " + std::to_string(width) +
                    " 0\nBBX " + std::to_string(width) + " 2 0 0\nBITMAP\n" + (width == 16 ? "FFFF\n8001\n" : "FF\n81\n") +
                    "ENDCHAR\n";
        }
        text += "ENDFONT\n";
    } else {
        for (uint32_t ch : chars) {
            text += hex(ch, "%04X") + ":" + (ch == c.wide ? std::string(64, 'F') : std::string(32, 'F')) + "\n";
        }
    }
    kvx_write_text(in, text);
    std::vector<std::string> args = c.options;
    args.push_back(in);
    args.push_back(dir + "/out.kvx");
    const conv_run_result r = conv_run_kvxconv(args);
    ASSERT_EQ(r.status, 0) << r.err;
    if (*c.note != 0) {
        EXPECT_TRUE(has(r.err, c.note)) << r.err;
    }
    if (*c.note == 0 || c.width == 16) {
        EXPECT_FALSE(has(r.err, "left out")) << r.err;
    }
    Lettra font((dir + "/out.kvx").c_str());
    ASSERT_NE(font.font.character, nullptr);
    EXPECT_EQ(font.font.h.width, c.width);
    EXPECT_EQ(glyph(dir + "/out.kvx", 0).pixels != kvx_frame().pixels, c.code_0);
    EXPECT_NE(glyph(dir + "/out.kvx", 'A').pixels, kvx_frame().pixels);
}

INSTANTIATE_TEST_SUITE_P(Cases, KvxconvWideControl, ::testing::ValuesIn(wide_cases),
                         [](const auto& info) { return std::string(info.param.name); });
