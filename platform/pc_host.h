// The host side of the stand-in machine, in one place: the seam a host
// (headless for tests, a window, a web page) installs, everything a host
// calls to hand the machine input and to read what it shows, and what the
// machine asks of its host. Programs and libraries use the program headers
// (pc_video.h, pc_dac.h, pc_keyboard.h, pc_mouse.h, pc_console.h,
// pc_session.h) instead; tests use both.
#pragma once
#include <cstdint>

#include "pc_dac.h"
#include "pc_video.h"

// ---- What the machine asks of a host ----------------------------------------

struct pc_host {
    // Called by every service that polls or waits for input (kbhit, getch,
    // the mouse functions, line input) before it answers. wait == 0: hand
    // over whatever input there is and return soon; wait != 0: the caller
    // cannot go on without a new key code; return once one may be there.
    // The host shows the screen from here, at most once a display refresh
    // and always before it blocks. May be null: then nothing arrives.
    void (*pump)(int wait);
    // An effect finished one step (a fade pass, a flame frame): show it and
    // wait for the next display frame. May be null: then nothing waits.
    void (*frame_tick)();
    // The program ends with `status` (dos::exit or leaving main). May be null.
    void (*shutdown)(int status);
};

// The host in use; before any is set, a null host: pump and frame_tick do
// nothing, so a program that waits for a key with no host ends at once
// with status 3 and a message on stderr.
void pc_set_host(const pc_host* host);
const pc_host* pc_get_host();

// The machine's services call these (pc_video_wait_frame calls
// pc_host_frame_tick). Each also takes a terminate signal that came.
void pc_host_pump(int wait);
void pc_host_frame_tick();
void pc_host_shutdown(int status);

// ---- Input ------------------------------------------------------------------

// Key codes into the queue (it holds 4096 codes; further codes are dropped,
// as a full BIOS buffer beeps and drops them).
void pc_key_push(uint8_t code);
void pc_key_push_extended(uint8_t scan);  // 0, then scan
// Codes waiting, and taking one without a wait (the console reads lines so).
int pc_key_count();
int pc_key_take();  // -1 when the queue is empty
void pc_key_clear();
// Drops whatever the console's line buffer holds.
namespace dos {
void clear_input();
}

// The mouse driver's input: motion in picture pixels (saturating at the
// 16-bit range) and the button word.
void pc_mouse_add_motion(int dx, int dy);
void pc_mouse_set_buttons(uint16_t buttons);
// Whether the program has read the motion counters since motion was added,
// and the button word since it last changed.
bool pc_mouse_motion_pending();
bool pc_mouse_buttons_seen();
uint16_t pc_mouse_buttons();
// Whether the program has called function 03h or 0Bh since the start (or
// the last reset); a window grabs the pointer only for such a one.
bool pc_mouse_in_use();
void pc_mouse_reset();

// ---- What the machine shows ---------------------------------------------------

// The screens are pc_vga_memory and pc_text_screen, the mode pc_video_mode
// and the text cursor pc_video_cursor (pc_video.h).
// The DAC, read without going through the ports (so without moving the
// read index).
pc_dac_entry pc_dac_register(int index);  // index 0-255
uint8_t pc_dac_pixel_mask();
// All 256 registers back to the default table and the mask to FFh (the mode
// set's side effect).
void pc_dac_reset();
// The console's current attribute.
uint8_t pc_console_attr();

// ---- Requests to end the program (pc_session.h) ---------------------------------

// The user asked to close (the window's close button, a script's `close`):
// ends the program at once with status 0 unless it answers close requests.
void pc_session_request_close();
// Close requests the program has not taken yet.
int pc_session_closes_waiting();
// Whether a close or a terminate signal is ending the program now (a host
// keeps no last screen up then).
bool pc_session_ending();
// SIGTERM, SIGHUP (and for a window SIGINT): caught from now on, and taken
// by pc_session_service. Each host catches them when it is installed.
void pc_session_catch_signal(int signal_number);
// Runs the terminate hook and ends the program when a signal came. The
// machine calls it in every poll and wait; a host that loops inside a wait
// calls it in each round.
void pc_session_service();
// The host can no longer show the program or hand it input (its display
// went away): ends it at once as SIGHUP would, the terminate hook first.
// Never returns.
[[noreturn]] void pc_session_host_lost();
// Everything back to the start (for tests).
void pc_session_reset();
