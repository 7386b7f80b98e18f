/*
 * Sorts SDL keyboard events into the window's own keys and codes for the PC. window_host_key_for
 * only classifies a press, while the other functions share a window_keyboard. A key event records
 * the modifiers and whether the text that follows is to be dropped, and the text event then relies
 * on both, so events must be passed in the order SDL gives them.
 */
#include "window_keys.h"

// The window's key identities are SDL's scancodes: the shared tables use
// the same numbers.
static_assert(int{SDL_SCANCODE_A} == int{pc_keycap_a} && int{SDL_SCANCODE_Z} == int{pc_keycap_z});
// Only the ends of each run are compared; the casts from scancode to pc_keycap below depend on
// these numbers agreeing.
static_assert(int{SDL_SCANCODE_1} == int{pc_keycap_1} && int{SDL_SCANCODE_0} == int{pc_keycap_0});
static_assert(int{SDL_SCANCODE_RETURN} == int{pc_keycap_return} &&
              int{SDL_SCANCODE_SLASH} == int{pc_keycap_slash});
static_assert(int{SDL_SCANCODE_F1} == int{pc_keycap_f1} &&
              int{SDL_SCANCODE_F12} == int{pc_keycap_f12});
static_assert(int{SDL_SCANCODE_PRINTSCREEN} == int{pc_keycap_printscreen} &&
              int{SDL_SCANCODE_KP_PERIOD} == int{pc_keycap_kp_period});
static_assert(int{SDL_SCANCODE_LCTRL} == int{pc_keycap_lctrl} &&
              int{SDL_SCANCODE_RALT} == int{pc_keycap_ralt});

window_host_key window_host_key_for(const SDL_KeyboardEvent& key) {
    if (key.type != SDL_KEYDOWN) return window_host_key::none;
    const SDL_Keysym& k = key.keysym;
    const bool alt = k.mod & KMOD_ALT, ctrl = k.mod & KMOD_CTRL, shift = k.mod & KMOD_SHIFT;
    if (k.scancode == SDL_SCANCODE_RETURN && alt) {
        return window_host_key::fullscreen;
    }
    if (k.scancode == SDL_SCANCODE_PRINTSCREEN) return window_host_key::screenshot;
    // With a modifier held F12 is no host key, so it stays available as a key of the PC.
    if (k.scancode == SDL_SCANCODE_F12 && !alt && !ctrl && !shift)
        return window_host_key::screenshot;
    const bool is_ctrl = k.scancode == SDL_SCANCODE_LCTRL || k.scancode == SDL_SCANCODE_RCTRL;
    const bool is_alt = k.scancode == SDL_SCANCODE_LALT || k.scancode == SDL_SCANCODE_RALT;
    // Only a Ctrl or Alt key itself counts, in either order, so another key pressed while both are
    // held does not release the mouse.
    if ((is_ctrl && alt) || (is_alt && ctrl)) return window_host_key::release_mouse;
    return window_host_key::none;
}

int window_key_codes(window_keyboard* kb, const SDL_KeyboardEvent& key,
                     uint8_t out[pc_max_key_codes]) {
    // Done before the test for a release, so that letting go of Ctrl or Alt is recorded too.
    kb->mod = key.keysym.mod;
    if (key.type != SDL_KEYDOWN) return 0;
    kb->untyped = 0;
    // X11 sends the keypad's digit or operator as text as well; the code
    // comes from here, by the NumLock rule, so that text is dropped.
    kb->drop_next_text = pc_keycap_is_keypad(static_cast<pc_keycap>(key.keysym.scancode));
    pc_key_press press;
    press.key = static_cast<pc_keycap>(key.keysym.scancode);
    press.shift = key.keysym.mod & KMOD_SHIFT;
    press.ctrl = key.keysym.mod & KMOD_CTRL;
    press.alt = key.keysym.mod & KMOD_ALT;
    press.numlock = key.keysym.mod & KMOD_NUM;
    // The sym follows the layout while the scancode gives the position, so the two can name
    // different letters.
    if (key.keysym.sym >= SDLK_a && key.keysym.sym <= SDLK_z) {
        press.letter = static_cast<char>('a' + (key.keysym.sym - SDLK_a));
    }
    return pc_key_press_codes(press, out);
}

int window_text_codes(window_keyboard* kb, const SDL_TextInputEvent& text,
                      uint8_t out[pc_max_key_codes]) {
    // Tested before the modifiers, so the mark is used up by one text event even when that event
    // would be ignored anyway.
    if (kb->drop_next_text) {
        kb->drop_next_text = false;
        return 0;
    }
    if (kb->mod & (KMOD_CTRL | KMOD_ALT)) return 0;
    uint32_t untyped = 0;
    const int n = pc_text_codes(text.text, sizeof text.text, out, &untyped);
    // Text that was fully typed leaves an earlier untyped character in place; the next key press
    // clears it.
    if (untyped != 0) kb->untyped = untyped;
    return n;
}

// A modifier released while another window had the focus would otherwise still count as held, and
// a stale Ctrl or Alt makes window_text_codes ignore typed text.
void window_keyboard_resync(window_keyboard* kb, uint16_t mod) {
    kb->mod = mod;
    kb->drop_next_text = false;
}
