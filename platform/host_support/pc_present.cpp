/*
 * Decides when a host redraws by comparing the machine's live screen with the copy in pc_shown.
 * pc_pump hands over events and calls pc_screen_service, which calls the host's show function once
 * a change is found and the interval has passed. pc_screen_presented then refreshes the copy, so
 * pc_screen_changes has to be asked before it, or it finds no difference. The pump notices a
 * present only through the presents counter.
 */
#include "pc_present.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pc_host.h"

namespace {

bool dac_differs(const pc_shown& v) {
    if (v.mask != pc_dac_pixel_mask()) return true;
    for (int i = 0; i < 256; ++i) {
        const pc_dac_entry e = pc_dac_register(i);
        if (e.red != v.dac[i].red || e.green != v.dac[i].green || e.blue != v.dac[i].blue) return true;
    }
    return false;
}

bool cursor_moved(const pc_shown& v) {
    return v.cursor.col != pc_video_cursor()->col || v.cursor.row != pc_video_cursor()->row;
}

bool blinks(const pc_text_cell& cell) { return (cell.attr & 0x80) != 0; }

}  // namespace

// Counts half periods from clock zero and is on in the even ones: 100 ms is on, 300 ms is off.
bool pc_blink_on_at(double ms) { return (static_cast<uint64_t>(ms / pc_blink_ms) & 1) == 0; }

// At 300 ms this gives 200. Exactly on a turn it gives the full 250 and not 0, so a wait by it
// cannot become a busy loop.
double pc_until_blink(double ms) { return pc_blink_ms - std::fmod(ms, pc_blink_ms); }

bool pc_screen_is_text() { return pc_video_mode() != 0x13; }

bool pc_screen_changed(const pc_presenter& p, double ms) {
    if (p.draw_all) return true;
    const pc_shown& v = p.shown;
    if (v.mode != pc_video_mode()) return true;
    // Blink and cursor are left out in mode 13h, which shows neither.
    if (!pc_screen_is_text()) return dac_differs(v) || std::memcmp(v.frame, pc_vga_memory, pc_frame_bytes) != 0;
    return v.blink_on != pc_blink_on_at(ms) || cursor_moved(v) ||
           std::memcmp(v.text, pc_text_screen, sizeof v.text) != 0;
}

bool pc_screen_changes(const pc_presenter& p, double ms, std::vector<pc_rect>* parts) {
    const pc_shown& v = p.shown;
    parts->clear();
    // parts is already empty here, so callers must look at the return value: false means draw
    // everything, while true with no parts means nothing changed.
    if (p.draw_all || v.mode != pc_video_mode()) return false;
    if (!pc_screen_is_text()) {
        if (dac_differs(v)) return false;
        int first = -1, last = -1;
        for (int y = 0; y < pc_screen_h; ++y) {
            if (std::memcmp(v.frame + y * pc_screen_w, pc_vga_memory + y * pc_screen_w, pc_screen_w) != 0) {
                if (first < 0) first = y;
                last = y;
            }
        }
        // Rows between the first and last difference are included even if unchanged: differences
        // in rows 10 and 50 give one band of 41 rows from y = 10.
        if (first >= 0) parts->push_back({0, first, pc_screen_w, last - first + 1});
        return true;
    }
    const bool blink_changed = v.blink_on != pc_blink_on_at(ms);
    const bool moved = cursor_moved(v);
    const pc_text_cursor now = *pc_video_cursor();
    for (int row = 0; row < pc_text_rows; ++row) {
        int lo = pc_text_cols, hi = -1;
        for (int col = 0; col < pc_text_cols; ++col) {
            const pc_text_cell& cell = pc_text_screen[row][col];
            const pc_text_cell& was = v.text[row][col];
            // Testing only the new cell for blinking is enough: a cell that lost the blink bit has
            // a changed attribute.
            bool changed = cell.ch != was.ch || cell.attr != was.attr || (blink_changed && blinks(cell));
            if ((blink_changed || moved) &&
                ((col == now.col && row == now.row) || (col == v.cursor.col && row == v.cursor.row))) {
                changed = true;
            }
            if (changed) {
                lo = std::min(lo, col);
                hi = col;
            }
        }
        // One span per row, in pixels: columns 3 to 7 of row 2 give {24, 32, 40, 16}. hi stays -1
        // when no cell in the row changed.
        if (hi >= 0) parts->push_back({lo * 8, row * 16, (hi - lo + 1) * 8, 16});
    }
    return true;
}

