/*
 * Draws one glyph by visiting each position of its box, turning it into a linear frame index and
 * deciding ink or background there.
 */
#include "reference_draw.h"

#include "kvx_record.h"
#include "pc_video.h"

void kvx_reference_putch(const KVX_Font& f, uint8_t* target, bool transparent, int64_t x, int64_t y, int c,
                         uint16_t color) {
    const int bits = f.h.bits_per_pixel;
    if (f.character == nullptr || c < 0 || c >= f.h.character_num || (bits != 1 && bits != 8)) return;
    const uint8_t fg = static_cast<uint8_t>(color & 0xFF), bg = static_cast<uint8_t>(color >> 8);
    for (int row = 0; row < f.h.height; ++row) {
        for (int col = 0; col < f.h.width; ++col) {
            // Only the linear index is bounded, so a glyph crossing the right edge goes on one row
            // lower: column 320 of row 0 is index 320, the start of row 1.
            const int64_t at = (y + row) * pc_screen_w + x + col;
            if (at < 0 || at >= pc_frame_bytes) continue;
            const uint8_t v = kvx_pixel_get(f, c, col, row);
            const bool ink = bits == 1 ? v != 0 : v != f.h.clear_pixel;
            if (ink || !transparent) target[at] = bits == 8 ? v : ink ? fg : bg;
        }
    }
}
