// Taking a glyph from a PCX picture: the capture box on the picture, the
// conversion at each depth, the edges of the picture, the shipped picture,
// and the failures.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "dialog_fixture.h"
#include "kvx_record.h"
#include "pc_dac.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_memory.h"
#include "pc_mouse.h"
#include "pc_rom_font.h"
#include "pc_video.h"
#include "test_paths.h"

namespace {

using pixel_fn = std::function<uint8_t(int x, int y)>;

// A 320x200 PCX file whose pixel (x, y) is pixel(x, y): every pixel a run
// of one, so any value may stand there. Its palette is all red, which must
// never reach the registers.
void write_pcx(const std::string& path, const pixel_fn& pixel) {
    // The 128 header bytes start as zeros, so the picture's left and top edges stay 0 and the
    // lines below fill in only what differs. Sizes are 16-bit, low byte first: the last column 319
    // is 0x013F, stored as 0x3F then 0x01. The last row 199 fits its low byte, and byte 11 keeps
    // its 0.
    std::vector<uint8_t> b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    b[8] = 319 & 0xFF;
    b[9] = 319 >> 8;
    b[10] = 199;
    // One colour plane of 320 bytes per row, so a decoded row is exactly the visible 320 pixels,
    // with no padding to skip.
    b[65] = 1;
    b[66] = 320 & 0xFF;
    b[67] = 320 >> 8;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // In PCX run coding the top two bits mark a count and the low six hold it, here 1.
            // Without this byte a pixel of 200 (0xC8) would itself be read as a run of 8.
            b.push_back(0xC1);
            b.push_back(pixel(x, y));
        }
    }
    // The value 12 must come directly before the 768 palette bytes, because readers look for it
    // 769 bytes from the end of the file.
    b.push_back(12);
    for (int i = 0; i < 256; ++i) {
        b.push_back(252);
        b.push_back(0);
        b.push_back(0);
    }
    kvx_write_file(path, b);
}

// A step right adds 7 and a step down adds 3, modulo 256, so a capture shifted by one pixel gives
// other values. At (100, 50) the sum is 850, which leaves 82.
uint8_t busy(int x, int y) { return uint8_t((x * 7 + y * 3) % 256); }

// The bits of one glyph of a 1-bit block, as a string of '#' and '.'.
std::string glyph_bits(const uint8_t* block, int c, int w, int h) {
    std::string s;
    for (int p = 0; p < w * h; ++p) {
        // Glyphs and rows are packed with no padding between them, so a glyph may start inside a
        // byte: for a 3x3 font, glyph 1 starts at bit 9, which is byte 1 under mask 0x40.
        const int64_t bit = int64_t{c} * w * h + p;
        s += (block[bit / 8] & (0x80 >> (bit % 8))) ? '#' : '.';
    }
    return s;
}

std::string expected_bits(const pixel_fn& pixel, int x, int y, int w, int h) {
    // Goes row by row from the top left, the order of glyph_bits, so the two strings can be
    // compared directly.
    std::string s;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) s += pixel(x + c, y + r) != 0 ? '#' : '.';
    return s;
}

// The ROM glyph `code` scaled up, as '#' and '.'.
std::string rom_bits(int code, int scale) {
    // Each ROM bit becomes a square of scale by scale pixels: at scale 2, output rows 0 and 1 both
    // read ROM row 0, and columns 0 and 1 both test mask 0x80. The code must be one the ROM table
    // holds, 0 to 127.
    std::string s;
    for (int r = 0; r < 8 * scale; ++r)
        for (int c = 0; c < 8 * scale; ++c)
            s += (pc_rom_font[code * 8 + r / scale] & (0x80 >> (c / scale))) ? '#' : '.';
    return s;
}

std::vector<uint8_t> block_of(const KVX_Font& f) {
    // Returns a copy, so a block saved before a dialog stays as it was whatever the dialog then
    // does to the font. The size comes from the header, so comparing two results also catches a
    // change of shape.
    return std::vector<uint8_t>(f.character, f.character + kvx_glyph_block_bytes(f.h));
}

// The import's last poll reads the motion counters after the release, and
// a poll past the end of a script ends the run: one idle poll is left for it.
headless_script capture_at(int x, int y, const std::string& name = "pic.pcx") {
    // The move is a distance from where the cursor stands, so x and y are the captured place only
    // if the cursor starts at (0, 0).
    return headless_script().line(name).move(x, y).click(pc_mouse_left).idle(1);
}

}  // namespace

