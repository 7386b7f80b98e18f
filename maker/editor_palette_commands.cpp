// The palette commands: a component step of the foreground colour's
// register (7 8 9 / 1 2 3, Home Up PgUp / End Down PgDn), the palette from a
// picture (P) and the reset to the default palette (R).
#include "KVXMAKER.h"
#include "pc_console.h"
#include "pc_data.h"

void editor_step_palette_component(int component, int step) {
    RGB_color_typ c;
    GET_PALETTE_REGISTER(static_cast<int16_t>(FORECOLOR), &c);
    uint8_t* v = component == 0 ? &c.red : component == 1 ? &c.green : &c.blue;
    *v = static_cast<uint8_t>(*v + step);  // 0 - 1 is 255; the register keeps 63
    SET_PALETTE_REGISTER(static_cast<int16_t>(FORECOLOR), &c);
}

void editor_palette_from_picture() {
    // The palette is parked: a name that cannot be opened keeps it.
    editor_text_begin();
    dos::printf("Enter name of PCX to load:  ");
    static char name[editor_name_max + 1];
    const bool named = editor_read_file_name(name, sizeof name);
    editor_text_end();
    if (!named) return;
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
