// The PC's key codes for key presses and typed characters, for every host
// that hands a real keyboard to the machine (the SDL window, the web page):
// which codes a key gives with which modifiers (Alt first, then Ctrl, then
// Shift, the keypad by the NumLock rule), and which code page 437 code a
// typed character is. Plain tables: no SDL, no browser.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A key by its position, numbered as the USB keyboard usages: SDL's
// scancodes are the same numbers, and the browser's KeyboardEvent.code
// names map onto them one to one.
enum pc_keycap : uint16_t {
    pc_keycap_unknown = 0,
    pc_keycap_a = 4,
    pc_keycap_b = 5,
    pc_keycap_c = 6,
    pc_keycap_d = 7,
    pc_keycap_e = 8,
    pc_keycap_f = 9,
    pc_keycap_g = 10,
    pc_keycap_h = 11,
    pc_keycap_i = 12,
    pc_keycap_j = 13,
    pc_keycap_k = 14,
    pc_keycap_l = 15,
    pc_keycap_m = 16,
    pc_keycap_n = 17,
    pc_keycap_o = 18,
    pc_keycap_p = 19,
    pc_keycap_q = 20,
    pc_keycap_r = 21,
    pc_keycap_s = 22,
    pc_keycap_t = 23,
    pc_keycap_u = 24,
    pc_keycap_v = 25,
    pc_keycap_w = 26,
    pc_keycap_x = 27,
    pc_keycap_y = 28,
    pc_keycap_z = 29,
    pc_keycap_1 = 30,
    pc_keycap_2 = 31,
    pc_keycap_3 = 32,
    pc_keycap_4 = 33,
    pc_keycap_5 = 34,
    pc_keycap_6 = 35,
    pc_keycap_7 = 36,
    pc_keycap_8 = 37,
    pc_keycap_9 = 38,
    pc_keycap_0 = 39,
    pc_keycap_return = 40,
    pc_keycap_escape = 41,
    pc_keycap_backspace = 42,
    pc_keycap_tab = 43,
    pc_keycap_space = 44,
    pc_keycap_minus = 45,
    pc_keycap_equals = 46,
    pc_keycap_leftbracket = 47,
    pc_keycap_rightbracket = 48,
    pc_keycap_backslash = 49,
    pc_keycap_semicolon = 51,
    pc_keycap_apostrophe = 52,
    pc_keycap_grave = 53,
    pc_keycap_comma = 54,
    pc_keycap_period = 55,
    pc_keycap_slash = 56,
    pc_keycap_f1 = 58,
    pc_keycap_f2 = 59,
    pc_keycap_f3 = 60,
    pc_keycap_f4 = 61,
    pc_keycap_f5 = 62,
    pc_keycap_f6 = 63,
    pc_keycap_f7 = 64,
    pc_keycap_f8 = 65,
    pc_keycap_f9 = 66,
    pc_keycap_f10 = 67,
    pc_keycap_f11 = 68,
    pc_keycap_f12 = 69,
    pc_keycap_printscreen = 70,
    pc_keycap_insert = 73,
    pc_keycap_home = 74,
    pc_keycap_pageup = 75,
    pc_keycap_delete = 76,
    pc_keycap_end = 77,
    pc_keycap_pagedown = 78,
    pc_keycap_right = 79,
    pc_keycap_left = 80,
    pc_keycap_down = 81,
    pc_keycap_up = 82,
    pc_keycap_kp_divide = 84,
    pc_keycap_kp_multiply = 85,
    pc_keycap_kp_minus = 86,
    pc_keycap_kp_plus = 87,
    pc_keycap_kp_enter = 88,
    pc_keycap_kp_1 = 89,
    pc_keycap_kp_2 = 90,
    pc_keycap_kp_3 = 91,
    pc_keycap_kp_4 = 92,
    pc_keycap_kp_5 = 93,
    pc_keycap_kp_6 = 94,
    pc_keycap_kp_7 = 95,
    pc_keycap_kp_8 = 96,
    pc_keycap_kp_9 = 97,
    pc_keycap_kp_0 = 98,
    pc_keycap_kp_period = 99,
    pc_keycap_lctrl = 224,
    pc_keycap_lshift = 225,
    pc_keycap_lalt = 226,
    pc_keycap_rctrl = 228,
    pc_keycap_rshift = 229,
    pc_keycap_ralt = 230,
};

// At most this many codes come from one event.
inline constexpr int pc_max_key_codes = 32;

// One key press with the modifiers held.
struct pc_key_press {
    pc_keycap key = pc_keycap_unknown;
    bool shift = false, ctrl = false, alt = false;
    bool numlock = false;  // the NumLock state
    char letter = 0;       // the letter a-z the layout puts on the key, or 0
};

// The codes of one key press into out; returns how many: one code, or 0
// and a scan code. 0 for keys that come as text (letters, digits, signs
// without Ctrl or Alt), for modifiers and for keys with no PC code.
// Ctrl+letter follows press.letter, so the layout's letter counts.
int pc_key_press_codes(const pc_key_press& press, uint8_t out[pc_max_key_codes]);
// The numeric keypad's keys: their codes come from the key press by the
// NumLock rule, so the text a system sends for them is to be dropped.
bool pc_keycap_is_keypad(pc_keycap key);
// The code of one typed character (a Unicode code point): ASCII 32-126 as
// itself, Latin-1 letters and signs as their code page 437 codes; -1 for
// the rest, which the PC cannot type.
int pc_char_code(uint32_t unicode);
// The codes of typed text (UTF-8, up to size bytes or a 0), each character
// by pc_char_code, those without a code dropped. Returns how many went
// into out. untyped (if given) gets the last character dropped that was
// no control character, or 0.
int pc_text_codes(const char* utf8, size_t size, uint8_t out[pc_max_key_codes],
                  uint32_t* untyped = nullptr);
// What a host says of a character the PC cannot type (pc_char_code -1):
// "\"ő\" (U+0151) was not typed: the PC's character set (code page 437)
// has no such character." A lone accent is shown on a dotted circle.
std::string pc_untyped_text(uint32_t unicode);
