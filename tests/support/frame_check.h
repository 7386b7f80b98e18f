// Whole-frame checks for screen tests: an expected frame is built in the
// test, the actual one is the machine's frame buffer; on a mismatch both are
// written as PNGs (through the default palette) and the first differing
// pixel is named, so a stray pixel anywhere fails and can be seen.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graph_palette.h"
#include "pc_video.h"

struct kvx_frame {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(pc_frame_bytes, 0);
    uint8_t& at(int x, int y) { return pixels[size_t(y) * pc_screen_w + x]; }
    uint8_t at(int x, int y) const { return pixels[size_t(y) * pc_screen_w + x]; }
    void fill(uint8_t v) { pixels.assign(pc_frame_bytes, v); }
    void hline(int x1, int y, int x2, uint8_t c);        // x1..x2 inclusive, in frame only
    void box(int x1, int y1, int x2, int y2, uint8_t c);  // filled, inclusive, in frame only
};

// The machine's frame buffer now.
kvx_frame kvx_screen_frame();
// The machine's 256 DAC registers now, as palette entries.
std::array<RGB_color_typ, 256> kvx_dac_now();
// Puts `frame` into the machine's frame buffer.
void kvx_set_screen(const kvx_frame& frame);

// Compares two frames; on a mismatch writes NAME.expected.png and
// NAME.actual.png into the test's working folder and says where they differ.
::testing::AssertionResult kvx_frames_equal(const std::string& name, const kvx_frame& expected,
                                            const kvx_frame& actual);
// The same against the screen.
::testing::AssertionResult kvx_screen_is(const std::string& name, const kvx_frame& expected);
