/*
 * Makes repeatable frames and palettes for the tests, loads the DAC through its ports, and lets
 * assertions compare and print colours.
 */
#include "graph_fixture.h"

#include <ostream>

#include "pc_dac.h"
#include "pc_host.h"

kvx_frame graph_test_background() {
    kvx_frame f;
    // Values stay within 16-115; (319, 199) gives 16 + 2350 % 100 = 66.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) f.at(x, y) = static_cast<uint8_t>(16 + (x * 3 + y * 7) % 100);
    return f;
}

std::array<RGB_color_typ, 256> graph_test_palette(int salt) {
    std::array<RGB_color_typ, 256> p{};
    for (int i = 0; i < 256; ++i) {
        // The multipliers 1, 7 and 13 are odd, so each component takes all 64 levels in any 64
        // consecutive entries.
        p[i].red = static_cast<uint8_t>((i + salt) % 64);
        p[i].green = static_cast<uint8_t>((i * 7 + 3 + salt * 5) % 64);
        p[i].blue = static_cast<uint8_t>((i * 13 + 11 + salt * 11) % 64);
    }
    return p;
}

void graph_test_set_dac(const std::array<RGB_color_typ, 256>& pal) {
    // One index write is enough: the DAC moves to the next register after each red, green, blue
    // triple.
    outportb(pc_dac_port_write_index, 0);
    for (const RGB_color_typ& c : pal) {
        outportb(pc_dac_port_data, c.red);
        outportb(pc_dac_port_data, c.green);
        outportb(pc_dac_port_data, c.blue);
    }
}

bool operator==(const RGB_color_typ& a, const RGB_color_typ& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

std::ostream& operator<<(std::ostream& os, const RGB_color_typ& c) {
    // Without int() the byte components would print as characters.
    return os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}
