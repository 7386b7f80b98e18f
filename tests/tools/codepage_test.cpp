// Code pages, cuts and what a conversion keeps: each case a small font
// that shows one rule. Unicode fonts (a PSF with its table, a BDF under
// ISO10646-1, yaff u+ labels) fill each code of the code page with the
// glyph of its character; fonts of one code page read into another; the
// writers name the characters again; codes without a glyph are left out;
// a source's ascent and descent are kept; --range, --first and --glyphs
// cut before the font is measured; whatever is dropped is named in a note
// and whatever a writer cannot give its reader back is refused first.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "conv_fixture.h"
#include "test_paths.h"

namespace {

std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
// The bytes are taken unchanged, line breaks included, so the cases can match several lines of an
// output with "\n" in one string.
std::string text_of(const std::string& path) {
    const std::vector<uint8_t> b = kvx_read_file(path);
    return std::string(b.begin(), b.end());
}

// Lowest byte first, as PSF2 stores its header numbers: 32 becomes 20 00 00 00.
void put32(std::vector<uint8_t>* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (8 * i)));
}
// UTF-8 in one to three bytes, which covers characters up to U+FFFF, and callers must stay within
// that. U+2502 takes the last branch and gives E2 94 82. The shifts bind tighter than the |, so
// the lead bytes need no further brackets.
void put_utf8(std::vector<uint8_t>* b, uint32_t ch) {
    if (ch < 0x80) {
        b->push_back(uint8_t(ch));
    } else if (ch < 0x800) {
        b->push_back(uint8_t(0xC0 | ch >> 6));
        b->push_back(uint8_t(0x80 | (ch & 0x3F)));
    } else {
        b->push_back(uint8_t(0xE0 | ch >> 12));
        b->push_back(uint8_t(0x80 | ((ch >> 6) & 0x3F)));
        b->push_back(uint8_t(0x80 | (ch & 0x3F)));
    }
}

// A PSF2 font of 8x4 glyphs, glyph i's rows all the byte i + 1, with a
// Unicode table giving glyph i the characters chars[i].
std::vector<uint8_t> psf2_with_table(const std::vector<std::vector<uint32_t>>& chars) {
    std::vector<uint8_t> b = {0x72, 0xB5, 0x4A, 0x86};
    // After the four magic bytes come version 0, header size 32 (4 + 7 * 4), flags 1 for "has a
    // Unicode table", the glyph count, 4 bytes a glyph, height 4 and width 8. A glyph's bytes must
    // agree with its size: 4 rows of one byte each.
    for (uint32_t v : {0u, 32u, 1u, uint32_t(chars.size()), 4u, 4u, 8u}) put32(&b, v);
    // Counting from 1 gives every glyph some ink, so glyph 0 cannot be mistaken for a code left
    // blank.
    for (size_t i = 0; i < chars.size(); ++i) b.insert(b.end(), 4, uint8_t(i + 1));
    for (const auto& list : chars) {
        for (uint32_t ch : list) put_utf8(&b, ch);
        // FFh ends one glyph's list of characters. It never occurs in UTF-8, so it cannot be taken
        // for part of a character.
        b.push_back(0xFF);
    }
    return b;
}

// A BDF font of 4x4 glyphs under `registry` ("" for none), glyph of
// encoding e drawn as one row holding e's low byte.
std::string bdf(const std::string& registry, const std::vector<long>& encodings, const std::string& extra = "",
                int dwidth = 5) {
    std::string s = "STARTFONT 2.1\nFONTBOUNDINGBOX 4 4 0 -1\nSTARTPROPERTIES 3\n";
    if (!registry.empty()) {
        // The last dash parts registry from encoding: "ISO8859-1" gives "ISO8859" and "1",
        // "IBM-CP437" gives "IBM" and "CP437". A name passed here needs a dash, since without one
        // both properties would get the whole name.
        const size_t dash = registry.rfind('-');
        s += "CHARSET_REGISTRY \"" + registry.substr(0, dash) + "\"\nCHARSET_ENCODING \"" + registry.substr(dash + 1) + "\"\n";
    }
    s += extra + "ENDPROPERTIES\nCHARS " + std::to_string(encodings.size()) + "\n";
    char row[8];
    for (long e : encodings) {
        // A row 4 pixels wide sits in the upper half of its byte, so just the high digit of the
        // encoding's low byte is drawn: 41h gives 40h (.@..), C1h gives C0h (@@..), 2502h gives
        // 00h (blank). The three rows after it are the same in every glyph: 80h inks the left
        // column and 10h the right one, so the ink is 4 pixels wide whatever the encoding.
        std::snprintf(row, sizeof row, "%02X", unsigned(e & 0xF0));
        s += "STARTCHAR g\nENCODING " + std::to_string(e) + "\nDWIDTH " + std::to_string(dwidth) +
             " 0\nBBX 4 4 0 -1\nBITMAP\n" + row + "\n80\n00\n10\nENDCHAR\n";
    }
    return s + "ENDFONT\n";
}