using Import = EditorDialog;

TEST_F(Import, OneBitGlyphFromTheBoxUnderTheCursor) {
    const std::string dir = enter_temp_dir("import-1bit");
    write_pcx(dir + "/pic.pcx", busy);
    C_CHAR = 65;
    std::vector<uint8_t> expected = block_of(F);
    const auto palette_before = kvx_dac_now();
    const uint32_t blocks_before = pc_memory_blocks_in_use();
    OMX = 3;

    editor_dialog_run run = run_dialog(headless_script()
                             .mark("prompt")
                             .line("pic.pcx")
                             .move(40, 30)
                             .idle(3)
                             .mark("placing")
                             .click(pc_mouse_left)
                             .idle(1),
                         GET_CHARACTER_FROM);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(run.marks["prompt"].rows[0], "Enter file name [KVXFONT.PCX]:");

    // The picture in the editor's colours, the box outline around (40, 30).
    kvx_frame placing;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) placing.at(x, y) = busy(x, y);
    for (int x = 39; x <= 48; ++x) placing.at(x, 29) = placing.at(x, 38) = 15;
    for (int y = 29; y <= 38; ++y) placing.at(39, y) = placing.at(48, y) = 15;
    EXPECT_TRUE(kvx_frames_equal("import-placing", placing, run.marks["placing"].frame));
    EXPECT_TRUE(editor_same_palette(run.marks["placing"].palette, palette_before));

    // Colour 0 clears a bit, every other index sets it; only glyph 65 changes.
    EXPECT_EQ(glyph_bits(F.character, 65, 8, 8), expected_bits(busy, 40, 30, 8, 8));
    for (int i = 0; i < 8; ++i) expected[65 * 8 + i] = F.character[65 * 8 + i];
    EXPECT_EQ(block_of(F), expected);
    EXPECT_EQ(block_of(FONT.font), expected);
    EXPECT_EQ(CURS_X, 40);
    EXPECT_EQ(CURS_Y, 30);
    EXPECT_TRUE(kvx_screen_is("import-after", kvx_frame{}));
    EXPECT_TRUE(editor_same_palette(kvx_dac_now(), palette_before));
    EXPECT_EQ(pc_video_mode(), 0x13);
    EXPECT_EQ(OMX, -1);
    EXPECT_EQ(OMY, -1);
    EXPECT_EQ(pc_memory_blocks_in_use(), blocks_before);  // the picture and the box are gone
}

TEST_F(Import, OneBitImportReplacesInkCompletely) {
    const std::string dir = enter_temp_dir("import-replace");
    // Ink only in the top row of the box; the glyph had ink everywhere.
    write_pcx(dir + "/pic.pcx", [](int, int y) { return uint8_t(y == 0 ? 9 : 0); });
    C_CHAR = 219;  // a full block in the 1-bit font would be 0xFF; make it so
    for (int i = 0; i < 8; ++i) F.character[219 * 8 + i] = 0xFF;
    // The same index as the picture's ink: a conversion that tested against clear_pixel instead of
    // 0 would lose the top row.
    F.h.clear_pixel = 9;  // plays no part at 1 bit per pixel
    // The glyph bytes were changed in F directly; FONT holds blocks of its own and has to be built
    // again to match.
    FONT.Create(&F);
    editor_dialog_run run = run_dialog(capture_at(0, 0), GET_CHARACTER_FROM);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(glyph_bits(F.character, 219, 8, 8), std::string(8, '#') + std::string(56, '.'));
}

TEST_F(Import, EightBitGlyphTakesTheColourIndexesAndNoPalette) {
    const std::string dir = enter_temp_dir("import-8bit");
    write_pcx(dir + "/pic.pcx", busy);
    use_font(8, 8, 8, 4, Monospaced, 4, 0);
    C_CHAR = 2;
    std::vector<uint8_t> expected = block_of(F);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) expected[2 * 64 + r * 8 + c] = busy(100 + c, 50 + r);
    const auto palette_before = kvx_dac_now();

    editor_dialog_run run = run_dialog(capture_at(100, 50), GET_CHARACTER_FROM);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(block_of(F), expected);
    EXPECT_EQ(block_of(FONT.font), expected);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(F.palette.color[i].red, i);  // the font's own colours
    EXPECT_TRUE(editor_same_palette(kvx_dac_now(), palette_before));
}

