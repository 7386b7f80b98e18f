// The guides of the drawing view: the baseline (F4) and the top of the
// capitals (Shift+F4), each a row of the glyph, set under the mouse and
// turned off by the same key on the same row. They belong to the font and
// live beside its file, in NAME.kvx.guides (font/kvx_guides.h), never in
// the .kvx file: read when a font is loaded (from the format, for a font
// the converter reads; for a .kvx font without that file, from the
// setting kvxmaker.baseline.<file> of earlier versions, so that no
// baseline set before is lost), written at once when one changes for a
// font whose file is a .kvx font, and at every save (an untitled font, or
// one the converter read, keeps them until then).
#include <string>

#include "KVXMAKER.h"
#include "editor_tools.h"
#include "kvx_guides.h"
#include "pc_settings.h"

namespace {

kvx_guides guides;
bool file_holds_font = false;  // the font's file is the .kvx font being edited

std::string old_setting_key() { return std::string("kvxmaker.baseline.") + editor_font_file(); }

// After a change: beside the font's own file, and the old setting gone so
// that it never comes back in place of the file.
void keep() {
    if (!file_holds_font || editor_font_file()[0] == '\0') return;
    if (!pc_setting(old_setting_key(), "").empty()) pc_set_setting(old_setting_key(), "");
    if (!kvx_guides_write(editor_font_file(), guides)) {
        editor_say(std::string("guides not written beside ") + editor_font_file());
    }
}

// The row under the mouse for the guide keys, or -1 (with the message).
int row_here(const char* what) {
    if (!editor_drawing_view_on() || !editor_in_grid_cells(CURS_X, CURS_Y, F.h.width, F.h.height)) {
        editor_say(std::string(what) + ": F3's view on, the mouse on the row");
        return -1;
    }
    return editor_grid_row_at(CURS_Y);
}

}  // namespace

int editor_baseline() { return guides.baseline < F.h.height ? guides.baseline : -1; }
int editor_capitals() { return guides.capitals < F.h.height ? guides.capitals : -1; }

namespace {

// A guide's key over the row under the mouse: the guide moves there, or goes
// when it is there already.
void toggle_guide(int* guide, const char* key, const std::string& name, const char* place) {
    const int row = row_here(key);
    if (row < 0) return;
    const bool same = *guide == row;
    *guide = same ? -1 : row;
    editor_say(same ? name + " off" : name + " " + place + " row " + std::to_string(row));
    keep();
    REDRAW = 1;
}

}  // namespace

void editor_set_baseline_here() { toggle_guide(&guides.baseline, "baseline (F4)", "baseline", "under"); }

void editor_set_capitals_here() {
    toggle_guide(&guides.capitals, "capitals line (SHF+F4)", "capitals line", "over");
}

void editor_guides_loaded(const kvx_guides* from_format, const char* read_from) {
    guides = kvx_guides{};
    // A font found in a data folder has no file of the user's yet: its
    // guides are written at its first save.
    file_holds_font = from_format == nullptr && (read_from == nullptr || editor_font_file() == std::string(read_from));
    if (from_format != nullptr) {
        guides = *from_format;
    } else if (!kvx_guides_read(editor_font_file(), &guides) &&
               (read_from == nullptr || !kvx_guides_read(read_from, &guides))) {
        const std::string old = pc_setting(old_setting_key(), "");
        if (!old.empty()) guides = kvx_guides_parse("baseline " + old);
    }
}

void editor_guides_saved() {
    file_holds_font = true;
    if (!kvx_guides_write(editor_font_file(), guides)) {
        editor_say(editor_last_message() + "; guides not written beside it");
    }
}

void editor_guides_reset() {
    guides = kvx_guides{};
    file_holds_font = false;
}

kvx_guides editor_guides() { return guides; }
