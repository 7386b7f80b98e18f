// The headless host: its script, the order in which events reach a program,
// and a program that waits on a used-up script ending at once.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "headless_host.h"
#include "pc_console.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_mouse.h"
#include "pc_dac.h"
#include "pc_png.h"
#include "pc_render.h"
#include "pc_video.h"
#include "test_paths.h"

namespace {

TEST(HeadlessScript, ParsesEveryKindOfEvent) {
    headless_script s;
    std::string error;
    ASSERT_TRUE(headless_script::parse(
        "# a comment\nkey a\nkey Return\nkey F1\nkey 0x41\ntext hi there\nline ok\n"
        "move 5 -3\npress left\nrelease right\nidle 4\nmark first\n",
        &s, &error))
        << error;
    const auto& e = s.events();
    // Twelve lines give eleven events, as the comment line yields none. The size is asserted
    // because the checks below index up to 10.
    ASSERT_EQ(e.size(), 11u);
    EXPECT_EQ(e[0].codes, std::vector<uint8_t>{'a'});
    EXPECT_EQ(e[1].codes, std::vector<uint8_t>{13});
    // F1 has no character code, so it takes two codes, a zero and then its scan code, just as DOS
    // getch returns it in two calls.
    EXPECT_EQ(e[2].codes, (std::vector<uint8_t>{0, 0x3B}));
    EXPECT_EQ(e[3].codes, std::vector<uint8_t>{0x41});
    // The rest of the line, inner space included, becomes the codes of one event.
    EXPECT_EQ(std::string(e[4].codes.begin(), e[4].codes.end()), "hi there");
    EXPECT_EQ(std::string(e[5].codes.begin(), e[5].codes.end()), "ok\r");
    EXPECT_EQ(e[6].dx, 5);
    EXPECT_EQ(e[6].dy, -3);
    EXPECT_EQ(e[7].kind, headless_event::button_down);
    EXPECT_EQ(e[8].button, pc_mouse_right);
    EXPECT_EQ(e[9].count, 4);
    EXPECT_EQ(e[10].name, "first");
}

TEST(HeadlessScript, NamesTheLineOfAnError) {
    headless_script s;
    std::string error;
    EXPECT_FALSE(headless_script::parse("key a\nmove 1\n", &s, &error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_FALSE(headless_script::parse("key Nonesuch\n", &s, &error));
    EXPECT_FALSE(headless_script::parse("press thumb\n", &s, &error));
    EXPECT_FALSE(headless_script::parse("jump\n", &s, &error));
}

// What a polling loop sees in each pass: buttons, motion, key.
struct pass {
    uint16_t buttons;
    int16_t dx, dy;
    // The code from getch, or -1 when no key was waiting.
    int key;
};

// Reading the motion counters also resets them, so each pass gets only the motion since the last
// one and the caller can add them up. kbhit guards getch, which would otherwise wait for a key.
pass poll_once() {
    pass p{};
    p.buttons = mouse_get_button_status();
    mouse_read_motion_counters(&p.dx, &p.dy);
    p.key = kbhit() ? getch() : -1;
    return p;
}

// Keyboard and mouse state is shared by the whole process, so leftovers from earlier tests are
// cleared before the script is installed.
TEST(HeadlessOrder, AButtonHeldOverMovesIsSeenHeldInEveryPass) {
    pc_key_clear();
    pc_mouse_reset();
    headless_options options;
    options.throw_on_exhausted = true;
    headless_install(
        headless_script().press(pc_mouse_left).move(3, 0).move(0, 2).release(pc_mouse_left).key('q'),
        options);
    int moves_held = 0, total_dx = 0, total_dy = 0;
    bool released_seen = false;
    // The limit makes a lost 'q' fail the checks below instead of looping on.
    for (int i = 0; i < 50; ++i) {
        pass p = poll_once();
        total_dx += p.dx;
        total_dy += p.dy;
        // The two moves must arrive in separate passes with the button still down. Merged into one
        // pass they would give the same totals, 3 and 2, but a count of 1.
        if ((p.dx || p.dy) && p.buttons == pc_mouse_left) ++moves_held;
        if (p.key == 'q') {
            // The release stands before the key in the script, so the pass that gets 'q' must
            // already read the buttons as 0.
            released_seen = p.buttons == 0;
            break;
        }
    }
    EXPECT_EQ(moves_held, 2);
    EXPECT_EQ(total_dx, 3);
    EXPECT_EQ(total_dy, 2);
    EXPECT_TRUE(released_seen);
}

TEST(HeadlessOrder, MarksRunWhereTheyStand) {
    pc_key_clear();
    std::vector<std::string> seen;
    headless_options options;
    options.throw_on_exhausted = true;
    // The callback refers to the local vector, so the vector has to live as long as the script can
    // still be advanced.
    options.on_mark = [&](const std::string& name) {
        seen.push_back(name + ":" + std::to_string(pc_key_count()));
    };
    headless_install(headless_script().key('a').mark("after-a").key('b'), options);
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(getch(), 'b');
    ASSERT_EQ(seen.size(), 1u);
    // When the mark runs, 'a' has been taken and 'b' is not yet queued, hence 0; queuing 'b' ahead
    // of the mark would give 1.
    EXPECT_EQ(seen[0], "after-a:0");
}

TEST(HeadlessOrder, AUsedUpScriptThrowsForInProcessTests) {
    pc_key_clear();
    headless_options options;
    options.throw_on_exhausted = true;
    headless_install(headless_script().key('a'), options);
    EXPECT_EQ(getch(), 'a');
    try {
        getch();
        // Reached only if getch returns, since the expected exception jumps over it.
        FAIL() << "getch returned without input";
    } catch (const headless_script_exhausted& e) {
        EXPECT_TRUE(e.waiting_for_key);
    }
    // A poller ends too, after the stall limit at most.
    headless_install(headless_script(), options);
    // The loop has no exit of its own, because kbhit may rightly return 0 any number of times;
    // only the exception ends it.
    EXPECT_THROW(
        {
            for (;;) kbhit();
        },
        headless_script_exhausted);
}

// The status is the exit code, or -1 when the program did not exit normally, for example when a
// signal ended it.
struct conv_run_result {
    int status;
    std::string out;
};

// The arguments go through the shell unquoted, so a path containing spaces would be split.
conv_run_result run_program(const std::string& args) {
    // Error output is joined to standard output because popen reads only the latter, and the tests
    // look for messages in both.
    std::string cmd = std::string(WAIT_FOR_KEY_PROGRAM) + " " + args + " 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 256> buf;
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    // The output is read to its end first, so the program cannot stall on a full pipe while pclose
    // waits for it.
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// /dev/null serves as an empty script. A separate process is used because here the host ends the
// program, with status 3, instead of throwing.
TEST(HeadlessProgram, WaitingOnAnExhaustedScriptFailsFastWithAMessage) {
    conv_run_result r = run_program("--script /dev/null");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("script is used up while the program waits for a key"), std::string::npos)
        << r.out;
}

TEST(HeadlessProgram, RunsAScriptAndWritesTheFinalScreen) {
    std::string dir = kvx_temp_dir("headless-program");
    std::string script = dir + "/script.txt";
    kvx_write_text(script, "key F1\n");
    conv_run_result r = run_program("--script " + script + " --final-png " + dir + "/final.png");
    EXPECT_EQ(r.status, 0) << r.out;
    // The 0 is the first of the two codes that F1 delivers.
    EXPECT_NE(r.out.find("key 0"), std::string::npos) << r.out;
    pc_rgb_image image;
    ASSERT_TRUE(pc_png_read_rgb(dir + "/final.png", &image));
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 200);
    // Pixel 0 holds index 4: red (42, 0, 0) through the default DAC.
    EXPECT_EQ(image.rgb[0], 170);
    EXPECT_EQ(image.rgb[1], 0);
    // Pixels take three bytes each, so index 3 is the red of the second pixel, which shows that
    // the red does not spread.
    EXPECT_EQ(image.rgb[3], 0);
}

TEST(HeadlessProgram, ABadScriptIsRefusedWithItsLine) {
    std::string dir = kvx_temp_dir("headless-bad-script");
    std::string script = dir + "/script.txt";
    kvx_write_text(script, "key a\nwiggle 3\n");
    conv_run_result r = run_program("--script " + script);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("line 2"), std::string::npos) << r.out;
}

TEST(HeadlessPng, TextModeIsDrawnWithTheRomSet) {
    bios_set_video_mode(0x03);
    pc_text_screen[0][0] = {'#', 0x1E};
    std::string dir = kvx_temp_dir("headless-png");
    ASSERT_TRUE(headless_write_png(dir + "/text.png"));
    pc_rgb_image image;
    ASSERT_TRUE(pc_png_read_rgb(dir + "/text.png", &image));
    // 80 columns of 8 pixels give 640, and 25 rows of 8 give 200.
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 200);
    pc_rgb_image direct;
    pc_render_text(&direct, 8, true);
    EXPECT_EQ(image.rgb, direct.rgb);
}

