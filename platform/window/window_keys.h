// The window's keyboard: SDL key and text events turned into the codes of
// the PC's key queue (one code, or 0 and a scan code) through the tables
// of pc_keys.h, and the keys the window keeps for itself. Pure
// translation: no window needed, so tests feed it events directly.
//
// Where each code comes from:
//   printable characters   SDL_TEXTINPUT, so the user's layout and Shift
//                          work; ASCII as itself, Latin-1 letters and signs
//                          as their code page 437 codes, the rest dropped
//                          (and kept in untyped, for the title to say);
//                          ignored while Ctrl or Alt is held (X11 sends the
//                          letter of Alt+letter as text too)
//   Esc, Backspace, Tab,   SDL_KEYDOWN (they give no text), and every key
//   Return, F-keys, grey   with Ctrl or Alt, by the PC's tables: Alt first,
//   keys, Ctrl and Alt     then Ctrl, then Shift
//   the numeric keypad     SDL_KEYDOWN: SDL names the keypad keys alike
//                          whatever the NumLock state, so the rule is
//                          applied here: a digit when NumLock on differs
//                          from Shift held, the cursor key's code otherwise;
//                          the text X11 sends for a keypad key is dropped
#pragma once
#include <SDL.h>

#include <cstdint>

#include "pc_keys.h"

// What the window does with a key of its own. Such keys never reach the
// program.
enum class window_host_key {
    none,
    fullscreen,     // Alt+Return (the main one; Alt+keypad Enter is the PC's)
    screenshot,     // F12 without modifiers, or Print Screen
    release_mouse,  // Ctrl and Alt pressed together
};

// Which host key a key press is (repeats included; the caller ignores them).
window_host_key window_host_key_for(const SDL_KeyboardEvent& key);

// State kept between events.
struct window_keyboard {
    uint16_t mod = 0;             // modifiers as of the last key event
    bool drop_next_text = false;  // the last key press was a keypad key
    // The last character typed that the PC has no code for (0 for none):
    // the title says so (pc_untyped_text) until the next key press.
    uint32_t untyped = 0;
};

// The codes of one key press (SDL_KEYDOWN, repeats too) into out; returns
// how many (0 for keys that come as text, for modifiers and for keys with
// no PC code). Key releases only update the modifiers and give 0.
int window_key_codes(window_keyboard* kb, const SDL_KeyboardEvent& key,
                     uint8_t out[pc_max_key_codes]);
// The codes of one text event (UTF-8) into out; returns how many.
int window_text_codes(window_keyboard* kb, const SDL_TextInputEvent& text,
                      uint8_t out[pc_max_key_codes]);
// After the window regains the focus: the modifiers as SDL now has them.
void window_keyboard_resync(window_keyboard* kb, uint16_t mod);