pc_rect pc_rect_around(const std::vector<pc_rect>& parts) {
    if (parts.empty()) return {};
    int x0 = parts[0].x, y0 = parts[0].y, x1 = x0 + parts[0].w, y1 = y0 + parts[0].h;
    for (const pc_rect& r : parts) {
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.w);
        y1 = std::max(y1, r.y + r.h);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void pc_screen_presented(pc_presenter* p, double ms) {
    pc_shown& v = p->shown;
    v.mode = pc_video_mode();
    std::memcpy(v.frame, pc_vga_memory, pc_frame_bytes);
    for (int i = 0; i < 256; ++i) v.dac[i] = pc_dac_register(i);
    v.mask = pc_dac_pixel_mask();
    std::memcpy(v.text, pc_text_screen, sizeof v.text);
    v.cursor = *pc_video_cursor();
    v.blink_on = pc_blink_on_at(ms);
    p->draw_all = false;
    p->last_present_ms = ms;
    // pc_pump compares this before and after servicing to learn whether anything was shown.
    ++p->presents;
}

double pc_screen_service(pc_presenter* p, double ms, void (*show)(double ms)) {
    if (!pc_screen_changed(*p, ms)) return -1;
    // With a last present at 100 and an interval of 16.67, a change at 110 returns 6.67 and one at
    // 117 is shown at once. The initial last_present_ms of -1e9 makes the first present due
    // immediately.
    const double due = p->last_present_ms + p->interval_ms;
    if (ms >= due) {
        show(ms);
        return -1;
    }
    return due - ms;
}

void pc_pump(const pc_device& device, pc_presenter* p, pc_pump_state* state, int wait) {
    if (wait) {
        for (;;) {
            pc_session_service();
            device.hand_over_events();
            // Serviced before the key count is looked at, so output that is due gets shown even if
            // a key is already queued.
            double timeout = pc_screen_service(p, device.read_clock_ms(), device.show_screen);
            if (pc_key_count() > 0) {
                state->input_in_last_poll = true;
                return;
            }
            // Taken before timeout is replaced, since key_wait_ms may itself be negative.
            const bool settled = timeout < 0;
            if (settled) timeout = device.key_wait_ms;
            if (pc_screen_is_text()) {
                const double blink = pc_until_blink(device.read_clock_ms());
                // A negative timeout means no limit, and std::min would keep it and stop the
                // blink, so the blink time replaces it.
                timeout = timeout < 0 ? blink : std::min(timeout, blink);
            }
            device.wait_for_events(timeout, settled);
        }
    }
    const uint64_t presents_before = p->presents;
    const bool input = device.hand_over_events();
    const double pending = pc_screen_service(p, device.read_clock_ms(), device.show_screen);
    // Input handed over in this poll or the one before (the program may
    // look for it with its next call) answers at once.
    const bool fresh = input || state->input_in_last_poll;
    // Overwritten only after fresh has read the previous poll's value.
    state->input_in_last_poll = input;
    const bool presented = p->presents != presents_before;
    if (fresh || presented || pending >= 0) {
        state->idle_polls = 0;
    } else if (state->idle_polls < device.restless_polls) {
        // Stops counting at restless_polls, so a long idle spell cannot overflow it.
        ++state->idle_polls;
    }
    if (fresh || presented) return;
    const bool resting = device.restless_polls > 0 && state->idle_polls >= device.restless_polls;
    // A change waiting to be shown sets the sleep first; the longer resting sleep applies only
    // when nothing is pending.
    double timeout = pending >= 0 ? pending : resting ? device.resting_poll_ms : p->interval_ms;
    if (pc_screen_is_text()) timeout = std::min(timeout, pc_until_blink(device.read_clock_ms()));
    ++state->idle_waits;
    // Input that ends the sleep is remembered, so the next poll counts as fresh and returns
    // without sleeping.
    state->input_in_last_poll = device.wait_for_events(timeout, pending < 0);
    // Serviced again because the sleep may have lasted until a present fell due or the blink
    // turned.
    pc_screen_service(p, device.read_clock_ms(), device.show_screen);
}
