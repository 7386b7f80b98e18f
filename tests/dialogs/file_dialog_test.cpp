// Saving and loading fonts: the prompts, the file's bytes, the error
// screens and their keys, and long paths.
#include <sys/stat.h>

#include "dialog_fixture.h"
#include "kvx_record.h"
#include "pc_dac.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_memory.h"
#include "pc_video.h"

namespace {

// A font record as its file would hold it: the bytes the tests compare.
std::vector<uint8_t> font_image(const KVX_Font& f) {
    // The eight header bytes come in file order, with character_num split low byte first: 256
    // characters give 0, 1.
    std::vector<uint8_t> b = {f.h.version,
                              f.h.height,
                              f.h.width,
                              f.h.bits_per_pixel,
                              uint8_t(f.h.character_num & 0xFF),
                              uint8_t((f.h.character_num >> 8) & 0xFF),
                              f.h.clear_pixel,
                              f.k.kern};
    // The advance table, one byte per character, belongs to the image only with this spacing; with
    // any other, the glyph block follows the header directly.
    if (f.k.kern == Font_Defined_Space && f.k.kern_string != nullptr) {
        b.insert(b.end(), f.k.kern_string, f.k.kern_string + f.h.character_num);
    }
    if (f.character != nullptr) b.insert(b.end(), f.character, f.character + kvx_glyph_block_bytes(f.h));
    b.push_back(f.palette.color_num);
    b.push_back(f.palette.color_offset);
    // The two palette bytes above are always written, even for a font without colours; a null
    // colour table adds no entries, whatever color_num says.
    for (int i = 0; f.palette.color != nullptr && i < f.palette.color_num; ++i) {
        b.push_back(f.palette.color[i].red);
        b.push_back(f.palette.color[i].green);
        b.push_back(f.palette.color[i].blue);
    }
    return b;
}

void set_register(int i, uint8_t r, uint8_t g, uint8_t b) {
    RGB_color_typ c{r, g, b};
    SET_PALETTE_REGISTER(int16_t(i), &c);
}

// A path, relative to the current folder, well past DOS's 13 characters and
// the old 32-byte buffers.
std::string long_path(const std::string& file) {
    // Both folders are made in the current folder, so a test enters its temporary folder first.
    // mkdir makes one level at a time, hence the two calls. The folders take 57 and 56 characters;
    // with a slash and the tests' 31-character file name the path is 145 long.
    std::string sub = "a-folder-whose-name-alone-is-longer-than-thirty-two-bytes";
    mkdir(sub.c_str(), 0755);
    sub += "/and-one-more-level-to-pass-one-hundred-and-twenty-eight";
    mkdir(sub.c_str(), 0755);
    return sub + "/" + file;
}

}  // namespace

using FileDialog = EditorDialog;

TEST_F(FileDialog, SaveWritesTheWorkingCopyWithTheScreenColoursOfItsRange) {
    const std::string dir = enter_temp_dir("save-bytes");
    // 5 wide, 3 high, 1 bit, 4 characters with their own advances, three
    // colours from register 254 on, so the range wraps to register 0.
    use_font(3, 5, 1, 4, Font_Defined_Space, 3, 254);
    F.h.version = 7;
    F.h.clear_pixel = 9;
    for (int i = 0; i < 4; ++i) F.k.kern_string[i] = uint8_t(5 + i);
    // F was changed directly above, so FONT is made again from it before the command runs.
    FONT.Create(&F);
    set_register(254, 1, 2, 3);
    set_register(255, 4, 5, 6);
    set_register(0, 7, 8, 9);
    const auto palette_before = kvx_dac_now();
    // Any values but -1 will do here: the checks at the end expect -1, which shows that the
    // command itself reset both.
    OMX = 12;
    OMY = 34;

    editor_dialog_run run = run_dialog(headless_script().mark("prompt").line("font.kvx"), SAVE_FONT);

    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(run.marks["prompt"].mode, 0x03);
    EXPECT_EQ(run.marks["prompt"].rows[0], "Enter file to save:");
    const std::vector<uint8_t> expected = {
        7, 3, 5, 1, 4, 0, 9, 4,          // header: version .. kern
        5, 6, 7, 8,                      // advances
        0, 1, 2, 3, 4, 5, 6, 7,          // glyph block: 3*5*4/8 + 1 = 8 bytes
        3, 254, 1, 2, 3, 4, 5, 6, 7, 8, 9};  // registers 254, 255, 0
    EXPECT_EQ(kvx_read_file(dir + "/font.kvx"), expected);
    // The colours in the registers must have reached the working copy and FONT too, not just the
    // file, so all three are held against the same bytes.
    EXPECT_EQ(font_image(F), expected);
    EXPECT_EQ(font_image(FONT.font), expected);
    EXPECT_EQ(pc_video_mode(), 0x13);
    // The prompt ran in text mode, and setting a video mode loads default colours, so an unchanged
    // palette here means that the command put the old one back.
    EXPECT_TRUE(editor_same_palette(kvx_dac_now(), palette_before));
    EXPECT_EQ(OFC, 17);
    EXPECT_EQ(OMX, -1);
    EXPECT_EQ(OMY, -1);
}

