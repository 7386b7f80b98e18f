// The undo history: whole copies of the working font F, one before every
// step and one after the last, on the program's own heap; the commands undo
// and redo. Undo and redo put
// a copy back into F and FONT together: in place when F has blocks of the
// copy's sizes, else through FONT (new blocks) and editor_take_font_into_f.
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "editor_tools.h"
#include "kvx_record.h"
#include "pc_memory.h"

namespace {

// One state of the working font, nothing shared with F.
struct font_state {
    KVX_Font_Header h{};
    uint8_t kern = 0;
    bool has_glyphs = false, has_advances = false, has_colours = false;
    std::vector<uint8_t> glyphs, advances;
    uint8_t color_num = 0, color_offset = 0;
    std::vector<RGB_color_typ> colours;

    // The far-heap bytes its blocks take in F, and what the history holds for it.
    int64_t block_bytes() const {
        return int64_t(glyphs.size() + advances.size() + 3 * colours.size());
    }
    int64_t bytes() const { return block_bytes() + int64_t{sizeof *this}; }
};

// The sizes of F's blocks as a record's header asks for them.
size_t glyph_bytes(const KVX_Font& f) {
    return kvx_header_storable(f.h) ? size_t(kvx_glyph_block_bytes(f.h)) : 0;
}
size_t advance_bytes(const KVX_Font& f) {
    return size_t(kvx_kern_block_bytes(f));
}

font_state capture(const KVX_Font& f) {
    font_state s;
    s.h = f.h;
    s.kern = f.k.kern;
    s.has_glyphs = f.character != nullptr;
    if (s.has_glyphs) s.glyphs.assign(f.character, f.character + glyph_bytes(f));
    s.has_advances = f.k.kern_string != nullptr && advance_bytes(f) > 0;
    if (s.has_advances) s.advances.assign(f.k.kern_string, f.k.kern_string + advance_bytes(f));
    s.color_num = f.palette.color_num;
    s.color_offset = f.palette.color_offset;
    s.has_colours = f.palette.color != nullptr;
    if (s.has_colours) s.colours.assign(f.palette.color, f.palette.color + f.palette.color_num);
    return s;
}

bool same_header(const KVX_Font_Header& a, const KVX_Font_Header& b) {
    return a.version == b.version && a.height == b.height && a.width == b.width &&
           a.bits_per_pixel == b.bits_per_pixel && a.character_num == b.character_num &&
           a.clear_pixel == b.clear_pixel;
}

bool same_palette(const KVX_Font& f, const font_state& s) {
    if (f.palette.color_num != s.color_num || f.palette.color_offset != s.color_offset)
        return false;
    if ((f.palette.color != nullptr) != s.has_colours) return false;
    return !s.has_colours || s.colours.empty() ||
           std::memcmp(f.palette.color, s.colours.data(), 3 * s.colours.size()) == 0;
}

// Whether F's blocks have the sizes the state needs, so it can be copied in.
bool same_shape(const KVX_Font& f, const font_state& s) {
    return f.character != nullptr && s.has_glyphs && glyph_bytes(f) == s.glyphs.size() &&
           (f.k.kern_string != nullptr && advance_bytes(f) > 0) == s.has_advances &&
           (!s.has_advances || advance_bytes(f) == s.advances.size()) &&
           (f.palette.color != nullptr) == s.has_colours && f.palette.color_num == s.color_num;
}

// The first character whose glyph or advance differs between two states of
// one shape; -1 when none does or their shapes differ.
int first_changed_character(const font_state& a, const font_state& b) {
    if (!same_header(a.h, b.h) || a.kern != b.kern || a.glyphs.size() != b.glyphs.size() ||
        a.advances.size() != b.advances.size())
        return -1;
    int found = -1;
    const int64_t glyph_bits = int64_t{a.h.height} * a.h.width * a.h.bits_per_pixel;
    for (size_t i = 0; i < a.glyphs.size() && glyph_bits > 0; ++i) {
        if (a.glyphs[i] != b.glyphs[i]) {
            // The first bit that differs in this byte.
            const uint8_t d = static_cast<uint8_t>(a.glyphs[i] ^ b.glyphs[i]);
            int bit = 0;
            while (!(d & (0x80 >> bit))) ++bit;
            found = static_cast<int>((int64_t(i) * 8 + bit) / glyph_bits);
            break;
        }
    }
    for (size_t i = 0; i < a.advances.size(); ++i) {
        if (a.advances[i] != b.advances[i]) {
            if (found < 0 || int(i) < found) found = int(i);
            break;
        }
    }
    return found < a.h.character_num ? found : -1;
}

// A record whose blocks are the state's own (for Create, which only reads).
KVX_Font record_of(font_state& s) {
    KVX_Font r{};
    r.h = s.h;
    r.k.kern = s.kern;
    r.k.kern_string = s.has_advances ? s.advances.data() : nullptr;
    r.character = s.has_glyphs ? s.glyphs.data() : nullptr;
    r.palette.color_num = s.color_num;
    r.palette.color_offset = s.color_offset;
    r.palette.color = s.has_colours ? s.colours.data() : nullptr;
    return r;
}

// Whether a record holds the state, byte for byte.
bool holds(const KVX_Font& f, font_state& s) {
    return kvx_record_equal(f, record_of(s));
}

// F and FONT both take the state from nothing: their old blocks go first.
bool take_from_nothing(font_state& s) {
    DELETE_TEMP_FONT(&F);
    FONT.Delete();
    KVX_Font r = record_of(s);
    FONT.Create(&r);
    if (!holds(FONT.font, s)) return false;
    FONT.Retrieve(&F);
    return holds(F, s);
}

// Puts the state into F and FONT; `now` is the state they hold. False, with
// both as they were, when a state of another shape finds no room.
bool restore(font_state& s, font_state& now) {
    if (!s.has_glyphs) return false;
    const bool palette_changes = !same_palette(F, s);
    if (same_shape(F, s)) {
        std::memcpy(F.character, s.glyphs.data(), s.glyphs.size());
        if (s.has_advances) std::memcpy(F.k.kern_string, s.advances.data(), s.advances.size());
        if (s.has_colours && !s.colours.empty())
            std::memcpy(F.palette.color, s.colours.data(), 3 * s.colours.size());
        F.h = s.h;
        F.k.kern = s.kern;
        F.palette.color_offset = s.color_offset;
        FONT.Create(&F);
    } else {
        // FONT takes the state in new blocks, then F is rebuilt from FONT;
        // editor_take_font_into_f puts FONT back to F's font when F finds no
        // room. When the new blocks fit only with the old ones given up (as
        // a new font is taken), the old go first: the history holds them as
        // `now`, and they come back should the new not fit after all.
        const int64_t room = int64_t{farcoreleft()} + editor_blocks_held(F) + editor_blocks_held(FONT.font);
        bool taken = false;
        if (uint64_t(s.block_bytes()) <= uint64_t{farcoreleft()}) {
            KVX_Font r = record_of(s);
            FONT.Create(&r);
            taken = holds(FONT.font, s) && editor_take_font_into_f();
        }
        if (!taken) {
            if (2 * s.block_bytes() > room) return false;
            if (!take_from_nothing(s)) {
                take_from_nothing(now);
                return false;
            }
        }
    }
    if (palette_changes) FONT.Load_Palette();
    return true;
}

struct step_info {
    int16_t char_before = 0, char_after = 0;
    int changed = -1;              // the first character the step changed, if one of one shape
    bool palette_changed = false;  // the step itself changed the font's colours
};

// The colours of a step that did not change them are the font's colours as
// they are now (the colour keys change the registers, and a save takes them
// into F): undoing a stroke gives back the stroke, not older colours.
void keep_current_colours(font_state* s) {
    if (!s->has_colours || F.palette.color == nullptr || F.palette.color_num != s->color_num)
        return;
    s->colours.assign(F.palette.color, F.palette.color + F.palette.color_num);
    s->color_offset = F.palette.color_offset;
}

std::deque<font_state> states;  // states[cur] is F when nothing changed it since
std::deque<step_info> steps;    // steps[i] leads from states[i] to states[i + 1]
size_t cur = 0;
int64_t held_bytes = 0;
bool begun = false;
int16_t begin_char = 0;

void show_character(int c) {
    const int n = F.h.character_num;
    C_CHAR = static_cast<int16_t>(n <= 0 || c < 0 || c >= n ? 0 : c);
}

// Takes what changed F outside any step into the current state.
void absorb() {
    if (states.empty()) {
        states.push_back(capture(F));
        held_bytes = states.back().bytes();
        cur = 0;
    } else if (!holds(F, states[cur])) {
        held_bytes -= states[cur].bytes();
        states[cur] = capture(F);
        held_bytes += states[cur].bytes();
    }
}

// The text-screen message for an undo or redo that found no room.
void tell_no_memory(const char* what) {
    char message[96];
    std::snprintf(message, sizeof message,
                  "There is not enough memory to %s: the font stays as it is.  Press any key...",
                  what);
    editor_show_error(message, editor_wait::any_key);
}

}  // namespace

