// The PC's key codes for key presses and typed text, shared by the hosts
// that show the machine (the SDL window, the web page): which codes a key
// gives with which modifiers (Alt first, then Ctrl, then Shift, the keypad
// by the NumLock rule), and which code page 437 code a typed character is.
// Plain tables: no SDL, no browser.
#pragma once
#include <cstddef>
#include <cstdint>

// A key by its position, numbered as the USB keyboard usages: SDL's
// scancodes are the same numbers, and the browser's KeyboardEvent.code
// names map onto them one to one.
enum window_key : uint16_t {
    window_key_unknown = 0,
    window_key_a = 4,
    window_key_b = 5,
    window_key_c = 6,
    window_key_d = 7,
    window_key_e = 8,
    window_key_f = 9,
    window_key_g = 10,
    window_key_h = 11,
    window_key_i = 12,
    window_key_j = 13,
    window_key_k = 14,
    window_key_l = 15,
    window_key_m = 16,
    window_key_n = 17,
    window_key_o = 18,
    window_key_p = 19,
    window_key_q = 20,
    window_key_r = 21,
    window_key_s = 22,
    window_key_t = 23,
    window_key_u = 24,
    window_key_v = 25,
    window_key_w = 26,
    window_key_x = 27,
    window_key_y = 28,
    window_key_z = 29,
    window_key_1 = 30,
    window_key_2 = 31,
    window_key_3 = 32,
    window_key_4 = 33,
    window_key_5 = 34,
    window_key_6 = 35,
    window_key_7 = 36,
    window_key_8 = 37,
    window_key_9 = 38,
    window_key_0 = 39,
    window_key_return = 40,
    window_key_escape = 41,
    window_key_backspace = 42,
    window_key_tab = 43,
    window_key_space = 44,
    window_key_minus = 45,
    window_key_equals = 46,
    window_key_leftbracket = 47,
    window_key_rightbracket = 48,
    window_key_backslash = 49,
    window_key_semicolon = 51,
    window_key_apostrophe = 52,
    window_key_grave = 53,
    window_key_comma = 54,
    window_key_period = 55,
    window_key_slash = 56,
    window_key_f1 = 58,
    window_key_f2 = 59,
    window_key_f3 = 60,
    window_key_f4 = 61,
    window_key_f5 = 62,
    window_key_f6 = 63,
    window_key_f7 = 64,
    window_key_f8 = 65,
    window_key_f9 = 66,
    window_key_f10 = 67,
    window_key_f11 = 68,
    window_key_f12 = 69,
    window_key_printscreen = 70,
    window_key_insert = 73,
    window_key_home = 74,
    window_key_pageup = 75,
    window_key_delete = 76,
    window_key_end = 77,
    window_key_pagedown = 78,
    window_key_right = 79,
    window_key_left = 80,
    window_key_down = 81,
    window_key_up = 82,
    window_key_kp_divide = 84,
    window_key_kp_multiply = 85,
    window_key_kp_minus = 86,
    window_key_kp_plus = 87,
    window_key_kp_enter = 88,
    window_key_kp_1 = 89,
    window_key_kp_2 = 90,
    window_key_kp_3 = 91,
    window_key_kp_4 = 92,
    window_key_kp_5 = 93,
    window_key_kp_6 = 94,
    window_key_kp_7 = 95,
    window_key_kp_8 = 96,
    window_key_kp_9 = 97,
    window_key_kp_0 = 98,
    window_key_kp_period = 99,
    window_key_lctrl = 224,
    window_key_lshift = 225,
    window_key_lalt = 226,
    window_key_rctrl = 228,
    window_key_rshift = 229,
    window_key_ralt = 230,
};

// At most this many codes come from one event.
inline constexpr int window_max_codes = 32;

// One key press with the modifiers held.
struct window_key_press {
    window_key key = window_key_unknown;
    bool shift = false, ctrl = false, alt = false;
    bool numlock = false;  // the NumLock state
    char letter = 0;       // the letter a-z the layout puts on the key, or 0
};

// The codes of one key press into out; returns how many: one code, or 0
// and a scan code. 0 for keys that come as text (letters, digits, signs
// without Ctrl or Alt), for modifiers and for keys with no PC code.
// Ctrl+letter follows press.letter, so the layout's letter counts.
int window_key_pc_codes(const window_key_press& press, uint8_t out[window_max_codes]);
// The numeric keypad's keys: their codes come from the key press by the
// NumLock rule, so the text a system sends for them is to be dropped.
bool window_key_is_keypad(window_key key);
// The codes of typed text (UTF-8, up to size bytes or a 0): ASCII 32-126 as
// itself, Latin-1 letters and signs as their code page 437 codes, the rest
// dropped. Returns how many went into out.
int window_text_pc_codes(const char* utf8, size_t size, uint8_t out[window_max_codes]);
