// The arrow and rectangle software cursors. Each saves the screen pixels it
// covers before drawing and puts them back when it moves; only pixels inside
// the frame are read, drawn or put back, so a cursor may stand partly or
// wholly off the screen (the editor's pointer reaches x = 320, y = 200).
#include "graph_cursor.h"

#include <cstring>

#include "graph_draw.h"
#include "pc_memory.h"
#include "pc_video.h"

namespace {

constexpr int arrow_w = 9;
constexpr int arrow_h = 11;

bool in_frame(int x, int y) { return x >= 0 && x < pc_screen_w && y >= 0 && y < pc_screen_h; }

// Visits every pixel of the arrow block at (mx, my) that lies in the frame,
// with its screen byte and its index in the block (of BACK_BUF and a shape).
template <typename Visit>
void each_arrow_pixel(int mx, int my, Visit visit) {
    for (int i = 0; i < arrow_h; ++i) {
        for (int j = 0; j < arrow_w; ++j) {
            const int x = mx + j, y = my + i;
            if (in_frame(x, y)) visit(VIDEO_BUFFER[y * pc_screen_w + x], i * arrow_w + j);
        }
    }
}

// The arrow block at (mx, my): save what lies under it, then draw `shape`.
void save_and_draw_arrow(int mx, int my, const uint8_t* shape) {
    each_arrow_pixel(mx, my, [shape](uint8_t& screen, int k) {
        BACK_BUF[k] = screen;
        if (shape[k] != 0) screen = shape[k];
    });
}

void put_back_arrow() {
    if (OMX == -1 || OMY == -1) return;
    each_arrow_pixel(OMX, OMY, [](uint8_t& screen, int k) { screen = BACK_BUF[k]; });
}

// The size R_BACK_BUF was made for; the rectangle routines index the store
// with these, so a caller changing C_WIDTH or C_HEIGHT afterwards cannot make
// them step outside it.
int rect_w = 0, rect_h = 0;

// Visits every outline pixel of the rectangle at (x, y) that lies in the
// frame, with its byte of R_BACK_BUF.
template <typename Visit>
void each_outline_pixel(int x, int y, Visit visit) {
    const int w = rect_w, h = rect_h;
    for (int c = x - 1; c <= x + w; ++c) {
        if (c < 0 || c >= pc_screen_w) continue;
        if (y - 1 >= 0 && y - 1 < pc_screen_h) visit(c, y - 1, R_BACK_BUF[c - x + 1]);
        if (y + h >= 0 && y + h < pc_screen_h) visit(c, y + h, R_BACK_BUF[c - x + w + 3]);
    }
    for (int r = y; r <= y + h - 1; ++r) {
        if (r < 0 || r >= pc_screen_h) continue;
        const int k = r - y;
        if (x - 1 >= 0 && x - 1 < pc_screen_w) visit(x - 1, r, R_BACK_BUF[2 * w + 4 + 2 * k]);
        if (x + w >= 0 && x + w < pc_screen_w) visit(x + w, r, R_BACK_BUF[2 * w + 5 + 2 * k]);
    }
}

}  // namespace

// 255 outline, 15 fill, 0 transparent; the tip (0, 0) is the hot spot.
uint8_t CURSOR[99] = {
    255, 255, 0,   0,   0,   0,   0,   0,   0,    //
    255, 15,  255, 0,   0,   0,   0,   0,   0,    //
    255, 15,  15,  255, 0,   0,   0,   0,   0,    //
    255, 15,  15,  15,  255, 0,   0,   0,   0,    //
    255, 15,  15,  15,  15,  255, 0,   0,   0,    //
    255, 15,  15,  15,  15,  15,  255, 0,   0,    //
    255, 15,  15,  15,  15,  15,  15,  255, 0,    //
    255, 15,  15,  15,  15,  15,  15,  15,  255,  //
    255, 15,  15,  255, 15,  15,  255, 255, 255,  //
    255, 255, 255, 255, 255, 15,  15,  255, 0,    //
    0,   0,   0,   0,   0,   255, 255, 255, 0,    //
};

