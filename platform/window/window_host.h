// The window host: shows the stand-in PC in an SDL2 window and hands the
// window's keyboard and mouse to it, behind the machine's host seam
// (pc_host.h). The only part of the project that knows SDL, with the rest
// of this folder: window_state.h and the three parts it joins, and
// window_keys (SDL's key events). What is host-neutral (the key tables,
// where the picture goes, when to present and what changed, the held
// buttons) is the host core's, in host_support/.
//
// Showing: the screen is presented from the services that poll or wait,
// only when it changed, and then only the part that changed (rows of the
// frame, text cells), at most once a display refresh (the display's rate,
// 60 Hz when it says none) and always before a wait for a key. A poll that
// finds nothing new (no event, no unread input, nothing to show) waits for
// an event until the next refresh before it answers, so a program polling
// in a loop costs next to no CPU. Effects' frame ticks show the step and
// wait for the next refresh. Text mode blinks (attribute bit 7 and the
// cursor) every 250 ms.
//
// Mouse: while the window has the focus, the screen is in mode 13h and the
// program uses the mouse driver, the pointer is captured in SDL's relative
// mode (hidden, no edges) and its motion becomes counts of one per picture
// pixel of the window at its current size. Ctrl+Alt releases it, and so
// does losing the focus; a click in the window (not passed on) takes it
// again.
//
// Host keys, never passed to the program: Alt+Return fullscreen on and off;
// F12 (no modifiers) or Print Screen writes the screen at 1x with the 4:3
// aspect as PREFIX-NNN.png into the current folder; Ctrl+Alt releases the
// mouse.
//
// Closing the window ends the program with status 0 from whichever service
// it waits or polls in (through dos::exit, so the host is shut down first
// and static objects are destroyed), unless the program answers close
// requests itself (pc_session.h). SIGINT, SIGTERM and SIGHUP run the
// program's terminate hook from its next poll or wait (within a second in
// a key wait), then end it the same way. A program
// that ends by itself in text mode with text on the screen leaves it in
// the window until a key (see window_linger).
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

#include "pc_render.h"
#include "pc_view.h"

struct window_options {
    std::string title = "KVX";       // the title bar
    std::string shot_prefix = "kvx";  // screenshots: PREFIX-001.png, ...
    int width = 0, height = 0;        // 0: the first size from the desktop
};

// Opens the window and installs the host. False with *error set when SDL
// or the window cannot be had.
bool window_open(const window_options& options, std::string* error);
// When the program ends in text mode with text on the screen (a closing
// text, an error message), keeps the window showing it until a key, as the
// PC's screen kept it after the program; not after the user closed the
// window (who ends it then with the program's `status`). main and the
// host's shutdown call it.
void window_linger(int status);
// Closes the window and shuts SDL down; the null host is back. Safe to call
// more than once.
void window_close();

// For tests and main.
SDL_Window* window_sdl_window();
// Where the picture lies in the window's drawable area now.
pc_view window_current_view();
// The window's pixels as last presented (its whole drawable area), exact;
// false on failure.
bool window_read_back(pc_rgb_image* out);
// How many times the screen was presented since the window opened, and
// how many window pixels those presents handed to the display.
uint64_t window_presents();
uint64_t window_pixels_presented();
// How many polls found nothing new and waited for an event.
uint64_t window_idle_waits();
// Whether the pointer is captured for the program now.
bool window_mouse_captured();
// Writes the next numbered screenshot; returns its file name, or "" when it
// could not be written.
std::string window_screenshot();
