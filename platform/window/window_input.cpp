// Input and mouse capture: SDL's events into the machine's key queue and
// mouse driver, the keys the window keeps for itself, the pointer captured
// while the program uses the mouse, and the title that says so.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pc_status.h"
#include "window_state.h"

namespace {

// The title names the program, says a character the PC could not type
// (until the next key), shows the program's status line and says what the
// pointer does.
void update_title() {
    window_state& s = window_st();
    if (s.shown_title.find(" - ended") != std::string::npos) return;
    std::string title = s.options.title;
    if (s.keyboard.untyped != 0) title += " - " + pc_untyped_text(s.keyboard.untyped);
    if (!pc_status_text().empty()) title += " - " + pc_status_text();
    if (pc_pointer_wanted()) {
        title += s.captured ? " - Ctrl+Alt releases the mouse" : " - click to capture the mouse";
    }
    if (title != s.shown_title) {
        SDL_SetWindowTitle(s.window, title.c_str());
        s.shown_title = title;
    }
}

void toggle_fullscreen() {
    window_state& s = window_st();
    const bool full = SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    s.screen.draw_all = true;
}

// The close button: the program's request, unless it has ended already
// and only its last screen stays.
bool close_requested() {
    if (window_st().ending_status >= 0) window_quit();
    pc_session_request_close();
    return true;
}

uint16_t button_bit(uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return pc_mouse_left;
        case SDL_BUTTON_RIGHT: return pc_mouse_right;
        case SDL_BUTTON_MIDDLE: return pc_mouse_middle;
        default: return 0;
    }
}

void host_key(window_host_key host) {
    window_state& s = window_st();
    if (host == window_host_key::fullscreen) toggle_fullscreen();
    if (host == window_host_key::screenshot) {
        const std::string name = window_screenshot();
        if (name.empty()) {
            std::fprintf(stderr, "%s: cannot write a screenshot here\n", s.options.shot_prefix.c_str());
        } else {
            std::fprintf(stderr, "%s: screenshot %s\n", s.options.shot_prefix.c_str(), name.c_str());
        }
    }
    if (host == window_host_key::release_mouse) s.released = true;
}

bool motion(const SDL_MouseMotionEvent& m) {
    window_state& s = window_st();
    if (!s.captured) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(s.window, &w, &h);
    int out_w = w, out_h = h;
    window_drawable_size(&out_w, &out_h);
    const pc_view v = pc_view_fit(out_w, out_h);
    // The picture's size in window units (they differ from the drawable's
    // pixels on high-density displays).
    const double view_w = out_w > 0 ? double(v.w) * w / out_w : 0;
    const double view_h = out_h > 0 ? double(v.h) * h / out_h : 0;
    int dx = 0, dy = 0;
    pc_motion_counts(&s.motion, m.xrel, m.yrel, view_w, view_h, &dx, &dy);
    if (dx == 0 && dy == 0) return false;
    pc_mouse_add_motion(dx, dy);
    return true;
}

bool button(const SDL_Event& e) {
    window_state& s = window_st();
    if (!s.captured) {
        // A click in the window takes the pointer; the click itself is
        // the window's.
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            s.released = false;
            s.focused = true;
        }
        return false;
    }
    const uint16_t bit = button_bit(e.button.button);
    if (bit == 0) return false;
    return pc_pointer_button(&s.pointer, bit, e.type == SDL_MOUSEBUTTONDOWN);
}

// Handles one event; true when it gave the program input.
bool handle(const SDL_Event& e) {
    window_state& s = window_st();
    uint8_t codes[pc_max_key_codes];
    switch (e.type) {
        case SDL_QUIT:
            return close_requested();
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return close_requested();
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    s.focused = true;
                    window_keyboard_resync(&s.keyboard, static_cast<uint16_t>(SDL_GetModState()));
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Coming back takes a click, which is the window's: the
                    // click that gives a window the focus is no click on the
                    // program's screen.
                    s.focused = false;
                    s.released = true;
                    break;
                default:
                    s.screen.draw_all = true;  // resized, exposed, shown ...
                    break;
            }
            window_update_capture();  // before the events behind this one
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const window_host_key host = window_host_key_for(e.key);
            if (host != window_host_key::none) {
                s.keyboard.mod = e.key.keysym.mod;
                if (!e.key.repeat) host_key(host);
                return false;
            }
            const int n = window_key_codes(&s.keyboard, e.key, codes);
            for (int i = 0; i < n; ++i) pc_key_push(codes[i]);
            return n > 0;
        }
        case SDL_TEXTINPUT: {
            const int n = window_text_codes(&s.keyboard, e.text, codes);
            for (int i = 0; i < n; ++i) pc_key_push(codes[i]);
            return n > 0;
        }
        case SDL_MOUSEMOTION:
            return motion(e.motion);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return button(e);
        default:
            return false;
    }
}

// Asking the display for events costs system calls; a poll right after
// the last (the next service a program calls in the same pass) only takes
// what SDL already holds.
constexpr double pump_again_ms = 2;

}  // namespace

void window_update_capture() {
    window_state& s = window_st();
    const bool want = s.focused && !s.released && pc_pointer_wanted();
    if (want != s.captured) {
        // Where relative mode cannot be had (the offscreen driver), motion
        // still comes as differences of the pointer's position.
        SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
        s.captured = want;
        s.motion = {};
        if (!want) pc_pointer_let_go(&s.pointer);  // no button stays held unseen
    }
    update_title();
}

void window_quit() {
    window_state& s = window_st();
    s.quitting = true;
    dos::exit(s.ending_status >= 0 ? s.ending_status : 0);
}

bool window_drain() {
    window_state& s = window_st();
    bool input = pc_pointer_hand_over(&s.pointer);
    const double ms = window_now_ms();
    if (ms - s.last_pump_ms >= pump_again_ms) {
        SDL_PumpEvents();
        s.last_pump_ms = ms;
    }
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) input |= handle(e);
    window_update_capture();
    return input;
}

bool window_wait_event(double ms) {
    SDL_Event e;
    // A whole millisecond more, so that a present waited for is due after.
    const int timeout = std::max(1, static_cast<int>(std::ceil(ms)) + 1);
    const bool got = SDL_WaitEventTimeout(&e, timeout);
    window_st().last_pump_ms = window_now_ms();
    if (!got) {
        window_update_capture();
        return false;
    }
    const bool input = handle(e);
    return window_drain() || input;
}
