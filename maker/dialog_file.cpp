// SAVE_FONT and LOAD_FONT: the editor's file commands. Saving refreshes the
// working copy's colours from the screen, copies it into FONT and lets FONT
// write the file; loading lets FONT read the file and rebuilds the working
// copy from it. Both ask for the name on the text screen.
#include <cstdio>
#include <cstring>

#include "kvx_record.h"
#include "KVXMAKER.h"
#include "pc_console.h"
#include "pc_keyboard.h"

namespace {

// The file name: as long as the host's paths, so that what is typed is the
// file that is opened (a name cut short would name another file).
char file_name[editor_name_max];

// The prompt on the text screen, then back to the graphics screen with the
// editor's colours; the caller draws the whole editing screen again.
void ask_file_name(const char* prompt) {
    editor_text_begin();
    dos::printf("%s", prompt);
    dos::read_line(file_name, sizeof file_name);
    editor_text_end();
}

// Whether FONT holds the working copy's font, byte for byte.
bool font_holds_working_copy() {
    return kvx_record_whole(F) && kvx_record_equal(FONT.font, F);
}

}  // namespace

void SAVE_FONT() {
    ask_file_name("Enter file to save:  ");

    // The font's colours are the screen colours of its range, which the
    // colour keys may have changed since it was made or loaded.
    if (F.palette.color != nullptr) {
        for (int i = 0; i < F.palette.color_num; ++i) {
            GET_PALETTE_REGISTER(static_cast<int16_t>((F.palette.color_offset + i) % 256),
                                 &F.palette.color[i]);
        }
    }
    FONT.Create(&F);
    // Should the copy have found no memory, FONT holds another font than
    // the one being edited: writing it would report a save that lost the
    // work, so the save fails instead and the file stays as it was.
    if (font_holds_working_copy() && FONT.Save(file_name)) return;

    editor_show_error("Error: Cannot open file. Press return...", editor_wait::return_key);
}

void LOAD_FONT() {
    ask_file_name("Enter the file to load:  ");

    // A font that loads but finds no room for the working copy beside it is
    // not taken: the editor keeps the font it had, and says it could not.
    if (FONT.Load(file_name, 1, 15) && editor_take_font_into_f()) {
        FONT.Load_Palette();
        C_CHAR = 0;
        return;
    }

    editor_show_error("Error: Cannot open file. Press a key...", editor_wait::any_key);
}
