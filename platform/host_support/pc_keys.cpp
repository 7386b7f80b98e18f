/*
 * Turns key presses and typed text into the PC's key codes by lookup in constant tables; no state
 * is kept between calls. A key press goes through code_of, which finds the key's row and picks a
 * column by modifier, and put then writes the result as bytes. Keys whose row holds none give
 * nothing there, because their characters arrive as UTF-8 through pc_text_codes, which decodes
 * each one and looks it up with pc_char_code. What that lookup refuses can be handed to
 * pc_untyped_text for a message.
 */
#include "pc_keys.h"

#include <cstdio>

namespace {

// A code as the tables give it: a character (0-255), an extended key
// (EXT | scan: 0, then scan) or nothing.
constexpr int none = -1;
// A bit above the byte range, so a single int holds either kind of code and one bit test tells
// them apart.
constexpr int ext = 0x100;

// Keys with none in normal and shift are left to the text event; giving them a code here as well
// would type the character twice.
struct main_key {
    pc_keycap scancode;
    int normal;  // NONE: the key gives text, taken from the text event
    int shift;   // used only where normal is not NONE
    // For letter keys this is only the fallback by position, used when the press carries no letter
    // a-z.
    int ctrl;
    int alt;
};

// The main block, by key position (the PC's scan codes are positions).
// Ctrl+letter is taken from the layout's letter instead, below.
constexpr main_key main_keys[] = {
    {pc_keycap_escape, 27, 27, 27, ext | 0x01},
    {pc_keycap_1, none, none, none, ext | 0x78},
    {pc_keycap_2, none, none, ext | 0x03, ext | 0x79},
    {pc_keycap_3, none, none, none, ext | 0x7A},
    {pc_keycap_4, none, none, none, ext | 0x7B},
    {pc_keycap_5, none, none, none, ext | 0x7C},
    {pc_keycap_6, none, none, 30, ext | 0x7D},
    {pc_keycap_7, none, none, none, ext | 0x7E},
    {pc_keycap_8, none, none, none, ext | 0x7F},
    {pc_keycap_9, none, none, none, ext | 0x80},
    {pc_keycap_0, none, none, none, ext | 0x81},
    {pc_keycap_minus, none, none, 31, ext | 0x82},
    {pc_keycap_equals, none, none, none, ext | 0x83},
    {pc_keycap_backspace, 8, 8, 127, ext | 0x0E},
    {pc_keycap_tab, 9, ext | 0x0F, ext | 0x94, none},
    {pc_keycap_q, none, none, 17, ext | 0x10},
    {pc_keycap_w, none, none, 23, ext | 0x11},
    {pc_keycap_e, none, none, 5, ext | 0x12},
    {pc_keycap_r, none, none, 18, ext | 0x13},
    {pc_keycap_t, none, none, 20, ext | 0x14},
    {pc_keycap_y, none, none, 25, ext | 0x15},
    {pc_keycap_u, none, none, 21, ext | 0x16},
    {pc_keycap_i, none, none, 9, ext | 0x17},
    {pc_keycap_o, none, none, 15, ext | 0x18},
    {pc_keycap_p, none, none, 16, ext | 0x19},
    {pc_keycap_leftbracket, none, none, 27, ext | 0x1A},
    {pc_keycap_rightbracket, none, none, 29, ext | 0x1B},
    {pc_keycap_return, 13, 13, 10, none},
    {pc_keycap_a, none, none, 1, ext | 0x1E},
    {pc_keycap_s, none, none, 19, ext | 0x1F},
    {pc_keycap_d, none, none, 4, ext | 0x20},
    {pc_keycap_f, none, none, 6, ext | 0x21},
    {pc_keycap_g, none, none, 7, ext | 0x22},
    {pc_keycap_h, none, none, 8, ext | 0x23},
    {pc_keycap_j, none, none, 10, ext | 0x24},
    {pc_keycap_k, none, none, 11, ext | 0x25},
    {pc_keycap_l, none, none, 12, ext | 0x26},
    {pc_keycap_semicolon, none, none, none, ext | 0x27},
    {pc_keycap_apostrophe, none, none, none, ext | 0x28},
    {pc_keycap_grave, none, none, none, ext | 0x29},
    {pc_keycap_backslash, none, none, 28, ext | 0x2B},
    {pc_keycap_z, none, none, 26, ext | 0x2C},
    {pc_keycap_x, none, none, 24, ext | 0x2D},
    {pc_keycap_c, none, none, 3, ext | 0x2E},
    {pc_keycap_v, none, none, 22, ext | 0x2F},
    {pc_keycap_b, none, none, 2, ext | 0x30},
    {pc_keycap_n, none, none, 14, ext | 0x31},
    {pc_keycap_m, none, none, 13, ext | 0x32},
    {pc_keycap_comma, none, none, none, ext | 0x33},
    {pc_keycap_period, none, none, none, ext | 0x34},
    {pc_keycap_slash, none, none, none, ext | 0x35},
    {pc_keycap_space, none, none, 32, 32},
};

// F1-F12: normal, Shift, Ctrl, Alt (all extended).
struct function_key {
    pc_keycap scancode;
    // Bare scan bytes: code_of adds the ext bit, so these columns cannot hold a plain character or
    // none.
    uint8_t normal, shift, ctrl, alt;
};
constexpr function_key function_keys[] = {
    {pc_keycap_f1, 0x3B, 0x54, 0x5E, 0x68},  {pc_keycap_f2, 0x3C, 0x55, 0x5F, 0x69},
    {pc_keycap_f3, 0x3D, 0x56, 0x60, 0x6A},  {pc_keycap_f4, 0x3E, 0x57, 0x61, 0x6B},
    {pc_keycap_f5, 0x3F, 0x58, 0x62, 0x6C},  {pc_keycap_f6, 0x40, 0x59, 0x63, 0x6D},
    {pc_keycap_f7, 0x41, 0x5A, 0x64, 0x6E},  {pc_keycap_f8, 0x42, 0x5B, 0x65, 0x6F},
    {pc_keycap_f9, 0x43, 0x5C, 0x66, 0x70},  {pc_keycap_f10, 0x44, 0x5D, 0x67, 0x71},
    {pc_keycap_f11, 0x85, 0x87, 0x89, 0x8B}, {pc_keycap_f12, 0x86, 0x88, 0x8A, 0x8C},
};

// The grey cursor block and its keypad twins. Shift+grey gives the plain
// code; Alt+grey is scan + 50h; the keypad twin with Alt gives nothing.
struct cursor_key {
    pc_keycap grey;  // pc_keycap_unknown for keypad 5
    pc_keycap keypad;
    // Shared by the grey key and its keypad twin, so a change here affects both.
    uint8_t scan;
    uint8_t ctrl;
    char digit;  // keypad with NumLock on (or Shift with NumLock off)
};
constexpr cursor_key cursor_keys[] = {
    {pc_keycap_home, pc_keycap_kp_7, 0x47, 0x77, '7'},
    {pc_keycap_up, pc_keycap_kp_8, 0x48, 0x8D, '8'},
    {pc_keycap_pageup, pc_keycap_kp_9, 0x49, 0x84, '9'},
    {pc_keycap_left, pc_keycap_kp_4, 0x4B, 0x73, '4'},
    {pc_keycap_unknown, pc_keycap_kp_5, 0x4C, 0x8F, '5'},
    {pc_keycap_right, pc_keycap_kp_6, 0x4D, 0x74, '6'},
    {pc_keycap_end, pc_keycap_kp_1, 0x4F, 0x75, '1'},
    {pc_keycap_down, pc_keycap_kp_2, 0x50, 0x91, '2'},
    {pc_keycap_pagedown, pc_keycap_kp_3, 0x51, 0x76, '3'},
    {pc_keycap_insert, pc_keycap_kp_0, 0x52, 0x92, '0'},
    {pc_keycap_delete, pc_keycap_kp_period, 0x53, 0x93, '.'},
};

// The keypad's operators and Enter: normal (Shift too), Ctrl, Alt.
struct keypad_operator {
    pc_keycap scancode;
    // Full codes, unlike the cursor table, since the unmodified keys give plain characters: 42 is
    // '*'.
    int normal, ctrl, alt;
};
constexpr keypad_operator keypad_operators[] = {
    {pc_keycap_kp_multiply, 42, ext | 0x96, ext | 0x37},
    {pc_keycap_kp_minus, 45, ext | 0x8E, ext | 0x4A},
    {pc_keycap_kp_plus, 43, ext | 0x90, ext | 0x4E},
    {pc_keycap_kp_divide, 47, ext | 0x95, ext | 0xA4},
    {pc_keycap_kp_enter, 13, 10, ext | 0xA6},
};

// Writes a table code as bytes and returns how many: F1's 0x13B becomes 0, 0x3B (two bytes), while
// 13 stays one byte. out needs room for two.
int put(int code, uint8_t* out) {
    // Must come before the ext test: none is -1, with every bit set, and would otherwise be
    // written as 0, 255.
    if (code == none) return 0;
    if (code & ext) {
        out[0] = 0;
        out[1] = static_cast<uint8_t>(code & 0xFF);
        return 2;
    }
    out[0] = static_cast<uint8_t>(code);
    return 1;
}

// The code of one key press, by the PC's order of modifiers.
int code_of(const pc_key_press& k) {
    const bool alt = k.alt, ctrl = k.ctrl, shift = k.shift;
    for (const function_key& f : function_keys) {
        if (f.scancode != k.key) continue;
        // The first modifier held in the order Alt, Ctrl, Shift decides and the others are
        // ignored: Ctrl+Shift+F1 gives 0x5E, the same as Ctrl+F1.
        return ext | (alt ? f.alt : ctrl ? f.ctrl : shift ? f.shift : f.normal);
    }
    for (const cursor_key& c : cursor_keys) {
        // The keypad 5 row has pc_keycap_unknown as its grey key; without the first test a press
        // of an unknown key would match that row and give scan 0x4C.
        if (c.grey != pc_keycap_unknown && c.grey == k.key) {
            // Alt+Home gives 0x47 + 0x50 = 0x97. The largest sum, 0x53 + 0x50 = 0xA3, still fits a
            // byte, so it never disturbs the ext bit.
            return ext | (alt ? c.scan + 0x50 : ctrl ? c.ctrl : c.scan);
        }
        if (c.keypad == k.key) {
            if (alt) return none;
            if (ctrl) return ext | c.ctrl;
            const bool numlock = k.numlock;
            // Shift reverses NumLock: keypad 7 gives '7' when exactly one of the two is on, and
            // Home's 0, 0x47 when both or neither are.
            return numlock != shift ? c.digit : ext | c.scan;
        }
    }
    for (const keypad_operator& o : keypad_operators) {
        if (o.scancode == k.key) return alt ? o.alt : ctrl ? o.ctrl : o.normal;
    }
    for (const main_key& m : main_keys) {
        if (m.scancode != k.key) continue;
        // Tested before the layout's letter, so Alt+letter goes by key position and Ctrl+letter by
        // layout. On a French layout the key at pc_keycap_q carries 'a': Ctrl gives 1, not the
        // table's 17, while Alt still gives scan 0x10.
        if (alt) return m.alt;
        if (ctrl) {
            // Ctrl+letter follows the layout's letter, where it has one.
            if (k.letter >= 'a' && k.letter <= 'z') return k.letter - 'a' + 1;
            // Reached by signs and digits, and by letter keys when press.letter is 0 or outside
            // a-z.
            return m.ctrl;
        }
        return shift ? m.shift : m.normal;
    }
    // Shift, Ctrl and Alt themselves end here, as does Print Screen, having no row in the tables.
    return none;
}

// Unicode characters that code page 437 has above 127.
struct cp437_char {
    uint16_t unicode;
    uint8_t code;
};
// Searched from the start by Unicode value, so the order of rows does not matter. A character
// without a row counts as one that cannot be typed.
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

// Decodes one UTF-8 sequence at s; returns its length (at least 1) and
// sets *unicode, or 0xFFFD for a malformed sequence.
int decode_utf8(const unsigned char* s, uint32_t* unicode) {
    int len = s[0] < 0x80             ? 1
              : (s[0] & 0xE0) == 0xC0 ? 2
              : (s[0] & 0xF0) == 0xE0 ? 3
              : (s[0] & 0xF8) == 0xF0 ? 4
                                      : 0;
    // A stray continuation byte (0x80-0xBF) or a lead byte of 0xF8 and up. One byte is consumed so
    // that the caller's loop moves on.
    if (len == 0) {
        *unicode = 0xFFFD;
        return 1;
    }
    // The shift leaves just the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and
    // 4. For C3 A9 that gives 3, then 3 << 6 | 0x29 = 0xE9, which the table above maps to 130.
    uint32_t u = len == 1 ? s[0] : s[0] & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            *unicode = 0xFFFD;
            // The byte that broke the sequence is not consumed, so it is decoded next on its own:
            // E2 41 gives 0xFFFD and then 'A'. i is at least 1 here, so there is always progress.
            return i;
        }
        u = (u << 6) | (s[i] & 0x3F);
    }
    *unicode = u;
    return len;
}

}  // namespace

