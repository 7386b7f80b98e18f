// kvxconv's command line: every failure is one line on stderr and a
// non-zero status, with nothing written and an existing output untouched;
// --help, --info, the options that pick glyphs and spacing, glyph sheets
// read without their layout text, and raw ROM dumps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "conv_fixture.h"
#include "pc_render.h"
#include "pc_png.h"
#include "test_paths.h"

namespace {

// The terminating zero is not copied, so "x" gives one byte and a text fixture ends exactly where
// its string does.
std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Appends v low byte first, the order a PSF2 header uses: 300 is 0x12C and goes out as 2C 01 00
// 00. Nothing records an offset, so the order of the calls is the layout of the file.
void put32(std::vector<uint8_t>* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (8 * i)));
}

// A PSF2 file of n glyphs w x h, glyph c's rows all holding the byte c.
std::vector<uint8_t> psf2(uint32_t w, uint32_t h, uint32_t n) {
    // The PSF2 magic number, which readers check before they look at any size.
    std::vector<uint8_t> b = {0x72, 0xB5, 0x4A, 0x86};
    // Rows are padded to whole bytes: width 11 takes (11 + 7) / 8 = 2 bytes, width 300 takes 38.
    const uint32_t row = (w + 7) / 8;
    // The fields are version, header size, flags, glyph count, bytes per glyph, height and width,
    // in that order. With the magic they fill 4 + 28 = 32 bytes, the header size stated, and bytes
    // per glyph lands at offset 20, where the psf_glyph_size_lies case patches it. Flags of 0 say
    // that no Unicode table follows the glyphs.
    for (uint32_t v : {0u, 32u, 0u, n, row * h, h, w}) put32(&b, v);
    // The cast keeps the low eight bits, so glyph 256 of a larger font repeats glyph 0, while
    // codes 0-255 differ from one another at the widths of 8 and more used here.
    for (uint32_t c = 0; c < n; ++c) b.insert(b.end(), size_t(row * h), uint8_t(c));
    return b;
}

// Wraps glyph records in the smallest frame of a BDF font, so that a case fails for what is in its
// records. CHARS stays 1 whatever is passed, even for the two glyphs of bdf_cell_beyond_255.
std::string small_bdf(const std::string& glyph_lines) {
    return "STARTFONT 2.1\nFONTBOUNDINGBOX 4 4 0 0\nCHARS 1\n" + glyph_lines + "ENDFONT\n";
}

// A complete 4 x 4 glyph with an advance of 5. Each hex digit pair holds one row in its high four
// bits: 90 is 1001 and 60 is 0110, which draws an X.
const std::string good_glyph = "STARTCHAR A\nENCODING 65\nDWIDTH 5 0\nBBX 4 4 0 0\nBITMAP\n90\n60\n60\n90\nENDCHAR\n";

// An 8-bit font with an advance table and a palette that wraps past 255. The failure table uses it
// as a font BDF output must refuse, and the --info test relies on its exact numbers, so changing
// the arguments means changing the expected lines there.
void write_8bit_font(const std::string& path) { conv_pattern_font(6, 7, 8, 64, Font_Defined_Space, 5).save(path); }

// One way for a conversion to fail. The setup runs inside the test and not when the table is
// built, because it needs the folder of that run.
struct failure_case {
    const char* name;
    // Writes the input into `dir` and gives the arguments (the output last).
    std::function<std::vector<std::string>(const std::string& dir)> setup;
    // The table expects 2 where the command line itself is refused (an unknown option or format, a
    // read-only or gzip output) and 1 where reading, converting or writing fails.
    int status;
    const char* says;  // a part of the message
};

// Writes the input and returns the two paths, input first. The output is only named, not created,
// since the test must be able to tell whether kvxconv made it. Cases that need options insert them
// at the front, which keeps the output last.
std::vector<std::string> from_bytes(const std::string& dir, const std::string& name, const std::vector<uint8_t>& b,
                                    const std::string& out) {
    kvx_write_file(dir + "/" + name, b);
    return {dir + "/" + name, dir + "/" + out};
}

