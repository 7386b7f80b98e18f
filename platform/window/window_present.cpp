// Presenting and pacing: the window's pixels for what changed, and how long
// a poll waits. Only what changed (pc_present.h: the rows of the frame that
// differ, the text cells that differ) is drawn and handed to the display;
// a new mode, a new DAC, a resize or an exposure draws everything.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "window_state.h"

namespace {

constexpr double idle_wait_ms = 1000;  // the longest sleep of a key wait

// A canvas of the window surface's size, in its pixel format where that
// has four bytes a pixel (then handing it over is a copy).
bool ensure_canvas(SDL_Surface* window_surface) {
    window_state& s = window_st();
    if (s.canvas != nullptr && s.canvas->w == window_surface->w && s.canvas->h == window_surface->h) return true;
    window_release_canvas();
    const Uint32 format = window_surface->format->BytesPerPixel == 4 ? window_surface->format->format
                                                                   : Uint32{SDL_PIXELFORMAT_RGB888};
    s.canvas = SDL_CreateRGBSurfaceWithFormat(0, window_surface->w, window_surface->h, 32, format);
    if (s.canvas == nullptr) return false;
    SDL_SetSurfaceBlendMode(s.canvas, SDL_BLENDMODE_NONE);
    s.screen.draw_all = true;
    return true;
}

uint32_t pixel_of(const SDL_PixelFormat* f, const uint8_t* rgb) {
    return (uint32_t(rgb[0] >> f->Rloss) << f->Rshift) | (uint32_t(rgb[1] >> f->Gloss) << f->Gshift) |
           (uint32_t(rgb[2] >> f->Bloss) << f->Bshift) | f->Amask;
}

// Scales part of the picture (nearest neighbour) into the canvas where the
// view puts it; returns the canvas rectangle it covers.
SDL_Rect scale_part(const pc_rect& part, const pc_view& v) {
    window_state& s = window_st();
    const pc_rgb_image& pic = s.picture;
    SDL_Surface* c = s.canvas;
    // Canvas pixel x (from the view's left) shows picture pixel x * W / v.w,
    // so picture columns [a, b) cover canvas columns [ceil(a v.w / W), ceil(b v.w / W)).
    auto first_at = [](int p, int view, int picture) { return (p * view + picture - 1) / picture; };
    const int x0 = first_at(part.x, v.w, pic.width), x1 = first_at(part.x + part.w, v.w, pic.width);
    const int y0 = first_at(part.y, v.h, pic.height), y1 = first_at(part.y + part.h, v.h, pic.height);
    const int cx0 = std::max(0, v.x + x0), cx1 = std::min(c->w, v.x + x1);
    const int cy0 = std::max(0, v.y + y0), cy1 = std::min(c->h, v.y + y1);
    if (cx0 >= cx1 || cy0 >= cy1) return {0, 0, 0, 0};
    auto* base = static_cast<uint8_t*>(c->pixels);
    int last_source_row = -1;
    uint32_t* last_row = nullptr;
    for (int cy = cy0; cy < cy1; ++cy) {
        auto* out = reinterpret_cast<uint32_t*>(base + size_t(cy) * c->pitch) + cx0;
        const int sy = (cy - v.y) * pic.height / v.h;
        if (sy == last_source_row) {
            std::memcpy(out, last_row, size_t(cx1 - cx0) * 4);
            continue;
        }
        const uint8_t* in = &pic.rgb[size_t(sy) * pic.width * 3];
        for (int cx = cx0; cx < cx1; ++cx) {
            const int sx = (cx - v.x) * pic.width / v.w;
            *out++ = pixel_of(c->format, in + sx * 3);
        }
        last_source_row = sy;
        last_row = reinterpret_cast<uint32_t*>(base + size_t(cy) * c->pitch) + cx0;
    }
    return {cx0, cy0, cx1 - cx0, cy1 - cy0};
}

// Brings the picture up to date in `part` (text cells), or wholly.
void redraw_picture(const pc_rect* part, bool blink) {
    window_state& s = window_st();
    if (!pc_screen_is_text()) {
        pc_render_graphics(&s.picture);
    } else if (part == nullptr) {
        pc_render_text(&s.picture, 16, blink);
    } else {
        pc_render_text_cells(&s.picture, 16, blink, part->x / 8, part->y / 16, part->w / 8, part->h / 16);
    }
}

}  // namespace

void window_drawable_size(int* w, int* h) {
    *w = *h = 0;
    if (window_st().window != nullptr) SDL_GetWindowSizeInPixels(window_st().window, w, h);
}

void window_release_canvas() {
    window_state& s = window_st();
    if (s.canvas != nullptr) SDL_FreeSurface(s.canvas);
    s.canvas = nullptr;
}

void window_present(double ms) {
    window_state& s = window_st();
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (surface == nullptr || !ensure_canvas(surface)) return;
    const bool blink = pc_blink_on_at(ms);
    const pc_view v = pc_view_fit(s.canvas->w, s.canvas->h);
    static std::vector<pc_rect> parts;
    static std::vector<SDL_Rect> shown_rects;
    shown_rects.clear();
    if (!pc_screen_changes(s.screen, ms, &parts)) {
        SDL_FillRect(s.canvas, nullptr, SDL_MapRGB(s.canvas->format, 0, 0, 0));
        redraw_picture(nullptr, blink);
        scale_part({0, 0, s.picture.width, s.picture.height}, v);
        shown_rects.push_back({0, 0, s.canvas->w, s.canvas->h});
    } else {
        if (!parts.empty() && !pc_screen_is_text()) redraw_picture(nullptr, blink);
        for (const pc_rect& part : parts) {
            if (pc_screen_is_text()) redraw_picture(&part, blink);
            const SDL_Rect r = scale_part(part, v);
            if (r.w > 0 && r.h > 0) shown_rects.push_back(r);
        }
    }
    for (SDL_Rect r : shown_rects) {
        SDL_Rect to = r;
        SDL_BlitSurface(s.canvas, &r, surface, &to);
        s.pixels_presented += uint64_t(r.w) * uint64_t(r.h);
    }
    if (!shown_rects.empty()) {
        SDL_UpdateWindowSurfaceRects(s.window, shown_rects.data(), static_cast<int>(shown_rects.size()));
    }
    pc_screen_presented(&s.screen, ms);
}

void window_pump(int wait) {
    // A key wait sleeps at most a second at a time, so that a terminate
    // signal is taken within one.
    static const pc_device device = {window_now_ms, window_present, window_drain,
                                     [](double ms, bool) { return window_wait_event(ms); }, idle_wait_ms};
    window_state& s = window_st();
    pc_pump(device, &s.screen, &s.pump, wait);
}

void window_frame_tick() {
    window_state& s = window_st();
    window_drain();
    const double deadline = std::max(s.screen.last_present_ms, s.last_tick_ms) + s.screen.interval_ms;
    for (double ms = window_now_ms(); ms < deadline; ms = window_now_ms()) {
        window_wait_event(deadline - ms);
        pc_session_service();
    }
    if (pc_screen_changed(s.screen, window_now_ms())) window_present(window_now_ms());
    s.last_tick_ms = window_now_ms();
}