int pc_char_code(uint32_t unicode) {
    // Control characters and 127 fall through to the table, which has no row for them, and so give
    // none.
    if (unicode >= 32 && unicode < 127) return static_cast<int>(unicode);
    for (const cp437_char& c : cp437_high) {
        if (c.unicode == unicode) return c.code;
    }
    return none;
}

bool pc_keycap_is_keypad(pc_keycap key) {
    // Relies on the enum numbering the keypad keys without a gap from 84 to 99; a key added inside
    // that range would count as keypad.
    return key >= pc_keycap_kp_divide && key <= pc_keycap_kp_period;
}

int pc_key_press_codes(const pc_key_press& press, uint8_t out[pc_max_key_codes]) {
    return put(code_of(press), out);
}

// Each character gives at most one byte here, never an extended pair.
int pc_text_codes(const char* utf8, size_t size, uint8_t out[pc_max_key_codes], uint32_t* untyped) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    int n = 0;
    if (untyped != nullptr) *untyped = 0;
    // Stops at size, at a 0 byte or when out is full. Text past the 32nd code is left undecoded,
    // so it does not show up in *untyped either.
    for (size_t i = 0; i < size && s[i] != 0 && n < pc_max_key_codes;) {
        uint32_t unicode = 0;
        i += decode_utf8(s + i, &unicode);
        const int code = pc_char_code(unicode);
        if (code != none) {
            // A malformed sequence arrives as 0xFFFD, which has no code, and is therefore reported
            // here too. Control characters are dropped silently.
            out[n++] = static_cast<uint8_t>(code);
        } else if (untyped != nullptr && unicode >= 32 && unicode != 127) {
            *untyped = unicode;
        }
    }
    return n;
}

