/*
 * Drives the window host through SDL's event queue, without a display. SetUp picks the dummy
 * driver and clears key and mouse state but opens no window; a test calls open before the push
 * helpers, which stamp their events with the open window's ID. Pushed events wait until something
 * polls: codes and show do so through kbhit, then look at the key queue or the present count. The
 * free functions build events and push them from SDL's timer thread, for a program that is
 * blocked.
 */
#include "window_fixture.h"

#include <cstdlib>

#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_mouse.h"
#include "pc_video.h"
#include "window_host.h"

void WindowTest::SetUp() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    pc_key_clear();
    pc_mouse_reset();
    bios_set_video_mode(0x03);
}

void WindowTest::TearDown() {
    window_close();
    pc_key_clear();
    pc_mouse_reset();
}

void WindowTest::open(int width, int height) {
    window_options options;
    options.title = "WINDOWTEST";
    options.shot_prefix = "shot";
    options.width = width;
    options.height = height;
    std::string error;
    ASSERT_TRUE(window_open(options, &error)) << error;
}

void WindowTest::focus() { push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED); }

void WindowTest::push_key(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod, bool down, bool repeat) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window_sdl_window());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    // SDL_PushEvent returns 0 for an event that a filter dropped and a negative value on error, so
    // only 1 means it was queued.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void WindowTest::push_text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(window_sdl_window());
    // Text longer than the event's fixed array is cut to fit.
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void WindowTest::push_motion(int xrel, int yrel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window_sdl_window());
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void WindowTest::push_button(uint8_t button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window_sdl_window());
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void WindowTest::push_window_event(uint8_t event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_sdl_window());
    e.window.event = event;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

std::vector<int> WindowTest::codes() {
    kbhit();
    std::vector<int> out;
    // A negative value means the queue is empty, so a code of 0 is kept. The queue is drained, and
    // a second call returns only newer codes.
    for (int c = pc_key_take(); c >= 0; c = pc_key_take()) out.push_back(c);
    return out;
}

void WindowTest::show() {
    const uint64_t before = window_presents();
    // The limit of 1000 polls turns a window that never presents into a failure instead of a hang.
    for (int i = 0; i < 1000 && window_presents() == before; ++i) kbhit();
    ASSERT_GT(window_presents(), before) << "the window never presented";
}

pc_rgb_image WindowTest::read_back() {
    pc_rgb_image image;
    EXPECT_TRUE(window_read_back(&image)) << SDL_GetError();
    return image;
}

namespace {
// SDL copies the event into its queue, so the heap copy can be freed right after the push.
Uint32 push_once(Uint32, void* param) {
    auto* e = static_cast<SDL_Event*>(param);
    SDL_PushEvent(e);
    delete e;
    return 0;
}
}  // namespace

// The caller's event may be gone when the timer fires, so a heap copy is handed over, and
// push_once frees it.
void window_push_later(const SDL_Event& e, uint32_t ms) { SDL_AddTimer(ms, push_once, new SDL_Event(e)); }

SDL_Event window_key_event(SDL_Scancode scancode, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event window_quit_event() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}
