// When a host shows the machine's screen, and what it draws anew: the
// rules every host with a display (the SDL window, the web page) follows,
// whatever it draws with.
//
// A host presents from the services that poll or wait, only when the
// screen changed since it last presented, at most once an interval (a
// display refresh) and always before it waits for a key. What changed is
// told from a copy of what was shown: the mode, the frame, the DAC and its
// pixel mask, the text screen, its cursor and the blink. Text mode blinks
// (attribute bit 7 and the cursor) every 250 ms of the host's clock.
#pragma once
#include <cstdint>
#include <vector>

#include "pc_dac.h"
#include "pc_video.h"

// ---- The blink of text mode -------------------------------------------------

inline constexpr double pc_blink_ms = 250;  // half a blink period
// Whether blinking cells and the cursor are on at `ms` of the host's clock.
bool pc_blink_on_at(double ms);
// Time from `ms` until the blink next turns.
double pc_until_blink(double ms);
// Whether the screen is in text mode (anything but mode 13h).
bool pc_screen_is_text();

// ---- What was shown, and what changed since -----------------------------------

// A rectangle of the picture as a host draws it before scaling, in its
// pixels: 320x200 in mode 13h, 640x400 (cells of 8x16) in text mode.
struct pc_rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const pc_rect&) const = default;
};

// What a present showed.
struct pc_shown {
    uint8_t mode = 0;
    uint8_t frame[pc_frame_bytes] = {};
    pc_dac_entry dac[256] = {};
    uint8_t mask = 0;
    pc_text_cell text[pc_text_rows][pc_text_cols] = {};
    pc_text_cursor cursor;
    bool blink_on = true;
};

// A host's record of what it shows and when it showed it. A host keeps one;
// setting draw_all (a resize, an exposure) makes the next present draw
// everything.
struct pc_presenter {
    double interval_ms = 1000.0 / 60;  // the display's refresh
    double last_present_ms = -1e9;
    uint64_t presents = 0;
    bool draw_all = true;  // nothing shown yet, or what was shown is gone
    pc_shown shown;        // what the last present showed
};

// Whether the screen at `ms` differs from what was shown.
bool pc_screen_changed(const pc_presenter& p, double ms);
// The parts of the picture that differ from what was shown at `ms` into
// *parts (empty: none); false when everything is to be drawn (draw_all, a
// new mode, a new DAC or pixel mask). Mode 13h: one band of the rows that
// differ. Text mode: for each row, the span of its cells that differ,
// blinking cells when the blink turned, and the cursor's cells, old and
// new, when it moved or blinked.
bool pc_screen_changes(const pc_presenter& p, double ms, std::vector<pc_rect>* parts);
// The smallest rectangle holding all of parts ({} when there are none).
pc_rect pc_rect_around(const std::vector<pc_rect>& parts);
// The host presented the screen at `ms`: remembers what it shows now.
void pc_screen_presented(pc_presenter* p, double ms);
// Pacing: calls show(ms) when the screen changed and an interval has
// passed since the last present. Returns the time until a present falls
// due, or a negative value when nothing waits to be shown.
double pc_screen_service(pc_presenter* p, double ms, void (*show)(double ms));

// ---- Polls and key waits ------------------------------------------------------

// What a host's device does for the pump (pc_host::pump), and how long it
// may sleep.
struct pc_device {
    double (*read_clock_ms)();      // the host's clock
    void (*show_screen)(double ms);  // presents what changed
    // Hands over every event waiting; true when any gave the program input.
    bool (*hand_over_events)();
    // Waits up to `ms` (negative: as long as it takes) for an event and
    // hands over what came; true when any gave the program input. settled:
    // nothing waits to be shown (a page tells its tests so).
    bool (*wait_for_events)(double ms, bool settled);
    // The longest a key wait sleeps with nothing to show and no blink
    // (negative: until an event).
    double key_wait_ms = -1;
    // After this many polls in a row have found nothing new, a poll sleeps
    // up to resting_poll_ms instead of one interval (0: never).
    int restless_polls = 0;
    double resting_poll_ms = 0;
};

// What the pump keeps between calls.
struct pc_pump_state {
    bool input_in_last_poll = false;
    int idle_polls = 0;       // polls in a row that found nothing new
    uint64_t idle_waits = 0;  // polls that found nothing new and slept
};

// The pump for a host with a display. wait != 0 (a key wait): shows what
// the program drew and keeps the blink going until a key code is queued.
// wait == 0 (a poll): hands over what came; when it found nothing new (no
// input in this poll or the one before, nothing presented), sleeps until
// an event, the next interval or what may then be shown, so that a
// program polling in a loop costs next to no CPU. Input the program leaves
// unread (a key while it polls only the mouse) is nothing new: that would
// spin.
void pc_pump(const pc_device& device, pc_presenter* p, pc_pump_state* state, int wait);