// The ink of code `code` in a .kvx file, as Putch draws it.
kvx_frame glyph(const std::string& kvx, int code) {
    Lettra f(kvx.c_str());
    kvx_frame out;
    // EXPECT and a return by hand, because ASSERT cannot be used in a function that returns a
    // value. A font that did not load yields an untouched frame and the case is already marked as
    // failed.
    EXPECT_NE(f.font.character, nullptr) << kvx;
    if (f.font.character == nullptr) return out;
    // The output must be pointed at the frame before Putch, which draws to wherever it was last
    // sent.
    f.Redirect_Output(out.pixels.data());
    f.Putch(0, 0, int16_t(code), 0x0F01);
    return out;
}
// The frame expected for a glyph of psf2_with_table: `n` rows from the top, all of the same byte,
// with bit 7 at the left. rows_of(1, 4) inks column 7 of rows 0 to 3, rows_of(2, 4) column 6, and
// rows_of(3, 4) both. Just the ink is set, so it counts on a new frame being blank.
kvx_frame rows_of(uint8_t byte, int n) {
    kvx_frame f;
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < 8; ++col) {
            if ((byte >> (7 - col)) & 1) f.at(col, row) = 1;
        }
    }
    return f;
}
// The count runs from code 0 to the last code held, gaps included, so a font whose highest glyph
// is at B3h gives B4h. A font that did not load gives -1, which matches no count a case expects.
int glyph_count(const std::string& kvx) {
    Lettra f(kvx.c_str());
    return f.font.character == nullptr ? -1 : f.font.h.character_num;
}
// Matches may overlap, since the search goes on one character past the start of the last one.
int count_of(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One row of the table below. `setup` runs first and may do conversions of its own to prepare the
// input; the arguments it returns are for the one run whose status and messages are then judged.
struct page_case {
    // Names the case's folder and also its test, so it must be unique and hold just letters,
    // digits and underscores, as gtest demands.
    const char* name;
    // Writes the input into `dir` and gives the arguments.
    std::function<std::vector<std::string>(const std::string& dir)> setup;
    // The exit status expected: in these cases 0 for a conversion done, 1 for a font or file
    // refused, 2 for an option that cannot be used.
    int status;
    // Checks what came out (the files in `dir`, the messages in `r`).
    std::function<void(const std::string& dir, const conv_run_result& r)> check;
};

// Three glyphs for psf2_with_table: U+2502, which CP437 has at B3h and KOI8-R at 81h; one glyph
// shared by A and Greek capital Alpha; and a snowman that neither page has. The shared glyph is
// kept because one of its characters is on the page, so a single glyph counts as dropped.
const std::vector<std::vector<uint32_t>> box_a_snow = {{0x2502}, {0x41, 0x391}, {0x2603}};

const page_case page_cases[] = {
    {"psf_table_fills_cp437",
     [](const std::string& d) {
         kvx_write_file(d + "/in.psf", psf2_with_table(box_a_snow));
         return std::vector<std::string>{d + "/in.psf", d + "/out.kvx"};
     },
     0,
     [](const std::string& d, const conv_run_result& r) {
         EXPECT_TRUE(kvx_frames_equal("box", rows_of(1, 4), glyph(d + "/out.kvx", 0xB3)));
         EXPECT_TRUE(kvx_frames_equal("A", rows_of(2, 4), glyph(d + "/out.kvx", 'A')));
         // The snowman is no character of CP437: code 2 is the PC's ☻.
         EXPECT_TRUE(kvx_frames_equal("no snowman", kvx_frame{}, glyph(d + "/out.kvx", 2)));
         // B3h is the highest code filled, so the font ends there and holds B3h + 1 codes.
         EXPECT_EQ(glyph_count(d + "/out.kvx"), 0xB4);
         // The note goes through the whole page up to 255, past the end of the font. With 65 and
         // 179 filled, three runs are left.
         EXPECT_TRUE(has(r.err, "note: codes of CP437 without a glyph: 0-64, 66-178, 180-255\n")) << r.err;
         EXPECT_TRUE(has(r.err, "note: 1 glyphs of characters outside CP437 dropped\n")) << r.err;
     }},
    {"psf_table_fills_cp437_controls",
     [](const std::string& d) {
         kvx_write_file(d + "/in.psf", psf2_with_table(box_a_snow));
         return std::vector<std::string>{"--codepage", "cp437-controls", d + "/in.psf", d + "/out.kvx"};
     },
     0,
     [](const std::string& d, const conv_run_result& r) {
         // With control characters at 1-31, a picture a glyph draws at a
         // control character's code (a character the page lacks) stays there.
         EXPECT_TRUE(kvx_frames_equal("snowman", rows_of(3, 4), glyph(d + "/out.kvx", 2)));
         // Code 2 is filled this time, which splits the first run of the case above into 0-1 and
         // 3-64.
         EXPECT_TRUE(has(r.err, "note: codes of cp437-controls without a glyph: 0-1, 3-64, 66-178, 180-255\n")) << r.err;
     }},
    {"psf_table_fills_koi8_r",
     [](const std::string& d) {
         kvx_write_file(d + "/in.psf", psf2_with_table(box_a_snow));
         return std::vector<std::string>{"--codepage", "KOI8-R", d + "/in.psf", d + "/out.kvx"};
     },
     0,
     [](const std::string& d, const conv_run_result&) {
         // The same glyph as in the CP437 case lands at another code: the character decides the
         // place, not the glyph's position in the file.
         EXPECT_TRUE(kvx_frames_equal("box", rows_of(1, 4), glyph(d + "/out.kvx", 0x81)));
         EXPECT_TRUE(kvx_frames_equal("A", rows_of(2, 4), glyph(d + "/out.kvx", 'A')));
     }},
    {"psf_table_ignored_with_codepage_none",
     [](const std::string& d) {
         kvx_write_file(d + "/in.psf", psf2_with_table(box_a_snow));
         return std::vector<std::string>{"--codepage", "none", d + "/in.psf", d + "/out.kvx"};
     },
     0,
     [](const std::string& d, const conv_run_result& r) {
         // With no code page the position in the file is the code, so the three glyphs take codes
         // 0 to 2 and the snowman is kept.
         EXPECT_EQ(glyph_count(d + "/out.kvx"), 3);
         EXPECT_TRUE(kvx_frames_equal("first", rows_of(1, 4), glyph(d + "/out.kvx", 0)));
         EXPECT_TRUE(has(r.err, "Unicode table is not used")) << r.err;
     }},
    {"bdf_unicode_into_cp437",
     [](const std::string& d) {
         kvx_write_file(d + "/in.bdf", bytes_of(bdf("ISO10646-1", {0x41, 0x2502, 0x2603})));
         return std::vector<std::string>{d + "/in.bdf", d + "/out.kvx"};
     },
     0,
     [](const std::string& d, const conv_run_result& r) {
         EXPECT_EQ(glyph_count(d + "/out.kvx"), 0xB4);
         const kvx_frame box = glyph(d + "/out.kvx", 0xB3), a = glyph(d + "/out.kvx", 'A');
         // Packs two pixels into one number: 2 for column 1 of the first row, 1 for column 0 of
         // the second. U+2502 has a blank first row, so 0 + 1 = 1; U+0041 has 40h there, so 2 + 1
         // = 3. The second row is inked in both, which shows that a glyph was drawn at all.
         EXPECT_EQ(box.at(1, 0) * 2 + box.at(0, 1), 1) << "U+2502's first row 00h, then 80h";
         EXPECT_EQ(a.at(1, 0) * 2 + a.at(0, 1), 3) << "U+0041's first row 40h, then 80h";
         EXPECT_TRUE(has(r.err, "1 glyphs of characters outside CP437 dropped")) << r.err;
     }},
    {"bdf_koi8_r_into_cp866",
     [](const std::string& d) {
         // KOI8-R C1h is CYRILLIC SMALL LETTER A, which CP866 has at A0h.
         kvx_write_file(d + "/in.bdf", bytes_of(bdf("KOI8-R", {0x41, 0xC1})));
         return std::vector<std::string>{"--codepage", "CP866", d + "/in.bdf", d + "/out.kvx"};
     },
     0,
     [](const std::string& d, const conv_run_result&) {
         // A0h + 1: the letter has moved down from C1h. Had its code been kept, the count would be
         // C2h.
         EXPECT_EQ(glyph_count(d + "/out.kvx"), 0xA1);
         const kvx_frame a = glyph(d + "/out.kvx", 0xA0);
         // C1h drawn by bdf() has C0h as its first row, so columns 0 and 1 are both inked.
         EXPECT_EQ(a.at(0, 0) + a.at(1, 0), 2) << "the row C0h of encoding C1h";
     }},
    {"bdf_koi8_r_into_cp437_by_default",
     [](const std::string& d) {
         // KOI8-R 80h is BOX DRAWINGS LIGHT HORIZONTAL, C4h in CP437; C1h is a
         // Cyrillic letter CP437 lacks.
         kvx_write_file(d + "/in.bdf", bytes_of(bdf("KOI8-R", {0x41, 0x80, 0xC1})));
         return std::vector<std::string>{d + "/in.bdf", d + "/out.bdf"};
     },
     0,
     [](const std::string& d, const conv_run_result& r) {
         const std::string out = text_of(d + "/out.bdf");
         // The glyph's name carries its code in CP437 (C4h), while ENCODING carries its character:
         // 9472 is 2500h.
         EXPECT_TRUE(has(out, "STARTCHAR C00C4\nENCODING 9472\n")) << out;
         EXPECT_TRUE(has(out, "CHARS 2\n")) << out;
         EXPECT_TRUE(has(r.err, "1 glyphs of characters outside CP437 dropped")) << r.err;
     }},
    {"the_code_page_a_file_was_written_for_comes_back",
     [](const std::string& d) {
         kvx_write_file(d + "/in.bdf", bytes_of(bdf("KOI8-R", {0x41, 0x80, 0xC1})));
         // Through CP866 the three glyphs go to 41h, C4h and A0h. A0h is what makes the case tell:
         // its letter is missing from CP437, the default, so a reader that overlooked the page
         // named in the file would lose it.
         EXPECT_EQ(conv_run_kvxconv({"--codepage", "CP866", d + "/in.bdf", d + "/mid.kvx"}).status, 0);
         EXPECT_EQ(conv_run_kvxconv({"--codepage", "CP866", d + "/mid.kvx", d + "/mid.yaff"}).status, 0);
         // The run under test writes the BDF; the yaff beside it was written just above, and the
         // check reads both.
         return std::vector<std::string>{"--codepage", "CP866", d + "/mid.kvx", d + "/mid.bdf"};
     },
     0,
     [](const std::string& d, const conv_run_result&) {
         // Read back with no option, each in the code page it names.
         for (const char* mid : {"/mid.yaff", "/mid.bdf"}) {
             const conv_run_result back = conv_run_kvxconv({d + mid, d + "/back.kvx"});
             ASSERT_EQ(back.status, 0) << back.err;
             // The whole files are compared byte for byte, so the header must come back too, not
             // just the glyphs.
             EXPECT_EQ(kvx_read_file(d + "/mid.kvx"), kvx_read_file(d + "/back.kvx")) << mid;
         }
         EXPECT_EQ(glyph_count(d + "/mid.kvx"), 0xC5) << "CP866 has U+2500 at C4h and U+0430 at A0h";
     }},
    {"yaff_u_labels",
     [](const std::string& d) {
         // The higher character stands first and each glyph inks a column of its own, so glyphs
         // placed by file order, or swapped, would fail the checks.
         kvx_write_file(d + "/in.yaff", bytes_of("u+2502:\n    @...\n    @...\n\nu+0041:\n    .@..\n    .@..\n"));
         return std::vector<std::string>{d + "/in.yaff", d + "/out.kvx"};
     },
     0,
     [](const std::string& d, const conv_run_result&) {
         EXPECT_EQ(glyph(d + "/out.kvx", 0xB3).at(0, 1), 1);
         EXPECT_EQ(glyph(d + "/out.kvx", 'A').at(1, 1), 1);
     }},
    {"bdf_out_unicode_encodings",
     [](const std::string& d) {
         kvx_write_file(d + "/in.bdf", bytes_of(bdf("IBM-CP437", {0x41, 0xB3})));
         return std::vector<std::string>{d + "/in.bdf", d + "/out.bdf"};
     },
     0,
     [](const std::string& d, const conv_run_result&) {
         const std::string out = text_of(d + "/out.bdf");
         EXPECT_TRUE(has(out, "CHARSET_REGISTRY \"ISO10646\"")) << out;
         // Without --charset the encodings written are Unicode: B3h leaves as 9474, which is
         // 2502h.
         EXPECT_TRUE(has(out, "ENCODING 9474\n")) << "B3h of CP437 is U+2502";
         EXPECT_TRUE(has(out, "ENCODING 65\n"));
     }},
    {"bdf_out_the_code_page_registry",
     [](const std::string& d) {
         kvx_write_file(d + "/in.bdf", bytes_of(bdf("IBM-CP437", {0x41, 0xB3})));
         // --charset codepage writes the page's own codes and names the page as registry. The box
         // keeps 179 here, where the case above gets 9474.
         return std::vector<std::string>{"--codepage", "CP866", "--charset", "codepage", d + "/in.bdf", d + "/out.bdf"};
     },
     0,
     [](const std::string& d, const conv_run_result&) {
         const std::string out = text_of(d + "/out.bdf");
         EXPECT_TRUE(has(out, "CHARSET_REGISTRY \"IBM\"\nCHARSET_ENCODING \"CP866\"")) << out;
         EXPECT_TRUE(has(out, "ENCODING 179\n")) << "U+2502 is B3h in CP866 too";
     }},
    {"psf_out_unicode_table",
     [](const std::string& d) {
         kvx_write_file(d + "/in.bdf", bytes_of(bdf("IBM-CP437", {0x41, 0xB3})));
         return std::vector<std::string>{d + "/in.bdf", d + "/out.psf"};
     },
     0,
     [](const std::string& d, const conv_run_result&) {
         const conv_psf_file psf = conv_decode_psf(kvx_read_file(d + "/out.psf"));
         ASSERT_EQ(psf.glyphs.size(), 2u) << "the codes without a glyph are left out";
         // Each glyph's character first (the others console-data's map
         // lists for its code follow, KvxconvPsfOut holds them to it).
         EXPECT_EQ(psf.unicode.at(0).front(), 0x41u);
         EXPECT_EQ(psf.unicode.at(1).front(), 0x2502u);
     }},
    {"yaff_out_labels_beside_the_codes",
     [](const std::string& d) {
         kvx_write_file(d + "/in.bdf", bytes_of(bdf("IBM-CP437", {0x41, 0xB3})));
         return std::vector<std::string>{d + "/in.bdf", d + "/out.yaff"};
     },
     0,
     [](const std::string& d, const conv_run_result&) {
         const std::string out = text_of(d + "/out.yaff");
         // The leading line break ties the label to the start of a line. The code comes first,
         // then the character, both naming the same glyph.
         EXPECT_TRUE(has(out, "\n0xb3:\nu+2502:\n")) << out;
         EXPECT_EQ(count_of(out, "\n0x"), 2) << "only the codes with glyphs";
     }},
    {"monospaced_bdf_with_unused_codes_stays_monospaced",
     [](const std::string& d) {
         // The highest code is 60h, so the .kvx file made from this holds 97 codes, of which four
         // have glyphs.
         kvx_write_file(d + "/in.bdf", bytes_of(bdf("ISO8859-1", {0x20, 0x41, 0x43, 0x60})));
         EXPECT_EQ(conv_run_kvxconv({d + "/in.bdf", d + "/mid.kvx"}).status, 0);
         return std::vector<std::string>{"--codepage", "ISO-8859-1", d + "/mid.kvx", d + "/out.bdf"};
     },
     0,
     [](const std::string& d, const conv_run_result&) {
         const std::string out = text_of(d + "/out.bdf");
         EXPECT_TRUE(has(out, "SPACING \"M\"")) << out;
         // BDF gives the average in tenths of a pixel, so 50 is the DWIDTH of 5 that bdf() writes
         // by default.
         EXPECT_TRUE(has(out, "AVERAGE_WIDTH 50\n")) << out;
         EXPECT_TRUE(has(out, "CHARS 4\n")) << "the blank codes between are no glyphs: " << out;
     }},
    {"ascent_and_descent_of_the_source_kept",
     [](const std::string& d) {
         // The glyphs alone would suggest 3 rows above the baseline and 1 below it (4 rows, offset
         // -1). The properties say 7 and 2 instead, so the check can tell which of the two was
         // used.
         kvx_write_file(d + "/in.bdf", bytes_of(bdf("ISO8859-1", {0x41}, "FONT_ASCENT 7\nFONT_DESCENT 2\n")));
         return std::vector<std::string>{d + "/in.bdf", d + "/out.yaff"};
     },
     0,
     [](const std::string& d, const conv_run_result&) {
         const std::string out = text_of(d + "/out.yaff");
         EXPECT_TRUE(has(out, "ascent: 7\ndescent: 2\nshift-up: -1\n")) << "the cell's baseline one row up: " << out;
     }},
    {"range_cuts_before_the_font_is_measured",
     [](const std::string& d) {
         // 256 proportional glyphs 64x64: far past a .kvx font, but 8 fit.
         std::string s = "STARTFONT 2.1\nFONTBOUNDINGBOX 64 64 0 0\nCHARS 256\n";
         for (int c = 0; c < 256; ++c) {
             // Widths run from 1 to 50 and each advance is one more than the width. The codes kept
             // below, 65 to 72, have widths 16 to 23, so the cut font is still proportional.
             const int w = 1 + c % 50;
             s += "STARTCHAR g\nENCODING " + std::to_string(c) + "\nDWIDTH " + std::to_string(w + 1) + " 0\nBBX " +
                  std::to_string(w) + " 64 0 0\nBITMAP\n";
             for (int row = 0; row < 64; ++row) s += "FFFFFFFFFFFFFFFF\n";
             s += "ENDCHAR\n";
         }
         kvx_write_file(d + "/big.bdf", bytes_of(s + "ENDFONT\n"));
         // Shows that the cut is what makes the font fit: if the limit were applied before
         // --range, the run under test would fail like this one.
         EXPECT_EQ(conv_run_kvxconv({d + "/big.bdf", d + "/whole.kvx"}).status, 1) << "the whole font cannot be held";
         return std::vector<std::string>{"--range", "0x41-0x48", d + "/big.bdf", d + "/out.kvx"};
     },
     0,
     [](const std::string& d, const conv_run_result& r) {
         Lettra f((d + "/out.kvx").c_str());
         ASSERT_NE(f.font.character, nullptr);
         // --range alone does not move codes: 48h stays the last one, so the count is 48h + 1 and
         // codes 0 to 64 are blank.
         EXPECT_EQ(f.font.h.character_num, 0x49);
         EXPECT_EQ(f.font.k.kern, Normal_Space) << "ink width + 1, measured on the glyphs kept";
         EXPECT_TRUE(has(r.err, "codes 0-64, 73-255 dropped, as --range or --glyphs ask")) << r.err;
     }},
    {"first_moves_a_sheet_of_ascii",
     [](const std::string& d) {
         // The 96 glyphs sit at codes 0 to 95, and a picture carries no codes to say they are
         // ASCII. --first 32 moves them to 32 to 127, hence a count of 128.
         conv_pattern_font(5, 6, 1, 96, Mono_Script, 9).save(d + "/ascii.kvx");
         EXPECT_EQ(conv_run_kvxconv({d + "/ascii.kvx", d + "/ascii.png"}).status, 0);
         return std::vector<std::string>{"--first", "32", d + "/ascii.png", d + "/out.kvx"};
     },
     0,
     [](const std::string& d, const conv_run_result&) {
         EXPECT_EQ(glyph_count(d + "/out.kvx"), 128);
         EXPECT_TRUE(kvx_frames_equal("first", glyph(d + "/ascii.kvx", 0), glyph(d + "/out.kvx", 32)));
         EXPECT_TRUE(kvx_frames_equal("last", glyph(d + "/ascii.kvx", 95), glyph(d + "/out.kvx", 127)));
     }},
    {"codes_past_255_through_bdf_come_back",
     [](const std::string& d) {
         conv_pattern_font(3, 3, 1, 1000, Font_Defined_Space, 4).save(d + "/many.kvx");
         EXPECT_EQ(conv_run_kvxconv({d + "/many.kvx", d + "/many.bdf"}).status, 0);
         return std::vector<std::string>{d + "/many.bdf", d + "/out.kvx"};
     },
     0,
     [](const std::string& d, const conv_run_result&) {
         Lettra a((d + "/many.kvx").c_str()), b((d + "/out.kvx").c_str());
         EXPECT_TRUE(conv_same_font(a, b));
         // BDF writes a glyph outside the font's encoding as -1 followed by its own number. 999 is
         // the last of the 1000 codes, and reading that second number is what brings the font back
         // whole.
         EXPECT_TRUE(has(text_of(d + "/many.bdf"), "ENCODING -1 999\n"));
     }},
    {"psf_out_of_codes_past_255_has_no_table",
     [](const std::string& d) {
         conv_pattern_font(3, 3, 1, 300, Mono_Script, 4).save(d + "/many.kvx");
         return std::vector<std::string>{d + "/many.kvx", d + "/out.psf"};
     },
     0,
     [](const std::string& d, const conv_run_result& r) {
         // Codes 256 to 299 cannot have a character in a page of 256 codes. The table is then left
         // out as a whole, not written for the first 256 alone.
         EXPECT_TRUE(conv_decode_psf(kvx_read_file(d + "/out.psf")).unicode.empty());
         EXPECT_TRUE(has(r.err, "no Unicode table written: codes 256-")) << r.err;
         EXPECT_TRUE(has(r.err, "have no character in CP437")) << r.err;
     }},
    {"trailing_codes_without_glyphs_keep_the_count",
     [](const std::string& d) {
         kvx_write_file(d + "/in.bdf", bytes_of(bdf("ISO8859-1", {0x41})));
         // The one glyph is at 41h, so the count would be 66 without --glyphs. The codes from 66
         // to 99 are blank, and both text formats must still carry the count of 100.
         return std::vector<std::string>{"--glyphs", "100", d + "/in.bdf", d + "/mid.kvx"};
     },
     0,
     [](const std::string& d, const conv_run_result&) {
         // These runs are in the check because their input is the file that the run under test has
         // just written.
         ASSERT_EQ(conv_run_kvxconv({"--codepage", "ISO-8859-1", d + "/mid.kvx", d + "/mid.yaff"}).status, 0);
         ASSERT_EQ(conv_run_kvxconv({d + "/mid.yaff", d + "/back.kvx"}).status, 0);
         EXPECT_EQ(glyph_count(d + "/back.kvx"), 100);
         ASSERT_EQ(conv_run_kvxconv({"--codepage", "ISO-8859-1", d + "/mid.kvx", d + "/mid.bdf"}).status, 0);
         ASSERT_EQ(conv_run_kvxconv({d + "/mid.bdf", d + "/back2.kvx"}).status, 0);
         EXPECT_EQ(glyph_count(d + "/back2.kvx"), 100);
     }},
    {"palette_of_a_1_bit_font_named_when_dropped",
     [](const std::string& d) {
         conv_built_font f = conv_pattern_font(4, 4, 1, 64, Mono_Script, 2);
         f.palette = {{63, 0, 0}, {0, 63, 0}};
         f.save(d + "/red.kvx");
         return std::vector<std::string>{d + "/red.kvx", d + "/out.bdf"};
     },
     0,
     [](const std::string&, const conv_run_result& r) {
         EXPECT_TRUE(has(r.err, "note: the palette (2 entries) is not kept: bdf holds none for a 1-bit font")) << r.err;
     }},
    {"spacing_option_5_refused_by_yaff",
     [](const std::string& d) {
         conv_pattern_font(4, 4, 1, 64, 5, 2).save(d + "/five.kvx");
         return std::vector<std::string>{d + "/five.kvx", d + "/out.yaff"};
     },
     1,
     [](const std::string& d, const conv_run_result& r) {
         EXPECT_TRUE(has(r.err, "spacing option 5 is none that yaff holds (0-4): give --spacing")) << r.err;
         // The refusal has to come before the output is opened, so that no part of a file is left
         // behind.
         EXPECT_FALSE(kvx_file_exists(d + "/out.yaff"));
     }},
    {"spacing_option_5_refused_by_png",
     [](const std::string& d) {
         conv_pattern_font(4, 4, 1, 64, 5, 2).save(d + "/five.kvx");
         return std::vector<std::string>{d + "/five.kvx", d + "/out.png"};
     },
     1,
     [](const std::string&, const conv_run_result& r) { EXPECT_TRUE(has(r.err, "spacing option 5")) << r.err; }},
    {"spacing_option_5_named_by_bdf",
     [](const std::string& d) {
         conv_pattern_font(4, 4, 1, 64, 5, 2).save(d + "/five.kvx");
         return std::vector<std::string>{d + "/five.kvx", d + "/out.bdf"};
     },
     0,
     [](const std::string& d, const conv_run_result& r) {
         EXPECT_TRUE(has(r.err, "note: spacing option 5 is not kept")) << r.err;
         // BDF drops the option with a note where yaff and PNG refuse, so the file it writes must
         // still be one that can be read.
         EXPECT_EQ(conv_run_kvxconv({d + "/out.bdf", d + "/back.kvx"}).status, 0);
     }},
    {"advance_256_refused_by_bdf",
     [](const std::string& d) {
         // A cell 255 pixels wide advances one pixel more under this spacing, hence the 256 in the
         // message.
         conv_pattern_font(255, 2, 1, 2, Monospaced, 2).save(d + "/wide.kvx");
         return std::vector<std::string>{d + "/wide.kvx", d + "/out.bdf"};
     },
     1,
     [](const std::string& d, const conv_run_result& r) {
         EXPECT_TRUE(has(r.err, "advances 256 pixels under spacing option 0")) << r.err;
         EXPECT_FALSE(kvx_file_exists(d + "/out.bdf"));
         // Another spacing option gets the same font through, here to yaff, so the glyphs
         // themselves are not what is refused.
         EXPECT_EQ(conv_run_kvxconv({"--spacing", "1", d + "/wide.kvx", d + "/out.yaff"}).status, 0) << "what the message asks for";
     }},
    {"codepage_iconv_does_not_know",
     [](const std::string& d) {
         kvx_write_file(d + "/in.bdf", bytes_of(bdf("ISO8859-1", {0x41})));
         return std::vector<std::string>{"--codepage", "NO-SUCH-PAGE", d + "/in.bdf", d + "/out.kvx"};
     },
     2,
     [](const std::string&, const conv_run_result& r) { EXPECT_TRUE(has(r.err, "iconv knows no code page NO-SUCH-PAGE")) << r.err; }},
    {"codepage_of_several_bytes_a_character",
     [](const std::string& d) {
         kvx_write_file(d + "/in.bdf", bytes_of(bdf("ISO8859-1", {0x41})));
         // iconv does know this one, so the refusal must come from a different test than the case
         // above: a code page has to give one character for each single byte.
         return std::vector<std::string>{"--codepage", "UTF-8", d + "/in.bdf", d + "/out.kvx"};
     },
     2,
     [](const std::string&, const conv_run_result& r) { EXPECT_TRUE(has(r.err, "not a code page of one byte")) << r.err; }},
    {"range_backwards",
     [](const std::string& d) {
         kvx_write_file(d + "/in.bdf", bytes_of(bdf("ISO8859-1", {0x41})));
         return std::vector<std::string>{"--range", "90-65", d + "/in.bdf", d + "/out.kvx"};
     },
     2,
     [](const std::string&, const conv_run_result& r) { EXPECT_TRUE(has(r.err, "--range takes FIRST-LAST")) << r.err; }},
    {"psf_table_cut_short",
     [](const std::string& d) {
         std::vector<uint8_t> b = psf2_with_table(box_a_snow);
         // Without the closing FFh the last glyph's list runs into the end of the file. The fault
         // is in the input and not in an option, hence status 1.
         b.pop_back();  // the last entry's end
         kvx_write_file(d + "/in.psf", b);
         return std::vector<std::string>{d + "/in.psf", d + "/out.kvx"};
     },
     1,
     [](const std::string&, const conv_run_result& r) { EXPECT_TRUE(has(r.err, "Unicode table cut short")) << r.err; }},
};

class KvxconvCodePageCase : public ::testing::TestWithParam<page_case> {};

// The folder is the case's own, so files of the same name in other cases cannot mix. The status is
// asserted before `check` runs, because most checks open files that exist only when the run ended
// as expected.
TEST_P(KvxconvCodePageCase, DoesWhatItSays) {
    const page_case& c = GetParam();
    const std::string dir = kvx_temp_dir(std::string("codepage-") + c.name);
    const std::vector<std::string> args = c.setup(dir);
    const conv_run_result r = conv_run_kvxconv(args);
    ASSERT_EQ(r.status, c.status) << r.err;
    c.check(dir, r);
}

// Tests are listed under the case's name; gtest would otherwise number them by their place in the
// table, and the numbers would shift whenever a case is put in between.
INSTANTIATE_TEST_SUITE_P(Cases, KvxconvCodePageCase, ::testing::ValuesIn(page_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