TEST_F(Import, DepthFourRunsThroughAndChangesNoGlyphByte) {
    const std::string dir = enter_temp_dir("import-4bit");
    write_pcx(dir + "/pic.pcx", busy);
    use_font(8, 8, 4, 4, Monospaced);
    C_CHAR = 1;
    const std::vector<uint8_t> before = block_of(F);
    editor_dialog_run run = run_dialog(capture_at(20, 20), GET_CHARACTER_FROM);
    ASSERT_FALSE(run.exhausted);
    // An empty script shows that the dialog took the click and the last poll, and did not leave
    // early at this depth.
    EXPECT_EQ(run.events_left, 0u);
    EXPECT_EQ(block_of(F), before);
    EXPECT_EQ(block_of(FONT.font), before);
    EXPECT_TRUE(kvx_screen_is("import-4bit-after", kvx_frame{}));
}

TEST_F(Import, ThreeByThreeCharacterOneWritesOnlyBits9To17) {
    const std::string dir = enter_temp_dir("import-3x3");
    const char* pattern[3] = {"#.#", ".#.", "##."};
    write_pcx(dir + "/pic.pcx", [&](int x, int y) {
        if (x >= 10 && x < 13 && y >= 10 && y < 13) return uint8_t(pattern[y - 10][x - 10] == '#' ? 200 : 0);
        // The surroundings are not 0, so a box off by a pixel would set bits where the pattern has
        // none.
        return uint8_t(77);
    });
    use_font(3, 3, 1, 4, Monospaced);  // 36 bits: a block of 5 bytes
    const uint8_t old_block[5] = {0xA5, 0x5A, 0xC3, 0x3C, 0x99};
    for (int i = 0; i < 5; ++i) F.character[i] = old_block[i];
    FONT.Create(&F);
    C_CHAR = 1;

    editor_dialog_run run = run_dialog(capture_at(10, 10), GET_CHARACTER_FROM);
    ASSERT_FALSE(run.exhausted);
    const std::string glyph = "#.#.#.##.";
    // Bits 9 to 15 lie in byte 1, bits 16 and 17 in byte 2. Bits 8 and 18 share those bytes and
    // must survive, as must the 4 spare bits after the last glyph, which is why the loop runs to
    // 40 and not 36.
    for (int bit = 0; bit < 40; ++bit) {
        SCOPED_TRACE(bit);
        const bool now = F.character[bit / 8] & (0x80 >> (bit % 8));
        const bool old = old_block[bit / 8] & (0x80 >> (bit % 8));
        EXPECT_EQ(now, bit >= 9 && bit < 18 ? glyph[bit - 9] == '#' : old);
    }
}

TEST_F(Import, ReturnAtThePromptTakesGlyphsFromTheShippedPicture) {
    // The default name carries no directory, so the shipped picture is found only from its own
    // folder.
    ASSERT_EQ(chdir(KVX_DIALOG_SHARE_DIR), 0);
    ASSERT_FALSE(kvx_read_file("kvxfont.pcx").empty());
    struct named_cell {
        const char* name;
        uint8_t height, width, bpp;
        int x, y;
        int code, scale;
        bool coloured;  // the second band: glyph row r in colour 32 + 3r
    };
    // Cells of the sheet: glyph k of a band at pitch p starts at
    // ((k % per_row) * p + 1, band_top + (k / per_row) * p + 1).
    const named_cell cases[] = {
        {"8x8 'A' of the ROM band", 8, 8, 1, 1 * 9 + 1, 2 * 9 + 1, 'A', 1, false},
        {"8x8 code 127", 8, 8, 1, 31 * 9 + 1, 3 * 9 + 1, 127, 1, false},
        {"8x8 'A' in colour, 8 bits", 8, 8, 8, 1 * 9 + 1, 36 + 1 * 9 + 1, 'A', 1, true},
        {"16x16 'B'", 16, 16, 1, 1 * 17 + 1, 65 + 1, 'B', 2, false},
        {"16x16 'z'", 16, 16, 1, 15 * 17 + 1, 65 + 2 * 17 + 1, 'z', 2, false},
        {"24x24 '5'", 24, 24, 1, 5 * 25 + 1, 136 + 1, '5', 3, false},
    };
    // In the first band a glyph's number is its ROM code, 32 to a row at pitch 9: 'A' is 65,
    // column 1 of row 2, so its cell starts at (10, 19).
    for (const named_cell& c : cases) {
        SCOPED_TRACE(c.name);
        use_font(c.height, c.width, c.bpp, 2, Monospaced);
        C_CHAR = 1;
        // The previous capture left the cursor on its own cell, and the next move would count from
        // there.
        CURS_X = CURS_Y = 0;
        editor_dialog_run run = run_dialog(headless_script().line("").move(c.x, c.y).click(pc_mouse_left).idle(1),
                             GET_CHARACTER_FROM);
        ASSERT_FALSE(run.exhausted);
        const std::string rom = rom_bits(c.code, c.scale);
        if (c.bpp == 1) {
            EXPECT_EQ(glyph_bits(F.character, 1, c.width, c.height), rom);
        } else {
            for (int p = 0; p < 64; ++p) {
                // Glyph 1 starts at byte 64. Ink in row 2 must be colour 38, and paper is 0.
                EXPECT_EQ(F.character[64 + p], rom[p] == '#' ? 32 + 3 * (p / 8) : 0) << p;
            }
        }
    }
}

