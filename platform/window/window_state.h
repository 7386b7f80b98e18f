// What the window host's three parts share: its state, in one record that
// opening the window sets afresh in one statement, the clock they pace by
// (both in window_state.cpp, below the parts), and the calls between the
// parts. Presenting and pacing (window_present.cpp), input and mouse
// capture (window_input.cpp), opening and closing (window_host.cpp).
// Internal to the window host.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

#include "pc_pointer.h"
#include "pc_console.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_mouse.h"
#include "pc_present.h"
#include "pc_render.h"
#include "pc_session.h"
#include "pc_view.h"
#include "window_host.h"
#include "window_keys.h"

struct window_state {
    bool open = false;
    bool quitting = false;   // the program is ending from the window
    bool display_lost = false;  // the X server went away: nothing more to ask of SDL
    int ending_status = -1;  // the program's status while its last screen stays
    window_options options;
    SDL_Window* window = nullptr;

    // Presenting and pacing (set screen.draw_all when the window was
    // resized or exposed).
    pc_presenter screen;
    pc_pump_state pump;
    SDL_Surface* canvas = nullptr;  // the window's picture, its size in pixels
    pc_rgb_image picture;           // the screen at 320x200 or 640x400 as shown
    double last_tick_ms = -1e9;
    uint64_t pixels_presented = 0;

    // Input and mouse capture.
    window_keyboard keyboard;
    pc_motion motion;
    bool focused = false;
    bool released = false;  // the user let the pointer go (Ctrl+Alt)
    bool captured = false;
    std::string shown_title;
    double last_pump_ms = -1e9;
    // Buttons held back until the program has read the change before
    // (keys, motion and closing are not held back).
    pc_pointer pointer;
};

window_state& window_st();

// Opening and closing: when the window is on X11, a lost connection to the
// X server ends the program as a hangup does (window_x11.cpp).
void window_watch_display();
// Takes the errors still on their way from the server, before SDL_Quit puts
// back Xlib's handler (which would end the program with status 1).
void window_take_display_errors();

// Presenting and pacing (the rules are pc_present.h's).
double window_now_ms();
// Shows what changed (everything after a resize or on opening).
void window_present(double ms);
void window_pump(int wait);
void window_frame_tick();
// The window's surface in pixels, and the view of the picture in it.
void window_drawable_size(int* w, int* h);
void window_release_canvas();

// Input and mouse capture.
// Handles every event waiting; true when any gave the program input.
bool window_drain();
// Waits for one event for up to `ms` and handles it and any behind it.
bool window_wait_event(double ms);
void window_update_capture();
[[noreturn]] void window_quit();
