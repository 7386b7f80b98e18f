/*
 * Holds both screens, the mode and the cursor, which a mode set resets, and passes frame waits to
 * the host.
 */
#include "pc_video.h"

#include <cstring>

#include "pc_host.h"

uint8_t pc_vga_memory[pc_frame_bytes];
pc_text_cell pc_text_screen[pc_text_rows][pc_text_cols] = {};

namespace {
uint8_t current_mode = 0x03;
pc_text_cursor cursor;
uint32_t text_mode_sets = 0;
}  // namespace

void bios_set_video_mode(uint8_t mode) {
    if (mode == 0x13) {
        // Clears the frame buffer only; the text cells and cursor keep their contents.
        current_mode = 0x13;
        std::memset(pc_vga_memory, 0, sizeof pc_vga_memory);
    } else {
        current_mode = 0x03;
        for (auto& row : pc_text_screen) {
            for (auto& cell : row) cell = {' ', 0x07};
        }
        cursor = {};
        // Counted even when the mode was 03h already, which comparing modes would miss.
        ++text_mode_sets;
    }
    pc_dac_reset();
}

uint8_t pc_video_mode() { return current_mode; }

pc_text_cursor* pc_video_cursor() { return &cursor; }
uint32_t pc_video_text_mode_sets() { return text_mode_sets; }

void pc_video_wait_frame() { pc_host_frame_tick(); }