// Keys other than the sheet key typed while the box is placed are left for
// the editing loop, in their order; F7, whose second code is that of "A",
// is no sheet key.
TEST_F(Import, KeysTypedWhileTheBoxIsPlacedStayQueued) {
    const std::string dir = enter_temp_dir("import-keys");
    write_pcx(dir + "/pic.pcx", busy);
    use_font(8, 8, 1, 2, Monospaced);
    C_CHAR = 1;
    editor_dialog_run run = run_dialog(headless_script()
                                           .line("pic.pcx")
                                           .move(40, 30)
                                           .key('x')
                                           .extended(0x41)
                                           .key('+')
                                           .idle(3)
                                           .click(pc_mouse_left)
                                           .idle(1),
                                       GET_CHARACTER_FROM);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(glyph_bits(F.character, 1, 8, 8), expected_bits(busy, 40, 30, 8, 8));
    const int queued[] = {'x', 0, 0x41, '+'};
    ASSERT_EQ(pc_key_count(), 4);
    for (int code : queued) EXPECT_EQ(pc_key_take(), code);
}

TEST_F(Import, TheButtonHeldWhileMovingTakesThePlaceWhereItWentDown) {
    const std::string dir = enter_temp_dir("import-held");
    write_pcx(dir + "/pic.pcx", busy);
    use_font(8, 8, 8, 2, Monospaced);
    C_CHAR = 0;
    // The later moves would bring the cursor to (60, 70) and then (30, 75); the glyph and the
    // final cursor must still be those of (50, 60), where the button went down.
    editor_dialog_run run = run_dialog(headless_script()
                             .line("pic.pcx")
                             .move(50, 60)
                             .press(pc_mouse_left)
                             .idle(1)  // the press is seen in a pass of its own
                             .move(10, 10)
                             .move(-30, 5)
                             .release(pc_mouse_left)
                             .idle(1),
                         GET_CHARACTER_FROM);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(run.events_left, 0u);
    EXPECT_EQ(CURS_X, 50);
    EXPECT_EQ(CURS_Y, 60);
    for (int p = 0; p < 64; ++p) EXPECT_EQ(F.character[p], busy(50 + p % 8, 60 + p / 8)) << p;
}

TEST_F(Import, ABoxPastThePictureRunsOnByColumnAndTakesZeroPastTheLastRow) {
    const std::string dir = enter_temp_dir("import-edges");
    // Values run from 1 to 250, so a 0 in the glyph can only stand for a place past the picture's
    // end.
    auto never_zero = [](int x, int y) { return uint8_t(1 + (x + 2 * y) % 250); };
    write_pcx(dir + "/pic.pcx", never_zero);
    struct named_place {
        const char* name;
        int move_x, move_y;  // from (0, 0)
        int x, y;            // where the cursor stops
    };
    const named_place cases[] = {
        {"bottom right corner", 316, 196, 316, 196},
        {"clamped one past the last column and row", 400, 300, 320, 200},
        {"last row, past the right edge", 318, 199, 318, 199},
    };
    for (const named_place& c : cases) {
        SCOPED_TRACE(c.name);
        use_font(8, 8, 8, 2, Monospaced);
        C_CHAR = 0;
        // The moves in the table are given from (0, 0), so each case has to start there.
        CURS_X = CURS_Y = 0;
        editor_dialog_run run = run_dialog(capture_at(c.move_x, c.move_y), GET_CHARACTER_FROM);
        ASSERT_FALSE(run.exhausted);
        EXPECT_EQ(CURS_X, c.x);
        EXPECT_EQ(CURS_Y, c.y);
        for (int r = 0; r < 8; ++r) {
            for (int col = 0; col < 8; ++col) {
                // Byte (y + r) * 320 + x + col of the picture: columns past
                // 319 are the next row's first ones; past row 199, 0.
                const int at = (c.y + r) * 320 + c.x + col;
                // With the box at (316, 196), row 0 column 4 is byte 63040, pixel (0, 197), which
                // is 145. Row 3 column 4 is byte 64000, the first one past the end, so 0. From
                // (320, 200) the first byte is already 64320, and the whole glyph is 0.
                const uint8_t want = at < 64000 ? never_zero(at % 320, at / 320) : 0;
                EXPECT_EQ(F.character[r * 8 + col], want) << r << "," << col;
            }
        }
    }
}

