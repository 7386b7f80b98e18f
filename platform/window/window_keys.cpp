#include "window_keys.h"

namespace {

// A code as the tables give it: a character (0-255), an extended key
// (EXT | scan: 0, then scan) or nothing.
constexpr int NONE = -1;
constexpr int EXT = 0x100;

struct main_key {
    SDL_Scancode scancode;
    int normal;  // NONE: the key gives text, taken from SDL_TEXTINPUT
    int shift;   // used only where normal is not NONE
    int ctrl;
    int alt;
};

// The main block, by key position (the PC's scan codes are positions).
// Ctrl+letter is taken from the layout's letter instead, below.
constexpr main_key main_keys[] = {
    {SDL_SCANCODE_ESCAPE, 27, 27, 27, EXT | 0x01},
    {SDL_SCANCODE_1, NONE, NONE, NONE, EXT | 0x78},
    {SDL_SCANCODE_2, NONE, NONE, EXT | 0x03, EXT | 0x79},
    {SDL_SCANCODE_3, NONE, NONE, NONE, EXT | 0x7A},
    {SDL_SCANCODE_4, NONE, NONE, NONE, EXT | 0x7B},
    {SDL_SCANCODE_5, NONE, NONE, NONE, EXT | 0x7C},
    {SDL_SCANCODE_6, NONE, NONE, 30, EXT | 0x7D},
    {SDL_SCANCODE_7, NONE, NONE, NONE, EXT | 0x7E},
    {SDL_SCANCODE_8, NONE, NONE, NONE, EXT | 0x7F},
    {SDL_SCANCODE_9, NONE, NONE, NONE, EXT | 0x80},
    {SDL_SCANCODE_0, NONE, NONE, NONE, EXT | 0x81},
    {SDL_SCANCODE_MINUS, NONE, NONE, 31, EXT | 0x82},
    {SDL_SCANCODE_EQUALS, NONE, NONE, NONE, EXT | 0x83},
    {SDL_SCANCODE_BACKSPACE, 8, 8, 127, EXT | 0x0E},
    {SDL_SCANCODE_TAB, 9, EXT | 0x0F, EXT | 0x94, NONE},
    {SDL_SCANCODE_Q, NONE, NONE, 17, EXT | 0x10},
    {SDL_SCANCODE_W, NONE, NONE, 23, EXT | 0x11},
    {SDL_SCANCODE_E, NONE, NONE, 5, EXT | 0x12},
    {SDL_SCANCODE_R, NONE, NONE, 18, EXT | 0x13},
    {SDL_SCANCODE_T, NONE, NONE, 20, EXT | 0x14},
    {SDL_SCANCODE_Y, NONE, NONE, 25, EXT | 0x15},
    {SDL_SCANCODE_U, NONE, NONE, 21, EXT | 0x16},
    {SDL_SCANCODE_I, NONE, NONE, 9, EXT | 0x17},
    {SDL_SCANCODE_O, NONE, NONE, 15, EXT | 0x18},
    {SDL_SCANCODE_P, NONE, NONE, 16, EXT | 0x19},
    {SDL_SCANCODE_LEFTBRACKET, NONE, NONE, 27, EXT | 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, NONE, NONE, 29, EXT | 0x1B},
    {SDL_SCANCODE_RETURN, 13, 13, 10, NONE},
    {SDL_SCANCODE_A, NONE, NONE, 1, EXT | 0x1E},
    {SDL_SCANCODE_S, NONE, NONE, 19, EXT | 0x1F},
    {SDL_SCANCODE_D, NONE, NONE, 4, EXT | 0x20},
    {SDL_SCANCODE_F, NONE, NONE, 6, EXT | 0x21},
    {SDL_SCANCODE_G, NONE, NONE, 7, EXT | 0x22},
    {SDL_SCANCODE_H, NONE, NONE, 8, EXT | 0x23},
    {SDL_SCANCODE_J, NONE, NONE, 10, EXT | 0x24},
    {SDL_SCANCODE_K, NONE, NONE, 11, EXT | 0x25},
    {SDL_SCANCODE_L, NONE, NONE, 12, EXT | 0x26},
    {SDL_SCANCODE_SEMICOLON, NONE, NONE, NONE, EXT | 0x27},
    {SDL_SCANCODE_APOSTROPHE, NONE, NONE, NONE, EXT | 0x28},
    {SDL_SCANCODE_GRAVE, NONE, NONE, NONE, EXT | 0x29},
    {SDL_SCANCODE_BACKSLASH, NONE, NONE, 28, EXT | 0x2B},
    {SDL_SCANCODE_Z, NONE, NONE, 26, EXT | 0x2C},
    {SDL_SCANCODE_X, NONE, NONE, 24, EXT | 0x2D},
    {SDL_SCANCODE_C, NONE, NONE, 3, EXT | 0x2E},
    {SDL_SCANCODE_V, NONE, NONE, 22, EXT | 0x2F},
    {SDL_SCANCODE_B, NONE, NONE, 2, EXT | 0x30},
    {SDL_SCANCODE_N, NONE, NONE, 14, EXT | 0x31},
    {SDL_SCANCODE_M, NONE, NONE, 13, EXT | 0x32},
    {SDL_SCANCODE_COMMA, NONE, NONE, NONE, EXT | 0x33},
    {SDL_SCANCODE_PERIOD, NONE, NONE, NONE, EXT | 0x34},
    {SDL_SCANCODE_SLASH, NONE, NONE, NONE, EXT | 0x35},
    {SDL_SCANCODE_SPACE, NONE, NONE, 32, 32},
};

// F1-F12: normal, Shift, Ctrl, Alt (all extended).
struct function_key {
    SDL_Scancode scancode;
    uint8_t normal, shift, ctrl, alt;
};
constexpr function_key function_keys[] = {
    {SDL_SCANCODE_F1, 0x3B, 0x54, 0x5E, 0x68},  {SDL_SCANCODE_F2, 0x3C, 0x55, 0x5F, 0x69},
    {SDL_SCANCODE_F3, 0x3D, 0x56, 0x60, 0x6A},  {SDL_SCANCODE_F4, 0x3E, 0x57, 0x61, 0x6B},
    {SDL_SCANCODE_F5, 0x3F, 0x58, 0x62, 0x6C},  {SDL_SCANCODE_F6, 0x40, 0x59, 0x63, 0x6D},
    {SDL_SCANCODE_F7, 0x41, 0x5A, 0x64, 0x6E},  {SDL_SCANCODE_F8, 0x42, 0x5B, 0x65, 0x6F},
    {SDL_SCANCODE_F9, 0x43, 0x5C, 0x66, 0x70},  {SDL_SCANCODE_F10, 0x44, 0x5D, 0x67, 0x71},
    {SDL_SCANCODE_F11, 0x85, 0x87, 0x89, 0x8B}, {SDL_SCANCODE_F12, 0x86, 0x88, 0x8A, 0x8C},
};

// The grey cursor block and its keypad twins. Shift+grey gives the plain
// code; Alt+grey is scan + 50h; the keypad twin with Alt gives nothing.
struct cursor_key {
    SDL_Scancode grey;  // SDL_SCANCODE_UNKNOWN for keypad 5
    SDL_Scancode keypad;
    uint8_t scan;
    uint8_t ctrl;
    char digit;  // keypad with NumLock on (or Shift with NumLock off)
};
constexpr cursor_key cursor_keys[] = {
    {SDL_SCANCODE_HOME, SDL_SCANCODE_KP_7, 0x47, 0x77, '7'},
    {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8, 0x48, 0x8D, '8'},
    {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_KP_9, 0x49, 0x84, '9'},
    {SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4, 0x4B, 0x73, '4'},
    {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_KP_5, 0x4C, 0x8F, '5'},
    {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6, 0x4D, 0x74, '6'},
    {SDL_SCANCODE_END, SDL_SCANCODE_KP_1, 0x4F, 0x75, '1'},
    {SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2, 0x50, 0x91, '2'},
    {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_KP_3, 0x51, 0x76, '3'},
    {SDL_SCANCODE_INSERT, SDL_SCANCODE_KP_0, 0x52, 0x92, '0'},
    {SDL_SCANCODE_DELETE, SDL_SCANCODE_KP_PERIOD, 0x53, 0x93, '.'},
};

// The keypad's operators and Enter: normal (Shift too), Ctrl, Alt.
struct keypad_operator {
    SDL_Scancode scancode;
    int normal, ctrl, alt;
};
constexpr keypad_operator keypad_operators[] = {
    {SDL_SCANCODE_KP_MULTIPLY, 42, EXT | 0x96, EXT | 0x37},
    {SDL_SCANCODE_KP_MINUS, 45, EXT | 0x8E, EXT | 0x4A},
    {SDL_SCANCODE_KP_PLUS, 43, EXT | 0x90, EXT | 0x4E},
    {SDL_SCANCODE_KP_DIVIDE, 47, EXT | 0x95, EXT | 0xA4},
    {SDL_SCANCODE_KP_ENTER, 13, 10, EXT | 0xA6},
};

int put(int code, uint8_t* out) {
    if (code == NONE) return 0;
    if (code & EXT) {
        out[0] = 0;
        out[1] = static_cast<uint8_t>(code & 0xFF);
        return 2;
    }
    out[0] = static_cast<uint8_t>(code);
    return 1;
}

bool is_keypad(SDL_Scancode s) { return s >= SDL_SCANCODE_KP_DIVIDE && s <= SDL_SCANCODE_KP_PERIOD; }

// The code of one key press, by the PC's order of modifiers.
int code_of(const SDL_Keysym& k) {
    const bool alt = k.mod & KMOD_ALT, ctrl = k.mod & KMOD_CTRL, shift = k.mod & KMOD_SHIFT;
    for (const function_key& f : function_keys) {
        if (f.scancode != k.scancode) continue;
        return EXT | (alt ? f.alt : ctrl ? f.ctrl : shift ? f.shift : f.normal);
    }
    for (const cursor_key& c : cursor_keys) {
        if (c.grey != SDL_SCANCODE_UNKNOWN && c.grey == k.scancode) {
            return EXT | (alt ? c.scan + 0x50 : ctrl ? c.ctrl : c.scan);
        }
        if (c.keypad == k.scancode) {
            if (alt) return NONE;
            if (ctrl) return EXT | c.ctrl;
            const bool numlock = k.mod & KMOD_NUM;
            return numlock != shift ? c.digit : EXT | c.scan;
        }
    }
    for (const keypad_operator& o : keypad_operators) {
        if (o.scancode == k.scancode) return alt ? o.alt : ctrl ? o.ctrl : o.normal;
    }
    for (const main_key& m : main_keys) {
        if (m.scancode != k.scancode) continue;
        if (alt) return m.alt;
        if (ctrl) {
            // Ctrl+letter follows the layout's letter, where it has one.
            if (k.sym >= SDLK_a && k.sym <= SDLK_z) return k.sym - SDLK_a + 1;
            return m.ctrl;
        }
        return shift ? m.shift : m.normal;
    }
    return NONE;
}

// Unicode characters that code page 437 has above 127.
struct cp437_char {
    uint16_t unicode;
    uint8_t code;
};
constexpr cp437_char cp437_high[] = {
    {0xC7, 128},  {0xFC, 129},  {0xE9, 130},  {0xE2, 131}, {0xE4, 132}, {0xE0, 133}, {0xE5, 134},
    {0xE7, 135},  {0xEA, 136},  {0xEB, 137},  {0xE8, 138}, {0xEF, 139}, {0xEE, 140}, {0xEC, 141},
    {0xC4, 142},  {0xC5, 143},  {0xC9, 144},  {0xE6, 145}, {0xC6, 146}, {0xF4, 147}, {0xF6, 148},
    {0xF2, 149},  {0xFB, 150},  {0xF9, 151},  {0xFF, 152}, {0xD6, 153}, {0xDC, 154}, {0xA2, 155},
    {0xA3, 156},  {0xA5, 157},  {0x20A7, 158}, {0x192, 159}, {0xE1, 160}, {0xED, 161},
    {0xF3, 162},  {0xFA, 163},  {0xF1, 164},  {0xD1, 165}, {0xAA, 166}, {0xBA, 167}, {0xBF, 168},
    {0xAC, 170},  {0xBD, 171},  {0xBC, 172},  {0xA1, 173}, {0xAB, 174}, {0xBB, 175}, {0xDF, 225},
    {0xB5, 230},  {0xB1, 241},  {0xF7, 246},  {0xB0, 248}, {0xB7, 250}, {0xB2, 253},
};

int cp437_of(uint32_t unicode) {
    if (unicode >= 32 && unicode < 127) return static_cast<int>(unicode);
    for (const cp437_char& c : cp437_high) {
        if (c.unicode == unicode) return c.code;
    }
    return NONE;
}

// Decodes one UTF-8 sequence at s; returns its length (at least 1) and
// sets *unicode, or 0xFFFD for a malformed sequence.
int decode_utf8(const unsigned char* s, uint32_t* unicode) {
    int len = s[0] < 0x80 ? 1 : (s[0] & 0xE0) == 0xC0 ? 2 : (s[0] & 0xF0) == 0xE0 ? 3
                                                        : (s[0] & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0) {
        *unicode = 0xFFFD;
        return 1;
    }
    uint32_t u = len == 1 ? s[0] : s[0] & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            *unicode = 0xFFFD;
            return i;
        }
        u = (u << 6) | (s[i] & 0x3F);
    }
    *unicode = u;
    return len;
}

}  // namespace