// The same arrow with its outline in colour 31.
uint8_t CURSOR2[99] = {
    31, 31, 0,  0,  0,  0,  0,  0,  0,   //
    31, 15, 31, 0,  0,  0,  0,  0,  0,   //
    31, 15, 15, 31, 0,  0,  0,  0,  0,   //
    31, 15, 15, 15, 31, 0,  0,  0,  0,   //
    31, 15, 15, 15, 15, 31, 0,  0,  0,   //
    31, 15, 15, 15, 15, 15, 31, 0,  0,   //
    31, 15, 15, 15, 15, 15, 15, 31, 0,   //
    31, 15, 15, 15, 15, 15, 15, 15, 31,  //
    31, 15, 15, 31, 15, 15, 31, 31, 31,  //
    31, 31, 31, 31, 31, 15, 15, 31, 0,   //
    0,  0,  0,  0,  0,  31, 31, 31, 0,   //
};

uint8_t BACK_BUF[99] = {};
int16_t OMX = -1, OMY = -1;
int16_t C_WIDTH = 10, C_HEIGHT = 10;
uint8_t* R_BACK_BUF = nullptr;

void PUT_CURSOR_BUF(int16_t mx, int16_t my) { save_and_draw_arrow(mx, my, CURSOR); }

void PUT_CURSOR_BBUF(int16_t mx, int16_t my) {
    put_back_arrow();
    OMX = mx;
    OMY = my;
}

void PUT_CURSOR_ABUFFED(int16_t mx, int16_t my) {
    put_back_arrow();
    OMX = mx;
    OMY = my;
    save_and_draw_arrow(mx, my, CURSOR2);
}

void INIT_RECTANGLE_CURSOR(int16_t width, int16_t height) {
    C_HEIGHT = height;
    C_WIDTH = width;
    // A store still held from an earlier call is given back first.
    farfree(R_BACK_BUF);
    R_BACK_BUF = nullptr;
    rect_w = rect_h = 0;
    if (width > 0 && height > 0) {
        // 2W + 2H + 4 bytes, one per outline pixel (32-bit: no wrap for large boxes).
        const uint32_t bytes = 2u * uint32_t(width) + 2u * uint32_t(height) + 4u;
        R_BACK_BUF = static_cast<uint8_t*>(farmalloc(bytes));
        if (R_BACK_BUF != nullptr) {
            std::memset(R_BACK_BUF, 0, bytes);
            rect_w = width;
            rect_h = height;
        }
    }
    OMX = -1;
    OMY = -1;
}

void RECTANGLE_ABUFFED(int16_t mx, int16_t my) {
    if (R_BACK_BUF == nullptr) return;
    // Put back before saving, so that where the old and new outlines cross
    // the save reads the picture and not the old outline.
    if (OMX != -1 && OMY != -1)
        each_outline_pixel(OMX, OMY, [](int x, int y, uint8_t& saved) { VIDEO_BUFFER[y * pc_screen_w + x] = saved; });
    OMX = mx;
    OMY = my;
    each_outline_pixel(mx, my, [](int x, int y, uint8_t& saved) { saved = VIDEO_BUFFER[y * pc_screen_w + x]; });
    // The outline in colour 15: the pixels RECTANGLE(mx - 1, my - 1, mx + W,
    // my + H, 15) paints, which are exactly those just saved.
    each_outline_pixel(mx, my, [](int x, int y, uint8_t&) { VIDEO_BUFFER[y * pc_screen_w + x] = 15; });
}

void DESTROY_RECTANGLE_CURSOR() {
    farfree(R_BACK_BUF);
    R_BACK_BUF = nullptr;  // a later RECTANGLE_ABUFFED then does nothing
    rect_w = rect_h = 0;
}