TEST_F(FileDialog, SaveOfAFontWithoutColoursReadsNoRegister) {
    const std::string dir = enter_temp_dir("save-no-colours");
    editor_dialog_run run = run_dialog(headless_script().line("built-in.kvx"), SAVE_FONT);
    ASSERT_FALSE(run.exhausted);
    const std::vector<uint8_t> bytes = kvx_read_file(dir + "/built-in.kvx");
    // The glyph block's 2049 bytes are 256 characters of 8 by 8 at 1 bit, 2048 bytes, and the one
    // byte more that the block size formula adds. This spacing has no advance table in the file.
    ASSERT_EQ(bytes.size(), 2059u);  // 8 + 2049 + 2
    EXPECT_EQ(bytes[2057], 0);       // color_num
    EXPECT_EQ(bytes[2058], 0);       // color_offset
}

TEST_F(FileDialog, AFailedSaveShowsItsMessageAndLeavesOnlyOnReturn) {
    const std::string dir = enter_temp_dir("save-fails");
    struct named_name {
        const char* name;
        std::string typed;
    };
    // Three ways for the open to fail: no name at all, a path through a missing folder, and a path
    // that exists but is a folder and so can't be written as a file.
    const named_name cases[] = {
        {"empty name", ""},
        {"folder that does not exist", dir + "/no-such-folder/font.kvx"},
        {"a folder", dir},
    };
    for (const named_name& c : cases) {
        SCOPED_TRACE(c.name);
        const auto palette_before = kvx_dac_now();
        headless_script keys;
        // The script holds no Return after the error mark, so the run can only end by running out
        // of keys. That is why exhausted is expected to be true here, with the dialog still
        // waiting for a key.
        keys.line(c.typed).mark("error").key('x').key(' ').extended(pc_scan::f1).key(27).mark("still");
        // Without Return the message stays up, whatever else is pressed.
        editor_dialog_run waiting = run_dialog(keys, SAVE_FONT);
        EXPECT_TRUE(waiting.exhausted);
        EXPECT_TRUE(waiting.waiting_for_key);
        EXPECT_EQ(waiting.marks["error"].mode, 0x03);
        EXPECT_EQ(waiting.marks["error"].rows[0], "Error: Cannot open file. Press return...");
        EXPECT_EQ(waiting.marks["still"].rows[0], "Error: Cannot open file. Press return...");
        for (int r = 1; r < 25; ++r) EXPECT_EQ(waiting.marks["error"].rows[r], "") << r;

        // The first run stopped on the error screen, in text mode. The graphics mode and the
        // colours are put back by hand for the second run, the mode first, since setting it would
        // overwrite a palette restored earlier.
        SETMODE(0x13);
        RESTORE_PALETTE(palette_before.data());
        // The same failure again, now with a way out: x must be read and ignored and Return must
        // leave. No events left over shows that both were taken.
        editor_dialog_run left = run_dialog(headless_script().line(c.typed).key('x').key(13), SAVE_FONT);
        EXPECT_FALSE(left.exhausted);
        EXPECT_EQ(left.events_left, 0u);
        EXPECT_EQ(pc_video_mode(), 0x13);
        EXPECT_TRUE(editor_same_palette(kvx_dac_now(), palette_before));
        // FONT still follows the working copy.
        EXPECT_EQ(font_image(FONT.font), font_image(F));
    }
}