// Each entry gives a name, a setup, the exit status and a piece of the message. The piece is kept
// short, so that the rest of the wording can change without breaking the test.
const failure_case failures[] = {
    {"missing_input", [](const std::string& d) { return std::vector<std::string>{d + "/none.kvx", d + "/out.bdf"}; }, 1,
     "cannot read"},
    {"input_is_a_folder", [](const std::string& d) { return std::vector<std::string>{"--from", "bdf", d, d + "/out.kvx"}; },
     1, "cannot open"},
    {"unknown_input_ending", [](const std::string& d) { return from_bytes(d, "font.txt", bytes_of("x"), "out.kvx"); }, 2,
     "cannot tell the format"},
    {"unknown_output_ending",
     [](const std::string& d) { return from_bytes(d, "font.psf", psf2(8, 8, 4), "out.xyz"); }, 2, "cannot tell the format"},
    {"unknown_format_named",
     [](const std::string& d) {
         // The input and its ending are good, so the name after --to is the one thing left to
         // refuse.
         auto a = from_bytes(d, "font.psf", psf2(8, 8, 4), "out.kvx");
         a.insert(a.begin(), {"--to", "gif"});
         return a;
     },
     2, "unknown format"},
    {"unknown_option",
     [](const std::string& d) {
         auto a = from_bytes(d, "font.psf", psf2(8, 8, 4), "out.kvx");
         a.insert(a.begin(), "--bold");
         return a;
     },
     2, "unknown option"},
    {"pcf_damaged", [](const std::string& d) {
         // The first four bytes are the PCF magic, so the file passes for a PCF font and the
         // failure comes from reading it. The pcf_named_but_not_one case covers the other path,
         // where the magic itself is wrong.
         std::vector<uint8_t> b = {0x01, 'f', 'c', 'p', 9, 0, 0, 0};
         // The count above promises 9 tables, but what follows is filler up to 200 bytes, which
         // describes no usable table.
         b.resize(200, 0xEE);
         return from_bytes(d, "bad.pcf", b, "out.kvx");
     }, 1, "a PCF font FreeType cannot read"},
    {"pcf_named_but_not_one", [](const std::string& d) { return from_bytes(d, "font.pcf", psf2(8, 8, 4), "out.kvx"); }, 1,
     "not a PCF font"},
    {"hex_files_are_read_only", [](const std::string& d) { return from_bytes(d, "font.psf", psf2(8, 8, 4), "out.hex"); }, 2,
     "read only"},
    {"rom_dumps_are_read_only", [](const std::string& d) { return from_bytes(d, "font.psf", psf2(8, 8, 4), "out.rom"); }, 2,
     "read only"},
    {"gzip_output", [](const std::string& d) { return from_bytes(d, "font.psf", psf2(8, 8, 4), "out.psf.gz"); }, 2,
     "gzip"},
    {"eight_bit_font_to_bdf",
     [](const std::string& d) {
         // BDF output takes 1-bit fonts, so a sound 8-bit font must be refused rather than
         // flattened.
         write_8bit_font(d + "/deep.kvx");
         return std::vector<std::string>{d + "/deep.kvx", d + "/out.bdf"};
     },
     1, "1-bit fonts only"},
    {"psf_beyond_the_glyph_block",
     [](const std::string& d) { return from_bytes(d, "big.psf", psf2(16, 32, 1024), "out.kvx"); }, 1, "32767"},
    {"psf_too_wide_for_kvx", [](const std::string& d) { return from_bytes(d, "wide.psf", psf2(300, 8, 2), "out.kvx"); }, 1,
     "1-255 a side"},
    {"psf_cut_short",
     [](const std::string& d) {
         // The header takes 32 bytes and the glyphs 16 x 256 = 4096, together 4128. Dropping one
         // byte leaves 4127, the smallest possible shortage, which catches a length check that is
         // off by one.
         auto b = psf2(8, 16, 256);
         b.resize(b.size() - 1);
         return from_bytes(d, "short.psf", b, "out.kvx");
     },
     1, "shorter than its glyphs"},
    {"psf_glyph_size_lies",
     [](const std::string& d) {
         auto b = psf2(8, 16, 4);
         // An 8 x 16 glyph needs 16 bytes, and this low byte of the field now says 15. The file is
         // still long enough for four such glyphs, so a length check alone would not notice; the
         // size has to be compared with the width and height.
         b[20] = 15;
         return from_bytes(d, "lies.psf", b, "out.kvx");
     },
     1, "glyph size"},
    {"not_a_psf", [](const std::string& d) { return from_bytes(d, "text.psf", bytes_of("hello, world\n"), "out.kvx"); }, 1,
     "not a PSF"},
    {"bdf_without_endfont", [](const std::string& d) {
         // The glyph is complete and well formed, which leaves the absent end marker as the reason
         // to fail.
         return from_bytes(d, "open.bdf", bytes_of("STARTFONT 2.1\nCHARS 1\n" + good_glyph), "out.kvx");
     }, 1, "before ENDFONT"},
    {"bdf_bad_hex", [](const std::string& d) {
         // The Z stands in the second digit, beyond the four columns the glyph uses, so digits
         // that carry no ink are checked too.
         return from_bytes(d, "hex.bdf",
                           bytes_of(small_bdf("STARTCHAR A\nENCODING 65\nBBX 4 2 0 0\nBITMAP\n9Z\n60\nENDCHAR\n")), "out.kvx");
     }, 1, "hex digits"},
    {"bdf_rows_missing", [](const std::string& d) {
         // BBX announces four rows and the bitmap holds one before ENDCHAR.
         return from_bytes(d, "rows.bdf",
                           bytes_of(small_bdf("STARTCHAR A\nENCODING 65\nBBX 4 4 0 0\nBITMAP\n90\nENDCHAR\n")), "out.kvx");
     }, 1, "fewer rows"},
    {"bdf_advance_beyond_255", [](const std::string& d) {
         // The 1 x 1 glyph fits any cell, so the advance of 300 alone is out of range: an advance
         // has to fit in one byte.
         return from_bytes(d, "far.bdf",
                           bytes_of(small_bdf("STARTCHAR A\nENCODING 65\nDWIDTH 300 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n")),
                           "out.kvx");
     }, 1, "at most 255"},
    {"bdf_cell_beyond_255", [](const std::string& d) {
         // Both glyphs are a single pixel, but one sits on the baseline and the other 400 above
         // it. A cell that holds both spans rows 0 to 400, so it is 401 high although neither
         // glyph is large.
         return from_bytes(d, "tall.bdf",
                           bytes_of(small_bdf("STARTCHAR A\nENCODING 65\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n"
                                              "STARTCHAR B\nENCODING 66\nBBX 1 1 0 400\nBITMAP\n80\nENDCHAR\n")),
                           "out.kvx");
     }, 1, "255 a side"},
    {"bdf_no_codes_a_kvx_font_holds", [](const std::string& d) {
         // Code 40000 is past the largest signed 16-bit number, 32767, and it is the font's one
         // glyph, so nothing remains to convert.
         return from_bytes(d, "high.bdf",
                           bytes_of(small_bdf("STARTCHAR A\nENCODING 40000\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n")), "out.kvx");
     }, 1, "no glyphs"},
    {"bdf_unicode_font_without_a_character_of_the_code_page", [](const std::string& d) {
         // The two CHARSET properties declare the codes to be Unicode. As a plain code 9731 would
         // be in range; as U+2603 it has to be looked up in CP437, which has no snowman.
         return from_bytes(d, "snow.bdf",
                           bytes_of("STARTFONT 2.1\nFONTBOUNDINGBOX 1 1 0 0\nSTARTPROPERTIES 2\nCHARSET_REGISTRY \"ISO10646\"\n"
                                    "CHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 1\n"
                                    "STARTCHAR snowman\nENCODING 9731\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\nENDFONT\n"), "out.kvx");
     }, 1, "no glyphs of characters in CP437"},
    {"yaff_ragged_rows", [](const std::string& d) {
         // The rows are three and two pixels wide. The short one is the third line of the file,
         // and the message must name that line.
         return from_bytes(d, "bad.yaff", bytes_of("0x41:\n    .@.\n    @@\n"), "out.kvx");
     }, 1, "line 3"},
    {"png_not_a_png", [](const std::string& d) { return from_bytes(d, "sheet.png", bytes_of("GIF89a"), "out.kvx"); }, 1,
     "not a PNG"},
    {"png_cut_short", [](const std::string& d) {
         // A null path gives the built-in font, so this case needs no font file of its own.
         Lettra f(nullptr);
         f.Save((d + "/font.kvx").c_str());
         // The sheet comes from kvxconv itself, which makes it certain that the whole file is a
         // good PNG and that the cut is what fails. EXPECT is used because a lambda that returns a
         // value cannot hold a gtest ASSERT.
         EXPECT_EQ(conv_run_kvxconv({d + "/font.kvx", d + "/whole.png"}).status, 0);
         auto b = kvx_read_file(d + "/whole.png");
         b.resize(b.size() / 2);
         return from_bytes(d, "half.png", b, "out.kvx");
     }, 1, "PNG: "},
    {"png_eight_bit_from_rgb", [](const std::string& d) {
         // An RGB image carries colours but no palette indexes, and an 8-bit font stores indexes,
         // so --depth 8 cannot take its pixels from this one.
         pc_rgb_image img;
         img.width = 17;
         img.height = 3;
         img.rgb.assign(17 * 3 * 3, 255);
         EXPECT_TRUE(pc_png_write_rgb(d + "/rgb.png", img));
         return std::vector<std::string>{"--depth", "8", "--cell", "1x1", d + "/rgb.png", d + "/out.kvx"};
     }, 1, "palette PNG"},
    {"rom_size_not_256_rows", [](const std::string& d) {
         // A dump holds 256 glyphs of one byte per row, so its size must be a multiple of 256.
         // 1000 falls between 3 x 256 = 768 and 4 x 256 = 1024.
         return from_bytes(d, "font.rom", std::vector<uint8_t>(1000, 0x55), "out.kvx");
     }, 1, "256 x height"},
    {"kvx_cut_short", [](const std::string& d) {
         Lettra f(nullptr);
         f.Save((d + "/whole.kvx").c_str());
         auto b = kvx_read_file(d + "/whole.kvx");
         b.resize(100);
         return from_bytes(d, "short.kvx", b, "out.bdf");
     }, 1, "cannot read"},
    {"damaged_gzip", [](const std::string& d) {
         // The first ten bytes form a valid gzip header. The FF that follows starts a deflate
         // block of type 3, which the format reserves, so the failure comes from unpacking and not
         // from recognising the file.
         return from_bytes(d, "font.psf.gz", {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF}, "out.kvx");
     }, 1, "gzip"},
    {"output_folder_missing", [](const std::string& d) {
         auto a = from_bytes(d, "font.psf", psf2(8, 8, 4), "out.kvx");
         // The test looks for "/no/such/" in this path to know that no old file can be placed
         // there, so the two spellings must stay the same.
         a.back() = d + "/no/such/folder/out.kvx";
         return a;
     }, 1, "cannot write"},
    {"output_folder_missing_for_bdf", [](const std::string& d) {
         auto a = from_bytes(d, "font.psf", psf2(8, 8, 4), "out.bdf");
         a.back() = d + "/no/such/folder/out.bdf";
         return a;
     }, 1, "cannot create"},
};

