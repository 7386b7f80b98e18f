// GET_CHARACTER_FROM and PCX_2_FONT: the current character's glyph taken
// from a 320x200 PCX picture. The picture is shown in the editor's colours,
// a glyph-sized capture box follows the mouse until a left click, and the
// pixels under it become the glyph's bits (1 bit per pixel: 0 clear, any
// other index set) or bytes (8 bits per pixel: the colour indexes).
#include "kvx_record.h"
#include "KVXMAKER.h"
#include "editor_tools.h"
#include "pc_console.h"
#include "pc_data.h"
#include "pc_keyboard.h"
#include "pc_video.h"

namespace {

char file_name[editor_name_max];  // as long as the host's paths

int16_t clamp_to(int v, int low, int high) {
    return static_cast<int16_t>(v < low ? low : (v > high ? high : v));
}

}  // namespace

void GET_CHARACTER_FROM() {
    editor_text_begin();
    dos::printf("Enter file name [KVXFONT.PCX]:  ");
    const bool named = editor_read_file_name(file_name, sizeof file_name);
    editor_text_end();
    if (!named) return;
    // A name without a folder is looked for in the data folders too.
    const std::string found = pc_data_path(file_name[0] != '\0' ? file_name : "kvxfont.pcx");
    const char* name = found.c_str();

    // A picture that finds no room is refused; the font stays as it is.
    pcx_picture_typ picture;
    if (!graph_pcx_try_init(&picture)) {
        editor_show_error(editor_no_room_for_picture, editor_wait::any_key);
        return;
    }
    if (!PCX_LOAD(name, &picture, 0)) {
        PCX_DELETE(&picture);
        editor_show_error("Error: Cannot open file.  Press any key...", editor_wait::any_key);
        return;
    }
    PCX_SHOW_BUFFER(&picture);

    // The capture box: its top left pixel is the cursor position. The last
    // drawn position starts off by one so that the first pass draws it.
    INIT_RECTANGLE_CURSOR(F.h.width, F.h.height);
    int16_t drawn_x = static_cast<int16_t>(CURS_X + 1);
    int16_t drawn_y = static_cast<int16_t>(CURS_Y + 1);
    bool sheet = false;  // the sheet key: this cell and the following ones
    bool left = false;   // Esc: no glyph taken
    int scaled = 0;      // 1 the rectangle key, 2 the whole picture's: scaled to the cell
    editor_hint("place the box: a click takes the glyph under it, A a sheet of glyphs from there, "
                "R a rectangle or W the whole picture scaled to the glyph, Esc leaves");
    for (;;) {
        MOUSE_POS();
        if (CURS_X != drawn_x || CURS_Y != drawn_y) {
            RECTANGLE_ABUFFED(CURS_X, CURS_Y);
            drawn_x = CURS_X;
            drawn_y = CURS_Y;
        }
        CURS_X = clamp_to(CURS_X + REL_X, 0, pc_screen_w);
        CURS_Y = clamp_to(CURS_Y + REL_Y, 0, pc_screen_h);
        if (B1 == 1) {
            // Taken where the button was first seen down; motion while it is
            // held is dropped.
            do {
                MOUSE_POS();
            } while (B1 != 0);
            break;
        }
        // The sheet key, and Esc to leave without a glyph; every other key
        // stays queued for the editing loop.
        if (kbhit() && pc_key_take_first_of(editor_sheet_keys) >= 0) {
            sheet = true;
            break;
        }
        if (kbhit()) {
            if (pc_key_take_first_of(editor_scaled_keys) >= 0) scaled = 1;
            else if (pc_key_take_first_of(editor_whole_picture_keys) >= 0) scaled = 2;
            else if (pc_key_take_first_of("\x1b") >= 0) left = true;
            if (scaled != 0 || left) break;
        }
    }
    editor_hint(nullptr);
    DESTROY_RECTANGLE_CURSOR();
    int32_t rx = 0, ry = 0, rw = 0, rh = 0;
    if (scaled != 0) left = !editor_pick_picture_rectangle(&picture, scaled == 2, &rx, &ry, &rw, &rh);
    BAR(0, 0, 319, 299, 0);

    if (left) {
        // Nothing taken: the font stays as it was.
    } else if (scaled != 0) {
        editor_scaled_import(picture.buffer, picture.palette, rx, ry, rw, rh);
    } else if (sheet) {
        editor_sheet_import(picture.buffer, CURS_X, CURS_Y);
    } else {
        PCX_2_FONT(F.character, static_cast<uint16_t>(C_CHAR), picture.buffer, uint32_t(CURS_X),
                   uint32_t(CURS_Y), F.h.bits_per_pixel, F.h.width, F.h.height);
    }
    PCX_DELETE(&picture);
    // With memory short, the copy PCX_2_FONT made beside the picture's buffer
    // may have found no room (FONT then kept the old glyph); with the buffer
    // back, FONT follows F again.
    FONT.Create(&F);
    editor_screen_cleared();
}

void PCX_2_FONT(uint8_t* character, uint16_t c_char, const uint8_t* picture, uint32_t x,
                uint32_t y, uint32_t depth, uint32_t width, uint32_t height) {
    // Only a glyph that lies wholly inside the working copy's glyph block is
    // written: a font without characters, or a character past its last one,
    // has no glyph to take.
    const uint64_t glyph_bits = uint64_t{width} * height * depth;
    const uint64_t first_bit = uint64_t{c_char} * glyph_bits;
    const bool inside = character != nullptr && picture != nullptr &&
                        c_char < F.h.character_num &&
                        first_bit + glyph_bits <= uint64_t(kvx_glyph_block_bytes(F.h)) * 8;

    if (inside && (depth == 1 || depth == 8)) {
        // The block seen with the shape the caller gives (which lies inside
        // it, as tested above).
        KVX_Font glyphs = F;
        glyphs.character = character;
        glyphs.h.bits_per_pixel = static_cast<uint8_t>(depth);
        glyphs.h.width = static_cast<uint8_t>(width);
        glyphs.h.height = static_cast<uint8_t>(height);
        // Pixel (c, r) of the box is picture byte (y + r) * 320 + x + c, so
        // columns past 319 run on into the next row; bytes past the
        // picture's last row read as 0. At 1 bit per pixel, index 0 clears.
        for (uint32_t r = 0; r < height; ++r) {
            for (uint32_t c = 0; c < width; ++c) {
                const uint64_t at = (uint64_t{y} + r) * pc_screen_w + x + c;
                const uint8_t pixel = at < uint64_t(pc_frame_bytes) ? picture[at] : 0;
                kvx_pixel_set(&glyphs, c_char, static_cast<int>(c), static_cast<int>(r), pixel);
            }
        }
    }
    FONT.Create(&F);
}
