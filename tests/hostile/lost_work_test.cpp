// Work that must not be lost, found by the monkey test and kept here as
// plain cases:
//   - a save beyond the host's file-size limit (ulimit -f) ended the whole
//     program through SIGXFSZ, and the font being edited with it; now the
//     save fails, the old file stays and the font stays in the editor;
//   - an import with just enough memory for the picture left FONT without
//     the imported glyph (its copy of F found no room beside the picture),
//     so the preview and the test line showed the old glyph;
//   - a new font that fitted into memory once but not twice was accepted:
//     F took it, FONT's copy failed and kept the old font, and the next save
//     wrote the old font and reported success. Now such a shape is refused,
//     and a save whose copy into FONT fails reports the save error;
//   - with less free memory than the font's size, every paint left FONT
//     behind F: copying F into FONT took a second set of blocks before it
//     gave back the first. A copy of the same shape now needs no memory;
//   - a font loaded from a file, or the built-in one, with no room left for
//     the working copy beside it, left F empty while FONT held the new font.
//     Now the editor keeps the font it had (the load says it could not).
// Each case runs in a process of its own (CTest runs every case alone), so
// SIGXFSZ has its default action as at program start.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "KVXMAKER.h"
#include "editor_fixture.h"
#include "headless_host.h"
#include "hostile_support.h"
#include "pc_memory.h"
#include "pc_mouse.h"
#include "pc_video.h"
#include "test_paths.h"

namespace {

// A limit on the size of the files this process writes, for one scope.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        struct rlimit limit = {bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~file_size_limit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    struct rlimit old_;
};

size_t files_in(const std::string& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

// The editor in its loop, as MAIN starts it, with the built-in font at
// `bpp` bits per pixel in F and FONT, on the graphics screen.
void start_editing(int bits_per_pixel) {
    editor_test_reset();
    if (bits_per_pixel != 1) editor_start_with_font(editor_owned_font::built_in(bits_per_pixel).f);
    editor_open();
}

// Runs `dialog` on `script`, which must end it. With `seen`, each mark of
// the script adds the text screen's first `rows` rows to it.
void run_dialog(const headless_script& script, void (*dialog)(), std::string* seen = nullptr, int rows = 1) {
    headless_options o;
    o.throw_on_exhausted = true;
    if (seen != nullptr) {
        o.on_mark = [seen, rows](const std::string&) {
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < pc_text_cols; ++c) *seen += static_cast<char>(pc_text_screen[r][c].ch);
        };
    }
    headless_install(script, o);
    try {
        dialog();
    } catch (const headless_script_exhausted&) {
        std::string screen;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < pc_text_cols; ++c) screen += static_cast<char>(pc_text_screen[r][c].ch);
            screen += '\n';
        }
        ADD_FAILURE() << "the dialog still waited for input (" << headless_events_left()
                      << " events left, mode " << int(pc_video_mode()) << "); the text screen:\n" << screen;
    }
}

class LostWork : public ::testing::Test {
protected:
    void SetUp() override { std::signal(SIGXFSZ, SIG_DFL); }
    void TearDown() override { editor_test_reset(); }
};

TEST_F(LostWork, SaveBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
    const std::string dir = kvx_temp_dir("save-limit");
    const std::string path = dir + "/font.kvx";
    Lettra small(nullptr);
    ASSERT_EQ(small.Save(path.c_str()), 1);
    const std::vector<uint8_t> old_bytes = hostile_read(path);

    Lettra big(nullptr);
    big.Load(nullptr, 8, 0x0F01);  // a file of 16395 bytes
    {
        file_size_limit limit(4096);
        EXPECT_EQ(big.Save(path.c_str()), 0);
    }
    EXPECT_EQ(hostile_read(path), old_bytes) << "the file that was there is changed";
    EXPECT_EQ(files_in(dir), 1u) << "a partial file was left beside it";
    EXPECT_EQ(big.Save((dir + "/elsewhere.kvx").c_str()), 1) << "the font is no longer there to save";
    Lettra back((dir + "/elsewhere.kvx").c_str());
    EXPECT_EQ(hostile_font_difference(back.font, big.font), "");
}

TEST_F(LostWork, EditorShowsTheSaveErrorAndKeepsTheFontBeyondTheLimit) {
    const std::string dir = kvx_temp_dir("editor-save-limit");
    const std::string path = dir + "/font.kvx";
    Lettra small(nullptr);
    ASSERT_EQ(small.Save(path.c_str()), 1);
    const std::vector<uint8_t> old_bytes = hostile_read(path);

    start_editing(8);
    Lettra edited(nullptr);
    edited.Create(&F);
    std::string error_row;
    headless_script script;
    // Y: replace the file that is there.
    script.line(path).key('y').mark("error").key('x').key(13);
    {
        file_size_limit limit(4096);
        run_dialog(script, SAVE_FONT, &error_row);
    }
    EXPECT_EQ(error_row.substr(0, 40), "Error: Cannot open file. Press return...");
    EXPECT_EQ(hostile_read(path), old_bytes);
    EXPECT_EQ(files_in(dir), 1u);
    EXPECT_EQ(hostile_font_difference(F, edited.font), "") << "the working copy lost the font";
    EXPECT_EQ(hostile_font_difference(FONT.font, edited.font), "") << "FONT lost the font";
    EXPECT_EQ(pc_video_mode(), 0x13);
}

