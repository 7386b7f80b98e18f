// The demo from end to end on the headless machine, run in a folder of its
// own: the screen while it waits for the key, the mode it leaves, its status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "KVX_USE.h"
#include "font_fixture.h"
#include "naples_text.h"
#include "frame_check.h"
#include "headless_host.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_memory.h"
#include "pc_video.h"
#include "test_paths.h"
#include "yaff_format.h"

int MAIN();

namespace fs = std::filesystem;

namespace {

class Demo : public ::testing::Test {
protected:
    void SetUp() override {
        pc_memory_set_free(pc_memory_budget);
        pc_key_clear();
        dir = kvx_temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        old_dir = fs::current_path();
        fs::current_path(dir);
        blocks_at_start = pc_memory_blocks_in_use();
    }
    void TearDown() override {
        fs::current_path(old_dir);
        std::error_code ec;
        fs::remove_all(dir, ec);
        pc_key_clear();
    }

    // Runs the demo with `script` after a mark named "shown"; returns its status.
    int run(const headless_script& keys) {
        headless_script script;
        script.mark("shown").append(keys);
        headless_options options;
        options.throw_on_exhausted = true;
        options.on_mark = [this](const std::string&) {
            shown = kvx_screen_frame();
            mode_shown = pc_video_mode();
            marked = true;
        };
        headless_install(script, options);
        return MAIN();
    }

    // What the demo must leave behind whatever the font.
    void expect_clean_end(int status) {
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(marked) << "the demo never waited for a key";
        EXPECT_EQ(mode_shown, 0x13);
        EXPECT_EQ(pc_video_mode(), 0x03);
        EXPECT_EQ(headless_events_left(), 0u);
        EXPECT_EQ(pc_memory_blocks_in_use(), blocks_at_start) << "the font's blocks were not freed";
        // It prints nothing: the text screen is as the mode set left it.
        for (int row = 0; row < pc_text_rows; ++row) {
            for (int col = 0; col < pc_text_cols; ++col) {
                ASSERT_EQ(pc_text_screen[row][col].ch, ' ') << "text at " << col << ", " << row;
            }
        }
    }

    std::string dir;
    fs::path old_dir;
    uint32_t blocks_at_start = 0;
    kvx_frame shown;
    uint8_t mode_shown = 0;
    bool marked = false;
};

}  // namespace

TEST_F(Demo, ShowsHelloWorldInNaplesUntilAKey) {
    fs::copy_file(kvx_share_path("naples.kvx"), "naples.kvx");
    const int status = run(headless_script().key('q'));
    const kvx_frame expected = kvx_naples_text("Hello World!", 15);
    EXPECT_TRUE(kvx_frames_equal("demo_hello_world", expected, shown));
    EXPECT_GT(std::count(expected.pixels.begin(), expected.pixels.end(), 15), 100);
    expect_clean_end(status);
}

// From a folder without the font, it is found in the data folders: here
// the build's share/, the test running from the build tree; or where
// KVX_DATA says.
TEST_F(Demo, FindsTheFontInTheDataFoldersFromAnyFolder) {
    const kvx_frame expected = kvx_naples_text("Hello World!", 15);
    {
        const kvx_scoped_env no_override("KVX_DATA", nullptr);
        const int status = run(headless_script().key('q'));
        EXPECT_TRUE(kvx_frames_equal("demo_from_any_folder", expected, shown));
        expect_clean_end(status);
    }
    fs::create_directories("data");
    fs::copy_file(kvx_share_path("naples.kvx"), "data/naples.kvx");
    const kvx_scoped_env override_folder("KVX_DATA", (dir + "/data").c_str());
    marked = false;
    const int status = run(headless_script().key('q'));
    EXPECT_TRUE(kvx_frames_equal("demo_from_kvx_data", expected, shown));
    expect_clean_end(status);
}

TEST_F(Demo, WithoutTheFontItStillWaitsAndEnds) {
    const kvx_only_current_folder only_here;
    const int status = run(headless_script().key(' '));
    EXPECT_TRUE(kvx_frames_equal("demo_no_font", kvx_frame{}, shown));
    expect_clean_end(status);
}

TEST_F(Demo, ADamagedFontIsLikeNoFont) {
    std::vector<uint8_t> bytes = kvx_read_file(kvx_share_path("naples.kvx"));
    ASSERT_GT(bytes.size(), 100u);
    bytes.resize(bytes.size() - 1);  // one byte short
    kvx_write_file("naples.kvx", bytes);
    const int status = run(headless_script().key(13));
    EXPECT_TRUE(kvx_frames_equal("demo_damaged_font", kvx_frame{}, shown));
    expect_clean_end(status);
}

TEST_F(Demo, AnExtendedKeyEndsTheWait) {
    fs::copy_file(kvx_share_path("naples.kvx"), "naples.kvx");
    const int status = run(headless_script().extended(pc_scan::f1));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pc_video_mode(), 0x03);
    EXPECT_TRUE(marked);
}

// A font spaced by its own table: "Hello World!" in a 3x3 font whose table
// gives every code its own advance.
TEST_F(Demo, AFontWithItsOwnAdvancesIsSpacedByThem) {
    std::vector<std::vector<std::string>> pics(128, {"...", "...", "..."});
    std::vector<uint8_t> table(128, 0);
    for (int c = 33; c < 128; ++c) {
        pics[size_t(c)] = {c % 2 ? "#.#" : "##.", ".#.", c % 3 ? "#.." : "..#"};
        table[size_t(c)] = uint8_t(2 + c % 5);
    }
    table[' '] = 9;
    kvx_test_font f = kvx_pictured_font(3, 3, 1, pics, Font_Defined_Space);
    f.table = table;
    kvx_write_file("naples.kvx", f.file_bytes());
    const int status = run(headless_script().key('x'));
    kvx_frame expected;
    int x = 0;
    for (unsigned char ch : std::string("Hello World!")) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (pics[ch][size_t(row)][size_t(col)] == '#') expected.at(x + col, row) = 15;
            }
        }
        x += table[ch];
    }
    EXPECT_TRUE(kvx_frames_equal("demo_kern4", expected, shown));
    expect_clean_end(status);
}

// An 8-bit font puts its own values, and its clear pixels leave the screen black.
TEST_F(Demo, AnEightBitFontShowsItsOwnValues) {
    std::vector<std::vector<std::string>> pics(128, {"..", ".."});
    pics['H'] = {"1.", ".2"};
    pics['e'] = {"3.", ".."};
    kvx_test_font f = kvx_pictured_font(2, 2, 8, pics, Monospaced, 0);
    kvx_write_file("naples.kvx", f.file_bytes());
    const int status = run(headless_script().key('x'));
    kvx_frame expected;
    expected.at(0, 0) = kvx_picture_value('1', 0);
    expected.at(1, 1) = kvx_picture_value('2', 0);
    expected.at(3, 0) = kvx_picture_value('3', 0);
    EXPECT_TRUE(kvx_frames_equal("demo_8bit", expected, shown));
    expect_clean_end(status);
}
