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
// Pacing: calls present(ms) when the screen changed and an interval has
// passed since the last present. Returns the time until a present falls
// due, or a negative value when nothing waits to be shown.
double pc_screen_service(pc_presenter* p, double ms, void (*present)(double ms));