class KvxconvFailure : public ::testing::TestWithParam<failure_case> {};

// Each case runs twice, with no output file and with an old one in place, since a converter could
// pass the first and still truncate the file in the second.
TEST_P(KvxconvFailure, SaysSoOnOneLineAndWritesNothing) {
    const failure_case& c = GetParam();
    for (bool existing : {false, true}) {
        // Each of the two runs has a folder name of its own, so what the first leaves behind
        // cannot be taken for a result of the second.
        const std::string dir = kvx_temp_dir(std::string("fail-") + c.name + (existing ? "-existing" : ""));
        const std::vector<std::string> args = c.setup(dir);
        const std::string output = args.back();
        const std::vector<uint8_t> old = bytes_of("the file that was here\n");
        const bool can_exist = output.find("/no/such/") == std::string::npos;
        // The old file is written after the setup and before the run, so whatever the comparison
        // below finds changed was changed by kvxconv.
        if (existing && can_exist) kvx_write_file(output, old);
        const conv_run_result r = conv_run_kvxconv(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for the prefix.
        EXPECT_EQ(r.err.rfind("kvxconv: ", 0), 0u) << r.err;
        // The first newline must also be the last character. For an empty message both sides would
        // be the largest size_t and agree, so it is the prefix check above that rules out silence.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        if (existing && can_exist) {
            EXPECT_EQ(kvx_read_file(output), old) << "the existing output is untouched";
        } else {
            EXPECT_FALSE(kvx_file_exists(output)) << "nothing written";
        }
        const std::string base = output.substr(output.rfind('/') + 1);
        // The added dot matches names such as out.kvx.tmp but not out.kvx itself, and ls -A
        // includes hidden files. When grep finds nothing it exits with 1, which is why the output
        // is compared and not the status.
        const conv_run_result left = conv_run("ls -A " + conv_quote(dir) + " | grep -F " + conv_quote(base + "."));
        EXPECT_EQ(left.out, "") << "no temporary file left behind";
    }
}