TEST_F(Import, AWorkingCopyWithoutThatCharacterTouchesNoByte) {
    const std::string dir = enter_temp_dir("import-no-glyph");
    write_pcx(dir + "/pic.pcx", [](int, int) { return uint8_t(5); });
    struct named_font {
        const char* name;
        uint8_t bpp;
        int16_t count, c_char;
    };
    // In the last case glyph 5 would begin at byte 40, while two 8x8 glyphs at 1 bit have a block
    // of only 17 bytes.
    const named_font cases[] = {
        {"no characters, 1 bit", 1, 0, 0},
        {"no characters, 8 bits", 8, 0, 0},
        {"current character past the last", 1, 2, 5},
    };
    for (const named_font& c : cases) {
        SCOPED_TRACE(c.name);
        use_font(8, 8, c.bpp, c.count, Monospaced);
        C_CHAR = c.c_char;
        const std::vector<uint8_t> before = block_of(F);
        editor_dialog_run run = run_dialog(capture_at(8, 8), GET_CHARACTER_FROM);
        ASSERT_FALSE(run.exhausted);
        EXPECT_EQ(block_of(F), before);
        EXPECT_EQ(block_of(FONT.font), before);
    }
}

TEST_F(Import, AMissingPictureShowsItsMessageAndChangesNothing) {
    enter_temp_dir("import-missing");  // holds no kvxfont.pcx either
    const kvx_only_current_folder only_here;
    const std::vector<uint8_t> before = block_of(F);
    const auto palette_before = kvx_dac_now();
    const uint32_t blocks_before = pc_memory_blocks_in_use();
    for (const char* typed : {"nothing-here.pcx", ""}) {
        SCOPED_TRACE(typed);
        editor_dialog_run run = run_dialog(headless_script().line(typed).mark("error").key('q'), GET_CHARACTER_FROM);
        ASSERT_FALSE(run.exhausted);
        EXPECT_EQ(run.events_left, 0u);
        EXPECT_EQ(run.marks["error"].mode, 0x03);
        EXPECT_EQ(run.marks["error"].rows[0], "Error: Cannot open file.  Press any key...");
        EXPECT_EQ(block_of(F), before);
        EXPECT_EQ(pc_video_mode(), 0x13);
        EXPECT_TRUE(editor_same_palette(kvx_dac_now(), palette_before));
        EXPECT_EQ(pc_memory_blocks_in_use(), blocks_before);
    }
}

TEST_F(Import, ALongPathAtThePromptOpensThatPicture) {
    const std::string dir = enter_temp_dir("import-long");
    std::string sub = "pictures-kept-in-a-folder-with-a-long-name";
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    const std::string path = sub + "/a-picture-whose-name-is-longer-than-thirteen.pcx";
    write_pcx(path, [](int, int) { return uint8_t(3); });
    // A decoy at the first 31 characters of the path, which end before the slash and so name a
    // file in the current folder. A name cut to that length would open this blank picture and give
    // 64 dots.
    write_pcx(path.substr(0, 31), [](int, int) { return uint8_t(0); });
    editor_dialog_run run = run_dialog(capture_at(0, 0, path), GET_CHARACTER_FROM);
    ASSERT_FALSE(run.exhausted);
    // Every pixel of the right picture is 3, so each of the 64 bits must be set.
    EXPECT_EQ(glyph_bits(F.character, 0, 8, 8), std::string(64, '#'));
}