void editor_undo() {
    editor_stroke_end();  // a stroke under way is a step of its own first
    if (editor_history_undo() == editor_history_no_memory) tell_no_memory("undo");
}

void editor_redo() {
    editor_stroke_end();
    if (editor_history_redo() == editor_history_no_memory) tell_no_memory("redo");
}

void editor_history_clear() {
    states.clear();
    steps.clear();
    cur = 0;
    held_bytes = 0;
    begun = false;
    states.push_back(capture(F));
    held_bytes = states.back().bytes();
}

void editor_history_begin() {
    absorb();
    begun = true;
    begin_char = C_CHAR;
}

void editor_history_commit() {
    const int16_t before = begun ? begin_char : C_CHAR;
    begun = false;
    if (states.empty()) {
        editor_history_clear();
        return;
    }
    if (holds(F, states[cur])) return;
    while (states.size() > cur + 1) {
        held_bytes -= states.back().bytes();
        states.pop_back();
    }
    steps.resize(cur);
    states.push_back(capture(F));
    held_bytes += states.back().bytes();
    font_state& was = states[cur];
    KVX_Font was_record = record_of(was);
    steps.push_back({before, C_CHAR, first_changed_character(was, states[cur + 1]),
                     !same_palette(was_record, states[cur + 1])});
    ++cur;
    while (steps.size() > size_t(editor_history_min_steps) && held_bytes > editor_history_budget) {
        held_bytes -= states.front().bytes();
        states.pop_front();
        steps.pop_front();
        --cur;
    }
}

