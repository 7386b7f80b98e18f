// Nothing lost without a question: whether the working font has unsaved
// changes, the file it came from, the question before a command drops it,
// quitting, and the recovery file written when the host ends the program.
#include <cstdio>
#include <cstring>
#include <string>

#include "KVXMAKER.h"
#include "kvx_record.h"
#include "pc_console.h"
#include "pc_files.h"
#include "pc_keyboard.h"
#include "pc_video.h"

namespace {

bool font_changed = false;
bool ended_by_close = false;
char font_file[editor_name_max + 1] = "";

bool file_exists(const std::string& name) {
    std::FILE* f = pc_open_read(name.c_str(), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

}  // namespace

bool editor_font_changed() { return font_changed; }
void editor_set_font_changed(bool changed) { font_changed = changed; }

void editor_work_reset() {
    font_changed = false;
    ended_by_close = false;
    font_file[0] = '\0';
}

void editor_palette_registers_changed(int first, int count) {
    const int n = F.palette.color_num;
    if (n <= 0 || F.palette.color == nullptr) return;
    if (count >= 256) {
        font_changed = true;
        return;
    }
    for (int i = 0; i < count; ++i) {
        // Register r is entry (r - offset) mod 256 of the font's range.
        const int entry = ((first + i) % 256 - F.palette.color_offset + 256) % 256;
        if (entry < n) {
            font_changed = true;
            return;
        }
    }
}

const char* editor_font_file() { return font_file; }

void editor_set_font_file(const char* name) {
    if (name == nullptr) name = "";
    std::snprintf(font_file, sizeof font_file, "%s", name);
}

bool editor_may_drop_font() {
    if (!font_changed) return true;
    editor_text_begin();
    dos::puts("The font has changes that are not saved.");
    dos::puts("");
    dos::puts("(S)\tSave the font, then go on");
    dos::puts("(G)\tGo on without saving");
    dos::puts("(Esc)\tBack to the editor");
    for (;;) {
        const int key = getch();
        if (key == 's' || key == 'S') {
            // The save dialog's own text screens; a save that was left or
            // failed goes back to the editor with the work still there.
            SAVE_FONT();
            return !font_changed;
        }
        if (key == 'g' || key == 'G') {
            editor_text_end();
            return true;
        }
        if (key == 27) {
            editor_text_end();
            return false;
        }
        if (key == 0) getch();  // an extended key: its second code too
    }
}

void editor_quit() {
    if (editor_may_drop_font()) DONE = 1;
}

void editor_quit_on_close() {
    if (!editor_may_drop_font()) return;
    DONE = 1;
    ended_by_close = true;
}

bool editor_ended_by_close() { return ended_by_close; }

std::string editor_recovery_name(const char* origin) {
    std::string folder, stem = "untitled";
    if (origin != nullptr && origin[0] != '\0') {
        const std::string o = origin;
        const size_t slash = o.find_last_of('/');
        folder = slash == std::string::npos ? "" : o.substr(0, slash + 1);
        stem = slash == std::string::npos ? o : o.substr(slash + 1);
        const size_t dot = stem.find_last_of('.');
        if (dot != std::string::npos && dot > 0) stem = stem.substr(0, dot);
        if (stem.empty()) stem = "untitled";
    }
    for (int k = 1; k < 1000; ++k) {
        const std::string name = folder + stem + "-recovered" +
                                 (k == 1 ? std::string() : "-" + std::to_string(k)) + ".kvx";
        if (!file_exists(name)) return name;
    }
    return std::string();
}

void editor_save_on_terminate() {
    if (!font_changed) return;
    // The font's colours are the screen colours of its range; on a text
    // screen those wait in PAL.
    if (F.palette.color != nullptr) {
        for (int i = 0; i < F.palette.color_num; ++i) {
            const int r = (F.palette.color_offset + i) % 256;
            if (pc_video_mode() == 0x13) {
                GET_PALETTE_REGISTER(static_cast<int16_t>(r), &F.palette.color[i]);
            } else {
                F.palette.color[i] = PAL[r];
            }
        }
    }
    const std::string name = editor_recovery_name(font_file);
    FONT.Create(&F);
    if (!name.empty() && kvx_record_whole(F) && kvx_record_equal(FONT.font, F) &&
        FONT.Save(name.c_str())) {
        std::fprintf(stderr, "kvxmaker: ended with unsaved changes; the font was written to %s\n",
                     name.c_str());
        font_changed = false;
        return;
    }
    std::fprintf(stderr, "kvxmaker: ended with unsaved changes; the font could not be written%s%s\n",
                 name.empty() ? "" : " to ", name.c_str());
}
