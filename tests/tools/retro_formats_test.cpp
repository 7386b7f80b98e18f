// The readers of the DOS and Windows world: Windows .fnt and .fon raster
// fonts, DOS code-page files (.cpi, .cp) and Unifont's .hex. Each on fonts
// built here byte by byte from glyph pictures, through .kvx and back, on
// broken files (each refused with its reason), and on the fonts Debian
// ships, against FreeType's own reading of the same files.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <filesystem>
#include <functional>

#include "conv_font.h"
#include "conv_fixture.h"
#include "cpi_format.h"
#include "hex_format.h"
#include "winfnt_format.h"

namespace {

using bytes = std::vector<uint8_t>;
using picture = std::vector<std::string>;  // rows of '#' ink and '.' paper

// Writes the low 16 bits of v, low byte first, and grows the buffer with zeros when the field lies
// past its end. Passing b->size() as `at` therefore appends, and patching a field of a finished
// file leaves its size alone.
void put16(bytes* b, size_t at, uint32_t v) {
    if (b->size() < at + 2) b->resize(at + 2);
    (*b)[at] = uint8_t(v);
    (*b)[at + 1] = uint8_t(v >> 8);
}
// Low word first, so 0x12345678 comes out as the bytes 78 56 34 12. Growth is left to put16.
void put32(bytes* b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Glyphs that show a swap of rows, columns or glyphs.
const picture letter_f = {
    "####....",
    "#.......",
    "###.....",
    "#.......",
    "#......#",
};
// Four columns wide where letter_f has eight, so a font holding both is proportional.
const picture letter_j = {
    "...#",
    "....",
    "...#",
    "#..#",
    ".##.",
};
// Eleven columns need two bytes a row, which exercises the step from one byte column to the next
// in the Windows layout.
const picture wide_bar = {
    "#.........#",
    ".#########.",
    "...........",
    "#.#.#.#.#.#",
    "...........",
};

// A Windows .fnt resource of `glyphs` from code `first`, all of the
// pictures' height, in version 2 or 3.
bytes winfnt(int version, int first, int charset, int ascent, const std::vector<picture>& glyphs) {
    // The first picture sets the height for the whole font. An empty list throws here, and a later
    // picture with fewer rows would be indexed past its end below.
    const int height = int(glyphs.at(0).size());
    // The header is 118 bytes in version 2 and 148 in version 3. A glyph table entry is a 16-bit
    // width followed by an offset, 16 bits wide in version 2 and 32 in version 3.
    const size_t table = version == 2 ? 118 : 148, entry = version == 2 ? 4 : 6;
    // One entry more than there are glyphs: the table ends with an extra one after the last code.
    bytes b(table + (glyphs.size() + 1) * entry, 0);
    put16(&b, 0, uint32_t(version) << 8);
    put16(&b, 74, uint32_t(ascent));
    b[85] = uint8_t(charset);
    bool fixed = true;
    for (const picture& g : glyphs) fixed = fixed && g[0].size() == glyphs[0][0].size();
    // A width of 0 here marks the font as proportional; otherwise it is the width all glyphs
    // share.
    put16(&b, 86, fixed ? uint32_t(glyphs[0][0].size()) : 0);
    put16(&b, 88, uint32_t(height));
    b[95] = uint8_t(first);
    // First and last code are one byte each, so first + glyphs - 1 must stay within 255. Two
    // glyphs from 65 give 65 and 66.
    b[96] = uint8_t(first + int(glyphs.size()) - 1);
    // Runs one step past the glyphs to fill the extra table entry, which gets its own copy of
    // glyph 0's bitmap.
    for (size_t i = 0; i <= glyphs.size(); ++i) {
        const picture& g = glyphs[i < glyphs.size() ? i : 0];
        // `at` is taken before the bitmap is appended, so it is the offset at which this glyph's
        // rows will start.
        const size_t width = g[0].size(), at = b.size();
        put16(&b, table + i * entry, uint32_t(width));
        if (version == 2) put16(&b, table + i * entry + 2, uint32_t(at));
        else put32(&b, table + i * entry + 2, uint32_t(at));
        // Each row is padded to whole bytes: 11 columns by 5 rows take 2 * 5 = 10 bytes.
        b.resize(at + (width + 7) / 8 * size_t(height), 0);
        for (size_t col = 0; col < width; ++col) {
            for (int row = 0; row < height; ++row) {
                // The bitmap is stored by byte columns: all rows of columns 0 to 7 first, then all
                // rows of columns 8 to 15. In wide_bar, column 10 of row 3 lands in byte 1 * 5 + 3
                // = 8, bit 0x80 >> 2 = 0x20.
                if (g[size_t(row)][col] == '#') b[at + col / 8 * size_t(height) + size_t(row)] |= uint8_t(0x80 >> (col % 8));
            }
        }
    }
    // The offset of the face name, so it must be written before the name is appended.
    put32(&b, 105, uint32_t(b.size()));
    for (char c : std::string("Fixture")) b.push_back(uint8_t(c));
    b.push_back(0);
    // The resource's total size, written last because only now are the bitmaps and the name in
    // place.
    put32(&b, 2, uint32_t(b.size()));
    return b;
}

// A 16-bit .fon executable holding the resources, after a font directory
// resource that is not a font.
bytes fon(const std::vector<bytes>& fonts) {
    // Two headers of 40h bytes each: the DOS one at 0 and the NE one at 40h. The resource table
    // follows at 80h, and the broken-file test patches fields by these positions.
    bytes b(0x80, 0);
    b[0] = 'M';
    b[1] = 'Z';
    // The DOS header's pointer to the NE header.
    put32(&b, 0x3C, 0x40);
    b[0x40] = 'N';
    b[0x41] = 'E';
    // This offset counts from the NE header, hence 40h + 40h = 80h.
    put16(&b, 0x40 + 0x24, 0x40);  // the resource table at 80h
    bytes rt;
    // The table opens with a shift count: the places and lengths in it are in units of 1 << 4
    // bytes.
    put16(&rt, 0, 4);  // 16-byte alignment
    put16(&rt, 2, 0x8007);
    put16(&rt, 4, 1);
    // 2 bytes of shift, 8 of type header and one 12-byte entry left at zero make 22, so the font
    // type's header starts at 80h + 22.
    rt.resize(10 + 12, 0);
    put16(&rt, rt.size(), 0x8008);
    put16(&rt, rt.size(), uint32_t(fonts.size()));
    rt.resize(rt.size() + 4, 0);
    // Comes to 30: the 22 bytes before, then type, count and four zero bytes. The entries of the
    // fonts start here.
    const size_t entries = rt.size();
    // The two bytes after the last entry stay zero, and a type of 0 ends the table.
    rt.resize(entries + 12 * fonts.size() + 2, 0);
    // The table's size must be final before this line, as the first font goes on the next 16-byte
    // boundary after it. With one font the table is 44 bytes, so 128 + 44 = 172 rounds up to 176.
    size_t at = (0x80 + rt.size() + 15) / 16 * 16;
    std::vector<size_t> places;
    for (size_t i = 0; i < fonts.size(); ++i) {
        places.push_back(at);
        // Stored in 16-byte units, which loses nothing because the places are multiples of 16: 176
        // becomes 11. The length is rounded up to whole units.
        put16(&rt, entries + 12 * i, uint32_t(at >> 4));
        put16(&rt, entries + 12 * i + 2, uint32_t((fonts[i].size() + 15) >> 4));
        at = (at + fonts[i].size() + 15) / 16 * 16;
    }
    b.insert(b.end(), rt.begin(), rt.end());
    // `at` is now the end of the last font rounded up, so the file also holds the padding that the
    // rounded length counts.
    b.resize(at, 0);
    for (size_t i = 0; i < fonts.size(); ++i) std::copy(fonts[i].begin(), fonts[i].end(), b.begin() + long(places[i]));
    return b;
}

// The screen fonts of one code page: for each height, 256 glyphs 8 wide,
// glyph c's rows each c ^ row (so every glyph and row differs).
bytes code_page_fonts(const std::vector<int>& heights) {
    bytes b;
    put16(&b, 0, 1);
    put16(&b, 2, uint32_t(heights.size()));
    // The byte count must go in the header before the fonts are built: 6 bytes of font header and
    // 256 * h of bitmap for each height. It is a 16-bit field, so the heights of one page must
    // keep it below 65536.
    size_t size = 0;
    for (int h : heights) size += 6 + 256 * size_t(h);
    put16(&b, 4, uint32_t(size));
    for (int h : heights) {
        const size_t at = b.size();
        b.resize(at + 6 + 256 * size_t(h), 0);
        // The 6-byte font header holds the height, the width of 8 and, at offset 4, the number of
        // glyphs.
        b[at] = uint8_t(h);
        b[at + 1] = 8;
        put16(&b, at + 4, 256);
        for (int c = 0; c < 256; ++c) {
            // One byte per row, glyphs back to back. Row 3 of glyph 65 is 65 ^ 3 = 66, the picture
            // \".#....#.\".
            for (int row = 0; row < h; ++row) b[at + 6 + size_t(c * h + row)] = uint8_t(c ^ row);
        }
    }
    return b;
}

// The 28-byte header of one code page. `next` and `header` are written as given, so the caller
// decides whether they count from the file's start or from the entry.
bytes code_page_entry(int codepage, uint32_t next, uint32_t header) {
    bytes e(28, 0);
    put16(&e, 0, 28);
    put32(&e, 2, next);
    put16(&e, 6, 1);
    // The device name fills eight bytes, padded with spaces and without a terminating zero. The
    // listing test expects it back as plain \"EGA\".
    std::memcpy(e.data() + 8, "EGA     ", 8);
    put16(&e, 16, uint32_t(codepage));
    put32(&e, 24, header);
    return e;
}

// A console .cp file: one entry, its fonts right after it.
bytes cp_file(int codepage, const std::vector<int>& heights) {
    bytes b = code_page_entry(codepage, 0xDEAD, 0xBEEF);  // offsets a .cp file does not use
    const bytes fonts = code_page_fonts(heights);
    b.insert(b.end(), fonts.begin(), fonts.end());
    return b;
}

// A .cpi file of several code pages, with offsets from the file's start
// ("FONT") or from each entry ("FONT.NT").
bytes cpi_file(bool nt, const std::vector<std::pair<int, std::vector<int>>>& pages) {
    // 23 bytes of file header and the 16-bit page count, so the first entry always starts at
    // offset 25.
    bytes b(25, 0);
    b[0] = 0xFF;
    std::memcpy(b.data() + 1, nt ? "FONT.NT" : "FONT   ", 7);
    put16(&b, 16, 1);
    b[18] = 1;
    // Points to the page count, which sits right after the header.
    put32(&b, 19, 23);
    put16(&b, 23, uint32_t(pages.size()));
    for (const auto& [codepage, heights] : pages) {
        const size_t at = b.size();
        const bytes fonts = code_page_fonts(heights);
        const size_t end = at + 28 + fonts.size();
        // With one 8-row font in the first page, its fonts take 6 + 6 + 2048 = 2060 bytes and the
        // page ends at 25 + 28 + 2060 = 2113. FONT stores 2113 as the next entry, FONT.NT stores
        // 2113 - 25 = 2088. The last page's offset points to the end of the file.
        const bytes e = code_page_entry(codepage, uint32_t(nt ? end - at : end), uint32_t(nt ? 28 : at + 28));
        b.insert(b.end(), e.begin(), e.end());
        b.insert(b.end(), fonts.begin(), fonts.end());
    }
    return b;
}

// A .hex line of a 16-row glyph from a picture of up to 16 rows (the rest blank).
std::string hex_line(uint32_t ch, const picture& p, int width) {
    char code[8];
    // At least four digits, and the buffer has room for seven and the terminator.
    std::snprintf(code, sizeof code, "%04X", ch);
    std::string line = std::string(code) + ":";
    for (int row = 0; row < 16; ++row) {
        // Four columns to a digit: a glyph 8 wide gives 32 digits in all, one 16 wide gives 64.
        for (int d = 0; d < width / 4; ++d) {
            int v = 0;
            for (int bit = 0; bit < 4; ++bit) {
                const size_t col = size_t(d * 4 + bit);
                // The leftmost column is the digit's highest bit, so \"####....\" becomes F0 and
                // \"#......#\" becomes 81. The bounds tests make everything outside the picture
                // paper.
                if (size_t(row) < p.size() && col < p[size_t(row)].size() && p[size_t(row)][col] == '#') v |= 8 >> bit;
            }
            line += "0123456789ABCDEF"[v];
        }
    }
    return line + "\n";
}

bytes text(const std::string& s) { return bytes(s.begin(), s.end()); }

// The picture of glyph `code`, `rows` rows from `top`, `cols` columns wide.
picture glyph_rows(const conv_font& f, int code, int top, int rows, int cols) {
    picture p;
    for (int row = top; row < top + rows; ++row) {
        std::string line;
        // Any nonzero pixel counts as ink, and the result can be compared directly with a picture
        // written in the source.
        for (int col = 0; col < cols; ++col) line += f.pixel(code, col, row) != 0 ? '#' : '.';
        p.push_back(line);
    }
    return p;
}

using reader_fn = std::function<bool(const bytes&, conv_options*, conv_font*, std::string*)>;
// Holding the three readers in one function type lets a single table mix cases of all formats.
const reader_fn read_winfnt = conv_winfnt_read, read_cpi = conv_cpi_read, read_hex = conv_hex_read;

// The font through a Lettra object and back is the same font.
void expect_same_through_kvx(const conv_font& font) {
    Lettra object(nullptr);
    std::string error;
    // A failed ASSERT leaves only this helper, so the caller goes on with its next case.
    ASSERT_TRUE(conv_to_lettra(font, &object, &error)) << error;
    conv_font back;
    ASSERT_TRUE(conv_from_lettra(object, &back, &error)) << error;
    EXPECT_EQ(back.width, font.width);
    EXPECT_EQ(back.height, font.height);
    EXPECT_EQ(back.count, font.count);
    EXPECT_EQ(back.spacing, font.spacing);
    EXPECT_EQ(back.pixels, font.pixels);
    EXPECT_EQ(back.advances, font.advances);
}

}  // namespace

// Each case: a file, the options, and one glyph expected at its code.
TEST(RetroFormats, ReadTheFontsTheyHold) {
    struct good_case {
        const char* name;
        reader_fn read;
        bytes file;
        std::function<void(conv_options*)> set;
        // `code` is the glyph's place after any code page conversion: the ANSI é at E9h is looked
        // for at 82h.
        int code, top, cols;  // where the expected picture lies in the font
        picture expected;
        // The cell is as wide as the widest glyph. In the proportional case it is 11 wide because
        // of wide_bar, while letter_j advances by 4.
        int width, height, advance;  // the cell, and the glyph's advance
    };
    // The code-page fixtures' glyph c has rows c ^ row.
    const picture cpi_glyph_65 = {".#.....#", ".#......", ".#....##", ".#....#."};
    // 130 is 82h, giving 82h, 83h, 80h. Only the top three of the 14 rows are compared.
    const picture cpi_glyph_130 = {"#.....#.", "#.....##", "#......."};
    const good_case cases[] = {
        {"fnt version 2, OEM, fixed", read_winfnt, winfnt(2, 65, 255, 4, {letter_f, letter_f}), nullptr, 65, 0, 8,
         letter_f, 8, 5, 8},
        {"fnt version 3, proportional", read_winfnt, winfnt(3, 70, 255, 4, {letter_f, letter_j, wide_bar}), nullptr,
         71, 0, 4, letter_j, 11, 5, 4},
        // é is E9h in CP1252 and 82h in CP437.
        {"fnt ANSI codes into CP437", read_winfnt, winfnt(2, 0xE9, 0, 4, {letter_j}), nullptr, 0x82, 0, 4, letter_j,
         4, 5, 4},
        {"fnt ANSI codes kept with --codepage 1252", read_winfnt, winfnt(2, 0xE9, 0, 4, {letter_j}),
         [](conv_options* o) { o->codepage = "CP1252"; }, 0xE9, 0, 4, letter_j, 4, 5, 4},
        {"fon of two sizes, --size 5", read_winfnt,
         fon({winfnt(2, 65, 255, 3, {{"#.", ".#", "##"}}), winfnt(2, 65, 255, 4, {letter_f})}),
         [](conv_options* o) { o->size = 5; }, 65, 0, 8, letter_f, 8, 5, 8},
        {"cp file, --size 4", read_cpi, cp_file(437, {8, 4, 14}), [](conv_options* o) { o->size = 4; }, 65, 0, 8,
         cpi_glyph_65, 8, 4, 8},
        {"cpi FONT, --page 437 --size 14", read_cpi, cpi_file(false, {{850, {8, 14}}, {437, {14}}}),
         [](conv_options* o) { o->page = 437; o->size = 14; }, 130, 0, 8, cpi_glyph_130, 8, 14, 8},
        // é: 82h in both pages, so the glyph stays; ø (9Bh in CP850) has no
        // CP437 code and ¢ (9Bh in CP437) none in CP850.
        {"cpi FONT.NT, 850 into CP437", read_cpi, cpi_file(true, {{437, {8}}, {850, {14}}}),
         [](conv_options* o) { o->page = 850; }, 130, 0, 8, cpi_glyph_130, 8, 14, 8},
        {"hex, 8 wide", read_hex, text("# a comment\n\n" + hex_line(0x41, letter_f, 8)), nullptr, 65, 0, 8, letter_f,
         8, 16, 8},
        // █ (U+2588, DBh in CP437) 16 wide: the cell is 16 wide, é keeps 8.
        {"hex, 8 and 16 wide", read_hex, text(hex_line(0xE9, letter_j, 8) + hex_line(0x2588, wide_bar, 16)), nullptr,
         0x82, 0, 4, letter_j, 16, 16, 8},
    };
    for (const good_case& c : cases) {
        SCOPED_TRACE(c.name);
        // New options for each case, so a size or page set by one does not carry over to the next.
        conv_options options;
        // A null `set` means the defaults. Calling an empty std::function would throw.
        if (c.set) c.set(&options);
        conv_font font;
        std::string error;
        ASSERT_TRUE(c.read(c.file, &options, &font, &error)) << error;
        EXPECT_EQ(font.width, c.width);
        EXPECT_EQ(font.height, c.height);
        // Must stop the test here, since the lines below use the code as an index.
        ASSERT_GT(font.count, c.code);
        EXPECT_EQ(glyph_rows(font, c.code, c.top, int(c.expected.size()), c.cols), c.expected);
        std::vector<int> advances;
        ASSERT_TRUE(conv_advances(font, &advances, &error)) << error;
        EXPECT_EQ(advances[size_t(c.code)], c.advance);
        expect_same_through_kvx(font);
    }
}

TEST(RetroFormats, CodePageFilesAndFonFilesListWhatTheyHold) {
    std::vector<conv_cpi_font> fonts;
    std::string error;
    ASSERT_TRUE(conv_cpi_list(cpi_file(false, {{850, {8, 14}}, {437, {16}}}), &fonts, &error)) << error;
    // The list is flat, one item per code page and height in file order: 850 at 8 rows, 850 at 14,
    // 437 at 16.
    ASSERT_EQ(fonts.size(), 3u);
    EXPECT_EQ(fonts[1].codepage, 850);
    EXPECT_EQ(fonts[1].height, 14);
    EXPECT_EQ(fonts[2].codepage, 437);
    EXPECT_EQ(fonts[2].device, "EGA");

    std::vector<conv_winfnt_face> faces;
    ASSERT_TRUE(conv_winfnt_list(fon({winfnt(2, 65, 255, 3, {{"#.", ".#", "##"}}), winfnt(3, 32, 0, 4, {letter_f})}),
                                 &faces, &error))
        << error;
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].height, 3);
    EXPECT_EQ(faces[1].height, 5);
    EXPECT_EQ(faces[1].charset, 0);
    EXPECT_EQ(faces[1].name, "Fixture");
}

