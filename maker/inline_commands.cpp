// The commands GET_TASK carries out itself: the default font, goto
// character, palette from a picture, reset palette and the palette
// component steps. The text-screen ones save the palette, ask in mode 03h
// and come back to mode 13h with the screen marked for drawing.
#include <cstring>

#include "KVXMAKER.h"
#include "pc_console.h"
#include "pc_memory.h"

void editor_drop_rest_of_line() {
    char line[32];
    dos::read_line(line, sizeof line);
}

void editor_step_palette_component(int component, int step) {
    RGB_color_typ c;
    GET_PALETTE_REGISTER(static_cast<int16_t>(FORECOLOR), &c);
    uint8_t* v = component == 0 ? &c.red : component == 1 ? &c.green : &c.blue;
    *v = static_cast<uint8_t>(*v + step);  // 0 - 1 is 255; the register keeps 63
    SET_PALETTE_REGISTER(static_cast<int16_t>(FORECOLOR), &c);
}

void editor_default_font() {
    editor_text_begin();
    long answer = 0;
    // No number keeps what the working copy has.
    uint8_t depth = F.h.bits_per_pixel;
    dos::printf("Enter bits per pixel:  ");
    if (dos::read_int(&answer)) {
        depth = static_cast<uint8_t>(answer);
    } else {
        // Text that is no number would stand there for the next question
        // too: take that line away, so the spacing option gets its own answer.
        editor_drop_rest_of_line();
    }
    uint8_t option = F.k.kern;
    dos::printf(
        "Set spacing option: \t\t\t\n 0. Monospaced \t\t\t\n 1. Mono_Script \t\t\t\n 2. Script "
        "\t\t\t\n 3. Normal_Space \t\t\t\n 4. Font_Defined_Space \t\t\t\nChoose:  ");
    if (dos::read_int(&answer)) option = static_cast<uint8_t>(answer);
    editor_text_end();

    // The built-in font: 8 bits per pixel in the two colours for depth 8,
    // 1 bit per pixel for any other.
    FONT.Load(nullptr, depth, static_cast<uint16_t>(BACKCOLOR * 256 + FORECOLOR));
    if (!editor_take_font_into_f()) {  // no room for the working copy: the font stays
        editor_drop_rest_of_line();
        return;
    }
    F.k.kern = option;
    F.k.kern_string = nullptr;
    if (option == Font_Defined_Space && F.h.character_num > 0) {
        const uint32_t n = static_cast<uint32_t>(F.h.character_num);
        F.k.kern_string = static_cast<uint8_t*>(farmalloc(n));
        if (F.k.kern_string != nullptr) {
            std::memset(F.k.kern_string, F.h.width, n);
        } else {
            // No room for the advance table: the built-in font's own option,
            // which advances every glyph by its width as the table would.
            F.k.kern = Mono_Script;
        }
    }
    FONT.Create(&F);
    C_CHAR = 0;
    editor_drop_rest_of_line();  // the end of the line the number left behind
}

void editor_goto_character() {
    editor_text_begin();
    dos::printf("Enter character number:  ");
    long k = 0;
    const int got = dos::read_int(&k);
    editor_drop_rest_of_line();
    // No number, or one outside the font, selects the first character.
    C_CHAR = got && k >= 0 && k < F.h.character_num ? static_cast<int16_t>(k) : 0;
    editor_text_end();
}

void editor_palette_from_picture() {
    SETMODE(3);  // no palette to keep: the picture's, or the default, replaces it
    pcx_picture_typ picture;
    PCX_INIT(&picture);
    dos::printf("Enter name of PCX to load:  ");
    static char name[editor_name_max + 1];
    dos::read_line(name, sizeof name);
    SETMODE(0x13);
    // A file that cannot be opened changes nothing: the default colours stay.
    PCX_LOAD(name, &picture, 1);
    PCX_DELETE(&picture);
    editor_screen_cleared();
}

void editor_reset_palette() {
    // Every mode set loads the default colours into all 256 registers.
    SETMODE(3);
    SETMODE(0x13);
    editor_screen_cleared();
}
