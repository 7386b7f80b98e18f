// The drawing layer on the mode-13h frame: pixels, clipped lines, outlines
// and bars on the screen, the same on the double buffer, and the copy of the
// double buffer to the screen. Lines and bars work out the part of their
// range that lies in the frame once and then store without further tests.
#include "graph_draw.h"

#include <algorithm>
#include <cstring>

#include "pc_memory.h"
#include "pc_rom_font.h"
#include "pc_video.h"

namespace {

constexpr int frame_w = pc_screen_w;
constexpr int frame_h = pc_screen_h;
constexpr uint32_t double_buffer_bytes = pc_frame_bytes + 1;  // the frame and one spare byte

bool in_frame(int x, int y) {
    return static_cast<unsigned>(x) < unsigned{frame_w} && static_cast<unsigned>(y) < unsigned{frame_h};
}

// Row y, columns x1 .. x2 inclusive: the part inside the frame.
void hline_on(uint8_t* frame, int x1, int y, int x2, int16_t color) {
    if (frame == nullptr || y < 0 || y >= frame_h) return;
    int lo = std::max(x1, 0);
    int hi = std::min(x2, frame_w - 1);
    if (lo > hi) return;
    std::memset(frame + y * frame_w + lo, static_cast<uint8_t>(color), size_t(hi - lo + 1));
}

// Column x, rows y1 .. y2 - 1: the part inside the frame.
void vline_on(uint8_t* frame, int x, int y1, int y2, int16_t color) {
    if (frame == nullptr || x < 0 || x >= frame_w) return;
    int lo = std::max(y1, 0);
    int hi = std::min(y2 - 1, frame_h - 1);
    if (lo > hi) return;
    uint8_t c = static_cast<uint8_t>(color);
    uint8_t* p = frame + lo * frame_w + x;
    for (int n = hi - lo + 1; n > 0; --n, p += frame_w) *p = c;
}

// An outline in the order the lines are drawn: top, bottom, left, right.
void rectangle_on(uint8_t* frame, int x1, int y1, int x2, int y2, int16_t color) {
    hline_on(frame, x1, y1, x2, color);
    hline_on(frame, x1, y2, x2, color);
    vline_on(frame, x1, y1, y2, color);
    vline_on(frame, x2, y1, y2, color);
}

// Rows y1 .. y2, each columns x1 .. x2, all inclusive.
void bar_on(uint8_t* frame, int x1, int y1, int x2, int y2, int16_t color) {
    if (frame == nullptr) return;
    int top = std::max(y1, 0);
    int bottom = std::min(y2, frame_h - 1);
    int lo = std::max(x1, 0);
    int hi = std::min(x2, frame_w - 1);
    if (top > bottom || lo > hi) return;
    if (lo == 0 && hi == frame_w - 1) {  // whole rows lie end to end: one fill
        std::memset(frame + top * frame_w, static_cast<uint8_t>(color), size_t(bottom - top + 1) * frame_w);
        return;
    }
    for (int y = top; y <= bottom; ++y)
        std::memset(frame + y * frame_w + lo, static_cast<uint8_t>(color), size_t(hi - lo + 1));
}

}  // namespace

uint8_t* const VIDEO_BUFFER = pc_vga_memory;
uint16_t* const VIDEO_BUFFER_W = reinterpret_cast<uint16_t*>(pc_vga_memory);
constinit const uint8_t* const ROM_FONT = pc_rom_font;  // set before any constructor runs
uint8_t* DOUBLE_BUFFER = nullptr;

void SETMODE(uint8_t mode) { bios_set_video_mode(mode); }

void PLOT_PIXEL_FAST(int16_t x, int16_t y, uint8_t color) {
    if (in_frame(x, y)) VIDEO_BUFFER[y * frame_w + x] = color;
}

void PLOT_PIXEL_FAST_D(int16_t x, int16_t y, uint8_t color) {
    if (DOUBLE_BUFFER != nullptr && in_frame(x, y)) DOUBLE_BUFFER[y * frame_w + x] = color;
}

uint8_t GET_PIXEL(int16_t x, int16_t y) { return in_frame(x, y) ? VIDEO_BUFFER[y * frame_w + x] : 0; }

uint8_t GET_PIXEL_D(int16_t x, int16_t y) {
    return DOUBLE_BUFFER != nullptr && in_frame(x, y) ? DOUBLE_BUFFER[y * frame_w + x] : 0;
}

void HLINE(int16_t x1, int16_t y, int16_t x2, int16_t color) { hline_on(VIDEO_BUFFER, x1, y, x2, color); }
void HLINE_D(int16_t x1, int16_t y, int16_t x2, int16_t color) { hline_on(DOUBLE_BUFFER, x1, y, x2, color); }

// VLINE stops one row short of y2, unlike HLINE, which includes x2: the
// outlines rely on it (their bottom corners come from the second HLINE).
void VLINE(int16_t x, int16_t y1, int16_t y2, int16_t color) { vline_on(VIDEO_BUFFER, x, y1, y2, color); }
void VLINE_D(int16_t x, int16_t y1, int16_t y2, int16_t color) { vline_on(DOUBLE_BUFFER, x, y1, y2, color); }

void RECTANGLE(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color) {
    rectangle_on(VIDEO_BUFFER, x1, y1, x2, y2, color);
}
void RECTANGLE_D(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color) {
    rectangle_on(DOUBLE_BUFFER, x1, y1, x2, y2, color);
}

void BAR(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color) {
    bar_on(VIDEO_BUFFER, x1, y1, x2, y2, color);
}
void BAR_D(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color) {
    bar_on(DOUBLE_BUFFER, x1, y1, x2, y2, color);
}

void INIT_DOUBLE_BUFFER() {
    // Made once and kept for the whole run; a second call only clears it.
    if (DOUBLE_BUFFER == nullptr) DOUBLE_BUFFER = static_cast<uint8_t*>(farmalloc(double_buffer_bytes));
    if (DOUBLE_BUFFER != nullptr) std::memset(DOUBLE_BUFFER, 0, double_buffer_bytes);
}

void SHOW_DOUBLE_BUFFER() {
    if (DOUBLE_BUFFER != nullptr) std::memcpy(VIDEO_BUFFER, DOUBLE_BUFFER, pc_frame_bytes);
}