// Damaged and unsupported files: each refused with its reason, none read
// outside the file.
TEST(RetroFormats, BrokenFilesAreRefusedWithTheirReason) {
    struct bad_case {
        const char* name;
        reader_fn read;
        bytes file;
        std::function<void(conv_options*)> set;
        // Only a part of the message, enough to show that the file was refused for the intended
        // reason and not for another fault.
        const char* says;
    };
    bytes version1 = winfnt(2, 65, 255, 4, {letter_f});
    put16(&version1, 0, 0x100);
    bytes vector = winfnt(2, 65, 255, 4, {letter_f});
    // The builder leaves the type field at 66 zero, which is a raster font; its lowest bit marks a
    // vector font.
    vector[66] = 1;
    bytes cut_table = winfnt(2, 65, 255, 4, {letter_f, letter_f, letter_f});
    // Three glyphs and the extra entry fill 118 to 133, so a cut at 125 leaves the second entry,
    // at 122 to 125, one byte short.
    cut_table.resize(125);
    bytes glyph_past_end = winfnt(2, 65, 255, 4, {letter_f});
    // The first table entry is at 118: its width there, its bitmap offset at 120. The next case
    // changes the width.
    put16(&glyph_past_end, 120, 0xFFF0);
    bytes too_wide = winfnt(2, 65, 255, 4, {letter_f});
    put16(&too_wide, 118, 300);
    bytes no_rows = winfnt(2, 65, 255, 4, {letter_f});
    put16(&no_rows, 88, 0);
    bytes pe = fon({winfnt(2, 65, 255, 4, {letter_f})});
    pe[0x40] = 'P';
    pe[0x41] = 'E';
    bytes table_past_end = fon({winfnt(2, 65, 255, 4, {letter_f})});
    put16(&table_past_end, 0x40 + 0x24, 0xFFF0);
    bytes big_shift = fon({winfnt(2, 65, 255, 4, {letter_f})});
    put16(&big_shift, 0x80, 40);
    bytes resource_past_end = fon({winfnt(2, 65, 255, 4, {letter_f})});
    // 80h + 30 is the place field of the font's entry. FFFFh units of 16 bytes is about a
    // megabyte, far past this small file.
    put16(&resource_past_end, 0x80 + 2 + 8 + 12 + 8, 0xFFFF);
    bytes no_fonts = fon({winfnt(2, 65, 255, 4, {letter_f})});
    // Changes the type id of the font resources, so the table stays well formed but holds none.
    put16(&no_fonts, 0x80 + 2 + 8 + 12, 0x8009);
    bytes drfont(64, 0);
    drfont[0] = 0x7F;
    std::memcpy(drfont.data() + 1, "DRFONT ", 7);
    bytes backwards = cpi_file(false, {{437, {8}}, {850, {8}}});
    // The first entry is at 25 and its `next` field two bytes in, so the entry now names itself as
    // its successor. The case asks for page 850, the second one.
    put32(&backwards, 25 + 2, 25);
    bytes font_cut = cp_file(437, {16});
    font_cut.resize(font_cut.size() - 1);
    bytes zero_high = cp_file(437, {16});
    // The entry takes 28 bytes and the page's font header 6, so this byte is the first font's
    // height.
    zero_high[28 + 6] = 0;
    // Each file has one thing wrong, or is sound but leaves a choice open, such as two heights
    // without a size. The 30-digit bitmap fits neither width, which need 32 or 64 digits.
    const bad_case cases[] = {
        {"Windows 1 font", read_winfnt, version1, nullptr, "Windows 1 font"},
        {"vector font", read_winfnt, vector, nullptr, "vector font"},
        {"glyph table cut short", read_winfnt, cut_table, nullptr, "cut inside its glyph table"},
        {"glyph past the end", read_winfnt, glyph_past_end, nullptr, "lies past the font's end"},
        {"glyph 300 wide", read_winfnt, too_wide, nullptr, "300 pixels wide"},
        {"glyphs 0 rows high", read_winfnt, no_rows, nullptr, "0 rows high"},
        {"32-bit font file", read_winfnt, pe, nullptr, "(PE)"},
        {"resource table past the end", read_winfnt, table_past_end, nullptr, "resource table lies past its end"},
        {"alignment shift of 40", read_winfnt, big_shift, nullptr, "alignment shift of 40"},
        {"font resource past the end", read_winfnt, resource_past_end, nullptr, "font resource past the file's end"},
        {"no font resource", read_winfnt, no_fonts, nullptr, "no font resource"},
        {"several sizes, no --size", read_winfnt, fon({winfnt(2, 65, 255, 3, {{"#", "#", "#"}}), winfnt(2, 65, 255, 4, {letter_f})}),
         nullptr, "heights 3, 5: pick one with --size"},
        {"no such size", read_winfnt, fon({winfnt(2, 65, 255, 4, {letter_f})}), [](conv_options* o) { o->size = 9; },
         "no font 9 rows high"},
        {"DR-DOS file", read_cpi, drfont, nullptr, "DRFONT"},
        {"entries that turn back", read_cpi, backwards, [](conv_options* o) { o->page = 850; }, "do not follow one another"},
        {"font cut short", read_cpi, font_cut, nullptr, "runs past the file's end"},
        {"font 0 rows high", read_cpi, zero_high, nullptr, "a font of 8x0 glyphs"},
        {"several code pages, no --page", read_cpi, cpi_file(false, {{437, {8}}, {850, {8}}}), nullptr,
         "pick one with --page"},
        {"several heights, no --size", read_cpi, cp_file(437, {8, 16}), nullptr, "pick one with --size"},
        {"no such code page", read_cpi, cp_file(437, {8}), [](conv_options* o) { o->page = 852; }, "no code page 852"},
        {"hex bitmap of 30 digits", read_hex, text("0041:" + std::string(30, '0') + "\n"), nullptr,
         "line 1 is not CODE:BITMAP"},
        {"hex code of 7 digits", read_hex, text(hex_line(0x41, letter_f, 8) + "0000041:" + std::string(32, '0')), nullptr,
         "line 2 is not CODE:BITMAP"},
        {"hex of comments alone", read_hex, text("# nothing\n"), nullptr, "no glyph"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        conv_options options;
        if (c.set) c.set(&options);
        conv_font font;
        std::string error;
        // EXPECT rather than ASSERT, so one file wrongly accepted does not hide the results of the
        // cases after it.
        EXPECT_FALSE(c.read(c.file, &options, &font, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// Every font of every .fon Debian's fonts-wine ships, each glyph against
// FreeType's own reading of the same font.
TEST(RetroFormatsReal, WineFonFilesAsFreeTypeReadsThem) {
    const std::string folder = "/usr/share/wine/fonts";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "needs Debian's fonts-wine";
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    int files = 0, fonts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".fon") continue;
        ++files;
        const bytes file = conv_read_maybe_gz(entry.path().string());
        std::vector<conv_winfnt_face> faces;
        std::string error;
        ASSERT_TRUE(conv_winfnt_list(file, &faces, &error)) << entry.path() << ": " << error;
        // Heights already compared. A repeated one is skipped with `continue`, so i still counts
        // every font and stays valid as FreeType's face index below.
        std::vector<int> heights_done;
        for (size_t i = 0; i < faces.size(); ++i) {
            // --size picks the first font of a height.
            if (std::find(heights_done.begin(), heights_done.end(), faces[i].height) != heights_done.end()) continue;
            heights_done.push_back(faces[i].height);
            SCOPED_TRACE(entry.path().filename().string() + " font " + std::to_string(i));
            conv_options options;
            options.size = faces[i].height;
            options.codepage = "none";  // the file's own codes
            conv_font font;
            ASSERT_TRUE(conv_winfnt_read(file, &options, &font, &error)) << error;
            FT_Face face;
            // FreeType reads from this memory without copying it, so `file` must outlive the face.
            ASSERT_EQ(FT_New_Memory_Face(library, file.data(), FT_Long(file.size()), FT_Long(i), &face), 0);
            // A bitmap font has fixed sizes only, and one must be selected before a glyph can be
            // loaded.
            ASSERT_EQ(FT_Select_Size(face, 0), 0);
            // FreeType's glyph g is code first + g - 1.
            for (int code = faces[i].first; code <= faces[i].last; ++code) {
                // FreeType refuses a glyph of no columns; ours is blank.
                if (FT_Load_Glyph(face, FT_UInt(code - faces[i].first + 1), FT_LOAD_RENDER | FT_LOAD_MONOCHROME) != 0) {
                    for (int row = 0; row < font.height; ++row) {
                        for (int col = 0; col < font.width; ++col) ASSERT_EQ(font.pixel(code, col, row), 0) << "code " << code;
                    }
                    continue;
                }
                const FT_Bitmap& bm = face->glyph->bitmap;
                ASSERT_EQ(int(bm.rows), font.height);
                for (int row = 0; row < font.height; ++row) {
                    for (int col = 0; col < font.width; ++col) {
                        // FreeType packs eight pixels to a byte, leftmost in the highest bit, with
                        // `pitch` bytes to a row: column 10 is byte 1 shifted right by 5. Columns
                        // beyond the glyph's own bitmap must be paper in our wider cell.
                        const int ft = col < int(bm.width) ? (bm.buffer[row * bm.pitch + col / 8] >> (7 - col % 8)) & 1 : 0;
                        ASSERT_EQ(font.pixel(code, col, row), ft) << "code " << code << " at " << col << "," << row;
                    }
                }
            }
            FT_Done_Face(face);
            ++fonts;
        }
    }
    FT_Done_FreeType(library);
    // Fails if the folder exists but holds no .fon file, when the loop would have compared
    // nothing.
    EXPECT_GT(files, 0);
    std::printf("%d .fon files, %d fonts matched FreeType's reading\n", files, fonts);
}

// The console's .cp files of console-data: every height of each.
TEST(RetroFormatsReal, ConsoleCodePageFilesReadAtEveryHeight) {
    const std::string folder = "/usr/share/consolefonts";
    int fonts = 0;
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".cp") continue;
            SCOPED_TRACE(entry.path().string());
            const bytes file = conv_read_maybe_gz(entry.path().string());
            ASSERT_TRUE(conv_cpi_magic(file));
            std::vector<conv_cpi_font> list;
            std::string error;
            ASSERT_TRUE(conv_cpi_list(file, &list, &error)) << error;
            for (const conv_cpi_font& f : list) {
                // No page is set, which works only while each file holds a single code page; with
                // several the reader asks for one.
                conv_options options;
                options.size = f.height;
                options.codepage = "none";
                conv_font font;
                ASSERT_TRUE(conv_cpi_read(file, &options, &font, &error)) << error;
                EXPECT_EQ(font.height, f.height);
                EXPECT_EQ(font.count, 256);
                ++fonts;
            }
        }
    }
    // Checked at the end because a missing folder and a folder without .cp files both leave the
    // count at 0.
    if (fonts == 0) GTEST_SKIP() << "needs Debian's console-data";
}

