#include "window_host.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>

#include "pc_console.h"
#include "pc_dac.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_mouse.h"
#include "pc_video.h"
#include "pc_png.h"
#include "window_keys.h"

namespace {

constexpr double BLINK_MS = 250;     // half a blink period of text mode
constexpr double IDLE_WAIT_MS = 1000;  // a key wait with nothing to show

// What the window showed last, to tell whether the screen changed.
struct shown_state {
    uint8_t mode = 0;
    uint8_t frame[PC_FRAME_BYTES];
    pc_dac_entry dac[256];
    uint8_t mask = 0;
    pc_text_cell text[PC_TEXT_ROWS][PC_TEXT_COLS];
    int cursor_col = 0, cursor_row = 0;
    bool blink_on = true;
};

struct window_state {
    bool open = false;
    bool quitting = false;  // the user closed the window or sent a signal
    int ending_status = -1;  // the program's status while its last screen stays
    window_options options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* graphics = nullptr;  // 320x200
    SDL_Texture* text = nullptr;      // 640x400
    window_keyboard keyboard;
    window_motion motion;
    bool focused = false;
    bool released = false;  // the user let the pointer go (Ctrl+Alt)
    bool captured = false;
    std::string shown_title;
    double interval_ms = 1000.0 / 60;
    double last_present_ms = -1e9;
    double last_tick_ms = -1e9;
    bool force_present = true;  // resized, exposed, new mode of the window
    bool shown_valid = false;
    shown_state shown;
    uint64_t presents = 0;
    uint64_t idle_waits = 0;
    bool input_in_last_poll = false;
    pc_rgb_image image;  // scratch for presenting
    // Button events held back until the program has read the change before
    // (a quick click is a press and a release within one poll: both must be
    // seen). Keys, motion and closing are not held back.
    std::deque<SDL_Event> buttons_held;
};

window_state& state() {
    static window_state s;
    return s;
}

double now_ms() {
    return double(SDL_GetPerformanceCounter()) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

bool blink_on_at(double ms) { return (static_cast<uint64_t>(ms / BLINK_MS) & 1) == 0; }

// Time until the blink of text mode next changes.
double until_blink(double ms) { return BLINK_MS - std::fmod(ms, BLINK_MS); }

bool text_mode() { return pc_video_mode() != 0x13; }

// Whether what the window would show now differs from what it shows.
bool screen_changed(double ms) {
    window_state& s = state();
    if (s.force_present || !s.shown_valid) return true;
    const shown_state& v = s.shown;
    if (v.mode != pc_video_mode()) return true;
    if (!text_mode()) {
        if (v.mask != pc_dac_pixel_mask()) return true;
        for (int i = 0; i < 256; ++i) {
            pc_dac_entry e = pc_dac_register(i);
            if (e.red != v.dac[i].red || e.green != v.dac[i].green || e.blue != v.dac[i].blue) return true;
        }
        return std::memcmp(v.frame, PC_VGA_MEMORY, PC_FRAME_BYTES) != 0;
    }
    return v.blink_on != blink_on_at(ms) || v.cursor_col != pc_video_cursor()->col ||
           v.cursor_row != pc_video_cursor()->row ||
           std::memcmp(v.text, PC_TEXT_SCREEN, sizeof v.text) != 0;
}

void remember_shown(double ms) {
    window_state& s = state();
    shown_state& v = s.shown;
    v.mode = pc_video_mode();
    std::memcpy(v.frame, PC_VGA_MEMORY, PC_FRAME_BYTES);
    for (int i = 0; i < 256; ++i) v.dac[i] = pc_dac_register(i);
    v.mask = pc_dac_pixel_mask();
    std::memcpy(v.text, PC_TEXT_SCREEN, sizeof v.text);
    v.cursor_col = pc_video_cursor()->col;
    v.cursor_row = pc_video_cursor()->row;
    v.blink_on = blink_on_at(ms);
    s.shown_valid = true;
    s.force_present = false;
}

void upload(SDL_Texture* texture, const pc_rgb_image& image) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * pitch);
        const uint8_t* p = &image.rgb[size_t(y) * image.width * 3];
        for (int x = 0; x < image.width; ++x, p += 3) {
            row[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
    SDL_UnlockTexture(texture);
}

void present(double ms) {
    window_state& s = state();
    const bool blink = blink_on_at(ms);
    WINDOW_SCREEN_IMAGE(&s.image, blink);
    SDL_Texture* texture = text_mode() ? s.text : s.graphics;
    upload(texture, s.image);
    const window_view v = WINDOW_CURRENT_VIEW();
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_Rect dest = {v.x, v.y, v.w, v.h};
    SDL_RenderCopy(s.renderer, texture, nullptr, &dest);
    SDL_RenderPresent(s.renderer);
    remember_shown(ms);
    s.last_present_ms = ms;
    ++s.presents;
}

// Presents when the screen changed and a refresh has passed since the last
// present. Returns the time until a present falls due, or a negative value
// when nothing waits to be shown.
double service_screen() {
    window_state& s = state();
    const double ms = now_ms();
    if (!screen_changed(ms)) return -1;
    const double due = s.last_present_ms + s.interval_ms;
    if (ms >= due) {
        present(ms);
        return -1;
    }
    return due - ms;
}

// The title names the program and says what the pointer does.
void update_title() {
    window_state& s = state();
    if (s.shown_title.find(" - ended") != std::string::npos) return;
    std::string title = s.options.title;
    if (!text_mode() && pc_mouse_in_use()) {
        title += s.captured ? " - Ctrl+Alt releases the mouse" : " - click to capture the mouse";
    }
    if (title != s.shown_title) {
        SDL_SetWindowTitle(s.window, title.c_str());
        s.shown_title = title;
    }
}

void update_capture() {
    window_state& s = state();
    const bool want = s.focused && !s.released && !text_mode() && pc_mouse_in_use();
    if (want != s.captured) {
        // Where relative mode cannot be had (the offscreen driver), motion
        // still comes as differences of the pointer's position.
        SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
        s.captured = want;
        s.motion = {};
        if (!want) {
            pc_mouse_set_buttons(0);  // no button stays held unseen
            s.buttons_held.clear();
        }
    }
    update_title();
}

void toggle_fullscreen() {
    window_state& s = state();
    const bool full = SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    s.force_present = true;
}

[[noreturn]] void quit() {
    window_state& s = state();
    s.quitting = true;
    dos::exit(s.ending_status >= 0 ? s.ending_status : 0);
}

// The close button: the program's request, unless it has ended already
// and only its last screen stays.
bool close_requested() {
    if (state().ending_status >= 0) quit();
    pc_session_request_close();
    return true;
}

uint16_t button_bit(uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return PC_MOUSE_LEFT;
        case SDL_BUTTON_RIGHT: return PC_MOUSE_RIGHT;
        case SDL_BUTTON_MIDDLE: return PC_MOUSE_MIDDLE;
        default: return 0;
    }
}

// Handles one event; true when it gave the program input.
bool handle(const SDL_Event& e) {
    window_state& s = state();
    uint8_t codes[WINDOW_MAX_CODES];
    switch (e.type) {
        case SDL_QUIT:
            return close_requested();
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return close_requested();
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    s.focused = true;
                    WINDOW_KEYBOARD_RESYNC(&s.keyboard, static_cast<uint16_t>(SDL_GetModState()));
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Coming back takes a click, which is the window's: the
                    // click that gives a window the focus is no click on the
                    // program's screen.
                    s.focused = false;
                    s.released = true;
                    break;
                default:
                    s.force_present = true;  // resized, exposed, shown ...
                    break;
            }
            update_capture();  // before the events behind this one
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const window_host_key host = WINDOW_HOST_KEY(e.key);
            if (host != window_host_key::NONE) {
                s.keyboard.mod = e.key.keysym.mod;
                if (e.key.repeat) return false;
                if (host == window_host_key::FULLSCREEN) toggle_fullscreen();
                if (host == window_host_key::SCREENSHOT) {
                    std::string name = WINDOW_SCREENSHOT();
                    if (name.empty()) {
                        std::fprintf(stderr, "%s: cannot write a screenshot here\n",
                                     s.options.shot_prefix.c_str());
                    } else {
                        std::fprintf(stderr, "%s: screenshot %s\n", s.options.shot_prefix.c_str(),
                                     name.c_str());
                    }
                }
                if (host == window_host_key::RELEASE_MOUSE) s.released = true;
                return false;
            }
            const int n = WINDOW_KEY_CODES(&s.keyboard, e.key, codes);
            for (int i = 0; i < n; ++i) pc_key_push(codes[i]);
            return n > 0;
        }
        case SDL_TEXTINPUT: {
            const int n = WINDOW_TEXT_CODES(&s.keyboard, e.text, codes);
            for (int i = 0; i < n; ++i) pc_key_push(codes[i]);
            return n > 0;
        }
        case SDL_MOUSEMOTION: {
            if (!s.captured) return false;
            int w = 0, h = 0;
            SDL_GetWindowSize(s.window, &w, &h);
            int out_w = w, out_h = h;
            SDL_GetRendererOutputSize(s.renderer, &out_w, &out_h);
            const window_view v = WINDOW_FIT(out_w, out_h);
            // The picture's size in window units (they differ from the
            // drawable's pixels on high-density displays).
            const double view_w = out_w > 0 ? double(v.w) * w / out_w : 0;
            const double view_h = out_h > 0 ? double(v.h) * h / out_h : 0;
            int dx = 0, dy = 0;
            WINDOW_MOTION_COUNTS(&s.motion, e.motion.xrel, e.motion.yrel, view_w, view_h, &dx, &dy);
            if (dx == 0 && dy == 0) return false;
            pc_mouse_add_motion(dx, dy);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (!s.captured) {
                // A click in the window takes the pointer; the click itself
                // is the window's.
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    s.released = false;
                    s.focused = true;
                }
                return false;
            }
            const uint16_t bit = button_bit(e.button.button);
            if (bit == 0) return false;
            const uint16_t now = pc_mouse_buttons();
            pc_mouse_set_buttons(e.type == SDL_MOUSEBUTTONDOWN ? now | bit : now & ~bit);
            return true;
        }
        default:
            return false;
    }
}

