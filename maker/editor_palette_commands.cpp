// The palette commands: a component step of the foreground colour's
// register (7 8 9 / 1 2 3, Home Up PgUp / End Down PgDn), the palette from a
// picture (P) and the reset to the default palette (R); and the font's
// palette range (O), which says which registers' colours a save keeps.
#include <cstdio>
#include <string>

#include "KVXMAKER.h"
#include "kvx_record.h"
#include "pc_console.h"
#include "pc_data.h"
#include "pc_memory.h"

namespace {

// Whether register r is one of the font's palette entries, which a save
// keeps with the font.
bool kept_with_font(int r) {
    const int n = F.palette.color_num, first = F.palette.color_offset;
    return n > 0 && (r - first + 256) % 256 < n;
}

// Asks one number of 0-255 on the text screen; false on Esc. No number,
// or one past the range, asks again.
bool ask_byte(const char* prompt, long* value) {
    for (;;) {
        dos::printf("%s", prompt);
        const int got = editor_read_number(value);
        if (got < 0) return false;
        char rest[80];
        dos::read_line(rest, sizeof rest);
        if (got == 1 && *value >= 0 && *value <= 255) return true;
        dos::printf("A number of 0 to 255, please.\n");
    }
}

}  // namespace

void editor_step_palette_component(int component, int step) {
    RGB_color_typ c;
    GET_PALETTE_REGISTER(static_cast<int16_t>(FORECOLOR), &c);
    uint8_t* v = component == 0 ? &c.red : component == 1 ? &c.green : &c.blue;
    *v = static_cast<uint8_t>(*v + step);  // 0 - 1 is 255; the register keeps 63
    SET_PALETTE_REGISTER(static_cast<int16_t>(FORECOLOR), &c);
    if (!kept_with_font(FORECOLOR)) {
        editor_say(F.palette.color_num == 0
                       ? "colour " + std::to_string(FORECOLOR) + " changed on screen only: the font keeps no palette (O sets one)"
                       : "colour " + std::to_string(FORECOLOR) + " changed on screen only: the font keeps " +
                             std::to_string(F.palette.color_offset) + "-" +
                             std::to_string((F.palette.color_offset + F.palette.color_num - 1) % 256) + " (O sets them)");
    }
}

void editor_palette_range() {
    editor_text_begin();
    if (F.palette.color_num == 0) {
        dos::printf("The font keeps no palette: its colours are the screen's, and a save keeps none.\n\n");
    } else {
        dos::printf("The font keeps the colours of registers %d to %d (%d entries).\n\n", F.palette.color_offset,
                    (F.palette.color_offset + F.palette.color_num - 1) % 256, F.palette.color_num);
    }
    long count = 0, first = 0;
    const bool asked = ask_byte("Enter number of colors to keep with the font (0-255):  ", &count) &&
                       (count == 0 || ask_byte("Enter the first of them (0-255):  ", &first));
    editor_text_end();
    if (!asked) return;
    // The new entries are the screen's colours of the range now.
    RGB_color_typ* colours = nullptr;
    if (count > 0) {
        colours = static_cast<RGB_color_typ*>(farmalloc(static_cast<uint32_t>(3 * count)));
        if (colours == nullptr) {
            editor_show_error("Error: Not enough memory for the palette. Press a key...", editor_wait::any_key);
            return;
        }
        for (long i = 0; i < count; ++i) {
            GET_PALETTE_REGISTER(static_cast<int16_t>((first + i) % 256), &colours[i]);
        }
    }
    const KVX_Font_Trailer old = F.palette;
    F.palette.color = colours;
    F.palette.color_num = static_cast<uint8_t>(count);
    F.palette.color_offset = static_cast<uint8_t>(count > 0 ? first : 0);
    FONT.Create(&F);
    if (!kvx_record_equal(FONT.font, F)) {
        // No room for FONT's copy: the font keeps the palette it had.
        farfree(F.palette.color);
        F.palette = old;
        FONT.Create(&F);
        editor_show_error("Error: Not enough memory for the palette. Press a key...", editor_wait::any_key);
        return;
    }
    farfree(old.color);
    editor_say(count == 0 ? std::string("the font keeps no palette")
                          : "the font keeps colours " + std::to_string(first) + "-" +
                                std::to_string((first + count - 1) % 256));
}

void editor_palette_from_picture() {
    // The palette is parked: a name that cannot be opened keeps it.
    editor_text_begin();
    editor_hint("Return on the empty line takes KVXFONT.PCX, the shipped picture");
    dos::printf("Enter name of PCX to load:  ");
    static char name[editor_name_max + 1];
    const bool named = editor_read_file_name(name, sizeof name);
    editor_hint(nullptr);
    editor_text_end();
    if (!named) return;
    if (name[0] == '\0') std::snprintf(name, sizeof name, "KVXFONT.PCX");
    // The picture's 256 entries replace the registers only when it opens.
    pcx_picture_typ picture;
    if (!graph_pcx_try_init(&picture)) {
        editor_show_error(editor_no_room_for_picture, editor_wait::any_key);
        return;
    }
    const bool loaded = PCX_LOAD(pc_data_path(name).c_str(), &picture, 1) != 0;
    PCX_DELETE(&picture);
    if (!loaded) editor_show_error("Error: Cannot open file. Press a key...", editor_wait::any_key);
}

void editor_reset_palette() {
    // Every mode set loads the default colours into all 256 registers.
    SETMODE(3);
    SETMODE(0x13);
    editor_screen_cleared();
}
