// Turns the machine's current screen into RGB pixels, as a monitor shows it:
// mode 13h through the pixel mask and the DAC, text mode as 8-pixel-wide
// cells drawn with the ROM 8x8 set. Every host's pictures of the screen
// come from here.
#pragma once
#include <cstdint>
#include <vector>

struct pc_rgb_image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3 bytes, row-major
};

// Mode 13h: 320x200.
void pc_render_graphics(pc_rgb_image* out);
// Mode 03h: 640 x (25 * cell_height); cell_height 8 draws the glyphs as
// they are, 16 doubles every row. blink_on: blinking cells show their
// foreground and the cursor (an underline on the cell's two lowest rows of
// 16, or its last row of 8) is drawn.
void pc_render_text(pc_rgb_image* out, int cell_height, bool blink_on);
// The same for the cells of columns col0.. col0 + cols - 1 and rows row0..
// row0 + rows - 1 only, drawn into an image that holds the whole screen
// (made, black, when it has another size); the other pixels stay as they
// are. Hosts redraw only the cells that changed so.
void pc_render_text_cells(pc_rgb_image* out, int cell_height, bool blink_on, int col0, int row0, int cols,
                          int rows);
// Whichever mode is set (text with cell height 8, blink on).
void pc_render_screen(pc_rgb_image* out);
// The screen as a window shows it before scaling: mode 13h as 320x200, text
// mode as 640x400 from 8x16 cells; blink_on as shown at that moment.
void pc_render_shown(pc_rgb_image* out, bool blink_on);
// The screen at 1x with the CRT's aspect, as screenshots keep it: mode 13h
// as 320x240 (rows repeated by nearest neighbour: five rows of the picture
// become six), text mode as 640x480 from the 8x16 cells.
void pc_render_aspect(pc_rgb_image* out, bool blink_on);
