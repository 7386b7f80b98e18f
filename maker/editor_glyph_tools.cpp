// The glyph tools on the current character of F: clear, invert, shift with
// wrap-around, mirror, copy and paste. Each tool is one small function of
// the pixel that comes to a place, and one undo step; FONT follows F.
#include <vector>

#include "editor_tools.h"
#include "kvx_record.h"

namespace {

// A glyph copied out of a font, kept when another font is loaded or made.
struct copied_glyph {
    bool held = false;
    int32_t width = 0, height = 0;
    uint8_t bits_per_pixel = 1;
    std::vector<uint8_t> pixels;  // row by row: 0/1, or the colour index
};
copied_glyph store;

// The current glyph's pixels, row by row.
std::vector<uint8_t> read_glyph() {
    const int32_t w = F.h.width, h = F.h.height;
    std::vector<uint8_t> p(size_t(w) * size_t(h));
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col)
            p[size_t(row) * w + col] = editor_pixel(C_CHAR, col, row);
    return p;
}

void write_glyph(const std::vector<uint8_t>& p) {
    const int32_t w = F.h.width, h = F.h.height;
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col)
            editor_set_pixel(C_CHAR, col, row, p[size_t(row) * w + col]);
}

// A tool: the pixel that comes to (col, row), from the glyph's pixels as
// they were (w x h, row by row).
using glyph_tool = uint8_t (*)(const std::vector<uint8_t>& p, int32_t col, int32_t row);

int32_t width() { return F.h.width; }
int32_t height() { return F.h.height; }
uint8_t at(const std::vector<uint8_t>& p, int32_t col, int32_t row) {
    return p[size_t(row) * size_t(width()) + size_t(col)];
}

uint8_t cleared(const std::vector<uint8_t>&, int32_t, int32_t) { return editor_background_pixel(); }
uint8_t inverted(const std::vector<uint8_t>& p, int32_t col, int32_t row) {
    const uint8_t v = at(p, col, row), ink = editor_ink_pixel(), back = editor_background_pixel();
    return v == back ? ink : v == ink ? back : v;
}
uint8_t shifted_left(const std::vector<uint8_t>& p, int32_t col, int32_t row) {
    return at(p, (col + 1) % width(), row);
}
uint8_t shifted_right(const std::vector<uint8_t>& p, int32_t col, int32_t row) {
    return at(p, (col + width() - 1) % width(), row);
}
uint8_t shifted_up(const std::vector<uint8_t>& p, int32_t col, int32_t row) {
    return at(p, col, (row + 1) % height());
}
uint8_t shifted_down(const std::vector<uint8_t>& p, int32_t col, int32_t row) {
    return at(p, col, (row + height() - 1) % height());
}
uint8_t mirrored_left_right(const std::vector<uint8_t>& p, int32_t col, int32_t row) {
    return at(p, width() - 1 - col, row);
}
uint8_t mirrored_top_bottom(const std::vector<uint8_t>& p, int32_t col, int32_t row) {
    return at(p, col, height() - 1 - row);
}

// Set while a tool runs over a range of characters: the range is one step.
bool over_range = false;

// One tool on the current glyph of F, one undo step; FONT follows.
void apply(glyph_tool tool) {
    if (!editor_glyph_editable() || F.h.width == 0 || F.h.height == 0) return;
    if (over_range) {
        const std::vector<uint8_t> p = read_glyph();
        std::vector<uint8_t> out(p.size());
        for (int32_t row = 0; row < height(); ++row)
            for (int32_t col = 0; col < width(); ++col) out[size_t(row) * width() + col] = tool(p, col, row);
        write_glyph(out);
        return;
    }
    editor_stroke_end();  // a stroke under way is a step of its own first
    editor_history_begin();
    const std::vector<uint8_t> p = read_glyph();
    std::vector<uint8_t> out(p.size());
    for (int32_t row = 0; row < height(); ++row)
        for (int32_t col = 0; col < width(); ++col) out[size_t(row) * width() + col] = tool(p, col, row);
    write_glyph(out);
    FONT.Create(&F);
    editor_history_commit();
}

}  // namespace

uint8_t editor_pixel(int code, int col, int row) {
    return kvx_pixel_get(F, code, col, row);
}

void editor_set_pixel(int code, int col, int row, uint8_t value) {
    kvx_pixel_set(&F, code, col, row, value);
}

bool editor_glyph_in_block(int code) {
    if (F.character == nullptr || code < 0 || code >= F.h.character_num) return false;
    const int64_t pixels_to_end = (int64_t{code} + 1) * F.h.height * F.h.width;
    const int64_t bytes = F.h.bits_per_pixel == 8 ? pixels_to_end : (pixels_to_end + 7) / 8;
    return bytes <= kvx_glyph_block_bytes(F.h);
}

bool editor_is_ink(uint8_t pixel, int depth) {
    return depth == 1 ? pixel != 0 : pixel != static_cast<uint8_t>(BACKCOLOR);
}
uint8_t editor_ink_pixel() {
    return F.h.bits_per_pixel == 1 ? 1 : static_cast<uint8_t>(FORECOLOR);
}
uint8_t editor_background_pixel() {
    return F.h.bits_per_pixel == 1 ? 0 : static_cast<uint8_t>(BACKCOLOR);
}

void editor_tool_clear() {
    if (over_range || !editor_selection_clear()) apply(cleared);
}

void editor_tool_over_range(void (*tool)(), int first, int last) {
    const int16_t was = C_CHAR;
    over_range = true;
    for (int c = first; c <= last; ++c) {
        C_CHAR = static_cast<int16_t>(c);
        tool();
    }
    over_range = false;
    C_CHAR = was;
    FONT.Create(&F);
}
void editor_tool_invert() { apply(inverted); }
void editor_tool_shift_left() { apply(shifted_left); }
void editor_tool_shift_right() { apply(shifted_right); }
void editor_tool_shift_up() { apply(shifted_up); }
void editor_tool_shift_down() { apply(shifted_down); }
void editor_tool_mirror_left_right() { apply(mirrored_left_right); }
void editor_tool_mirror_top_bottom() { apply(mirrored_top_bottom); }

void editor_copy_glyph() {
    if (editor_selection_copy() || !editor_glyph_editable()) return;
    store.held = true;
    store.width = F.h.width;
    store.height = F.h.height;
    store.bits_per_pixel = F.h.bits_per_pixel;
    store.pixels = read_glyph();
}

void editor_paste_glyph() {
    if (editor_selection_paste()) return;
    if (!store.held || !editor_glyph_editable()) return;
    const int32_t w = F.h.width, h = F.h.height;
    const uint8_t depth = F.h.bits_per_pixel;
    std::vector<uint8_t> p(size_t(w) * size_t(h), editor_background_pixel());
    for (int32_t row = 0; row < h && row < store.height; ++row) {
        for (int32_t col = 0; col < w && col < store.width; ++col) {
            uint8_t v = store.pixels[size_t(row) * store.width + col];
            if (store.bits_per_pixel != depth) {
                // Between depths the copy's ink becomes this depth's ink,
                // the rest its background.
                v = editor_is_ink(v, store.bits_per_pixel) ? editor_ink_pixel() : editor_background_pixel();
            }
            p[size_t(row) * w + col] = v;
        }
    }
    editor_stroke_end();
    editor_history_begin();
    write_glyph(p);
    FONT.Create(&F);
    editor_history_commit();
}

void editor_forget_copied_glyph() {
    store = copied_glyph{};
}

void editor_tools_start() {
    editor_history_clear();
    editor_stroke_reset();
    editor_shape_reset();
    editor_forget_copied_glyph();
}
