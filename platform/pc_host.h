// The seam between the stand-in machine and whatever shows it: a headless
// host for tests, a window for people. The machine calls these operations;
// the host hands input back through the pc_key_*/pc_mouse_* calls of
// pc_keyboard.h and pc_mouse.h and reads the screens of pc_video.h and the
// DAC of pc_dac.h. No program or library calls them.
#pragma once

struct pc_host {
    // Called by every service that polls or waits for input (kbhit, getch,
    // the mouse functions, line input) before it answers. wait == 0: hand
    // over whatever input there is and return soon; wait != 0: the caller
    // cannot go on without a new key code; return once one may be there.
    // The host shows the screen from here, at most once a display refresh
    // and always before it blocks.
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

// For the machine's services.
void pc_host_pump(int wait);
void pc_host_frame_tick();
void pc_host_shutdown(int status);

// For hosts: the requests of pc_session.h.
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
// Everything back to the start (for tests).
void pc_session_reset();
