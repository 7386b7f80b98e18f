// SAVE_FONT and LOAD_FONT: the editor's file commands. Saving refreshes the
// working copy's colours from the screen, copies it into FONT and lets FONT
// write the file; loading lets FONT read the file and rebuilds the working
// copy from it. Both ask for the name on the text screen.
#include <cstdio>

#include "KVXMAKER.h"
#include "pc_console.h"
#include "pc_keyboard.h"

namespace {

// The file name: as long as the host's paths, so that what is typed is the
// file that is opened (a name cut short would name another file).
char file_name[KVX_NAME_MAX];

// The prompt on the text screen, then back to the graphics screen with the
// editor's colours; the caller draws the whole editing screen again.
void ASK_FILE_NAME(const char* prompt) {
    SAVE_PALETTE(PAL);
    SETMODE(3);
    dos::printf("%s", prompt);
    dos::read_line(file_name, sizeof file_name);
    SETMODE(0x13);
    RESTORE_PALETTE(PAL);
    OFC += 1;
    OMX = -1;
    OMY = -1;
}

}  // namespace

void SAVE_FONT() {
    ASK_FILE_NAME("Enter file to save:  ");

    // The font's colours are the screen colours of its range, which the
    // colour keys may have changed since it was made or loaded.
    if (F.palette.color != nullptr) {
        for (int i = 0; i < F.palette.color_num; ++i) {
            GET_PALETTE_REGISTER(static_cast<int16_t>((F.palette.color_offset + i) % 256),
                                 &F.palette.color[i]);
        }
    }
    FONT.Create(&F);
    if (FONT.Save(file_name)) return;

    SAVE_PALETTE(PAL);
    SETMODE(3);
    dos::puts("Error: Cannot open file. Press return...");
    while (getch() != 13) {
    }
    SETMODE(0x13);
    RESTORE_PALETTE(PAL);
}

void LOAD_FONT() {
    ASK_FILE_NAME("Enter the file to load:  ");

    if (FONT.Load(file_name, 1, 15)) {
        DELETE_TEMP_FONT(&F);
        FONT.Retrieve(&F);
        FONT.Load_Palette();
        C_CHAR = 0;
        return;
    }

    SAVE_PALETTE(PAL);
    SETMODE(3);
    dos::puts("Error: Cannot open file. Press a key...");
    getch();
    SETMODE(0x13);
    RESTORE_PALETTE(PAL);
}