TEST(Render, TextCellsDrawnPartByPartEqualTheWholeScreen) {
    bios_set_video_mode(0x03);
    for (int row = 0; row < pc_text_rows; ++row) {
        for (int col = 0; col < pc_text_cols; ++col) {
            // The formulas vary character and attribute from cell to cell, so a misplaced block
            // shows. Many attributes have bit 7 set, which makes the blink argument matter: row
            // 24, column 79 gets 989 % 256 = 221, or 0xDD.
            pc_text_screen[row][col] = {static_cast<uint8_t>((row * 31 + col) % 256),
                                        static_cast<uint8_t>((row * 5 + col * 11) % 256)};
        }
    }
    // Positions count from 1, so the cursor sits in the last cell, inside a block that is cut off
    // at both edges.
    gotoxy(80, 25);
    for (bool blink : {true, false}) {
        for (int cell_height : {8, 16}) {
            pc_rgb_image whole, parts;
            pc_render_text(&whole, cell_height, blink);
            // Another screen first, then every cell again in uneven blocks.
            pc_render_graphics(&parts);
            for (int row = 0; row < pc_text_rows; row += 3) {
                // Neither 7 nor 3 divides the screen evenly: the last blocks start at column 77
                // and row 24 and would reach column 83 and row 26, so the drawing has to clip
                // them.
                for (int col = 0; col < pc_text_cols; col += 7) {
                    pc_render_text_cells(&parts, cell_height, blink, col, row, 7, 3);
                }
            }
            // Comparing inside EXPECT_TRUE keeps a failure from printing the images' bytes.
            EXPECT_TRUE(parts.rgb == whole.rgb) << "cell height " << cell_height << ", blink " << blink;
        }
    }
}

TEST(Render, SixBitLevelsExpandRounded) {
    // Adding 31, half of 63 rounded down, before the division rounds to the nearest level: for 42
    // it is (10710 + 31) / 63 = 170.
    for (int v = 0; v < 64; ++v) EXPECT_EQ(pc_dac_level_8(v), (v * 255 + 31) / 63) << v;
    EXPECT_EQ(pc_dac_level_8(21), 85);
    EXPECT_EQ(pc_dac_level_8(42), 170);
    EXPECT_EQ(pc_dac_level_8(63), 255);
}

}  // namespace
