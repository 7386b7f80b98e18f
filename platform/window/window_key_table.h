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
    WINDOW_KEY_UNKNOWN = 0,
    WINDOW_KEY_A = 4,
    WINDOW_KEY_B = 5,
    WINDOW_KEY_C = 6,
    WINDOW_KEY_D = 7,
    WINDOW_KEY_E = 8,
    WINDOW_KEY_F = 9,
    WINDOW_KEY_G = 10,
    WINDOW_KEY_H = 11,
    WINDOW_KEY_I = 12,
    WINDOW_KEY_J = 13,
    WINDOW_KEY_K = 14,
    WINDOW_KEY_L = 15,
    WINDOW_KEY_M = 16,
    WINDOW_KEY_N = 17,
    WINDOW_KEY_O = 18,
    WINDOW_KEY_P = 19,
    WINDOW_KEY_Q = 20,
    WINDOW_KEY_R = 21,
    WINDOW_KEY_S = 22,
    WINDOW_KEY_T = 23,
    WINDOW_KEY_U = 24,
    WINDOW_KEY_V = 25,
    WINDOW_KEY_W = 26,
    WINDOW_KEY_X = 27,
    WINDOW_KEY_Y = 28,
    WINDOW_KEY_Z = 29,
    WINDOW_KEY_1 = 30,
    WINDOW_KEY_2 = 31,
    WINDOW_KEY_3 = 32,
    WINDOW_KEY_4 = 33,
    WINDOW_KEY_5 = 34,
    WINDOW_KEY_6 = 35,
    WINDOW_KEY_7 = 36,
    WINDOW_KEY_8 = 37,
    WINDOW_KEY_9 = 38,
    WINDOW_KEY_0 = 39,
    WINDOW_KEY_RETURN = 40,
    WINDOW_KEY_ESCAPE = 41,
    WINDOW_KEY_BACKSPACE = 42,
    WINDOW_KEY_TAB = 43,
    WINDOW_KEY_SPACE = 44,
    WINDOW_KEY_MINUS = 45,
    WINDOW_KEY_EQUALS = 46,
    WINDOW_KEY_LEFTBRACKET = 47,
    WINDOW_KEY_RIGHTBRACKET = 48,
    WINDOW_KEY_BACKSLASH = 49,
    WINDOW_KEY_SEMICOLON = 51,
    WINDOW_KEY_APOSTROPHE = 52,
    WINDOW_KEY_GRAVE = 53,
    WINDOW_KEY_COMMA = 54,
    WINDOW_KEY_PERIOD = 55,
    WINDOW_KEY_SLASH = 56,
    WINDOW_KEY_F1 = 58,
    WINDOW_KEY_F2 = 59,
    WINDOW_KEY_F3 = 60,
    WINDOW_KEY_F4 = 61,
    WINDOW_KEY_F5 = 62,
    WINDOW_KEY_F6 = 63,
    WINDOW_KEY_F7 = 64,
    WINDOW_KEY_F8 = 65,
    WINDOW_KEY_F9 = 66,
    WINDOW_KEY_F10 = 67,
    WINDOW_KEY_F11 = 68,
    WINDOW_KEY_F12 = 69,
    WINDOW_KEY_PRINTSCREEN = 70,
    WINDOW_KEY_INSERT = 73,
    WINDOW_KEY_HOME = 74,
    WINDOW_KEY_PAGEUP = 75,
    WINDOW_KEY_DELETE = 76,
    WINDOW_KEY_END = 77,
    WINDOW_KEY_PAGEDOWN = 78,
    WINDOW_KEY_RIGHT = 79,
    WINDOW_KEY_LEFT = 80,
    WINDOW_KEY_DOWN = 81,
    WINDOW_KEY_UP = 82,
    WINDOW_KEY_KP_DIVIDE = 84,
    WINDOW_KEY_KP_MULTIPLY = 85,
    WINDOW_KEY_KP_MINUS = 86,
    WINDOW_KEY_KP_PLUS = 87,
    WINDOW_KEY_KP_ENTER = 88,
    WINDOW_KEY_KP_1 = 89,
    WINDOW_KEY_KP_2 = 90,
    WINDOW_KEY_KP_3 = 91,
    WINDOW_KEY_KP_4 = 92,
    WINDOW_KEY_KP_5 = 93,
    WINDOW_KEY_KP_6 = 94,
    WINDOW_KEY_KP_7 = 95,
    WINDOW_KEY_KP_8 = 96,
    WINDOW_KEY_KP_9 = 97,
    WINDOW_KEY_KP_0 = 98,
    WINDOW_KEY_KP_PERIOD = 99,
    WINDOW_KEY_LCTRL = 224,
    WINDOW_KEY_LSHIFT = 225,
    WINDOW_KEY_LALT = 226,
    WINDOW_KEY_RCTRL = 228,
    WINDOW_KEY_RSHIFT = 229,
    WINDOW_KEY_RALT = 230,
};

// At most this many codes come from one event.
inline constexpr int window_max_codes = 32;

// One key press with the modifiers held.
struct window_key_press {
    window_key key = WINDOW_KEY_UNKNOWN;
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
