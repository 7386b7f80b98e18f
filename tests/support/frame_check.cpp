/*
 * Draws expected frames, copies frames to and from the machine's video memory, and compares them
 * pixel by pixel. A screen check takes a snapshot first and hands it to the frame comparison, so
 * both share one report. Pixels are palette indexes throughout; colours come in only when a
 * mismatch is written as images.
 */
#include "frame_check.h"

#include <cstring>

#include "pc_dac.h"
#include "pc_host.h"
#include "pc_render.h"
#include "pc_video.h"
#include "pc_png.h"

// Clips both ends to the frame, so callers may pass negative or oversized coordinates; x1 beyond
// x2 draws nothing.
void kvx_frame::hline(int x1, int y, int x2, uint8_t c) {
    if (y < 0 || y >= pc_screen_h) return;
    for (int x = x1 < 0 ? 0 : x1; x <= x2 && x < pc_screen_w; ++x) at(x, y) = c;
}

void kvx_frame::box(int x1, int y1, int x2, int y2, uint8_t c) {
    for (int y = y1; y <= y2; ++y) hline(x1, y, x2, c);
}

kvx_frame kvx_screen_frame() {
    kvx_frame f;
    std::memcpy(f.pixels.data(), pc_vga_memory, pc_frame_bytes);
    return f;
}

std::array<RGB_color_typ, 256> kvx_dac_now() {
    std::array<RGB_color_typ, 256> p{};
    for (int i = 0; i < 256; ++i) {
        const pc_dac_entry e = pc_dac_register(i);
        p[i] = {e.red, e.green, e.blue};
    }
    return p;
}

void kvx_set_screen(const kvx_frame& frame) { std::memcpy(pc_vga_memory, frame.pixels.data(), pc_frame_bytes); }

namespace {
void write_frame_png(const std::string& path, const kvx_frame& frame) {
    pc_rgb_image image;
    image.width = pc_screen_w;
    image.height = pc_screen_h;
    image.rgb.resize(size_t{pc_frame_bytes} * 3);
    for (int i = 0; i < pc_frame_bytes; ++i) {
        // The default palette, not the registers in force, so the images do not depend on what the
        // program loaded. Two indexes of the same default colour look alike there; the failure
        // message still tells them apart by number.
        pc_dac_entry e = pc_dac_default(frame.pixels[i]);
        image.rgb[i * 3] = pc_dac_level_8(e.red);
        image.rgb[i * 3 + 1] = pc_dac_level_8(e.green);
        image.rgb[i * 3 + 2] = pc_dac_level_8(e.blue);
    }
    pc_png_write_rgb(path, image);
}
}  // namespace

::testing::AssertionResult kvx_frames_equal(const std::string& name, const kvx_frame& expected,
                                            const kvx_frame& actual) {
    // The first index is turned back into a place by the frame's width: at 320 across, index 645
    // is x 5, y 2.
    int differing = 0, first = -1;
    for (int i = 0; i < pc_frame_bytes; ++i) {
        if (expected.pixels[i] != actual.pixels[i]) {
            if (first < 0) first = i;
            ++differing;
        }
    }
    // Leaves before any image is written, so matching frames put no files in the folder.
    if (differing == 0) return ::testing::AssertionSuccess();
    write_frame_png(name + ".expected.png", expected);
    write_frame_png(name + ".actual.png", actual);
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixels differ; first at (" << first % pc_screen_w << ", "
           << first / pc_screen_w << "): expected " << int(expected.pixels[first]) << ", got "
           << int(actual.pixels[first]) << " (see " << name << ".expected.png / .actual.png)";
}

::testing::AssertionResult kvx_screen_is(const std::string& name, const kvx_frame& expected) {
    return kvx_frames_equal(name, expected, kvx_screen_frame());
}
