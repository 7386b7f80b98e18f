// Nothing lost without a question: whether the working font has unsaved
// changes, the file it came from, the question before a command drops it,
// quitting, and the recovery file written when the host ends the program.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KVXMAKER.h"
#include "kvx_record.h"
#include "pc_console.h"
#include "pc_data.h"
#include "pc_files.h"
#include "pc_keyboard.h"
#include "pc_video.h"

namespace {

// The font as it was last loaded, saved, made or taken from the built-in
// font, held outside the far heap (its colours are those the screen had
// then); `changed` is set by callers that know better than a comparison.
struct font_baseline {
    KVX_Font f{};
    std::vector<uint8_t> kern, glyphs;
    std::vector<RGB_color_typ> colours;
    bool changed = false;
};
font_baseline baseline;
bool ended_by_close = false;

// The screen colour of register r: in graphics mode the register, on a
// text screen the graphics palette parked in PAL.
RGB_color_typ screen_colour(int r) {
    RGB_color_typ c = PAL[r];
    if (pc_video_mode() == 0x13) GET_PALETTE_REGISTER(static_cast<int16_t>(r), &c);
    return c;
}

char font_file[editor_name_max + 1] = "";

bool file_exists(const std::string& name) {
    std::FILE* f = pc_open_read(name.c_str(), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

}  // namespace

bool editor_font_changed() {
    if (baseline.changed) return true;
    // F's colours change only when saved; what the colour keys change is
    // the screen's colours of its range.
    KVX_Font now = F;
    std::vector<RGB_color_typ> colours;
    if (F.palette.color != nullptr) {
        for (int i = 0; i < F.palette.color_num; ++i) colours.push_back(screen_colour((F.palette.color_offset + i) % 256));
        now.palette.color = colours.data();
    }
    return !kvx_record_equal(now, baseline.f);
}

void editor_set_font_changed(bool changed) {
    baseline.changed = changed;
    if (changed) return;
    const KVX_Font& from = F;
    baseline.f = from;
    baseline.kern.assign(from.k.kern_string, from.k.kern_string + (from.k.kern_string ? kvx_kern_block_bytes(from) : 0));
    baseline.glyphs.assign(from.character, from.character + (from.character ? kvx_glyph_block_bytes(from.h) : 0));
    baseline.colours.assign(from.palette.color, from.palette.color + (from.palette.color ? from.palette.color_num : 0));
    baseline.f.k.kern_string = baseline.kern.empty() ? nullptr : baseline.kern.data();
    baseline.f.character = baseline.glyphs.empty() ? nullptr : baseline.glyphs.data();
    baseline.f.palette.color = baseline.colours.empty() ? nullptr : baseline.colours.data();
}

void editor_work_reset() {
    baseline = font_baseline{};
    ended_by_close = false;
    font_file[0] = '\0';
}

const char* editor_font_file() { return font_file; }

void editor_set_font_file(const char* name) {
    if (name == nullptr) name = "";
    std::snprintf(font_file, sizeof font_file, "%s", name);
}

bool editor_may_drop_font() {
    if (!editor_font_changed()) return true;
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
            return !editor_font_changed();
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
    // A font without a folder of its own goes to the user's folder, never
    // beside the program or its data.
    std::string folder = pc_user_file_folder(), stem = "untitled";
    if (origin != nullptr && origin[0] != '\0') {
        const std::string o = origin;
        const size_t slash = o.find_last_of('/');
        if (slash != std::string::npos) folder = o.substr(0, slash + 1);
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
    if (!editor_font_changed()) return;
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
        return;
    }
    std::fprintf(stderr, "kvxmaker: ended with unsaved changes; the font could not be written%s%s\n",
                 name.empty() ? "" : " to ", name.c_str());
}
