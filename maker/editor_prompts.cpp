// The editor's text screens inside the editing loop: the round trip from
// mode 13h to mode 03h and back with the palette parked in PAL, the
// bookkeeping after a cleared screen, and error messages that wait.
#include "KVXMAKER.h"
#include "pc_console.h"
#include "pc_keyboard.h"
#include "pc_video.h"

namespace {
bool readout_owed = false;
}  // namespace

void editor_screen_cleared() {
    OMX = -1;
    OMY = -1;
    editor_owe_readout();
}

void editor_owe_readout() { readout_owed = true; }
bool editor_readout_owed() { return readout_owed; }
void editor_readout_drawn() { readout_owed = false; }

void editor_text_begin() {
    // Already on a text screen, PAL holds the graphics palette: keep it.
    if (pc_video_mode() == 0x13) SAVE_PALETTE(PAL);
    SETMODE(3);
}

void editor_text_end() {
    SETMODE(0x13);
    RESTORE_PALETTE(PAL);
    editor_screen_cleared();
}

void editor_show_error(const char* message, editor_wait wait) {
    editor_text_begin();
    dos::puts(message);
    if (wait == editor_wait::return_key) {
        while (getch() != 13) {
        }
    } else {
        getch();
    }
    editor_text_end();
}

bool editor_read_line(char* buf, size_t size) {
    dos::read_line(buf, size);
    return !pc_console_line_escaped();
}

bool editor_read_file_name(char* buf, size_t size) {
    if (!editor_read_line(buf, size)) return false;
    for (const char* c = buf; *c != '\0'; ++c) {
        const auto code = static_cast<unsigned char>(*c);
        if (code >= 0x20 && code < 0x7F) continue;
        dos::puts("Error: File names take ASCII letters, digits, spaces and signs. Press return...");
        while (getch() != 13) {
        }
        return false;
    }
    return true;
}

int editor_read_number(long* value) {
    if (dos::read_int(value) == 1) return 1;
    return pc_console_line_escaped() ? -1 : 0;
}
