// The status panel on the editing screen (F2 turns it on and off; off at
// first, and remembered in the user's settings): the font's file, whether it
// has unsaved changes, its spacing option, the current character's code and
// advance, and the two colours, in the band below the colour picker that the
// editing screen leaves empty. With it off the screen is the editor's own,
// pixel for pixel.
#include <cstdio>
#include <string>

#include "KVXMAKER.h"
#include "pc_settings.h"

namespace {

constexpr const char* setting_key = "kvxmaker.status_panel";
int panel_on = -1;  // -1: not read from the settings yet
bool panel_shown = false;  // drawn on the screen now

bool on() {
    if (panel_on < 0) panel_on = pc_setting(setting_key, "off") == "on" ? 1 : 0;
    return panel_on == 1;
}

// The advance Putstr gives the current character.
int current_advance() {
    if (C_CHAR < 0 || C_CHAR >= F.h.character_num) return 0;
    switch (F.k.kern) {
        case Monospaced: return F.h.width + 1;
        case Mono_Script: return F.h.width;
        case Script: return FONT.get_width(C_CHAR);
        case Normal_Space: return FONT.get_width(C_CHAR) + 1;
        case Font_Defined_Space: return F.k.kern_string != nullptr ? F.k.kern_string[C_CHAR] : 0;
        default: return 0;
    }
}

std::string cut(std::string s, size_t n) {
    if (s.size() > n) s = s.substr(0, n - 1) + "~";
    return s;
}

}  // namespace

void editor_toggle_status_panel() {
    panel_on = on() ? 0 : 1;
    pc_set_setting(setting_key, panel_on == 1 ? "on" : "off");
    editor_say(panel_on == 1 ? "status panel on (F2)" : "status panel off (F2)");
}

void editor_status_panel_forget() {
    panel_on = -1;
    panel_shown = false;
}

void editor_draw_status_panel() {
    // Where a large font's grid or preview reaches into the band, the
    // screen is theirs.
    const int w = F.h.width;
    const bool room = editor_grid_frame_right() < editor_panel_left - 1 && 3 * (w + 4) < editor_panel_left - 1;
    if (!on() || !room) {
        // Turned off: the band as the editing screen leaves it.
        if (panel_shown && room) BAR(editor_panel_left, editor_panel_top, editor_panel_right, editor_panel_bottom, 0);
        panel_shown = false;
        return;
    }
    panel_shown = true;
    BAR(editor_panel_left, editor_panel_top, editor_panel_right, editor_panel_bottom, 0);
    const char* file = editor_font_file();
    std::string name = file[0] != '\0' ? file : "untitled";
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    char code[24], spacing[16], advance[16], colours[24];
    std::snprintf(code, sizeof code, "#%d '%c'", C_CHAR, C_CHAR >= 32 && C_CHAR < 127 ? C_CHAR : '?');
    std::snprintf(spacing, sizeof spacing, "spacing %d", F.k.kern);
    std::snprintf(advance, sizeof advance, "advance %d", current_advance());
    std::snprintf(colours, sizeof colours, "F%d B%d", FORECOLOR, BACKCOLOR);
    const std::string lines[] = {cut(name, 10), editor_font_changed() ? "* changed" : "saved", spacing, code, advance,
                                 colours};
    int16_t y = editor_panel_top + 2;
    for (const std::string& line : lines) {
        BIOS.Putstr(editor_panel_left + 1, y, cut(line, 10).c_str(), 0x000F);
        y = static_cast<int16_t>(y + editor_panel_pitch);
    }
}
