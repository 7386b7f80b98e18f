/*
 * Gathers mouse input from the host until the program reads it. Both reads pump the host first, so
 * they include input that came just then; motion is zeroed by its read, while the button word
 * stays.
 */
#include "pc_mouse.h"

#include "pc_host.h"

namespace {
int32_t motion_x = 0, motion_y = 0;
uint16_t buttons = 0;
bool buttons_seen = true;
bool in_use = false;

int32_t saturate(int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }
}  // namespace

uint16_t mouse_get_button_status() {
    in_use = true;
    pc_host_pump(0);
    // Set after the pump, so a change the pump itself brought counts as read.
    buttons_seen = true;
    return buttons;
}

void mouse_read_motion_counters(int16_t* horizontal, int16_t* vertical) {
    in_use = true;
    pc_host_pump(0);
    *horizontal = static_cast<int16_t>(motion_x);
    *vertical = static_cast<int16_t>(motion_y);
    motion_x = motion_y = 0;
}

void pc_mouse_add_motion(int dx, int dy) {
    // Clamping dx first keeps the sum within 32 bits; the total then fits the int16_t read: 32000
    // + 1000 gives 32767.
    motion_x = saturate(motion_x + saturate(dx));
    motion_y = saturate(motion_y + saturate(dy));
}

void pc_mouse_set_buttons(uint16_t b) {
    if (b != buttons) buttons_seen = false;
    buttons = b;
}

bool pc_mouse_motion_pending() { return motion_x != 0 || motion_y != 0; }
bool pc_mouse_buttons_seen() { return buttons_seen; }
uint16_t pc_mouse_buttons() { return buttons; }
bool pc_mouse_in_use() { return in_use; }

void pc_mouse_reset() {
    motion_x = motion_y = 0;
    buttons = 0;
    buttons_seen = true;
    in_use = false;
}
