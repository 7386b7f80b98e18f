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
    outportb(PC_DAC_WRITE_INDEX, 0);
    for (int i = 0; i < 256; ++i) {
        outportb(PC_DAC_DATA, static_cast<uint8_t>(i % 64));
        outportb(PC_DAC_DATA, static_cast<uint8_t>((i * 7 + 5) % 64));
        outportb(PC_DAC_DATA, static_cast<uint8_t>(63 - (i * 3) % 64));
    }
}

// A frame that is not symmetric in any direction, using every index.
void asymmetric_frame() {
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) PC_VGA_MEMORY[y * 320 + x] = static_cast<uint8_t>(x * 3 + y * 7 + (x * y) / 9);
    }
}

// The colour the monitor shows for frame pixel (x, y).
void expected_pixel(int x, int y, uint8_t rgb[3]) {
    const pc_dac_entry e = pc_dac_register(PC_VGA_MEMORY[y * 320 + x] & pc_dac_pixel_mask());
    rgb[0] = level8(e.red);
    rgb[1] = level8(e.green);
    rgb[2] = level8(e.blue);
}

// Compares the window with the frame blown up by the view's factors, black
// around it; names the first wrong pixel and writes both as PNGs.
::testing::AssertionResult WINDOW_SHOWS_FRAME(const std::string& name, const pc_rgb_image& shown,
                                              const window_view& v) {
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

const picture_case PICTURE_CASES[] = {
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
    outportb(PC_DAC_PIXEL_MASK, c.mask);
    asymmetric_frame();
    show();
    const window_view v = WINDOW_CURRENT_VIEW();
    EXPECT_EQ(v.w, 320 * v.kx);
    EXPECT_EQ(v.h, 200 * v.ky);
    EXPECT_TRUE(WINDOW_SHOWS_FRAME(c.name, read_back(), v));
}

INSTANTIATE_TEST_SUITE_P(Windows, Picture, ::testing::ValuesIn(PICTURE_CASES),
                         [](const ::testing::TestParamInfo<picture_case>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Host, EverySixBitLevelIsExpandedToTheNearestEightBitOne) {
    open(640, 400);
    bios_set_video_mode(0x13);
    // Register v holds (v, 63 - v, v / 2); column block v shows register v.
    outportb(PC_DAC_WRITE_INDEX, 0);
    for (int v = 0; v < 64; ++v) {
        outportb(PC_DAC_DATA, static_cast<uint8_t>(v));
        outportb(PC_DAC_DATA, static_cast<uint8_t>(63 - v));
        outportb(PC_DAC_DATA, static_cast<uint8_t>(v / 2));
    }
    for (int i = 0; i < PC_FRAME_BYTES; ++i) PC_VGA_MEMORY[i] = static_cast<uint8_t>((i % 320) / 5);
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
    PC_TEXT_SCREEN[24][79] = {'#', 0x70};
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
    const window_view v = WINDOW_CURRENT_VIEW();
    bios_set_video_mode(0x03);
    // Light grey cells in the four corners.
    for (auto [col, row] : {std::pair{0, 0}, {79, 0}, {0, 24}, {79, 24}}) PC_TEXT_SCREEN[row][col] = {' ', 0x70};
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

TEST_F(Host, WhatTheProgramDrewIsShownBeforeItWaitsForAKey) {
    open(640, 400);
    bios_set_video_mode(0x13);
    distinct_palette();
    show();
    asymmetric_frame();
    // The key comes long after getch has begun to wait.
    PUSH_LATER(KEY_EVENT(SDL_SCANCODE_RETURN, SDLK_RETURN), 500);
    EXPECT_EQ(getch(), 13);
    EXPECT_TRUE(WINDOW_SHOWS_FRAME("before_getch", read_back(), WINDOW_CURRENT_VIEW()));
}

TEST_F(Host, EachFrameTickShowsTheStep) {
    open(640, 400);
    bios_set_video_mode(0x13);
    distinct_palette();
    for (int step = 0; step < 3; ++step) {
        std::memset(PC_VGA_MEMORY, 10 + step, PC_FRAME_BYTES);
        const uint64_t before = WINDOW_PRESENTS();
        pc_host_frame_tick();
        EXPECT_EQ(WINDOW_PRESENTS(), before + 1) << "step " << step;
        EXPECT_TRUE(WINDOW_SHOWS_FRAME("tick", read_back(), WINDOW_CURRENT_VIEW())) << "step " << step;
    }
}

TEST_F(Host, PollingAnUnchangedScreenPresentsNothing) {
    open(640, 400);
    bios_set_video_mode(0x13);
    show();
    const uint64_t before = WINDOW_PRESENTS();
    for (int i = 0; i < 5; ++i) kbhit();
    EXPECT_EQ(WINDOW_PRESENTS(), before);
}

TEST_F(Host, AKeyLeftUnreadDoesNotKeepMousePollsFromWaiting) {
    open(640, 400);
    focus();
    bios_set_video_mode(0x13);
    show();
    push_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE);
    mouse_get_button_status();  // hands the key over, answers at once
    const uint64_t before = WINDOW_IDLE_WAITS();
    for (int i = 0; i < 4; ++i) mouse_get_button_status();
    EXPECT_GT(WINDOW_IDLE_WAITS(), before);
    EXPECT_EQ(pc_key_count(), 1);
}

TEST_F(Host, PollRightAfterInputAnswersAtOnce) {
    open(640, 400);
    focus();
    bios_set_video_mode(0x13);
    show();
    const uint64_t before = WINDOW_IDLE_WAITS();
    push_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE);
    mouse_get_button_status();  // the program's mouse call takes the event
    EXPECT_EQ(kbhit(), 1);      // and its key check right after finds the key
    EXPECT_EQ(WINDOW_IDLE_WAITS(), before);
}

// ---- Screenshots and fullscreen -------------------------------------------

TEST_F(Host, ScreenshotKeyWritesNumberedPicturesAt1xWithTheAspect) {
    std::filesystem::current_path(KVX_TEMP_DIR("screenshots"));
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
    EXPECT_TRUE(SDL_GetWindowFlags(WINDOW_SDL_WINDOW()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    push_key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(codes().empty());
    EXPECT_FALSE(SDL_GetWindowFlags(WINDOW_SDL_WINDOW()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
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
    ASSERT_TRUE(WINDOW_MOUSE_CAPTURED());
    push_motion(8, 10);
    EXPECT_EQ(counts(), std::make_pair(2, 2));
    push_motion(3, 4);
    EXPECT_EQ(counts(), std::make_pair(0, 0));
    push_motion(1, 1);
    EXPECT_EQ(counts(), std::make_pair(1, 1));  // the fraction was kept

    SDL_SetWindowSize(WINDOW_SDL_WINDOW(), 1000, 1000);  // 3x4, letterboxed
    kbhit();
    ASSERT_EQ(WINDOW_CURRENT_VIEW().kx, 3);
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
    EXPECT_EQ(mouse_get_button_status(), PC_MOUSE_LEFT);
    EXPECT_EQ(mouse_get_button_status(), 0);
    push_button(SDL_BUTTON_RIGHT, true);
    push_button(SDL_BUTTON_MIDDLE, true);
    EXPECT_EQ(mouse_get_button_status(), PC_MOUSE_RIGHT);
    EXPECT_EQ(mouse_get_button_status(), PC_MOUSE_RIGHT | PC_MOUSE_MIDDLE);
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(mouse_get_button_status(), 0);  // nothing stays held
    EXPECT_FALSE(WINDOW_MOUSE_CAPTURED());
}

TEST_F(Host, CtrlAltReleasesThePointerAndAClickTakesItBackUnseen) {
    open(640, 400);
    focus();
    mouse_program();
    ASSERT_TRUE(WINDOW_MOUSE_CAPTURED());
    push_key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    push_key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LCTRL | KMOD_LALT);
    EXPECT_TRUE(codes().empty());
    EXPECT_FALSE(WINDOW_MOUSE_CAPTURED());
    push_motion(40, 40);
    EXPECT_EQ(counts(), std::make_pair(0, 0));
    push_button(SDL_BUTTON_LEFT, true);
    EXPECT_EQ(mouse_get_button_status(), 0);  // the click was the window's
    EXPECT_TRUE(WINDOW_MOUSE_CAPTURED());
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
    EXPECT_TRUE(WINDOW_MOUSE_CAPTURED());
    push_button(SDL_BUTTON_LEFT, false);
    EXPECT_EQ(mouse_get_button_status(), 0);
    push_button(SDL_BUTTON_LEFT, true);  // the next click is the program's
    EXPECT_EQ(mouse_get_button_status(), PC_MOUSE_LEFT);
}

TEST_F(Host, PointerIsLeftAloneInTextModeAndByProgramsWithoutAMouse) {
    open(640, 400);
    focus();
    bios_set_video_mode(0x13);
    kbhit();
    EXPECT_FALSE(WINDOW_MOUSE_CAPTURED()) << "the program never called the mouse driver";
    mouse_get_button_status();
    EXPECT_TRUE(WINDOW_MOUSE_CAPTURED());
    bios_set_video_mode(0x03);
    kbhit();
    EXPECT_FALSE(WINDOW_MOUSE_CAPTURED());
    push_motion(10, 10);
    EXPECT_EQ(counts(), std::make_pair(0, 0));
}

// ---- Ending ---------------------------------------------------------------

TEST_F(Host, ClosingTextStaysUntilAKey) {
    open(640, 400);
    focus();
    bios_set_video_mode(0x03);
    cprintf("Goodbye");
    PUSH_LATER(KEY_EVENT(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), 300);
    WINDOW_LINGER(0);
    EXPECT_NE(std::string(SDL_GetWindowTitle(WINDOW_SDL_WINDOW())).find("press a key"), std::string::npos);
}

TEST_F(Host, BlankTextScreenDoesNotWait) {
    open(640, 400);
    bios_set_video_mode(0x03);
    pc_key_push('x');  // a wait would clear this and block
    WINDOW_LINGER(0);
    EXPECT_EQ(pc_key_count(), 1);
}

}  // namespace