TEST_F(FileDialog, ANameBeyondAsciiIsRefusedWithItsMessageAndNothingWritten) {
    // What a German layout types for "grün": u-umlaut is code page 437's 81h.
    const std::string dir = enter_temp_dir("save-name");
    // A \x escape runs on for as long as hex digits follow. The n after 81 is not one, so the
    // first name holds the single byte 81h and then a plain n; a letter from a to f there would be
    // swallowed.
    const char* const typed[] = {"gr\x81n.kvx", "caf\x82"};
    for (const char* name : typed) {
        for (auto command : {SAVE_FONT, LOAD_FONT}) {
            SCOPED_TRACE(name);
            editor_dialog_run run = run_dialog(headless_script().line(name).mark("refused").key('x').key(13),
                                               command);
            EXPECT_FALSE(run.exhausted);
            EXPECT_EQ(run.marks["refused"].mode, 0x03);
            // This message stands on row 1, whereas a failed open shows its own on row 0.
            EXPECT_EQ(run.marks["refused"].rows[1], "Error: File names take ASCII letters, digits, spaces and signs. Press return...");
            EXPECT_EQ(pc_video_mode(), 0x13);
        }
        EXPECT_FALSE(kvx_file_exists(dir + "/" + name));
    }
    // Spaces and the browser's "(1)" are names like any other.
    ASSERT_FALSE(run_dialog(headless_script().line("my font (1).kvx"), SAVE_FONT).exhausted);
    EXPECT_EQ(kvx_read_file(dir + "/my font (1).kvx"), font_image(F));
}

TEST_F(FileDialog, ALongPathAtTheSavePromptWritesThatFile) {
    enter_temp_dir("save-long");
    const std::string path = long_path("a-font-file-named-at-length.kvx");
    // Guards the test itself: were the names in long_path shortened, the save could pass without
    // ever trying a path over 128 characters.
    ASSERT_GT(path.size(), 128u);
    editor_dialog_run run = run_dialog(headless_script().line(path), SAVE_FONT);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(kvx_read_file(path), font_image(F));
}

namespace {

// A 1-bit font of 2 characters, 4 wide and 2 high, 16 colours from register
// 32: entry i is (i, 63 - i, 2i).
std::vector<uint8_t> small_font_file() {
    std::vector<uint8_t> b = {3, 2, 4, 1, 2, 0, 0, 0,  // version 3, 2 high, 4 wide, 1 bit, 2 chars, kern 0
                              0x9F, 0x60};            // 2*4*2/8 + 1 = 3 bytes of glyphs
    // The third glyph byte: two characters of 4 by 2 pixels fill just 16 bits, the two bytes
    // above, and the size formula adds one more. The colour count and first register follow it.
    b.push_back(0x00);
    b.push_back(16);
    b.push_back(32);
    // The last entry is (15, 48, 30). Every value stays within the 0 to 63 that a VGA colour
    // register holds, so the load test can compare what it reads back with these bytes exactly.
    for (int i = 0; i < 16; ++i) {
        b.push_back(uint8_t(i));
        b.push_back(uint8_t(63 - i));
        b.push_back(uint8_t(2 * i));
    }
    return b;
}

}  // namespace

TEST_F(FileDialog, LoadMakesTheFileTheFontBeingEditedAndChangesOnlyItsRegisters) {
    const std::string dir = enter_temp_dir("load-good");
    kvx_write_file(dir + "/small.kvx", small_font_file());
    set_register(5, 1, 1, 1);  // the editor's own colours, kept outside the font's range
    // The font's 16 colours fill registers 32 to 47, so 48 is the first one past them and would
    // show a load that writes one entry too many.
    set_register(48, 2, 2, 2);
    const auto palette_before = kvx_dac_now();
    // Character 40 doesn't exist in the two-character font about to be loaded, so the load has to
    // move the current character back to 0.
    C_CHAR = 40;

    editor_dialog_run run = run_dialog(headless_script().mark("prompt").line("small.kvx"), LOAD_FONT);

    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(run.marks["prompt"].rows[0], "Enter the file to load:");
    EXPECT_EQ(font_image(F), small_font_file());
    EXPECT_EQ(font_image(FONT.font), small_font_file());
    EXPECT_EQ(C_CHAR, 0);
    const auto palette = kvx_dac_now();
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        if (i >= 32 && i < 48) {
            const int k = i - 32;
            EXPECT_EQ(palette[i].red, k);
            EXPECT_EQ(palette[i].green, 63 - k);
            EXPECT_EQ(palette[i].blue, 2 * k);
        } else {
            EXPECT_EQ(palette[i].red, palette_before[i].red);
            EXPECT_EQ(palette[i].green, palette_before[i].green);
            EXPECT_EQ(palette[i].blue, palette_before[i].blue);
        }
    }
    EXPECT_EQ(pc_video_mode(), 0x13);
    EXPECT_EQ(OMX, -1);
    EXPECT_EQ(OFC, 17);
}

