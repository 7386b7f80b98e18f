/*
 * Turns a key press or a run of typed text into the bytes of the PC's key queue. A press goes
 * through code_of, which finds the key in one of four tables and picks a column by the modifiers;
 * put then writes the result as two bytes, one or none. Text goes another way: decode_utf8 takes
 * one character at a time and cp437_of maps it to a byte. The NONE entries divide the work, since
 * a main-block key that gives text has no code of its own until Ctrl or Alt is held. No state is
 * kept between calls.
 */
#include "window_key_table.h"

namespace {

// A code as the tables give it: a character (0-255), an extended key
// (EXT | scan: 0, then scan) or nothing.
constexpr int NONE = -1;
// The flag sits just above the byte range, so a character and a scan code of equal value stay
// apart: 30 is Ctrl+6, EXT | 30 is Alt+A.
constexpr int EXT = 0x100;

struct main_key {
    window_key scancode;
    int normal;  // NONE: the key gives text, taken from the text event
    int shift;   // used only where normal is not NONE
    int ctrl;
    int alt;
};

// The main block, by key position (the PC's scan codes are positions).
// Ctrl+letter is taken from the layout's letter instead, below.
constexpr main_key main_keys[] = {
    {WINDOW_KEY_ESCAPE, 27, 27, 27, EXT | 0x01},
    {WINDOW_KEY_1, NONE, NONE, NONE, EXT | 0x78},
    {WINDOW_KEY_2, NONE, NONE, EXT | 0x03, EXT | 0x79},
    {WINDOW_KEY_3, NONE, NONE, NONE, EXT | 0x7A},
    {WINDOW_KEY_4, NONE, NONE, NONE, EXT | 0x7B},
    {WINDOW_KEY_5, NONE, NONE, NONE, EXT | 0x7C},
    {WINDOW_KEY_6, NONE, NONE, 30, EXT | 0x7D},
    {WINDOW_KEY_7, NONE, NONE, NONE, EXT | 0x7E},
    {WINDOW_KEY_8, NONE, NONE, NONE, EXT | 0x7F},
    {WINDOW_KEY_9, NONE, NONE, NONE, EXT | 0x80},
    {WINDOW_KEY_0, NONE, NONE, NONE, EXT | 0x81},
    {WINDOW_KEY_MINUS, NONE, NONE, 31, EXT | 0x82},
    {WINDOW_KEY_EQUALS, NONE, NONE, NONE, EXT | 0x83},
    {WINDOW_KEY_BACKSPACE, 8, 8, 127, EXT | 0x0E},
    {WINDOW_KEY_TAB, 9, EXT | 0x0F, EXT | 0x94, NONE},
    {WINDOW_KEY_Q, NONE, NONE, 17, EXT | 0x10},
    {WINDOW_KEY_W, NONE, NONE, 23, EXT | 0x11},
    {WINDOW_KEY_E, NONE, NONE, 5, EXT | 0x12},
    {WINDOW_KEY_R, NONE, NONE, 18, EXT | 0x13},
    {WINDOW_KEY_T, NONE, NONE, 20, EXT | 0x14},
    {WINDOW_KEY_Y, NONE, NONE, 25, EXT | 0x15},
    {WINDOW_KEY_U, NONE, NONE, 21, EXT | 0x16},
    {WINDOW_KEY_I, NONE, NONE, 9, EXT | 0x17},
    {WINDOW_KEY_O, NONE, NONE, 15, EXT | 0x18},
    {WINDOW_KEY_P, NONE, NONE, 16, EXT | 0x19},
    {WINDOW_KEY_LEFTBRACKET, NONE, NONE, 27, EXT | 0x1A},
    {WINDOW_KEY_RIGHTBRACKET, NONE, NONE, 29, EXT | 0x1B},
    {WINDOW_KEY_RETURN, 13, 13, 10, NONE},
    {WINDOW_KEY_A, NONE, NONE, 1, EXT | 0x1E},
    {WINDOW_KEY_S, NONE, NONE, 19, EXT | 0x1F},
    {WINDOW_KEY_D, NONE, NONE, 4, EXT | 0x20},
    {WINDOW_KEY_F, NONE, NONE, 6, EXT | 0x21},
    {WINDOW_KEY_G, NONE, NONE, 7, EXT | 0x22},
    {WINDOW_KEY_H, NONE, NONE, 8, EXT | 0x23},
    {WINDOW_KEY_J, NONE, NONE, 10, EXT | 0x24},
    {WINDOW_KEY_K, NONE, NONE, 11, EXT | 0x25},
    {WINDOW_KEY_L, NONE, NONE, 12, EXT | 0x26},
    {WINDOW_KEY_SEMICOLON, NONE, NONE, NONE, EXT | 0x27},
    {WINDOW_KEY_APOSTROPHE, NONE, NONE, NONE, EXT | 0x28},
    {WINDOW_KEY_GRAVE, NONE, NONE, NONE, EXT | 0x29},
    {WINDOW_KEY_BACKSLASH, NONE, NONE, 28, EXT | 0x2B},
    {WINDOW_KEY_Z, NONE, NONE, 26, EXT | 0x2C},
    {WINDOW_KEY_X, NONE, NONE, 24, EXT | 0x2D},
    {WINDOW_KEY_C, NONE, NONE, 3, EXT | 0x2E},
    {WINDOW_KEY_V, NONE, NONE, 22, EXT | 0x2F},
    {WINDOW_KEY_B, NONE, NONE, 2, EXT | 0x30},
    {WINDOW_KEY_N, NONE, NONE, 14, EXT | 0x31},
    {WINDOW_KEY_M, NONE, NONE, 13, EXT | 0x32},
    {WINDOW_KEY_COMMA, NONE, NONE, NONE, EXT | 0x33},
    {WINDOW_KEY_PERIOD, NONE, NONE, NONE, EXT | 0x34},
    {WINDOW_KEY_SLASH, NONE, NONE, NONE, EXT | 0x35},
    {WINDOW_KEY_SPACE, NONE, NONE, 32, 32},
};

// F1-F12: normal, Shift, Ctrl, Alt (all extended).
struct function_key {
    window_key scancode;
    // Bare scan bytes: code_of adds EXT on lookup, while main_key's columns carry it themselves.
    uint8_t normal, shift, ctrl, alt;
};
constexpr function_key function_keys[] = {
    {WINDOW_KEY_F1, 0x3B, 0x54, 0x5E, 0x68},  {WINDOW_KEY_F2, 0x3C, 0x55, 0x5F, 0x69},
    {WINDOW_KEY_F3, 0x3D, 0x56, 0x60, 0x6A},  {WINDOW_KEY_F4, 0x3E, 0x57, 0x61, 0x6B},
    {WINDOW_KEY_F5, 0x3F, 0x58, 0x62, 0x6C},  {WINDOW_KEY_F6, 0x40, 0x59, 0x63, 0x6D},
    {WINDOW_KEY_F7, 0x41, 0x5A, 0x64, 0x6E},  {WINDOW_KEY_F8, 0x42, 0x5B, 0x65, 0x6F},
    {WINDOW_KEY_F9, 0x43, 0x5C, 0x66, 0x70},  {WINDOW_KEY_F10, 0x44, 0x5D, 0x67, 0x71},
    {WINDOW_KEY_F11, 0x85, 0x87, 0x89, 0x8B}, {WINDOW_KEY_F12, 0x86, 0x88, 0x8A, 0x8C},
};

// The grey cursor block and its keypad twins. Shift+grey gives the plain
// code; Alt+grey is scan + 50h; the keypad twin with Alt gives nothing.
struct cursor_key {
    window_key grey;  // WINDOW_KEY_UNKNOWN for keypad 5
    window_key keypad;
    uint8_t scan;
    uint8_t ctrl;
    char digit;  // keypad with NumLock on (or Shift with NumLock off)
};
constexpr cursor_key cursor_keys[] = {
    {WINDOW_KEY_HOME, WINDOW_KEY_KP_7, 0x47, 0x77, '7'},
    {WINDOW_KEY_UP, WINDOW_KEY_KP_8, 0x48, 0x8D, '8'},
    {WINDOW_KEY_PAGEUP, WINDOW_KEY_KP_9, 0x49, 0x84, '9'},
    {WINDOW_KEY_LEFT, WINDOW_KEY_KP_4, 0x4B, 0x73, '4'},
    {WINDOW_KEY_UNKNOWN, WINDOW_KEY_KP_5, 0x4C, 0x8F, '5'},
    {WINDOW_KEY_RIGHT, WINDOW_KEY_KP_6, 0x4D, 0x74, '6'},
    {WINDOW_KEY_END, WINDOW_KEY_KP_1, 0x4F, 0x75, '1'},
    {WINDOW_KEY_DOWN, WINDOW_KEY_KP_2, 0x50, 0x91, '2'},
    {WINDOW_KEY_PAGEDOWN, WINDOW_KEY_KP_3, 0x51, 0x76, '3'},
    {WINDOW_KEY_INSERT, WINDOW_KEY_KP_0, 0x52, 0x92, '0'},
    {WINDOW_KEY_DELETE, WINDOW_KEY_KP_PERIOD, 0x53, 0x93, '.'},
};

// The keypad's operators and Enter: normal (Shift too), Ctrl, Alt.
struct keypad_operator {
    window_key scancode;
    // EXT is part of the values here, because one row mixes characters and extended keys.
    int normal, ctrl, alt;
};
constexpr keypad_operator keypad_operators[] = {
    {WINDOW_KEY_KP_MULTIPLY, 42, EXT | 0x96, EXT | 0x37},
    {WINDOW_KEY_KP_MINUS, 45, EXT | 0x8E, EXT | 0x4A},
    {WINDOW_KEY_KP_PLUS, 43, EXT | 0x90, EXT | 0x4E},
    {WINDOW_KEY_KP_DIVIDE, 47, EXT | 0x95, EXT | 0xA4},
    {WINDOW_KEY_KP_ENTER, 13, 10, EXT | 0xA6},
};

int put(int code, uint8_t* out) {
    // This test has to come first: -1 has every bit set, so it would pass the EXT test below and
    // go out as 0, 0xFF.
    if (code == NONE) return 0;
    if (code & EXT) {
        out[0] = 0;
        out[1] = static_cast<uint8_t>(code & 0xFF);
        return 2;
    }
    out[0] = static_cast<uint8_t>(code);
    return 1;
}

// The code of one key press, by the PC's order of modifiers.
int code_of(const window_key_press& k) {
    const bool alt = k.alt, ctrl = k.ctrl, shift = k.shift;
    for (const function_key& f : function_keys) {
        if (f.scancode != k.key) continue;
        // Alt hides Ctrl and Ctrl hides Shift, so Ctrl+Alt+F1 takes the Alt column: EXT | 0x68,
        // written as 0, 0x68.
        return EXT | (alt ? f.alt : ctrl ? f.ctrl : shift ? f.shift : f.normal);
    }
    for (const cursor_key& c : cursor_keys) {
        // The row of keypad 5 holds WINDOW_KEY_UNKNOWN as its grey key. Without the first test a
        // press of an unknown key would match that row and come out as 0, 0x4C.
        if (c.grey != WINDOW_KEY_UNKNOWN && c.grey == k.key) {
            // Alt+Home is 0x47 + 0x50 = 0x97. The largest sum, for Delete, is 0xA3, so it stays
            // within the byte and never reaches the EXT bit.
            return EXT | (alt ? c.scan + 0x50 : ctrl ? c.ctrl : c.scan);
        }
        if (c.keypad == k.key) {
            if (alt) return NONE;
            if (ctrl) return EXT | c.ctrl;
            const bool numlock = k.numlock;
            // Shift reverses NumLock. Keypad 7 with NumLock on gives '7'; with Shift as well, or
            // with neither, it gives EXT | 0x47, the same as Home.
            return numlock != shift ? c.digit : EXT | c.scan;
        }
    }
    for (const keypad_operator& o : keypad_operators) {
        if (o.scancode == k.key) return alt ? o.alt : ctrl ? o.ctrl : o.normal;
    }
    for (const main_key& m : main_keys) {
        if (m.scancode != k.key) continue;
        if (alt) return m.alt;
        // With a layout that puts the letter a on the Q position, Ctrl there gives 'a' - 'a' + 1 =
        // 1 and not the table's 17.
        if (ctrl) {
            // Ctrl+letter follows the layout's letter, where it has one.
            if (k.letter >= 'a' && k.letter <= 'z') return k.letter - 'a' + 1;
            // Used when the press has no letter a-z: for digits and signs, such as Ctrl+6 as 30,
            // and for letter positions on a layout without Latin letters.
            return m.ctrl;
        }
        // Text keys have NONE in both columns, so the press gives nothing and the character is
        // left to the text event. Tab differs: 9 alone, EXT | 0x0F with Shift.
        return shift ? m.shift : m.normal;
    }
    // Keys in none of the tables end here, among them the modifiers and Print Screen.
    return NONE;
}

// Unicode characters that code page 437 has above 127.
struct cp437_char {
    // 16 bits are enough for the table, whose largest entry is 0x20A7.
    uint16_t unicode;
    uint8_t code;
};
constexpr cp437_char cp437_high[] = {
    {0xC7, 128}, {0xFC, 129}, {0xE9, 130},   {0xE2, 131},  {0xE4, 132}, {0xE0, 133}, {0xE5, 134},
    {0xE7, 135}, {0xEA, 136}, {0xEB, 137},   {0xE8, 138},  {0xEF, 139}, {0xEE, 140}, {0xEC, 141},
    {0xC4, 142}, {0xC5, 143}, {0xC9, 144},   {0xE6, 145},  {0xC6, 146}, {0xF4, 147}, {0xF6, 148},
    {0xF2, 149}, {0xFB, 150}, {0xF9, 151},   {0xFF, 152},  {0xD6, 153}, {0xDC, 154}, {0xA2, 155},
    {0xA3, 156}, {0xA5, 157}, {0x20A7, 158}, {0x192, 159}, {0xE1, 160}, {0xED, 161}, {0xF3, 162},
    {0xFA, 163}, {0xF1, 164}, {0xD1, 165},   {0xAA, 166},  {0xBA, 167}, {0xBF, 168}, {0xAC, 170},
    {0xBD, 171}, {0xBC, 172}, {0xA1, 173},   {0xAB, 174},  {0xBB, 175}, {0xDF, 225}, {0xB5, 230},
    {0xB1, 241}, {0xF7, 246}, {0xB0, 248},   {0xB7, 250},  {0xB2, 253},
};

int cp437_of(uint32_t unicode) {
    // Control characters and 127 fail this test and are not in the table either, so a newline or
    // tab in typed text yields NONE.
    if (unicode >= 32 && unicode < 127) return static_cast<int>(unicode);
    for (const cp437_char& c : cp437_high) {
        // The comparison is made in 32 bits, so a character above 0xFFFF cannot match an entry by
        // losing its top bits.
        if (c.unicode == unicode) return c.code;
    }
    return NONE;
}

// Decodes one UTF-8 sequence at s; returns its length (at least 1) and
// sets *unicode, or 0xFFFD for a malformed sequence.
int decode_utf8(const unsigned char* s, uint32_t* unicode) {
    int len = s[0] < 0x80             ? 1
              : (s[0] & 0xE0) == 0xC0 ? 2
              : (s[0] & 0xF0) == 0xE0 ? 3
              : (s[0] & 0xF8) == 0xF0 ? 4
                                      : 0;
    // The lead byte was a stray continuation byte (0x80-0xBF) or 0xF8 and above. Stepping over
    // just that byte keeps the caller's loop moving.
    if (len == 0) {
        *unicode = 0xFFFD;
        return 1;
    }
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9, which cp437_of maps to 130.
    uint32_t u = len == 1 ? s[0] : s[0] & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            *unicode = 0xFFFD;
            // The byte that broke the sequence is not consumed, so it starts the next one: C3 41
            // gives 0xFFFD and then 'A'. A 0 byte breaks a sequence too, and the caller then sees
            // it as the end.
            return i;
        }
        u = (u << 6) | (s[i] & 0x3F);
    }
    *unicode = u;
    return len;
}

}  // namespace

bool window_key_is_keypad(window_key key) {
    // Relies on the keypad keys being numbered without a gap, 84 to 99, with no other key between
    // them.
    return key >= WINDOW_KEY_KP_DIVIDE && key <= WINDOW_KEY_KP_PERIOD;
}

int window_key_pc_codes(const window_key_press& press, uint8_t out[window_max_codes]) {
    return put(code_of(press), out);
}

int window_text_pc_codes(const char* utf8, size_t size, uint8_t out[window_max_codes]) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    int n = 0;
    // Each character adds at most one byte, so testing n once a round keeps out within its bounds;
    // text beyond that is cut off.
    for (size_t i = 0; i < size && s[i] != 0 && n < window_max_codes;) {
        uint32_t unicode = 0;
        i += decode_utf8(s + i, &unicode);
        int code = cp437_of(unicode);
        // 0xFFFD is not in the code page table, so malformed input is dropped here just like a
        // character with no code, and the rest of the text still goes through.
        if (code != NONE) out[n++] = static_cast<uint8_t>(code);
    }
    return n;
}
