// Nothing lost without a question: whether the working font has unsaved
// changes, the file it came from, the question before a command drops it,
// quitting, and the recovery file written when the host ends the program.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KVXMAKER.h"
#include "kvx_record.h"
#include "pc_console.h"
#include "pc_data.h"
#include "pc_files.h"
#include "pc_keyboard.h"
#include "pc_session.h"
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

// The recovery file this session wrote: its name and which file it was.
struct recovery_record {
    std::string name;
    unsigned long long dev = 0, ino = 0;
};
recovery_record recovery;

// The screen colour of register r: in graphics mode the register, on a
// text screen the graphics palette parked in PAL.
RGB_color_typ screen_colour(int r) {
    RGB_color_typ c = PAL[r];
    if (pc_video_mode() == 0x13) GET_PALETTE_REGISTER(static_cast<int16_t>(r), &c);
    return c;
}

char font_file[editor_name_max + 1] = "";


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
    recovery = recovery_record{};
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

namespace {

// Whether `name` is still the file this session wrote.
bool still_ours(const recovery_record& r) {
    struct stat st;
    return !r.name.empty() && ::lstat(r.name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == r.dev &&
           st.st_ino == r.ino;
}

// The stem of the font file's name, "untitled" for none.
std::string recovery_stem(const char* origin) {
    std::string stem = "untitled";
    if (origin != nullptr && origin[0] != '\0') {
        const std::string o = origin;
        const size_t slash = o.find_last_of('/');
        stem = slash == std::string::npos ? o : o.substr(slash + 1);
        const size_t dot = stem.find_last_of('.');
        if (dot != std::string::npos && dot > 0) stem = stem.substr(0, dot);
        if (stem.empty()) stem = "untitled";
    }
    return stem;
}

constexpr int recovery_names_a_folder = 20;

// The working font with its colours as the screen shows them (on a text
// screen they wait in PAL), F untouched.
bool write_working_font(std::FILE* f) {
    KVX_Font record = F;
    std::vector<RGB_color_typ> colours;
    if (F.palette.color != nullptr) {
        for (int i = 0; i < F.palette.color_num; ++i) colours.push_back(screen_colour((F.palette.color_offset + i) % 256));
        record.palette.color = colours.data();
    }
    return kvx_record_write(f, record);
}

// One write of the working font through a begun replacement; the file it
// made is remembered as the recovery file.
bool finish_recovery(pc_replacement* r, std::FILE* f, const std::string& name) {
    struct stat st;
    if (!write_working_font(f) || ::fstat(::fileno(f), &st) != 0) {
        pc_replace_abandon(r);
        return false;
    }
    if (!pc_replace_commit(r)) return false;
    recovery.name = name;
    recovery.dev = st.st_dev;
    recovery.ino = st.st_ino;
    pc_session_set_recovery_file(name.c_str());
    return true;
}

}  // namespace

std::vector<std::string> editor_recovery_folders(const char* origin) {
    std::vector<std::string> folders;
    // A font without a folder of its own (untitled, or a name typed
    // without one) goes to the user's folder, never beside the program or
    // its data.
    std::string own = pc_user_file_folder();
    if (own.size() > 1 && own.back() == '/') own.pop_back();
    if (origin != nullptr && origin[0] != '\0') {
        const std::string o = origin;
        const size_t slash = o.find_last_of('/');
        if (slash != std::string::npos) own = slash == 0 ? "/" : o.substr(0, slash);
    }
    folders.push_back(own);
    char state[4096];
    if (pc_state_folder(state, sizeof state) && own != state) folders.emplace_back(state);
    const char* tmp = std::getenv("TMPDIR");
    folders.emplace_back(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp");
    return folders;
}

std::string editor_recovery_name_in(const std::string& folder, const char* origin, int k) {
    std::string prefix = folder.empty() ? "" : folder == "/" ? "/" : folder + "/";
    return prefix + recovery_stem(origin) + "-recovered" + (k == 1 ? std::string() : "-" + std::to_string(k)) +
           ".kvx";
}

std::string editor_recovery_name(const char* origin) {
    const std::string folder = editor_recovery_folders(origin).front();
    for (int k = 1; k <= recovery_names_a_folder; ++k) {
        const std::string name = editor_recovery_name_in(folder, origin, k);
        struct stat st;
        if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT) return name;
    }
    return std::string();
}

bool editor_write_recovery() {
    if (!kvx_record_whole(F)) return false;
    pc_replacement r;
    if (still_ours(recovery)) {
        // The same file again, under its name; never what took its place.
        if (std::FILE* f = pc_replace_begin_exact(&r, recovery.name.c_str())) {
            if (finish_recovery(&r, f, recovery.name)) return true;
        }
    }
    for (const std::string& folder : editor_recovery_folders(font_file)) {
        for (int k = 1; k <= recovery_names_a_folder; ++k) {
            const std::string name = editor_recovery_name_in(folder, font_file, k);
            std::FILE* f = pc_create_begin(&r, name.c_str(), 0600);
            if (f == nullptr) {
                // Taken, or not to be made here: a folder that takes no
                // new file takes none under the next name either.
                if (errno == EEXIST) continue;
                break;
            }
            if (finish_recovery(&r, f, name)) return true;
        }
    }
    return false;
}

const char* editor_recovery_file() { return recovery.name.c_str(); }

void editor_adopt_recovery(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return;
    recovery.name = name;
    recovery.dev = st.st_dev;
    recovery.ino = st.st_ino;
    pc_session_set_recovery_file(name.c_str());
}

void editor_drop_recovery() {
    if (still_ours(recovery)) ::unlink(recovery.name.c_str());
    recovery = recovery_record{};
    pc_session_set_recovery_file("");
}

void editor_save_on_terminate() {
    if (!editor_font_changed()) return;
    if (editor_write_recovery()) {
        std::fprintf(stderr, "kvxmaker: ended with unsaved changes; the font was written to %s\n",
                     recovery.name.c_str());
        editor_say("Unsaved work written to " + recovery.name);
        return;
    }
    std::fprintf(stderr, "kvxmaker: ended with unsaved changes; the font could not be written anywhere\n");
}
