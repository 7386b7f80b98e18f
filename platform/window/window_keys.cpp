/*
 * Translates SDL keyboard events for the shared PC key tables and picks out the presses the window
 * handles itself. A key event leaves its modifiers, and on a press whether to drop the next text,
 * in window_keyboard; the text event is judged by that record, so events must be passed on in the
 * order they arrive.
 */
#include "window_keys.h"

// The window's key identities are SDL's scancodes: the shared tables use
// the same numbers.
static_assert(int{SDL_SCANCODE_A} == int{window_key_a} && int{SDL_SCANCODE_Z} == int{window_key_z});
// Only the ends of each stretch are compared; the keys between rely on both lists keeping the same
// order.
static_assert(int{SDL_SCANCODE_1} == int{window_key_1} && int{SDL_SCANCODE_0} == int{window_key_0});
static_assert(int{SDL_SCANCODE_RETURN} == int{window_key_return} &&
              int{SDL_SCANCODE_SLASH} == int{window_key_slash});
static_assert(int{SDL_SCANCODE_F1} == int{window_key_f1} &&
              int{SDL_SCANCODE_F12} == int{window_key_f12});
static_assert(int{SDL_SCANCODE_PRINTSCREEN} == int{window_key_printscreen} &&
              int{SDL_SCANCODE_KP_PERIOD} == int{window_key_kp_period});
static_assert(int{SDL_SCANCODE_LCTRL} == int{window_key_lctrl} &&
              int{SDL_SCANCODE_RALT} == int{window_key_ralt});

window_host_key window_host_key_for(const SDL_KeyboardEvent& key) {
    if (key.type != SDL_KEYDOWN) return window_host_key::none;
    const SDL_Keysym& k = key.keysym;
    const bool alt = k.mod & KMOD_ALT, ctrl = k.mod & KMOD_CTRL, shift = k.mod & KMOD_SHIFT;
    if (k.scancode == SDL_SCANCODE_RETURN && alt) {
        return window_host_key::fullscreen;
    }
    if (k.scancode == SDL_SCANCODE_PRINTSCREEN) return window_host_key::screenshot;
    if (k.scancode == SDL_SCANCODE_F12 && !alt && !ctrl && !shift)
        return window_host_key::screenshot;
    const bool is_ctrl = k.scancode == SDL_SCANCODE_LCTRL || k.scancode == SDL_SCANCODE_RCTRL;
    const bool is_alt = k.scancode == SDL_SCANCODE_LALT || k.scancode == SDL_SCANCODE_RALT;
    // The key going down is one modifier and mod already holds the other, so either order works; a
    // letter pressed with both held doesn't match.
    if ((is_ctrl && alt) || (is_alt && ctrl)) return window_host_key::release_mouse;
    return window_host_key::none;
}

int window_key_codes(window_keyboard* kb, const SDL_KeyboardEvent& key,
                     uint8_t out[window_max_codes]) {
    // Stored before the release check: otherwise letting go of Ctrl or Alt would leave it recorded
    // and window_text_codes would go on discarding text.
    kb->mod = key.keysym.mod;
    if (key.type != SDL_KEYDOWN) return 0;
    // X11 sends the keypad's digit or operator as text as well; the code
    // comes from here, by the NumLock rule, so that text is dropped.
    kb->drop_next_text = window_key_is_keypad(static_cast<window_key>(key.keysym.scancode));
    window_key_press press;
    press.key = static_cast<window_key>(key.keysym.scancode);
    press.shift = key.keysym.mod & KMOD_SHIFT;
    press.ctrl = key.keysym.mod & KMOD_CTRL;
    press.alt = key.keysym.mod & KMOD_ALT;
    press.numlock = key.keysym.mod & KMOD_NUM;
    if (key.keysym.sym >= SDLK_a && key.keysym.sym <= SDLK_z) {
        press.letter = static_cast<char>('a' + (key.keysym.sym - SDLK_a));
    }
    return window_key_pc_codes(press, out);
}

int window_text_codes(window_keyboard* kb, const SDL_TextInputEvent& text,
                      uint8_t out[window_max_codes]) {
    if (kb->drop_next_text) {
        kb->drop_next_text = false;
        return 0;
    }
    if (kb->mod & (KMOD_CTRL | KMOD_ALT)) return 0;
    return window_text_pc_codes(text.text, sizeof text.text, out);
}

void window_keyboard_resync(window_keyboard* kb, uint16_t mod) {
    kb->mod = mod;
    // A flag left from before the focus was lost would swallow the first character typed
    // afterwards.
    kb->drop_next_text = false;
}