TEST_F(LostWork, ImportWithRoomForThePictureOnlyStillReachesFont) {
    start_editing(1);
    // The picture's 64001 bytes fit, a second 2049-byte glyph block beside
    // them does not.
    pc_memory_set_free(64001 + 1500);
    headless_script script;
    script.line(kvx_source_path("tests/hostile/seeds/pcx/row_stripes.pcx"))
        .idle(2)
        .press(pc_mouse_left)
        .release(pc_mouse_left)
        .idle(1);  // the poll that reads the motion after the release
    run_dialog(script, GET_CHARACTER_FROM);
    // Rows of the picture have their row number as colour: row 0 clear,
    // rows 1-7 set, at the capture box's place (0, 0).
    ASSERT_NE(F.character, nullptr);
    EXPECT_EQ(F.character[0], 0x00);
    for (int row = 1; row < 8; ++row) EXPECT_EQ(F.character[row], 0xFF) << "row " << row;
    EXPECT_EQ(hostile_font_difference(F, FONT.font), "") << "FONT does not show the imported glyph";
}

TEST_F(LostWork, PaintWithLessMemoryThanTheFontStillReachesFont) {
    start_editing(8);  // 16385 bytes of glyphs, held twice
    FORECOLOR = 200;
    pc_memory_set_free(1000);
    headless_script script;
    script.move(4, 4).press(pc_mouse_left).idle(1).release(pc_mouse_left).idle(1);
    run_dialog(script, [] {
        GET_TASK();  // the move
        GET_TASK();  // the press paints cell (1, 1)
    });
    EXPECT_EQ(F.character[9], 200) << "the cell was not painted in F";
    EXPECT_EQ(hostile_font_difference(F, FONT.font), "") << "FONT does not show the painted cell";
}

TEST_F(LostWork, NewFontThatFitsOnlyOnceIsRefused) {
    start_editing(1);
    // F's 2049 bytes go back at the start of the dialog: 40000 free then, a
    // 16x16 8-bit font of 127 glyphs (32513 bytes) fits once, not twice.
    pc_memory_set_free(40000 - 2049);
    std::string refusal;
    headless_script script;
    for (const char* answer : {"16", "16", "8", "127", "0", "1", "0", "0"}) script.line(answer);
    script.mark("refused").key(' ');
    for (const char* answer : {"8", "8", "1", "10", "0", "1", "0", "0"}) script.line(answer);
    run_dialog(script, CREATE_NEW_FONT, &refusal, pc_text_rows);
    EXPECT_NE(refusal.find("I'm sorry, but you do not have enough memory"), std::string::npos)
        << "the shape that fits once was not refused";
    EXPECT_EQ(F.h.width, 8);
    EXPECT_EQ(F.h.character_num, 10);
    EXPECT_EQ(hostile_font_difference(F, FONT.font), "") << "FONT does not hold the new font";
}

TEST_F(LostWork, SaveWhoseCopyIntoFontFailsWritesNothing) {
    const std::string dir = kvx_temp_dir("save-stale");
    const std::string path = dir + "/font.kvx";
    Lettra small(nullptr);
    ASSERT_EQ(small.Save(path.c_str()), 1);
    const std::vector<uint8_t> old_bytes = hostile_read(path);

    // F holds a font of another shape than FONT's, and there is no memory
    // for FONT to take a copy of it.
    start_editing(1);
    DELETE_TEMP_FONT(&F);
    Lettra eight(nullptr);
    eight.Load(nullptr, 8, 0x0F01);
    eight.Retrieve(&F);
    pc_memory_set_free(1000);
    std::string error_row;
    headless_script script;
    script.line(path).key('y').mark("error").key(13);
    run_dialog(script, SAVE_FONT, &error_row);
    EXPECT_EQ(error_row.substr(0, 58), "Error: Not enough memory to save the font. Press return...");
    EXPECT_EQ(hostile_read(path), old_bytes) << "another font than the one edited was written";
    EXPECT_EQ(hostile_font_difference(F, eight.font), "") << "the working copy lost the font";
}

// Room for FONT to read a 16385-byte glyph block, not for F's copy of it.
constexpr uint32_t room_for_one_8bit_font = 20000;

TEST_F(LostWork, LoadWithNoRoomForTheWorkingCopyKeepsTheFont) {
    const std::string dir = kvx_temp_dir("load-no-room");
    const std::string path = dir + "/eight.kvx";
    Lettra eight(nullptr);
    eight.Load(nullptr, 8, 0x0F01);
    ASSERT_EQ(eight.Save(path.c_str()), 1);

    start_editing(1);
    C_CHAR = 40;
    Lettra before(nullptr);
    before.Create(&F);
    pc_memory_set_free(room_for_one_8bit_font);
    std::string error_row;
    headless_script script;
    script.line(path).mark("error").key('x');
    run_dialog(script, LOAD_FONT, &error_row);
    EXPECT_EQ(error_row.substr(0, 54), "Error: Not enough memory for this font. Press a key...");
    EXPECT_EQ(hostile_font_difference(F, before.font), "") << "the working copy lost its font";
    EXPECT_EQ(hostile_font_difference(FONT.font, F), "") << "FONT and F parted";
    EXPECT_EQ(C_CHAR, 40);
}

TEST_F(LostWork, DefaultFontWithNoRoomForTheWorkingCopyKeepsTheFont) {
    start_editing(1);
    Lettra before(nullptr);
    before.Create(&F);
    pc_memory_set_free(room_for_one_8bit_font);
    run_dialog(headless_script().line("8").line("1").key(' '), editor_default_font);
    EXPECT_EQ(hostile_font_difference(F, before.font), "") << "the working copy lost its font";
    EXPECT_EQ(hostile_font_difference(FONT.font, F), "") << "FONT and F parted";
}

}  // namespace