window_host_key window_host_key_for(const SDL_KeyboardEvent& key) {
    if (key.type != SDL_KEYDOWN) return window_host_key::NONE;
    const SDL_Keysym& k = key.keysym;
    const bool alt = k.mod & KMOD_ALT, ctrl = k.mod & KMOD_CTRL, shift = k.mod & KMOD_SHIFT;
    if (k.scancode == SDL_SCANCODE_RETURN && alt) {
        return window_host_key::FULLSCREEN;
    }
    if (k.scancode == SDL_SCANCODE_PRINTSCREEN) return window_host_key::SCREENSHOT;
    if (k.scancode == SDL_SCANCODE_F12 && !alt && !ctrl && !shift) return window_host_key::SCREENSHOT;
    const bool is_ctrl = k.scancode == SDL_SCANCODE_LCTRL || k.scancode == SDL_SCANCODE_RCTRL;
    const bool is_alt = k.scancode == SDL_SCANCODE_LALT || k.scancode == SDL_SCANCODE_RALT;
    if ((is_ctrl && alt) || (is_alt && ctrl)) return window_host_key::RELEASE_MOUSE;
    return window_host_key::NONE;
}

int window_key_codes(window_keyboard* kb, const SDL_KeyboardEvent& key, uint8_t out[window_max_codes]) {
    kb->mod = key.keysym.mod;
    if (key.type != SDL_KEYDOWN) return 0;
    // X11 sends the keypad's digit or operator as text as well; the code
    // comes from here, by the NumLock rule, so that text is dropped.
    kb->drop_next_text = is_keypad(key.keysym.scancode);
    return put(code_of(key.keysym), out);
}

int window_text_codes(window_keyboard* kb, const SDL_TextInputEvent& text, uint8_t out[window_max_codes]) {
    if (kb->drop_next_text) {
        kb->drop_next_text = false;
        return 0;
    }
    if (kb->mod & (KMOD_CTRL | KMOD_ALT)) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text.text);
    int n = 0;
    for (size_t i = 0; i < sizeof text.text && s[i] != 0 && n < window_max_codes;) {
        uint32_t unicode = 0;
        i += decode_utf8(s + i, &unicode);
        int code = cp437_of(unicode);
        if (code != NONE) out[n++] = static_cast<uint8_t>(code);
    }
    return n;
}

void window_keyboard_resync(window_keyboard* kb, uint16_t mod) {
    kb->mod = mod;
    kb->drop_next_text = false;
}