editor_history_result editor_history_undo() {
    absorb();
    if (cur == 0) return editor_history_nothing;
    if (!steps[cur - 1].palette_changed) keep_current_colours(&states[cur - 1]);
    if (!restore(states[cur - 1], states[cur])) return editor_history_no_memory;
    --cur;
    const step_info& s = steps[cur];
    show_character(s.changed >= 0 ? s.changed : s.char_before);
    return editor_history_done;
}

editor_history_result editor_history_redo() {
    absorb();
    if (cur + 1 >= states.size()) return editor_history_nothing;
    if (!steps[cur].palette_changed) keep_current_colours(&states[cur + 1]);
    if (!restore(states[cur + 1], states[cur])) return editor_history_no_memory;
    const step_info& s = steps[cur];
    ++cur;
    show_character(s.changed >= 0 ? s.changed : s.char_after);
    return editor_history_done;
}

int editor_history_undo_steps() {
    return static_cast<int>(cur);
}
int editor_history_redo_steps() {
    return states.empty() ? 0 : static_cast<int>(states.size() - 1 - cur);
}

editor_history_scope::editor_history_scope(bool active) : active_(active) {
    if (active_) {
        editor_stroke_end();  // a stroke under way is a step of its own first
        editor_history_begin();
    }
}

editor_history_scope::~editor_history_scope() {
    if (active_) editor_history_commit();
}
