#include "web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "pc_host.h"
#include "pc_render.h"
#include "pc_session.h"
#include "window_key_table.h"
#include "window_view.h"

// The page's side (web_page.js keeps the queue and the canvas).
// Takes the oldest event into out[0..5]; 0 when there is none.
EM_JS(int, web_take_event, (double* out), { return Module.kvx.take(out >> 3); });
// Waits until an event is queued or `ms` have passed (ms < 0: no limit).
// settled: nothing waits to be shown (the page counts such waits, so a
// test knows when the program has done with the input it had).
EM_ASYNC_JS(int, web_wait_event, (double ms, int settled),
            { return await Module.kvx.wait(ms, settled); });
// Waits for the next animation frame (or a tenth of a second in a page
// that is hidden, where there are none).
EM_ASYNC_JS(void, web_wait_frame, (), { await Module.kvx.frame(); });
// Puts the rectangle (x, y, w, h) of a width x height RGBA picture into
// the canvas.
EM_JS(void, web_put_image, (const uint8_t* rgba, int width, int height, int x, int y, int w, int h),
      { Module.kvx.show(rgba, width, height, x, y, w, h); });
// Whether a click on the canvas captures the pointer for the program.
EM_JS(void, web_mouse_wanted, (int wanted), { Module.kvx.mouseWanted(wanted); });
EM_JS(void, web_tell_ended, (int status), { Module.kvx.ended(status); });
// What the page shows of the program's state: close requests it has not
// taken yet (the page's "start the demo" waits on the editor's question).
EM_JS(void, web_tell_closes_waiting, (int waiting), { Module.kvx.closesWaiting(waiting); });