std::string pc_untyped_text(uint32_t unicode) {
    std::string shown;
    // The combining marks (a dead key pressed twice, or before a key
    // without that accent, may send one alone).
    const bool mark = (unicode >= 0x300 && unicode < 0x370) || (unicode >= 0x1AB0 && unicode < 0x1B00) ||
                      (unicode >= 0x1DC0 && unicode < 0x1E00) || (unicode >= 0x20D0 && unicode < 0x2100) ||
                      (unicode >= 0xFE20 && unicode < 0xFE30);
    // A combining mark needs a base character to sit on; without one it would join the opening
    // quote.
    if (mark) shown = "\xE2\x97\x8C";  // U+25CC, the dotted circle
    // Surrogates and values past the last code point have no valid UTF-8 form. Replacing them
    // before encoding also makes the U+ number in the message read FFFD.
    if (unicode > 0x10FFFF || (unicode >= 0xD800 && unicode < 0xE000)) unicode = 0xFFFD;
    if (unicode < 0x80) {
        shown += static_cast<char>(unicode);
    } else {
        const int len = unicode < 0x800 ? 2 : unicode < 0x10000 ? 3 : 4;
        // Indexed by sequence length; entries 0 and 1 only fill the places below 2.
        const unsigned lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
        // U+0151 has length 2: 0xC0 | (0x151 >> 6) = 0xC5, then the loop adds 0x80 | 0x11 = 0x91.
        shown += static_cast<char>(lead[len] | (unicode >> (6 * (len - 1))));
        for (int i = len - 2; i >= 0; --i) shown += static_cast<char>(0x80 | ((unicode >> (6 * i)) & 0x3F));
    }
    char hex[16];
    // Four digits are the minimum, not a limit: U+1F600 prints all five, and six digits still fit
    // the buffer.
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(unicode));
    return "\"" + shown + "\" (U+" + hex +
           ") was not typed: the PC's character set (code page 437) has no such character.";
}
