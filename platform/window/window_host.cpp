// Opening and closing: SDL and the window, the host installed in the
// machine, the last screen kept up after the program, and what tests and
// main ask of the window.
#include "window_host.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "pc_png.h"
#include "window_state.h"

namespace {

// Whether the text screen holds anything but blanks in light grey.
bool text_left_on_screen() {
    if (!pc_screen_is_text()) return false;
    for (const auto& row : pc_text_screen) {
        for (const pc_text_cell& cell : row) {
            if ((cell.ch != ' ' && cell.ch != 0) || (cell.attr & 0x70) != 0) return true;
        }
    }
    return false;
}

void window_shutdown(int status) {
    window_linger(status);
    window_close();
}

constexpr pc_host window_host = {window_pump, window_frame_tick, window_shutdown};

}  // namespace

bool window_open(const window_options& options, std::string* error) {
    if (window_st().open) window_close();
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window's own surface, handed to the display a rectangle at a time
    // (X11's shared-memory images), not through a GL texture: what is drawn
    // is only what changed.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, options.title.c_str());
    // The machine takes the signals itself (pc_session.h), and the close
    // button is a request the program may answer.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    window_state& s = window_st();
    s = window_state{};
    s.options = options;
    int width = options.width, height = options.height;
    if (width <= 0 || height <= 0) {
        SDL_Rect usable = {0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
        // Room for the window's frame and title bar.
        const pc_view first = pc_view_first_size(usable.w - 16, usable.h - 64);
        width = first.w;
        height = first.h;
    }
    s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (s.window == nullptr || SDL_GetWindowSurface(s.window) == nullptr) {
        *error = SDL_GetError();
        if (s.window != nullptr) SDL_DestroyWindow(s.window);
        s.window = nullptr;
        SDL_Quit();
        return false;
    }
    SDL_SetWindowMinimumSize(s.window, pc_screen_w, pc_screen_h);
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(s.window);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
        s.screen.interval_ms = 1000.0 / mode.refresh_rate;
    }
    SDL_StartTextInput();
    s.focused = SDL_GetWindowFlags(s.window) & SDL_WINDOW_INPUT_FOCUS;
    s.shown_title = options.title;
    s.open = true;
    pc_set_host(&window_host);
    window_watch_display();
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) pc_session_catch_signal(signal_number);
    static bool registered = false;
    if (!registered) {
        std::atexit(window_close);
        registered = true;
    }
    window_present(window_now_ms());
    return true;
}

void window_close() {
    window_state& s = window_st();
    if (!s.open) return;
    s.open = false;
    if (pc_get_host() == &window_host) pc_set_host(nullptr);
    if (s.display_lost) return;  // SDL would wait on the dead connection
    if (s.captured) SDL_SetRelativeMouseMode(SDL_FALSE);
    s.captured = false;
    window_release_canvas();
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    window_take_display_errors();
    SDL_Quit();
}

void window_linger(int status) {
    window_state& s = window_st();
    if (!s.open || s.quitting || s.display_lost || pc_session_ending() || !text_left_on_screen()) return;
    s.ending_status = status;
    const std::string title = s.options.title + " - ended: press a key to close";
    SDL_SetWindowTitle(s.window, title.c_str());
    s.shown_title = title;
    pc_key_clear();
    getch();
}

SDL_Window* window_sdl_window() { return window_st().window; }

pc_view window_current_view() {
    int w = 0, h = 0;
    window_drawable_size(&w, &h);
    return pc_view_fit(w, h);
}

bool window_read_back(pc_rgb_image* out) {
    window_state& s = window_st();
    if (s.window == nullptr) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (surface == nullptr) return false;
    out->width = surface->w;
    out->height = surface->h;
    out->rgb.resize(size_t(surface->w) * surface->h * 3);
    return SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                             SDL_PIXELFORMAT_RGB24, out->rgb.data(), surface->w * 3) == 0;
}

uint64_t window_presents() { return window_st().screen.presents; }

uint64_t window_pixels_presented() { return window_st().pixels_presented; }

uint64_t window_idle_waits() { return window_st().pump.idle_waits; }

bool window_mouse_captured() { return window_st().captured; }

std::string window_screenshot() {
    window_state& s = window_st();
    std::string name;
    for (int n = 1; n < 100000; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "-%03d.png", n);
        name = s.options.shot_prefix + number;
        std::error_code ec;
        if (!std::filesystem::exists(name, ec)) break;
    }
    pc_rgb_image image;
    pc_render_aspect(&image, pc_screen_is_text() ? s.screen.shown.blink_on : true);
    return pc_png_write_rgb(name, image) ? name : "";
}