// Handles every event waiting; true when any gave the program input.
bool is_button(const SDL_Event& e) {
    return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
}

// Hands over held-back button events while the program has seen the last
// change; true when any was handed over.
bool release_held_buttons() {
    window_state& s = state();
    bool input = false;
    while (!s.buttons_held.empty() && pc_mouse_buttons_seen()) {
        const SDL_Event e = s.buttons_held.front();
        s.buttons_held.pop_front();
        input |= handle(e);
    }
    return input;
}

// Handles one event from SDL's queue, or holds a button event back.
bool take(const SDL_Event& e) {
    window_state& s = state();
    if (is_button(e) && s.captured && (!s.buttons_held.empty() || !pc_mouse_buttons_seen())) {
        s.buttons_held.push_back(e);
        return false;
    }
    return handle(e);
}

// Asking the display for events costs system calls; a poll right after
// the last (the next service a program calls in the same pass) only takes
// what SDL already holds.
constexpr double PUMP_AGAIN_MS = 2;
double last_pump_ms = -1e9;

bool drain() {
    bool input = release_held_buttons();
    const double ms = now_ms();
    if (ms - last_pump_ms >= PUMP_AGAIN_MS) {
        SDL_PumpEvents();
        last_pump_ms = ms;
    }
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) input |= take(e);
    update_capture();
    return input;
}

