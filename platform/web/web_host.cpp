#include "web_host.h"

#include "pc_status.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "pc_host.h"
#include "pc_keys.h"
#include "pc_pointer.h"
#include "pc_present.h"
#include "pc_render.h"
#include "pc_session.h"
#include "pc_view.h"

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
EM_JS(void, web_tell_status, (const char* text), {
    if (Module.kvx.programStatus) Module.kvx.programStatus(UTF8ToString(text));
});
EM_JS(void, web_tell_ended, (int status), { Module.kvx.ended(status); });
// What the page shows of the program's state: close requests it has not
// taken yet (the page's "start the demo" waits on the editor's question).
EM_JS(void, web_tell_closes_waiting, (int waiting), { Module.kvx.closesWaiting(waiting); });
// A character typed (a Unicode code point) that the PC's code page has no
// code for, so the program never got it: the page says so.
// It says it in pc_untyped_text's words, as the window's title does.
EM_JS(void, web_tell_untyped, (const char* text), { Module.kvx.untyped(UTF8ToString(text)); });

namespace {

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

struct web_state {
    pc_presenter screen;  // paced at 60 Hz, the page's animation frames
    pc_pump_state pump;
    int mouse_wanted = -1;
    pc_motion motion;
    pc_pointer pointer;  // its buttons and, without the lock, its place
    int closes_waiting = 0;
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

void present(double ms) {
    web_state& s = state();
    const bool blink = pc_blink_on_at(ms);
    // The part of the picture drawn anew: in text mode on a text screen
    // shown before, only the cells that changed (a blink is a few cells).
    static std::vector<pc_rect> parts;
    int px = 0, py = 0, pw = 0, ph = 0;
    if (pc_screen_is_text() && pc_screen_changes(s.screen, ms, &parts) && s.image.width == pc_text_cols * 8 &&
        s.image.height == pc_text_rows * 16) {
        const pc_rect box = pc_rect_around(parts);
        if (box.w > 0) {
            pc_render_text_cells(&s.image, 16, blink, box.x / 8, box.y / 16, box.w / 8, box.h / 16);
            px = box.x;
            py = box.y;
            pw = box.w;
            ph = box.h;
        }
    } else {
        pc_render_shown(&s.image, blink);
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
    pc_screen_presented(&s.screen, ms);
}

// The program's status (pc_status.h) for the page's status line, handed
// over when it changed.
void update_program_status() {
    static uint32_t shown = 0;
    if (pc_status_serial() == shown) return;
    shown = pc_status_serial();
    web_tell_status(pc_status_text().c_str());
}

void update_mouse_wanted() {
    update_program_status();
    web_state& s = state();
    const int wanted = pc_pointer_wanted() ? 1 : 0;
    if (wanted != s.mouse_wanted) {
        s.mouse_wanted = wanted;
        web_mouse_wanted(wanted);
    }
}

// A key press: v[1] the key (USB usage), v[2] modifiers (1 Shift, 2 Ctrl,
// 4 Alt, 8 NumLock), v[3] the layout's letter a-z or 0, v[4] the character
// the key types (a Unicode code point) or 0.
bool handle_key(const web_event& e) {
    pc_key_press press;
    press.key = static_cast<pc_keycap>(static_cast<int>(e.v[1]));
    const int mods = static_cast<int>(e.v[2]);
    press.shift = mods & 1;
    press.ctrl = mods & 2;
    press.alt = mods & 4;
    press.numlock = mods & 8;
    press.letter = static_cast<char>(static_cast<int>(e.v[3]));
    uint8_t codes[pc_max_key_codes];
    int n = pc_key_press_codes(press, codes);
    for (int i = 0; i < n; ++i) pc_key_push(codes[i]);
    // Printable characters come from what the key types, so the user's
    // layout and Shift work; not with Ctrl or Alt, not from the keypad
    // (its code follows the NumLock rule above).
    const uint32_t typed = static_cast<uint32_t>(e.v[4]);
    if (typed != 0 && !press.ctrl && !press.alt && !pc_keycap_is_keypad(press.key)) {
        const int code = pc_char_code(typed);
        if (code >= 0) {
            pc_key_push(static_cast<uint8_t>(code));
            ++n;
        } else if (typed >= 32) {
            web_tell_untyped(pc_untyped_text(typed).c_str());
        }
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
            pc_pointer_moved(&s.pointer);
            int dx = 0, dy = 0;
            pc_motion_counts(&s.motion, e.v[1], e.v[2], e.v[3], e.v[4], &dx, &dy);
            if (dx == 0 && dy == 0) return false;
            pc_mouse_add_motion(dx, dy);
            return true;
        }
        case BUTTON:
            // v[1]: the button's bit; v[2]: down.
            return pc_pointer_button(&s.pointer, static_cast<uint16_t>(e.v[1]), e.v[2] != 0);
        case POSITION:
            // v[1], v[2]: the picture pixel under the pointer.
            return pc_pointer_place(&s.pointer, static_cast<int>(e.v[1]), static_cast<int>(e.v[2]));
        case RELEASED:
            // No button stays held unseen.
            s.motion = {};
            return pc_pointer_let_go(&s.pointer);
        default:
            return false;
    }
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
    bool input = pc_pointer_hand_over(&s.pointer);
    web_event e;
    while (web_take_event(e.v) != 0) input |= handle(e);
    update_mouse_wanted();
    update_closes_waiting();
    return input;
}

// Waits for an event for up to `ms` (negative: as long as it takes) and
// hands over what came; true when it gave input. settled: nothing waits to
// be shown.
bool wait_event(double ms, bool settled) {
    if (web_wait_event(ms < 0 ? -1 : ms + 1, settled ? 1 : 0) == 0) return false;
    return drain();
}

void web_pump(int wait) {
    // Nothing but an event or a present falling due wakes the page.
    static const pc_device device = {now_ms, present, drain, wait_event, -1, restless_polls, resting_poll_ms};
    web_state& s = state();
    pc_pump(device, &s.screen, &s.pump, wait);
}

void web_frame_tick() {
    drain();
    web_wait_frame();
    drain();
    if (pc_screen_changed(state().screen, now_ms())) present(now_ms());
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
    if (pc_screen_changed(state().screen, now_ms())) present(now_ms());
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
// The user opens `name` from the page's file panel: an open request, which
// the editor takes as L with that name.
extern "C" EMSCRIPTEN_KEEPALIVE void web_request_open(const char* name) {
    pc_session_request_open(name);
}
// The page goes away (pagehide): the program ends as on SIGTERM, its
// terminate hook first (the editor writes its recovery file).
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_leaving() {
    pc_session_host_lost();
}
// The page is put in the background, where the browser may freeze it and
// drop it without a pagehide: the editor keeps its unsaved work at once.
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_hidden() {
    pc_session_request_keep();
}

// For the tests: the whole screen drawn at once as the canvas shows it now
// (the blink phase shown last), width x height RGBA pixels, to compare with
// the canvas its part-by-part presents built.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* web_whole_picture(int* width, int* height) {
    static pc_rgb_image image;
    static std::vector<uint8_t> rgba;
    pc_render_shown(&image, state().screen.shown.blink_on);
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