TEST_F(FileDialog, AFailedLoadShowsItsMessageLeavesOnAnyKeyAndChangesNothing) {
    const std::string dir = enter_temp_dir("load-bad");
    std::vector<uint8_t> short_file = small_font_file();
    // Nine bytes are the whole header and the first of three glyph bytes, so the header reads well
    // and the failure comes only at the glyphs.
    short_file.resize(9);  // the glyph block cut short
    kvx_write_file(dir + "/short.kvx", short_file);
    std::vector<uint8_t> negative = small_font_file();
    // Byte 5 is the high byte of character_num and byte 4, the low one, stays 2: FF02h as a signed
    // 16-bit number is 65282 - 65536 = -254.
    negative[5] = 0xFF;  // character_num -254: outside the format
    kvx_write_file(dir + "/negative.kvx", negative);
    struct named_file {
        const char* name;
        const char* typed;
    };
    const named_file cases[] = {
        {"missing", "no-such.kvx"},
        {"empty name", ""},
        {"cut short", "short.kvx"},
        {"negative count", "negative.kvx"},
        {"a folder", "."},
    };
    for (const named_file& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new font with advances, glyphs and four colours, so the image
        // taken next covers every block a failed load could disturb. With 64 characters, the
        // current character 40 is a valid one.
        use_font(8, 8, 1, 64, Font_Defined_Space, 4, 10);
        const std::vector<uint8_t> before = font_image(F);
        // Equal bytes alone would not tell the old block from a new copy of it; keeping the
        // address lets the test check that the glyph block was not replaced.
        const uint8_t* glyphs = F.character;
        C_CHAR = 40;
        const auto palette_before = kvx_dac_now();

        editor_dialog_run run = run_dialog(headless_script().line(c.typed).mark("error").extended(pc_scan::f1),
                             LOAD_FONT);

        EXPECT_FALSE(run.exhausted);
        EXPECT_EQ(run.marks["error"].rows[0], "Error: Cannot open file. Press a key...");
        // One key leaves: an extended key's second code is still waiting.
        EXPECT_EQ(pc_key_count(), 1);
        // The code left over from F1 would otherwise be read as the first key at the next case's
        // prompt.
        pc_key_clear();
        EXPECT_EQ(font_image(F), before);
        EXPECT_EQ(F.character, glyphs);
        EXPECT_EQ(font_image(FONT.font), before);
        EXPECT_EQ(C_CHAR, 40);
        EXPECT_EQ(pc_video_mode(), 0x13);
        EXPECT_TRUE(editor_same_palette(kvx_dac_now(), palette_before));
    }
}

TEST_F(FileDialog, ALongPathAtTheLoadPromptReadsThatFile) {
    enter_temp_dir("load-long");
    const std::string path = long_path("a-font-file-named-at-length.kvx");
    kvx_write_file(path, small_font_file());
    // The name cut to 13 characters or to 31 would open another file.
    kvx_write_file(path.substr(0, 13), {1, 2, 3});
    // Both cuts fall inside the first folder's 57-character name, so they contain no slash and
    // make plain files beside that folder. Their three bytes are less than a header, so a load
    // that opened one could not give the font expected below.
    kvx_write_file(path.substr(0, 31), {1, 2, 3});
    editor_dialog_run run = run_dialog(headless_script().line(path), LOAD_FONT);
    ASSERT_FALSE(run.exhausted);
    EXPECT_EQ(font_image(F), small_font_file());
}
