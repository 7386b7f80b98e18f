/*
 * Models the palette registers as one static state that port writes change and the getters read.
 * Writing and reading each keep their own index and colour step, so a read between two writes does
 * not disturb the triple being written. Choosing an index restarts its triple at red.
 */
#include "pc_dac.h"

#include "pc_host.h"

namespace {

// The registers start with the default table, so the DAC is right before any
// constructor runs.
constexpr pc_dac_entry default_palette[256] = {
#include "pc_default_palette.inc"
};

struct dac_state {
    pc_dac_entry reg[256];
    uint8_t write_index;
    uint8_t write_step;  // 0 red, 1 green, 2 blue
    uint8_t read_index;
    uint8_t read_step;
    uint8_t mask;
};

constexpr dac_state initial_state() {
    dac_state s{};
    for (int i = 0; i < 256; ++i) s.reg[i] = default_palette[i];
    // All bits set, so pixel values reach the look-up unchanged until a program narrows the mask.
    s.mask = 0xFF;
    return s;
}

constinit dac_state dac = initial_state();

uint8_t& component(pc_dac_entry& e, int step) {
    return step == 0 ? e.red : step == 1 ? e.green : e.blue;
}

}  // namespace

void outportb(uint16_t port, uint8_t value) {
    switch (port) {
        case pc_dac_port_mask:
            dac.mask = value;
            break;
        case pc_dac_port_read_index:
            dac.read_index = value;
            dac.read_step = 0;
            break;
        case pc_dac_port_write_index:
            dac.write_index = value;
            dac.write_step = 0;
            break;
        case pc_dac_port_data:
            // Each component is stored at once, so a register can be seen half updated. With write
            // index 255, the values 63, 0, 0 make register 255 pure red and move the index to 0.
            component(dac.reg[dac.write_index], dac.write_step) = value & 0x3F;
            if (++dac.write_step == 3) {
                dac.write_step = 0;
                ++dac.write_index;  // 255 wraps to 0
            }
            break;
        default:
            break;
    }
}

uint8_t inportb(uint16_t port) {
    switch (port) {
        case pc_dac_port_mask:
            return dac.mask;
        case pc_dac_port_write_index:
            return dac.write_index;
        case pc_dac_port_data: {
            uint8_t v = component(dac.reg[dac.read_index], dac.read_step);
            if (++dac.read_step == 3) {
                dac.read_step = 0;
                ++dac.read_index;
            }
            return v;
        }
        // The read-index port lands here too, so reading 3C7h gives FFh.
        default:
            return 0xFF;
    }
}

pc_dac_entry pc_dac_register(int index) { return dac.reg[index & 0xFF]; }
uint8_t pc_dac_pixel_mask() { return dac.mask; }
pc_dac_entry pc_dac_default(int index) { return default_palette[index & 0xFF]; }

// Besides the palette and the mask this clears both indices and steps, so a half-written triple is
// dropped.
void pc_dac_reset() { dac = initial_state(); }