// Waits for one event for up to `ms` and handles it and any behind it.
bool wait_event(double ms) {
    SDL_Event e;
    // A whole millisecond more, so that a present waited for is due after.
    const int timeout = std::max(1, static_cast<int>(std::ceil(ms)) + 1);
    const bool got = SDL_WaitEventTimeout(&e, timeout);
    last_pump_ms = now_ms();
    if (!got) {
        update_capture();
        return false;
    }
    bool input = take(e);
    return drain() || input;
}

void window_pump(int wait) {
    if (wait) {
        // Show what the program drew before it waits, and keep the blink
        // going while it does.
        for (;;) {
            pc_session_service();
            drain();
            const double pending = service_screen();
            if (pc_key_count() > 0) {
                state().input_in_last_poll = true;
                return;
            }
            double timeout = pending >= 0 ? pending : IDLE_WAIT_MS;
            if (text_mode()) timeout = std::min(timeout, until_blink(now_ms()));
            wait_event(timeout);
        }
    }
    window_state& s = state();
    const uint64_t presents_before = s.presents;
    const bool input = drain();
    const double pending = service_screen();
    // Input handed over in this poll or the one before (the program may
    // look for it with its next call) answers at once. Input the program
    // leaves unread (a key while it polls only the mouse) does not: that
    // would spin.
    const bool fresh = input || s.input_in_last_poll;
    s.input_in_last_poll = input;
    if (fresh || s.presents != presents_before) return;
    // Nothing new: wait for an event until the next refresh (or until what
    // the program drew may be shown) before answering.
    double timeout = pending >= 0 ? pending : s.interval_ms;
    if (text_mode()) timeout = std::min(timeout, until_blink(now_ms()));
    ++s.idle_waits;
    s.input_in_last_poll = wait_event(timeout);
    service_screen();
}

