// The window host on SDL's dummy driver: the picture it presents, read back
// from the window, against the frame through the DAC; mouse counts at two
// window sizes; the screenshot key; frame ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "pc_console.h"
#include "pc_dac.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_mouse.h"
#include "pc_video.h"
#include "pc_png.h"
#include "test_paths.h"
#include "window_fixture.h"
#include "window_host.h"

namespace {

// 6-bit level to 8 bits, worked out independently of the host's formula:
// the nearest of 256 steps (no level falls half-way).
uint8_t level8(int v) { return static_cast<uint8_t>(std::lround(v * 255.0 / 63.0)); }

// Registers with distinct red, green and blue, so that a swap shows.
void distinct_palette() {
    outportb(pc_dac_port_write_index, 0);
    for (int i = 0; i < 256; ++i) {
        outportb(pc_dac_port_data, static_cast<uint8_t>(i % 64));
        outportb(pc_dac_port_data, static_cast<uint8_t>((i * 7 + 5) % 64));
        outportb(pc_dac_port_data, static_cast<uint8_t>(63 - (i * 3) % 64));
    }
}

// A frame that is not symmetric in any direction, using every index.
void asymmetric_frame() {
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) pc_vga_memory[y * 320 + x] = static_cast<uint8_t>(x * 3 + y * 7 + (x * y) / 9);
    }
}

// The colour the monitor shows for frame pixel (x, y).
void expected_pixel(int x, int y, uint8_t rgb[3]) {
    const pc_dac_entry e = pc_dac_register(pc_vga_memory[y * 320 + x] & pc_dac_pixel_mask());
    rgb[0] = level8(e.red);
    rgb[1] = level8(e.green);
    rgb[2] = level8(e.blue);
}

// Compares the window with the frame blown up by the view's factors, black
// around it; names the first wrong pixel and writes both as PNGs.
::testing::AssertionResult window_shows_frame(const std::string& name, const pc_rgb_image& shown,
                                              const pc_view& v) {
    pc_rgb_image expected;
    expected.width = shown.width;
    expected.height = shown.height;
    expected.rgb.assign(shown.rgb.size(), 0);
    for (int y = v.y; y < v.y + v.h && y < shown.height; ++y) {
        for (int x = v.x; x < v.x + v.w && x < shown.width; ++x) {
            expected_pixel((x - v.x) / v.kx, (y - v.y) / v.ky, &expected.rgb[(size_t(y) * shown.width + x) * 3]);
        }
    }
    for (size_t i = 0; i < shown.rgb.size(); i += 3) {
        if (std::memcmp(&shown.rgb[i], &expected.rgb[i], 3) != 0) {
            pc_png_write_rgb(name + ".expected.png", expected);
            pc_png_write_rgb(name + ".actual.png", shown);
            const size_t p = i / 3;
            return ::testing::AssertionFailure()
                   << name << ": window pixel (" << p % shown.width << ", " << p / shown.width << ") is "
                   << int(shown.rgb[i]) << "," << int(shown.rgb[i + 1]) << "," << int(shown.rgb[i + 2])
                   << ", expected " << int(expected.rgb[i]) << "," << int(expected.rgb[i + 1]) << ","
                   << int(expected.rgb[i + 2]) << " (see " << name << ".*.png)";
        }
    }
    return ::testing::AssertionSuccess();
}

class Host : public WindowTest {};

// ---- The picture ----------------------------------------------------------

struct picture_case {
    const char* name;
    int width, height;
    uint8_t mask;
};
void PrintTo(const picture_case& c, std::ostream* os) { *os << c.name; }

const picture_case picture_cases[] = {
    {"first_size_4x5", 1280, 1000, 0xFF},
    {"letterboxed_2x2", 1000, 700, 0xFF},
    {"through_the_pixel_mask", 640, 400, 0x3C},
};

class Picture : public WindowTest, public ::testing::WithParamInterface<picture_case> {};

