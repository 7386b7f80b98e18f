// Opens the window host on SDL's dummy video driver (software rendering, no
// display) and pushes SDL events at it as a user's keyboard and mouse would.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc_render.h"

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a width x height window and installs the host.
    void open(int width, int height);
    // The window as if the user had clicked into it: it has the focus.
    void focus();

    void push_key(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod, bool down = true,
                  bool repeat = false);
    void push_text(const char* utf8);
    void push_motion(int xrel, int yrel);
    void push_button(uint8_t button, bool down);
    void push_window_event(uint8_t event);

    // One poll, then every code that reached the key queue.
    std::vector<int> codes();
    // Polls until the window has presented again.
    void show();
    // The window's pixels.
    pc_rgb_image read_back();
};

// Schedules an SDL event to be pushed after `ms` milliseconds, from SDL's
// timer thread: input that arrives while the program is blocked.
void window_push_later(const SDL_Event& e, uint32_t ms);
SDL_Event window_key_event(SDL_Scancode scancode, SDL_Keycode sym);
SDL_Event window_quit_event();