void window_frame_tick() {
    window_state& s = state();
    drain();
    const double deadline = std::max(s.last_present_ms, s.last_tick_ms) + s.interval_ms;
    for (double ms = now_ms(); ms < deadline; ms = now_ms()) {
        wait_event(deadline - ms);
        pc_session_service();
    }
    if (screen_changed(now_ms())) present(now_ms());
    s.last_tick_ms = now_ms();
}

// Whether the text screen holds anything but blanks in light grey.
bool text_left_on_screen() {
    if (!text_mode()) return false;
    for (const auto& row : PC_TEXT_SCREEN) {
        for (const pc_text_cell& cell : row) {
            if ((cell.ch != ' ' && cell.ch != 0) || (cell.attr & 0x70) != 0) return true;
        }
    }
    return false;
}

void window_shutdown(int status) {
    WINDOW_LINGER(status);
    WINDOW_CLOSE();
}

constexpr pc_host WINDOW_HOST = {window_pump, window_frame_tick, window_shutdown};

}  // namespace

bool WINDOW_OPEN(const window_options& options, std::string* error) {
    window_state& s = state();
    if (s.open) WINDOW_CLOSE();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_APP_NAME, options.title.c_str());
    // The machine takes the signals itself (pc_session.h), and the close
    // button is a request the program may answer.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    s.options = options;
    int width = options.width, height = options.height;
    if (width <= 0 || height <= 0) {
        SDL_Rect usable = {0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
        // Room for the window's frame and title bar.
        const window_view first = WINDOW_FIRST_SIZE(usable.w - 16, usable.h - 64);
        width = first.w;
        height = first.h;
    }
    s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (s.window != nullptr) {
        SDL_SetWindowMinimumSize(s.window, PC_SCREEN_W, PC_SCREEN_H);
        s.renderer = SDL_CreateRenderer(s.window, -1, 0);
        if (s.renderer == nullptr) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (s.renderer != nullptr) {
        s.graphics = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       PC_SCREEN_W, PC_SCREEN_H);
        s.text = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   PC_TEXT_COLS * 8, PC_TEXT_ROWS * 16);
    }
    if (s.graphics == nullptr || s.text == nullptr) {
        *error = SDL_GetError();
        if (s.renderer != nullptr) SDL_DestroyRenderer(s.renderer);
        if (s.window != nullptr) SDL_DestroyWindow(s.window);
        s.renderer = nullptr;
        s.window = nullptr;
        s.graphics = s.text = nullptr;
        SDL_Quit();
        return false;
    }
    SDL_SetTextureScaleMode(s.graphics, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(s.text, SDL_ScaleModeNearest);
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(s.window);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
        s.interval_ms = 1000.0 / mode.refresh_rate;
    } else {
        s.interval_ms = 1000.0 / 60;
    }
    SDL_StartTextInput();
    s.keyboard = {};
    s.motion = {};
    s.buttons_held.clear();
    s.focused = SDL_GetWindowFlags(s.window) & SDL_WINDOW_INPUT_FOCUS;
    s.released = false;
    s.captured = false;
    s.shown_title = options.title;
    s.last_present_ms = s.last_tick_ms = -1e9;
    s.force_present = true;
    s.shown_valid = false;
    s.presents = 0;
    s.idle_waits = 0;
    s.input_in_last_poll = false;
    s.quitting = false;
    s.ending_status = -1;
    s.open = true;
    pc_set_host(&WINDOW_HOST);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) pc_session_catch_signal(signal_number);
    static bool registered = false;
    if (!registered) {
        std::atexit(WINDOW_CLOSE);
        registered = true;
    }
    present(now_ms());
    return true;
}