// Unifont's .hex (Debian's unifont) and the BDF that Unifont's own hex2bdf
// (unifont-bin) makes of it: the same font once each is in CP437. The code
// points up to U+26FF hold every character of CP437.
TEST(RetroFormatsReal, UnifontHexAsHex2bdfMakesIt) {
    const std::string hex = "/usr/share/unifont/unifont.hex";
    if (!std::filesystem::exists(hex)) GTEST_SKIP() << "needs Debian's unifont";
    if (!conv_have_program("hex2bdf")) GTEST_SKIP() << "needs Debian's unifont-bin (hex2bdf)";
    const std::string dir = ::testing::TempDir(), part = dir + "unifont-part.hex", bdf = dir + "unifont-part.bdf",
                      kvx = dir + "unifont-part.kvx";
    // The pattern keeps the four-digit codes 0000 to 26FF. Both sides start from this same part,
    // and the && makes a failed grep show in the status.
    ASSERT_EQ(conv_run("grep -E '^(0[0-9A-F]|1[0-9A-F]|2[0-6])[0-9A-F]{2}:' " + conv_quote(hex) + " > " + conv_quote(part) +
                       " && hex2bdf < " + conv_quote(part) + " > " + conv_quote(bdf))
                  .status,
              0);
    conv_options options;
    conv_font from_hex, from_bdf;
    std::string error;
    ASSERT_TRUE(conv_hex_read(conv_read_maybe_gz(part), &options, &from_hex, &error)) << error;
    // The BDF takes the long way, through the converter program and a .kvx file, while the .hex is
    // read directly. A difference below can thus come from either reader or from the .kvx step.
    const conv_run_result run = conv_run_kvxconv({bdf, kvx});
    ASSERT_EQ(run.status, 0) << run.err;
    Lettra object(kvx.c_str());
    ASSERT_TRUE(conv_from_lettra(object, &from_bdf, &error)) << error;
    EXPECT_EQ(from_hex.width, from_bdf.width);
    EXPECT_EQ(from_hex.height, from_bdf.height);
    EXPECT_EQ(from_hex.count, from_bdf.count);
    EXPECT_EQ(from_hex.spacing, from_bdf.spacing);
    EXPECT_EQ(from_hex.advances, from_bdf.advances);
    // Compared as a plain condition, so a mismatch does not print the two pixel arrays.
    EXPECT_TRUE(from_hex.pixels == from_bdf.pixels);
}