TEST_P(Picture, IsTheFrameThroughTheDac) {
    const picture_case& c = GetParam();
    open(c.width, c.height);
    bios_set_video_mode(0x13);
    distinct_palette();
    outportb(pc_dac_port_mask, c.mask);
    asymmetric_frame();
    show();
    const pc_view v = window_current_view();
    EXPECT_EQ(v.w, 320 * v.kx);
    EXPECT_EQ(v.h, 200 * v.ky);
    EXPECT_TRUE(window_shows_frame(c.name, read_back(), v));
}

INSTANTIATE_TEST_SUITE_P(Windows, Picture, ::testing::ValuesIn(picture_cases),
                         [](const ::testing::TestParamInfo<picture_case>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Host, EverySixBitLevelIsExpandedToTheNearestEightBitOne) {
    open(640, 400);
    bios_set_video_mode(0x13);
    // Register v holds (v, 63 - v, v / 2); column block v shows register v.
    outportb(pc_dac_port_write_index, 0);
    for (int v = 0; v < 64; ++v) {
        outportb(pc_dac_port_data, static_cast<uint8_t>(v));
        outportb(pc_dac_port_data, static_cast<uint8_t>(63 - v));
        outportb(pc_dac_port_data, static_cast<uint8_t>(v / 2));
    }
    for (int i = 0; i < pc_frame_bytes; ++i) pc_vga_memory[i] = static_cast<uint8_t>((i % 320) / 5);
    show();
    const pc_rgb_image shown = read_back();
    for (int v = 0; v < 64; ++v) {
        const uint8_t* p = &shown.rgb[size_t(v * 5 * 2) * 3];  // row 0, the block's first column
        EXPECT_EQ(p[0], level8(v)) << "level " << v;
        EXPECT_EQ(p[1], level8(63 - v)) << "level " << 63 - v;
        EXPECT_EQ(p[2], level8(v / 2)) << "level " << v / 2;
    }
    EXPECT_EQ(level8(11), 45);  // where (v << 2) | (v >> 4) would give 44
}

TEST_F(Host, TextModeShowsTheCellsWithBlinkAndCursorAtOnePixelEach) {
    open(640, 400);  // 2x2: the 640x400 cells one to one
    bios_set_video_mode(0x03);
    textattr(0x1E);
    cprintf("Save as:");
    textattr(0x8C);  // blinking light red on black
    cprintf(" blink ");
    pc_text_screen[24][79] = {'#', 0x70};
    gotoxy(3, 5);
    show();
    const pc_rgb_image shown = read_back();
    pc_rgb_image on, off;
    pc_render_text(&on, 16, true);
    pc_render_text(&off, 16, false);
    ASSERT_NE(on.rgb, off.rgb);
    ASSERT_EQ(shown.width, on.width);
    ASSERT_EQ(shown.height, on.height);
    EXPECT_TRUE(shown.rgb == on.rgb || shown.rgb == off.rgb) << "the window shows neither blink phase";
}

TEST_F(Host, TextModeFillsTheSameRectangleAsGraphics) {
    open(1280, 1000);
    const pc_view v = window_current_view();
    bios_set_video_mode(0x03);
    // Light grey cells in the four corners.
    for (auto [col, row] : {std::pair{0, 0}, {79, 0}, {0, 24}, {79, 24}}) pc_text_screen[row][col] = {' ', 0x70};
    gotoxy(40, 12);
    show();
    const pc_rgb_image shown = read_back();
    auto grey = [&](int x, int y) { return shown.rgb[(size_t(y) * shown.width + x) * 3] == 170; };
    EXPECT_TRUE(grey(v.x, v.y));
    EXPECT_TRUE(grey(v.x + v.w - 1, v.y));
    EXPECT_TRUE(grey(v.x, v.y + v.h - 1));
    EXPECT_TRUE(grey(v.x + v.w - 1, v.y + v.h - 1));
    EXPECT_FALSE(grey(v.x + 16 * v.kx / 2, v.y + 16 * v.ky / 2));  // the next cell is black
}

// ---- Only what changed -----------------------------------------------------

// Text cells in every attribute, a blinking one among them.
void varied_text() {
    bios_set_video_mode(0x03);
    for (int row = 0; row < pc_text_rows; ++row) {
        for (int col = 0; col < pc_text_cols; ++col) {
            pc_text_screen[row][col] = {static_cast<uint8_t>('!' + (row * 7 + col) % 90),
                                        static_cast<uint8_t>((row * 13 + col * 3) % 256)};
        }
    }
    gotoxy(10, 3);
}

// After changes presented part by part, the window is what a whole present
// of the same screen gives.
struct change_case {
    const char* name;
    int width, height;  // 1280x1000: text 2 x 2.5, graphics 4 x 5
    void (*before)();
    void (*change)();
};
void PrintTo(const change_case& c, std::ostream* os) { *os << c.name; }

const change_case change_cases[] = {
    {"text_cells_and_cursor", 1280, 1000, varied_text,
     [] {
         pc_text_screen[0][0] = {'A', 0x1F};
         pc_text_screen[24][79] = {'Z', 0x4E};
         pc_text_screen[12][40].attr ^= 0x80;
         gotoxy(70, 20);
     }},
    {"text_at_an_odd_scale", 960, 800, varied_text,
     [] {
         pc_text_screen[5][33] = {'#', 0x2A};
         gotoxy(1, 1);
     }},
    {"frame_rows", 1280, 1000,
     [] {
         bios_set_video_mode(0x13);
         distinct_palette();
         asymmetric_frame();
     },
     [] {
         std::memset(pc_vga_memory + 50 * 320 + 7, 200, 320 * 10);
         pc_vga_memory[199 * 320 + 319] = 1;
     }},
};

class PresentChanges : public WindowTest, public ::testing::WithParamInterface<change_case> {};

TEST_P(PresentChanges, PartByPartEqualsWhole) {
    const change_case& c = GetParam();
    open(c.width, c.height);
    // Text: once in each phase of the blink (with the cursor shown and not).
    for (int phase = 0; phase < 2; ++phase) {
        c.before();
        show();
        if (pc_video_mode() != 0x13) show();  // a blink has just begun
        c.change();
        show();
        const pc_rgb_image part_by_part = read_back();
        push_window_event(SDL_WINDOWEVENT_EXPOSED);  // draws everything again
        show();
        const pc_rgb_image whole = read_back();
        ASSERT_EQ(part_by_part.width, whole.width);
        EXPECT_TRUE(part_by_part.rgb == whole.rgb) << c.name << ", phase " << phase;
        if (pc_video_mode() == 0x13) {
            EXPECT_TRUE(window_shows_frame(c.name, whole, window_current_view()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, PresentChanges, ::testing::ValuesIn(change_cases),
                         [](const ::testing::TestParamInfo<change_case>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Host, ABlinkHandsOverOnlyTheCursorCellAndTheBlinkingCells) {
    open(640, 400);  // text cells one to one: 8 x 16 window pixels
    bios_set_video_mode(0x03);
    cprintf("Press any key");
    pc_text_screen[10][5] = {'*', 0x8E};  // blinks
    pc_text_screen[10][9] = {'*', 0x8E};
    gotoxy(14, 1);
    show();
    // The next presents come from the blink alone.
    for (int blink = 0; blink < 2; ++blink) {
        const uint64_t pixels = window_pixels_presented();
        show();
        // The cursor's cell, and row 10 from column 5 to 9.
        EXPECT_EQ(window_pixels_presented() - pixels, uint64_t(8 * 16 + 5 * 8 * 16)) << "blink " << blink;
    }
}

TEST_F(Host, WhatTheProgramDrewIsShownBeforeItWaitsForAKey) {
    open(640, 400);
    bios_set_video_mode(0x13);
    distinct_palette();
    show();
    asymmetric_frame();
    // The key comes long after getch has begun to wait.
    window_push_later(window_key_event(SDL_SCANCODE_RETURN, SDLK_RETURN), 500);
    EXPECT_EQ(getch(), 13);
    EXPECT_TRUE(window_shows_frame("before_getch", read_back(), window_current_view()));
}

TEST_F(Host, EachFrameTickShowsTheStep) {
    open(640, 400);
    bios_set_video_mode(0x13);
    distinct_palette();
    for (int step = 0; step < 3; ++step) {
        std::memset(pc_vga_memory, 10 + step, pc_frame_bytes);
        const uint64_t before = window_presents();
        pc_host_frame_tick();
        EXPECT_EQ(window_presents(), before + 1) << "step " << step;
        EXPECT_TRUE(window_shows_frame("tick", read_back(), window_current_view())) << "step " << step;
    }
}

TEST_F(Host, PollingAnUnchangedScreenPresentsNothing) {
    open(640, 400);
    bios_set_video_mode(0x13);
    show();
    const uint64_t before = window_presents();
    for (int i = 0; i < 5; ++i) kbhit();
    EXPECT_EQ(window_presents(), before);
}

TEST_F(Host, AKeyLeftUnreadDoesNotKeepMousePollsFromWaiting) {
    open(640, 400);
    focus();
    bios_set_video_mode(0x13);
    show();
    push_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE);
    mouse_get_button_status();  // hands the key over, answers at once
    const uint64_t before = window_idle_waits();
    for (int i = 0; i < 4; ++i) mouse_get_button_status();
    EXPECT_GT(window_idle_waits(), before);
    EXPECT_EQ(pc_key_count(), 1);
}

TEST_F(Host, PollRightAfterInputAnswersAtOnce) {
    open(640, 400);
    focus();
    bios_set_video_mode(0x13);
    show();
    const uint64_t before = window_idle_waits();
    push_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE);
    mouse_get_button_status();  // the program's mouse call takes the event
    EXPECT_EQ(kbhit(), 1);      // and its key check right after finds the key
    EXPECT_EQ(window_idle_waits(), before);
}

// ---- Screenshots and fullscreen -------------------------------------------

TEST_F(Host, ScreenshotKeyWritesNumberedPicturesAt1xWithTheAspect) {
    std::filesystem::current_path(kvx_temp_dir("screenshots"));
    open(640, 400);
    focus();
    bios_set_video_mode(0x13);
    distinct_palette();
    asymmetric_frame();
    push_key(SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE);
    push_key(SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, false);
    push_key(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_NONE);
    EXPECT_TRUE(codes().empty());
    pc_rgb_image png;
    ASSERT_TRUE(pc_png_read_rgb("shot-001.png", &png));
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(png.height, 240);
    // Six rows of the picture for every five of the frame.
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            uint8_t rgb[3];
            expected_pixel(x, y * 5 / 6, rgb);
            ASSERT_EQ(std::memcmp(&png.rgb[(size_t(y) * 320 + x) * 3], rgb, 3), 0) << x << "," << y;
        }
    }
    EXPECT_TRUE(std::filesystem::exists("shot-002.png"));

    bios_set_video_mode(0x03);
    cprintf("text");
    push_key(SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE);
    EXPECT_TRUE(codes().empty());
    ASSERT_TRUE(pc_png_read_rgb("shot-003.png", &png));
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 480);
}

TEST_F(Host, AltReturnTogglesFullscreenAndReachesNoProgram) {
    open(640, 400);
    focus();
    push_key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(codes().empty());
    EXPECT_TRUE(SDL_GetWindowFlags(window_sdl_window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    push_key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(codes().empty());
    EXPECT_FALSE(SDL_GetWindowFlags(window_sdl_window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// ---- The mouse ------------------------------------------------------------

// A program in mode 13h that has called the mouse driver, in a focused window.
void mouse_program() {
    bios_set_video_mode(0x13);
    mouse_get_button_status();
}

std::pair<int, int> counts() {
    int16_t dx = 0, dy = 0;
    mouse_read_motion_counters(&dx, &dy);
    return {dx, dy};
}

TEST_F(Host, MotionIsOneCountPerPicturePixelAtTwoWindowSizes) {
    open(1280, 1000);  // 4x5
    focus();
    mouse_program();
    ASSERT_TRUE(window_mouse_captured());
    push_motion(8, 10);
    EXPECT_EQ(counts(), std::make_pair(2, 2));
    push_motion(3, 4);
    EXPECT_EQ(counts(), std::make_pair(0, 0));
    push_motion(1, 1);
    EXPECT_EQ(counts(), std::make_pair(1, 1));  // the fraction was kept

    SDL_SetWindowSize(window_sdl_window(), 1000, 1000);  // 3x4, letterboxed
    kbhit();
    ASSERT_EQ(window_current_view().kx, 3);
    push_motion(-9, 8);
    EXPECT_EQ(counts(), std::make_pair(-3, 2));
    push_motion(300, 400);
    push_motion(3, 4);
    EXPECT_EQ(counts(), std::make_pair(101, 101));
}

TEST_F(Host, ButtonsMakeTheButtonWordAndAQuickClickIsSeen) {
    open(640, 400);
    focus();
    mouse_program();
    push_button(SDL_BUTTON_LEFT, true);
    push_button(SDL_BUTTON_LEFT, false);  // both within one poll
    EXPECT_EQ(mouse_get_button_status(), pc_mouse_left);
    EXPECT_EQ(mouse_get_button_status(), 0);
    push_button(SDL_BUTTON_RIGHT, true);
    push_button(SDL_BUTTON_MIDDLE, true);
    EXPECT_EQ(mouse_get_button_status(), pc_mouse_right);
    EXPECT_EQ(mouse_get_button_status(), pc_mouse_right | pc_mouse_middle);
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(mouse_get_button_status(), 0);  // nothing stays held
    EXPECT_FALSE(window_mouse_captured());
}

TEST_F(Host, CtrlAltReleasesThePointerAndAClickTakesItBackUnseen) {
    open(640, 400);
    focus();
    mouse_program();
    ASSERT_TRUE(window_mouse_captured());
    push_key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    push_key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LCTRL | KMOD_LALT);
    EXPECT_TRUE(codes().empty());
    EXPECT_FALSE(window_mouse_captured());
    push_motion(40, 40);
    EXPECT_EQ(counts(), std::make_pair(0, 0));
    push_button(SDL_BUTTON_LEFT, true);
    EXPECT_EQ(mouse_get_button_status(), 0);  // the click was the window's
    EXPECT_TRUE(window_mouse_captured());
    push_button(SDL_BUTTON_LEFT, false);
    push_motion(4, 4);
    EXPECT_EQ(mouse_get_button_status(), 0);
    EXPECT_EQ(counts(), std::make_pair(2, 2));
}

TEST_F(Host, ClickThatBringsTheFocusBackIsTheWindows) {
    open(640, 400);
    focus();
    mouse_program();
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    focus();  // as a window manager gives it on a click, before the click
    push_button(SDL_BUTTON_LEFT, true);
    EXPECT_EQ(mouse_get_button_status(), 0);
    EXPECT_TRUE(window_mouse_captured());
    push_button(SDL_BUTTON_LEFT, false);
    EXPECT_EQ(mouse_get_button_status(), 0);
    push_button(SDL_BUTTON_LEFT, true);  // the next click is the program's
    EXPECT_EQ(mouse_get_button_status(), pc_mouse_left);
}

TEST_F(Host, PointerIsLeftAloneInTextModeAndByProgramsWithoutAMouse) {
    open(640, 400);
    focus();
    bios_set_video_mode(0x13);
    kbhit();
    EXPECT_FALSE(window_mouse_captured()) << "the program never called the mouse driver";
    mouse_get_button_status();
    EXPECT_TRUE(window_mouse_captured());
    bios_set_video_mode(0x03);
    kbhit();
    EXPECT_FALSE(window_mouse_captured());
    push_motion(10, 10);
    EXPECT_EQ(counts(), std::make_pair(0, 0));
}

// ---- Ending ---------------------------------------------------------------

TEST_F(Host, ClosingTextStaysUntilAKey) {
    open(640, 400);
    focus();
    bios_set_video_mode(0x03);
    cprintf("Goodbye");
    window_push_later(window_key_event(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), 300);
    window_linger(0);
    EXPECT_NE(std::string(SDL_GetWindowTitle(window_sdl_window())).find("press a key"), std::string::npos);
}

TEST_F(Host, BlankTextScreenDoesNotWait) {
    open(640, 400);
    bios_set_video_mode(0x03);
    pc_key_push('x');  // a wait would clear this and block
    window_linger(0);
    EXPECT_EQ(pc_key_count(), 1);
}

}  // namespace