void WINDOW_CLOSE() {
    window_state& s = state();
    if (!s.open) return;
    s.open = false;
    if (pc_get_host() == &WINDOW_HOST) pc_set_host(nullptr);
    if (s.captured) SDL_SetRelativeMouseMode(SDL_FALSE);
    s.captured = false;
    SDL_DestroyTexture(s.graphics);
    SDL_DestroyTexture(s.text);
    SDL_DestroyRenderer(s.renderer);
    SDL_DestroyWindow(s.window);
    s.graphics = s.text = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    SDL_Quit();
}

void WINDOW_LINGER(int status) {
    window_state& s = state();
    if (!s.open || s.quitting || pc_session_ending() || !text_left_on_screen()) return;
    s.ending_status = status;
    const std::string title = s.options.title + " - ended: press a key to close";
    SDL_SetWindowTitle(s.window, title.c_str());
    s.shown_title = title;
    pc_key_clear();
    getch();
}

SDL_Window* WINDOW_SDL_WINDOW() { return state().window; }

window_view WINDOW_CURRENT_VIEW() {
    window_state& s = state();
    int w = 0, h = 0;
    if (s.renderer != nullptr) SDL_GetRendererOutputSize(s.renderer, &w, &h);
    return WINDOW_FIT(w, h);
}

bool WINDOW_READ_BACK(pc_rgb_image* out) {
    window_state& s = state();
    if (s.renderer == nullptr) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(s.renderer, &w, &h) != 0) return false;
    out->width = w;
    out->height = h;
    out->rgb.resize(size_t(w) * h * 3);
    return SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_RGB24, out->rgb.data(), w * 3) == 0;
}

uint64_t WINDOW_PRESENTS() { return state().presents; }

uint64_t WINDOW_IDLE_WAITS() { return state().idle_waits; }

bool WINDOW_MOUSE_CAPTURED() { return state().captured; }

std::string WINDOW_SCREENSHOT() {
    window_state& s = state();
    std::string name;
    for (int n = 1; n < 100000; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "-%03d.png", n);
        name = s.options.shot_prefix + number;
        std::error_code ec;
        if (!std::filesystem::exists(name, ec)) break;
    }
    pc_rgb_image image;
    WINDOW_ASPECT_IMAGE(&image, text_mode() ? s.shown.blink_on : true);
    return pc_png_write_rgb(name, image) ? name : "";
}
