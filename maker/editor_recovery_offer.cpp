// A recovery file found at the start, offered back on a screen of its own
// after the opening screen. It is looked for where this editor puts them
// first: the user's folder for files of their own (the current folder, or
// the user's state folder when the editor runs among its program files)
// and the user's state folder. The newest one newer than its font counts;
// with none, the start is as it always was.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "KVXMAKER.h"
#include "pc_console.h"
#include "pc_data.h"
#include "pc_files.h"
#include "pc_keyboard.h"

namespace {

struct found_recovery {
    std::string file, font;  // the recovery file, and the font file it is of ("" for an untitled font)
    time_t written = 0;
};

// "<stem>-recovered.kvx" or "<stem>-recovered-N.kvx": the stem, or "".
std::string stem_of(const std::string& name) {
    const std::string tail = ".kvx";
    if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0) return "";
    std::string base = name.substr(0, name.size() - tail.size());
    const size_t at = base.rfind("-recovered");
    if (at == std::string::npos || at == 0) return "";
    const std::string rest = base.substr(at + 10);
    if (!rest.empty()) {
        if (rest[0] != '-' || rest.size() < 2) return "";
        for (size_t i = 1; i < rest.size(); ++i) {
            if (rest[i] < '0' || rest[i] > '9') return "";
        }
    }
    return base.substr(0, at);
}

// Only a file that is a font is offered: a name that merely looks like a
// recovery file's is left alone.
bool loads_as_font(const std::string& file) {
    Lettra probe(nullptr);
    probe.Delete();
    return probe.Load(file.c_str(), 1, 15) != 0;
}

void look_in(const std::string& folder, found_recovery* best) {
    const std::string dir = folder.empty() ? "." : folder;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string stem = stem_of(e->d_name);
        if (stem.empty()) continue;
        const std::string prefix = folder.empty() ? "" : folder.back() == '/' ? folder : folder + "/";
        const std::string file = prefix + e->d_name;
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (st.st_mtime < best->written || !loads_as_font(file)) continue;
        // Its font: the stem's .kvx beside it; a recovery file older than
        // the font it is of was saved over since.
        std::string font = stem == "untitled" ? "" : prefix + stem + ".kvx";
        struct stat fst {};
        if (!font.empty() && ::stat(font.c_str(), &fst) == 0) {
            if (fst.st_mtime > st.st_mtime) continue;
        } else if (!font.empty() && ::access(font.c_str(), F_OK) != 0) {
            // A font named without a folder has its recovery file here while
            // the font lies elsewhere: the name alone then.
            font = stem + ".kvx";
        }
        if (st.st_mtime >= best->written) *best = found_recovery{file, font, st.st_mtime};
    }
    ::closedir(d);
}

}  // namespace

void editor_offer_recovery() {
    found_recovery best;
    std::vector<std::string> folders = {pc_user_file_folder()};
    char state[4096];
    if (pc_state_folder(state, sizeof state) && std::string(state) + "/" != folders[0]) folders.emplace_back(state);
    for (const std::string& folder : folders) look_in(folder, &best);
    if (best.file.empty()) return;

    editor_text_begin();
    char when[64] = "";
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", std::localtime(&best.written));
    dos::puts("Unsaved work of an earlier session was kept in a recovery file:");
    dos::puts("");
    dos::printf("  %s\n", best.file.c_str());
    dos::printf("  written %s, of %s\n", when, best.font.empty() ? "an untitled font" : best.font.c_str());
    dos::puts("");
    dos::puts("(L)\tLoad it and go on with that work");
    dos::puts("(D)\tDelete it");
    dos::puts("(Esc)\tLeave it where it is");
    editor_hint("a recovery file was found: L loads it, D deletes it, Esc leaves it");
    int key = 0;
    for (;;) {
        key = getch();
        if (key == 0) {
            getch();  // an extended key: its second code too
            continue;
        }
        if (key == 'l' || key == 'L' || key == 'd' || key == 'D' || key == 27) break;
    }
    editor_hint(nullptr);
    editor_text_end();
    if (key == 'd' || key == 'D') {
        if (::unlink(best.file.c_str()) == 0) editor_say("Deleted " + best.file);
        return;
    }
    if (key == 27) return;
    if (!FONT.Load(best.file.c_str(), 1, 15) || !editor_take_font_into_f()) {
        FONT.Create(&F);
        editor_say("Could not load " + best.file);
        return;
    }
    FONT.Load_Palette();
    C_CHAR = 0;
    // The work is the font's, not yet saved: a save writes the font's file
    // and drops the recovery file.
    editor_set_font_file(best.font.c_str());
    editor_guides_loaded(nullptr);
    editor_set_font_changed(true);
    editor_adopt_recovery(best.file);
    editor_say("Loaded the unsaved work of " + best.file);
}
