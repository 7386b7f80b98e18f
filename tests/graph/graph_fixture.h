// The graphics tests' fixture library: a recognisable background frame and
// a DAC state that differs from the default table in every register.
#pragma once
#include <array>

#include "frame_check.h"
#include "graph_palette.h"

// A frame in which every pixel differs from its neighbours and no pixel
// holds the colours the tests draw with (15, 200, 0 are absent).
kvx_frame graph_test_background();

// 256 entries with distinct red, green and blue, each 0-63, seeded by `salt`.
std::array<RGB_color_typ, 256> graph_test_palette(int salt);

// Writes all registers without the library (for setting up a test).
void graph_test_set_dac(const std::array<RGB_color_typ, 256>& pal);

bool operator==(const RGB_color_typ& a, const RGB_color_typ& b);
std::ostream& operator<<(std::ostream& os, const RGB_color_typ& c);