namespace {

constexpr double blink_ms = 250;             // half a blink period of text mode
constexpr double interval_ms = 1000.0 / 60;  // a display frame
// A program that polls and finds nothing new for this many polls in a row
// (half a second) is waiting for input: its polls then wait up to
// resting_poll_ms for an event, so an idle page costs next to nothing.
constexpr int restless_polls = 30;
constexpr double resting_poll_ms = 250;

// The kinds of the page's events (web_page.js).
// POSITION: the pointer's place over the picture, where the page has no
// pointer lock (the program's pointer follows it).
enum event_kind { NOTHING = 0, KEY = 1, MOTION = 2, BUTTON = 3, RELEASED = 4, POSITION = 5 };
struct web_event {
    double v[6];
    int kind() const { return static_cast<int>(v[0]); }
};

// What the canvas showed last, to tell whether the screen changed.
struct shown_state {
    uint8_t mode = 0;
    uint8_t frame[pc_frame_bytes];
    pc_dac_entry dac[256];
    uint8_t mask = 0;
    pc_text_cell text[pc_text_rows][pc_text_cols];
    int cursor_col = 0, cursor_row = 0;
    bool blink_on = true;
};

struct web_state {
    bool valid = false;
    shown_state shown;
    double last_present_ms = -1e9;
    uint64_t presents = 0;
    bool input_in_last_poll = false;
    int idle_polls = 0;  // polls in a row that found nothing new
    int mouse_wanted = -1;
    int closes_waiting = 0;
    window_motion motion;
    // Button and position events held back until the program has read the
    // change before (a quick click is a press and a release within one
    // poll; a position after the pointer was sent home waits for that).
    std::deque<web_event> held;
    // Where the program's pointer is, as far as positions moved it: it
    // starts unknown, and the first position sends it to (0, 0) first by
    // a motion beyond the screen (the program stops its pointer at the
    // edges) and on from there once the program read it.
    bool position_known = false;
    bool homing = false;
    int position_x = 0, position_y = 0;
    pc_rgb_image image;
    std::vector<uint8_t> rgba;  // the picture as shown last
    int rgba_width = 0, rgba_height = 0;
};

web_state& state() {
    static web_state s;
    return s;
}

double now_ms() {
    return emscripten_get_now();
}

bool blink_on_at(double ms) {
    return (static_cast<uint64_t>(ms / blink_ms) & 1) == 0;
}
double until_blink(double ms) {
    return blink_ms - std::fmod(ms, blink_ms);
}
bool text_mode() {
    return pc_video_mode() != 0x13;
}

bool screen_changed(double ms) {
    web_state& s = state();
    if (!s.valid) return true;
    const shown_state& v = s.shown;
    if (v.mode != pc_video_mode()) return true;
    if (!text_mode()) {
        if (v.mask != pc_dac_pixel_mask()) return true;
        for (int i = 0; i < 256; ++i) {
            pc_dac_entry e = pc_dac_register(i);
            if (e.red != v.dac[i].red || e.green != v.dac[i].green || e.blue != v.dac[i].blue)
                return true;
        }
        return std::memcmp(v.frame, pc_vga_memory, pc_frame_bytes) != 0;
    }
    return v.blink_on != blink_on_at(ms) || v.cursor_col != pc_video_cursor()->col ||
           v.cursor_row != pc_video_cursor()->row ||
           std::memcmp(v.text, pc_text_screen, sizeof v.text) != 0;
}

void remember_shown(double ms) {
    web_state& s = state();
    shown_state& v = s.shown;
    v.mode = pc_video_mode();
    std::memcpy(v.frame, pc_vga_memory, pc_frame_bytes);
    for (int i = 0; i < 256; ++i) v.dac[i] = pc_dac_register(i);
    v.mask = pc_dac_pixel_mask();
    std::memcpy(v.text, pc_text_screen, sizeof v.text);
    v.cursor_col = pc_video_cursor()->col;
    v.cursor_row = pc_video_cursor()->row;
    v.blink_on = blink_on_at(ms);
    s.valid = true;
}

// The text cells that differ from what the canvas shows, as a box of
// cells (cols == 0: none): changed cells, blinking cells when the blink
// turned, the cursor's cells old and new when it moved or blinked.
struct cell_box {
    int col = 0, row = 0, cols = 0, rows = 0;
};
cell_box changed_cells(bool blink_on) {
    const shown_state& v = state().shown;
    const int cur_col = pc_video_cursor()->col, cur_row = pc_video_cursor()->row;
    const bool blink_turned = v.blink_on != blink_on;
    const bool cursor_moved = v.cursor_col != cur_col || v.cursor_row != cur_row;
    int c0 = pc_text_cols, c1 = -1, r0 = pc_text_rows, r1 = -1;
    auto take = [&](int col, int row) {
        if (col < 0 || col >= pc_text_cols || row < 0 || row >= pc_text_rows) return;
        c0 = std::min(c0, col);
        c1 = std::max(c1, col);
        r0 = std::min(r0, row);
        r1 = std::max(r1, row);
    };
    for (int row = 0; row < pc_text_rows; ++row) {
        for (int col = 0; col < pc_text_cols; ++col) {
            const pc_text_cell now = pc_text_screen[row][col], was = v.text[row][col];
            if (now.ch != was.ch || now.attr != was.attr || (blink_turned && (now.attr & 0x80)))
                take(col, row);
        }
    }
    if (blink_turned || cursor_moved) {
        take(v.cursor_col, v.cursor_row);
        take(cur_col, cur_row);
    }
    if (c1 < c0) return {};
    return {c0, r0, c1 - c0 + 1, r1 - r0 + 1};
}

void present(double ms) {
    web_state& s = state();
    const bool blink = blink_on_at(ms);
    // The part of the picture drawn anew: in text mode on a text screen
    // shown before, only the cells that changed (a blink is a few cells).
    int px = 0, py = 0, pw = 0, ph = 0;
    if (text_mode() && s.valid && s.shown.mode == pc_video_mode() &&
        s.image.width == pc_text_cols * 8 && s.image.height == pc_text_rows * 16) {
        const cell_box box = changed_cells(blink);
        if (box.cols > 0) {
            pc_render_text_cells(&s.image, 16, blink, box.col, box.row, box.cols, box.rows);
            px = box.col * 8;
            py = box.row * 16;
            pw = box.cols * 8;
            ph = box.rows * 16;
        }
    } else {
        window_screen_image(&s.image, blink);
        pw = s.image.width;
        ph = s.image.height;
    }
    const int width = s.image.width, height = s.image.height;
    const bool same_size = width == s.rgba_width && height == s.rgba_height;
    s.rgba.resize(size_t(width) * height * 4);
    // Only the rectangle that changed goes to the canvas: a blink or a
    // moved pointer is a few cells, not the whole picture.
    int x0 = same_size ? width : 0, x1 = same_size ? -1 : width - 1;
    int y0 = same_size ? height : 0, y1 = same_size ? -1 : height - 1;
    for (int y = py; y < py + ph; ++y) {
        const uint8_t* from = &s.image.rgb[(size_t(y) * width + px) * 3];
        uint8_t* to = &s.rgba[(size_t(y) * width + px) * 4];
        for (int x = px; x < px + pw; ++x, from += 3, to += 4) {
            if (to[0] == from[0] && to[1] == from[1] && to[2] == from[2] && to[3] == 255) continue;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 255;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    s.rgba_width = width;
    s.rgba_height = height;
    if (x1 >= x0) web_put_image(s.rgba.data(), width, height, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    remember_shown(ms);
    s.last_present_ms = ms;
    ++s.presents;
}

// Presents when the screen changed and a frame has passed since the last
// present. Returns the time until a present falls due, or a negative value
// when nothing waits to be shown.
double service_screen() {
    web_state& s = state();
    const double ms = now_ms();
    if (!screen_changed(ms)) return -1;
    const double due = s.last_present_ms + interval_ms;
    if (ms >= due) {
        present(ms);
        return -1;
    }
    return due - ms;
}

void update_mouse_wanted() {
    web_state& s = state();
    const int wanted = !text_mode() && pc_mouse_in_use();
    if (wanted != s.mouse_wanted) {
        s.mouse_wanted = wanted;
        web_mouse_wanted(wanted);
    }
}

int utf8_of(uint32_t u, char* out) {
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = static_cast<char>(0xC0 | (u >> 6));
        out[1] = static_cast<char>(0x80 | (u & 0x3F));
        return 2;
    }
    if (u < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (u >> 12));
        out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (u & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | ((u >> 18) & 0x07));
    out[1] = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (u & 0x3F));
    return 4;
}

// A key press: v[1] the key (USB usage), v[2] modifiers (1 Shift, 2 Ctrl,
// 4 Alt, 8 NumLock), v[3] the layout's letter a-z or 0, v[4] the character
// the key types (a Unicode code point) or 0.
bool handle_key(const web_event& e) {
    window_key_press press;
    press.key = static_cast<window_key>(static_cast<int>(e.v[1]));
    const int mods = static_cast<int>(e.v[2]);
    press.shift = mods & 1;
    press.ctrl = mods & 2;
    press.alt = mods & 4;
    press.numlock = mods & 8;
    press.letter = static_cast<char>(static_cast<int>(e.v[3]));
    uint8_t codes[window_max_codes];
    int n = window_key_pc_codes(press, codes);
    for (int i = 0; i < n; ++i) pc_key_push(codes[i]);
    // Printable characters come from what the key types, so the user's
    // layout and Shift work; not with Ctrl or Alt, not from the keypad
    // (its code follows the NumLock rule above).
    const uint32_t typed = static_cast<uint32_t>(e.v[4]);
    if (typed != 0 && !press.ctrl && !press.alt && !window_key_is_keypad(press.key)) {
        char text[5] = {};
        const int len = utf8_of(typed, text);
        const int m = window_text_pc_codes(text, size_t(len), codes);
        for (int i = 0; i < m; ++i) pc_key_push(codes[i]);
        n += m;
    }
    return n > 0;
}

// Handles one event; true when it gave the program input.
bool handle(const web_event& e) {
    web_state& s = state();
    switch (e.kind()) {
        case KEY:
            return handle_key(e);
        case MOTION: {
            // v[1], v[2]: motion in CSS pixels; v[3], v[4]: the canvas's size.
            s.position_known = false;
            int dx = 0, dy = 0;
            window_motion_counts(&s.motion, e.v[1], e.v[2], e.v[3], e.v[4], &dx, &dy);
            if (dx == 0 && dy == 0) return false;
            pc_mouse_add_motion(dx, dy);
            return true;
        }
        case BUTTON: {
            const uint16_t bit = static_cast<uint16_t>(e.v[1]);
            const uint16_t now = pc_mouse_buttons();
            pc_mouse_set_buttons(e.v[2] != 0 ? now | bit : now & ~bit);
            return true;
        }
        case POSITION: {
            // v[1], v[2]: the picture pixel under the pointer.
            const int x = std::clamp(static_cast<int>(e.v[1]), 0, pc_screen_w);
            const int y = std::clamp(static_cast<int>(e.v[2]), 0, pc_screen_h);
            if (!s.position_known) {
                pc_mouse_add_motion(-32768, -32768);
                s.position_known = true;
                s.homing = true;
                s.position_x = s.position_y = 0;
                s.held.push_front(e);
                return true;
            }
            if (x == s.position_x && y == s.position_y) return false;
            pc_mouse_add_motion(x - s.position_x, y - s.position_y);
            s.position_x = x;
            s.position_y = y;
            return true;
        }
        case RELEASED:
            // No button stays held unseen.
            s.motion = {};
            s.held.clear();
            s.position_known = false;
            s.homing = false;
            if (pc_mouse_buttons() != 0) {
                pc_mouse_set_buttons(0);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// Whether the program has read what the mouse events before handed over.
bool mouse_read() {
    web_state& s = state();
    if (s.homing && !pc_mouse_motion_pending()) s.homing = false;
    return pc_mouse_buttons_seen() && !s.homing;
}

bool release_held() {
    web_state& s = state();
    bool input = false;
    while (!s.held.empty() && mouse_read()) {
        const web_event e = s.held.front();
        s.held.pop_front();
        input |= handle(e);
    }
    return input;
}

void update_closes_waiting() {
    web_state& s = state();
    const int waiting = pc_session_closes_waiting();
    if (waiting != s.closes_waiting) {
        s.closes_waiting = waiting;
        web_tell_closes_waiting(waiting);
    }
}

// Hands over every event the page queued; true when any gave input.
bool drain() {
    web_state& s = state();
    bool input = release_held();
    web_event e;
    while (web_take_event(e.v) != 0) {
        if ((e.kind() == BUTTON || e.kind() == POSITION) && (!s.held.empty() || !mouse_read())) {
            s.held.push_back(e);
            continue;
        }
        input |= handle(e);
    }
    update_mouse_wanted();
    update_closes_waiting();
    return input;
}

// Waits for an event for up to `ms` (negative: as long as it takes) and
// hands over what came. settled: nothing waits to be shown.
bool wait_event(double ms, bool settled) {
    if (web_wait_event(ms < 0 ? -1 : ms + 1, settled ? 1 : 0) == 0) return false;
    return drain();
}

void web_pump(int wait) {
    web_state& s = state();
    if (wait) {
        // Show what the program drew before it waits, and keep the blink
        // going while it does; nothing else wakes the page.
        for (;;) {
            pc_session_service();
            drain();
            double timeout = service_screen();
            if (pc_key_count() > 0) {
                s.input_in_last_poll = true;
                return;
            }
            const bool settled = timeout < 0;
            if (text_mode()) {
                const double blink = until_blink(now_ms());
                timeout = timeout < 0 ? blink : std::min(timeout, blink);
            }
            wait_event(timeout, settled);
        }
    }
    const uint64_t presents_before = s.presents;
    const bool input = drain();
    const double pending = service_screen();
    // Input handed over in this poll or the one before answers at once;
    // input left unread (a key while the program polls only the mouse)
    // does not: that would spin.
    const bool fresh = input || s.input_in_last_poll;
    s.input_in_last_poll = input;
    if (fresh || s.presents != presents_before || pending >= 0) {
        s.idle_polls = 0;
    } else if (s.idle_polls < restless_polls) {
        ++s.idle_polls;
    }
    if (fresh || s.presents != presents_before) return;
    // Nothing new: wait for an event until the next frame (or until what
    // the program drew may be shown) before answering.
    double timeout = pending >= 0                     ? pending
                     : s.idle_polls >= restless_polls ? resting_poll_ms
                                                      : interval_ms;
    if (text_mode()) timeout = std::min(timeout, until_blink(now_ms()));
    s.input_in_last_poll = wait_event(timeout, pending < 0);
    service_screen();
}

void web_frame_tick() {
    drain();
    web_wait_frame();
    drain();
    if (screen_changed(now_ms())) present(now_ms());
}

void web_shutdown(int status) {
    web_host_ended(status);
}

constexpr pc_host web_host = {web_pump, web_frame_tick, web_shutdown};

}  // namespace

void web_host_install() {
    pc_set_host(&web_host);
    update_mouse_wanted();
    present(now_ms());
}

void web_host_ended(int status) {
    static bool told = false;
    if (told) return;
    told = true;
    if (screen_changed(now_ms())) present(now_ms());
    web_mouse_wanted(0);
    web_tell_ended(status);
}

// What the page asks of the program while it waits (or at any time before
// it ended):
// 1 when leaving the page now would lose unsaved work (the page's
// beforeunload asks then).
extern "C" EMSCRIPTEN_KEEPALIVE int web_unsaved() {
    return pc_session_unsaved() ? 1 : 0;
}
// The user asked to leave the program for another one (the page's "start
// the demo", "start the editor"): a close request, which the editor answers
// with its own question about unsaved work. The page goes on once the
// program ended.
extern "C" EMSCRIPTEN_KEEPALIVE void web_request_close() {
    pc_session_request_close();
    update_closes_waiting();
}
// The page goes away (pagehide): the program ends as on SIGTERM, its
// terminate hook first (the editor writes its recovery file).
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_leaving() {
    pc_session_host_lost();
}

// For the tests: the whole screen drawn at once as the canvas shows it now
// (the blink phase shown last), width x height RGBA pixels, to compare with
// the canvas its part-by-part presents built.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* web_whole_picture(int* width, int* height) {
    static pc_rgb_image image;
    static std::vector<uint8_t> rgba;
    window_screen_image(&image, state().shown.blink_on);
    rgba.resize(size_t(image.width) * image.height * 4);
    for (size_t i = 0, n = size_t(image.width) * image.height; i < n; ++i) {
        rgba[i * 4] = image.rgb[i * 3];
        rgba[i * 4 + 1] = image.rgb[i * 3 + 1];
        rgba[i * 4 + 2] = image.rgb[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
    }
    *width = image.width;
    *height = image.height;
    return rgba.data();
}