// gtest accepts letters, digits and underscores in a test name and wants each name once, so the
// case names have to keep to that.
INSTANTIATE_TEST_SUITE_P(Cases, KvxconvFailure, ::testing::ValuesIn(failures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KvxconvHelp, ListsTheFormatsAndOptions) {
    const conv_run_result r = conv_run_kvxconv({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Help was asked for, so it belongs on stdout with status 0.
    for (const char* word : {"Usage: kvxconv", "kvx", "bdf", "psf", "yaff", "png", "rom", "--info", "--from", "--to",
                             "--glyphs", "--spacing", "--cell", "--threshold", "Exit status"}) {
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
}

TEST(KvxconvInfo, PrintsTheHeaderSpacingPaletteAndGlyphCount) {
    const std::string dir = kvx_temp_dir("info");
    write_8bit_font(dir + "/deep.kvx");
    const conv_run_result r = conv_run_kvxconv({"--info", dir + "/deep.kvx"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The palette lines follow from the pattern font. Entry 0 is (0, 63, 0) at index 250. Entry 9
    // is (9 x 6, 63 - 9 x 5, 9 x 13 mod 64) = (54, 18, 53), and its index 250 + 9 = 259 wraps to
    // 3.
    for (const char* line : {"height: 7\n", "width: 6\n", "bits_per_pixel: 8\n", "character_num: 64\n", "clear_pixel: 3\n",
                             "glyph block: 2689 bytes\n", "spacing: 4 (Font_Defined_Space)\n", "palette: 10 entries at 250\n",
                             "  250:  0 63  0\n", "    3: 54 18 53\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
    }
    // Any format it reads: a PSF shows as the font it would become.
    kvx_write_file(dir + "/font.psf", psf2(11, 22, 300));
    // 300 glyphs exceed one byte's worth of codes, and the width of 11 needs padded rows, so this
    // also exercises the less simple PSF sizes.
    const conv_run_result p = conv_run_kvxconv({"--info", dir + "/font.psf"});
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_NE(p.out.find("(psf)"), std::string::npos);
    EXPECT_NE(p.out.find("character_num: 300\n"), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("spacing: 1 (Mono_Script)\n"), std::string::npos) << p.out;
}

// --glyphs cuts a font the .kvx format cannot hold down to one it can.
TEST(KvxconvGlyphs, KeepsTheFirstCodesOfALargeFont) {
    const std::string dir = kvx_temp_dir("glyphs");
    kvx_write_file(dir + "/big.psf", psf2(16, 32, 1024));
    // The plain conversion must fail first, or the test would not show that --glyphs made the
    // difference. The glyphs need 16 x 32 x 1024 / 8 = 65536 bytes, while the first 256 need
    // 16384.
    ASSERT_EQ(conv_run_kvxconv({dir + "/big.psf", dir + "/big.kvx"}).status, 1);
    const conv_run_result r = conv_run_kvxconv({"--glyphs", "256", dir + "/big.psf", dir + "/big.kvx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("codes 256-1023 dropped"), std::string::npos) << r.err;
    Lettra f((dir + "/big.kvx").c_str());
    ASSERT_EQ(f.font.h.character_num, 256);
    // The expected font goes through the test's own PSF decoder and is built with 256 glyphs from
    // the start, so kvxconv has no part in it.
    const conv_ref_font ref = conv_psf_reference(conv_decode_psf(psf2(16, 32, 256)));
    EXPECT_TRUE(conv_same_frames("glyphs-putch", conv_putch_frames(ref), conv_putch_frames(f)));
}

// --spacing 4 turns the advances a font has into its table.
TEST(KvxconvSpacing, OptionFourKeepsTheAdvances) {
    const std::string dir = kvx_temp_dir("spacing");
    const conv_run_result r = conv_run_kvxconv({"--spacing", "4", kvx_share_path("naples.kvx"), dir + "/table.kvx"});
    ASSERT_EQ(r.status, 0) << r.err;
    Lettra naples(kvx_share_path("naples.kvx").c_str()), table((dir + "/table.kvx").c_str());
    ASSERT_EQ(table.font.k.kern, Font_Defined_Space);
    // The last argument leaves version and spacing out of the comparison, because the spacing kind
    // is what the option sets. Whether the advances survived is checked by drawing strings below,
    // where every glyph's position depends on the advances before it.
    EXPECT_TRUE(conv_same_font(naples, table, false));
    EXPECT_TRUE(conv_same_frames("spacing-putstr", conv_putstr_frames(naples), conv_putstr_frames(table)));
}

// A successful conversion replaces what was there.
TEST(KvxconvOutput, ReplacedWhenComplete) {
    const std::string dir = kvx_temp_dir("replace");
    // The old content is not a font, so loading 16 glyphs below proves that the file was replaced
    // and not appended to.
    kvx_write_file(dir + "/out.kvx", bytes_of("old"));
    kvx_write_file(dir + "/font.psf", psf2(8, 8, 16));
    ASSERT_EQ(conv_run_kvxconv({dir + "/font.psf", dir + "/out.kvx"}).status, 0);
    Lettra f((dir + "/out.kvx").c_str());
    EXPECT_EQ(f.font.h.character_num, 16);
}

// What kvxconv writes as PSF2 is what a PSF reader of its own sees.
TEST(KvxconvPsfOut, ReadByAnIndependentDecoder) {
    const std::string dir = kvx_temp_dir("psf-out");
    conv_pattern_font(11, 13, 1, 256, Mono_Script, 3).save(dir + "/font.kvx");
    ASSERT_EQ(conv_run_kvxconv({dir + "/font.kvx", dir + "/font.psf"}).status, 0);
    const conv_psf_file psf = conv_decode_psf(kvx_read_file(dir + "/font.psf"));
    // The table comes from the system and not from the project, so a mistake in the project's own
    // CP437 cannot hide. Without it there is nothing to compare with and the test is skipped.
    const std::map<int, uint32_t> cp437 = conv_pc_encoding_file("ibm-cp437");
    if (cp437.empty()) GTEST_SKIP() << "X's CP437 table is not installed (Debian package xfonts-encodings)";
    // The glyphs are found by their characters in CP437, as the console
    // does; after each glyph's character come the others console-data's
    // map of CP437 lists for its code (those no other code has).
    const std::map<uint32_t, int> codes = conv_codes_of(cp437);
    const std::map<int, std::vector<uint32_t>> console = conv_console_map("cp437");
    const conv_ref_font by_index = conv_psf_reference(psf);
    conv_ref_font ref = by_index;
    // The glyphs are stored again under their CP437 codes, since their position in the PSF need
    // not equal the code. If glyph i lists U+00C7 first, it goes under 128, the code of that
    // character in CP437.
    ref.glyphs.clear();
    for (const auto& [index, chars] : psf.unicode) {
        ASSERT_FALSE(chars.empty()) << "glyph " << index;
        ASSERT_EQ(codes.count(chars[0]), 1u) << "glyph " << index;
        const int code = codes.at(chars[0]);
        ref.glyphs[code] = by_index.glyphs.at(index);
        // Without the console map the check of further characters is left out, but the glyph has
        // already been placed and the drawing comparison still covers it.
        if (console.empty()) continue;
        std::vector<uint32_t> aliases;
        for (uint32_t ch : console.at(code)) {
            // Three kinds of character are left out: the glyph's main one, control characters
            // below 0x20, and those with a CP437 code of their own, because they belong to another
            // glyph.
            if (ch != chars[0] && ch >= 0x20 && codes.count(ch) == 0) aliases.push_back(ch);
        }
        EXPECT_EQ(std::vector<uint32_t>(chars.begin() + 1, chars.end()), aliases) << "glyph " << index << ", code " << code;
    }
    // A glyph with no characters would have no entry in the map and would not be seen by the loop,
    // so the counts are compared as well.
    EXPECT_EQ(psf.unicode.size(), psf.glyphs.size());
    Lettra f((dir + "/font.kvx").c_str());
    EXPECT_TRUE(conv_same_frames("psf-out-putch", conv_putch_frames(ref), conv_putch_frames(f)));
    // Both sides must draw the same list of codes, because a code more or less would shift the
    // rest of the strings.
    EXPECT_TRUE(conv_same_frames("psf-out-putstr", conv_putstr_frames(ref), conv_putstr_frames(f, conv_codes(ref))));
}

// A raw ROM dump of 256 rows of 8: the built-in font's block is one.
TEST(KvxconvRomIn, EightByEightDumpIsTheBuiltInFont) {
    const std::string dir = kvx_temp_dir("rom");
    Lettra builtin(nullptr);
    // Three endings stand for the same raw format, and the last is in capitals, so the ending has
    // to be matched without regard to case.
    for (const char* name : {"font.rom", "font.f08", "FONT.FNT"}) {
        // 256 glyphs of 8 rows at one byte a row make 2048 bytes.
        kvx_write_file(dir + "/" + name, std::vector<uint8_t>(builtin.font.character, builtin.font.character + 2048));
        const conv_run_result r = conv_run_kvxconv({dir + "/" + name, dir + "/font.kvx"});
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        Lettra f((dir + "/font.kvx").c_str());
        EXPECT_TRUE(conv_same_font(builtin, f)) << name;
    }
}

// Takes the kvx-font text chunk out of a PNG, so the sheet is a plain picture.
std::vector<uint8_t> without_layout(const std::vector<uint8_t>& png) {
    // The eight signature bytes are not a chunk and are copied as they stand.
    std::vector<uint8_t> out(png.begin(), png.begin() + 8);
    size_t at = 8;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so 12 bytes is
    // the smallest. The IHDR chunk has 13 data bytes: it starts at 8 and the next starts at 8 + 12
    // + 13 = 33.
    while (at + 12 <= png.size()) {
        // PNG stores lengths high byte first, the reverse of PSF.
        const uint32_t len = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
        const std::string type(png.begin() + long(at) + 4, png.begin() + long(at) + 8);
        // Kept chunks are copied whole, checksum included, so nothing has to be computed again.
        // Any tEXt chunk is dropped, whatever its keyword.
        if (type != "tEXt") out.insert(out.end(), png.begin() + long(at), png.begin() + long(at + 12 + len));
        at += 12 + len;
    }
    return out;
}

TEST(KvxconvPngIn, SheetWithoutLayoutTakesTheGridFromTheOptions) {
    const std::string dir = kvx_temp_dir("png-plain");
    conv_pattern_font(7, 9, 1, 40, Mono_Script, 11).save(dir + "/font.kvx");
    ASSERT_EQ(conv_run_kvxconv({"--gap", "2", "--ink", "203080", "--paper", "f0e0a0", "--gap-color", "ff0000", dir + "/font.kvx",
                                dir + "/sheet.png"}).status, 0);
    kvx_write_file(dir + "/plain.png", without_layout(kvx_read_file(dir + "/sheet.png")));
    // This run shows that the layout is really gone; if it were still there, the options tried
    // next would prove nothing.
    EXPECT_EQ(conv_run_kvxconv({dir + "/plain.png", dir + "/back.kvx"}).status, 1) << "no layout, no --cell";
    // The cell, gap and ink repeat the values the sheet was drawn with, and the count says how
    // many cells are glyphs, since an unused cell looks like a blank glyph.
    const conv_run_result r = conv_run_kvxconv({"--cell", "7x9", "--gap", "2", "--count", "40", "--ink", "203080", dir + "/plain.png",
                                                dir + "/back.kvx"});
    ASSERT_EQ(r.status, 0) << r.err;
    Lettra a((dir + "/font.kvx").c_str()), b((dir + "/back.kvx").c_str());
    EXPECT_TRUE(conv_same_font(a, b));
}

// A sheet drawn by hand in RGB: light ink on dark paper, read by threshold.
TEST(KvxconvPngIn, HandDrawnRgbSheetByThreshold) {
    const std::string dir = kvx_temp_dir("png-rgb");
    const int w = 3, h = 2, gap = 1;
    pc_rgb_image img;
    // Sixteen cells with a gap before, between and after them: 1 + 16 x 4 = 65 wide and 1 + 3 = 4
    // high.
    img.width = gap + 16 * (w + gap);
    img.height = gap + 1 * (h + gap);
    img.rgb.assign(size_t(img.width * img.height * 3), 40);  // dark paper and gaps
    // Glyph c: ink at column c % 3 of row c % 2, for codes 0-15.
    for (int c = 0; c < 16; ++c) {
        // Glyph 5 has its cell at x = 1 + 5 x 4 = 21 and its ink at column 2 of row 1, so the
        // pixel is (23, 2).
        const int x = gap + c * (w + gap) + c % 3, y = gap + c % 2;
        for (int k = 0; k < 3; ++k) img.rgb[size_t((y * img.width + x) * 3 + k)] = 230;
    }
    ASSERT_TRUE(pc_png_write_rgb(dir + "/hand.png", img));
    // The ink drawn is 230, not the ffffff named here. It lies 25 from 255 and the paper 215, so a
    // threshold of 100 separates them.
    const conv_run_result r = conv_run_kvxconv({"--cell", "3x2", "--ink", "ffffff", "--threshold", "100", dir + "/hand.png", dir + "/hand.kvx"});
    ASSERT_EQ(r.status, 0) << r.err;
    Lettra f((dir + "/hand.kvx").c_str());
    ASSERT_EQ(f.font.h.character_num, 16);
    conv_ref_font ref;
    ref.width = w;
    ref.height = h;
    // The expected ink is relative to the cell and repeats the rule used for drawing: glyph 5 has
    // (2, 1).
    for (int c = 0; c < 16; ++c) ref.glyphs[c] = {w, {{c % 3, c % 2}}};
    EXPECT_TRUE(conv_same_frames("hand-putch", conv_putch_frames(ref), conv_putch_frames(f)));
}

// An 8-bit sheet without layout: its indexes are the pixels, its palette
// the entries that differ from the default (running past 255 to 0).
TEST(KvxconvPngIn, EightBitSheetWithoutLayout) {
    const std::string dir = kvx_temp_dir("png-deep");
    conv_built_font font = conv_pattern_font(6, 7, 8, 32, Mono_Script, 9);
    font.save(dir + "/font.kvx");
    ASSERT_EQ(conv_run_kvxconv({dir + "/font.kvx", dir + "/sheet.png"}).status, 0);
    kvx_write_file(dir + "/plain.png", without_layout(kvx_read_file(dir + "/sheet.png")));
    // A plain picture cannot say which index is the clear pixel, so --clear gives the 3 that 8-bit
    // pattern fonts use.
    const conv_run_result r = conv_run_kvxconv({"--cell", "6x7", "--depth", "8", "--clear", "3", "--count", "32", dir + "/plain.png",
                                                dir + "/back.kvx"});
    ASSERT_EQ(r.status, 0) << r.err;
    Lettra a((dir + "/font.kvx").c_str()), b((dir + "/back.kvx").c_str());
    EXPECT_TRUE(conv_same_font(a, b));
    // Strings are drawn with the clear setting off, in contrast to the 1-bit tests, and the empty
    // list asks for every code of the font.
    EXPECT_TRUE(conv_same_frames("deep-sheet-putstr", conv_putstr_frames(a, {}, false), conv_putstr_frames(b, {}, false)));
}

}  // namespace
