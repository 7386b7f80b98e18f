// Key presses and typed text, pushed as SDL events, become the PC's key
// codes: one table over the key families, each with its modifiers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc_console.h"
#include "pc_keyboard.h"
#include "pc_status.h"
#include "test_paths.h"
#include "window_fixture.h"
#include "window_host.h"

namespace {

// Feeds made-up SDL key, text and window events to an open, focused window and compares the codes
// that come out. The table of single key presses drives one parameterised test, while a second
// fixture holds the cases that need a sequence of events, a window title or a line read. Both
// build on WindowTest, and every test opens the window and gives it the focus before it pushes
// anything. Pushed events yield codes once codes() polls and empties the key queue, so a second
// call in the same test sees only what was pushed since the first.
constexpr uint16_t no_mod = KMOD_NONE, shift = KMOD_LSHIFT, ctrl = KMOD_LCTRL, alt = KMOD_LALT,
                   num_lock = KMOD_NUM, right_ctrl = KMOD_RCTRL, right_shift = KMOD_RSHIFT;
constexpr SDL_Scancode no_key = SDL_SCANCODE_UNKNOWN;  // text only, as an input method sends it

// One row of the table and so one test. Rows are brace-initialised by position, so a new field or
// a changed order means touching every row.
struct key_case {
    // Serves as the test's name suffix, as part of its temporary folder's name and as what a
    // failure prints.
    const char* name;
    SDL_Scancode scancode;  // no_key: no key event
    // The key as the layout names it, apart from its position in scancode. The two differ in
    // other_layout_letter and ctrl_letter_of_layout, where the key at the Q position means a: with
    // Ctrl the expected code is 1, as for A, and not 17, as for Q.
    SDL_Keycode sym;
    // Modifiers held during the press, or'ed together when there are several. They matter in
    // combination: keypad 8 with Shift alone gives 56, but with Shift and NumLock it gives 0,
    // 0x48. The release is sent without them.
    uint16_t mod;
    // UTF-8, and null when no text event follows. One string may hold several characters, as
    // composed_text does with "ab" for 97 and 98.
    const char* text;  // the SDL_TEXTINPUT that follows the key, if any
    // The whole expected output in order. A key without a character takes two entries, a 0 and
    // then its code, so F1 is {0, 0x3B}. An empty list means that the key must produce nothing,
    // which is checked as strictly as the others.
    std::vector<int> codes;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// key_case. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const key_case& c, std::ostream* os) { *os << c.name; }

// The text each key sends on X11 comes after its key event, as there.
const key_case key_cases[] = {
    // Printable keys: the character from the text, whatever the modifiers do to it.
    {"letter", SDL_SCANCODE_A, SDLK_a, no_mod, "a", {97}},
    {"shifted_letter", SDL_SCANCODE_A, SDLK_a, shift, "A", {65}},
    {"digit", SDL_SCANCODE_1, SDLK_1, no_mod, "1", {49}},
    {"shifted_digit", SDL_SCANCODE_1, SDLK_1, shift, "!", {33}},
    {"shifted_grave", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, right_shift, "~", {126}},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, no_mod, " ", {32}},
    {"other_layout_letter", SDL_SCANCODE_Q, SDLK_a, no_mod, "a", {97}},
    {"latin1_letter_as_cp437", no_key, 0, no_mod, "\xC3\xA9", {130}},
    {"latin1_sign_as_cp437", no_key, 0, no_mod, "\xC2\xBD", {171}},
    {"character_cp437_lacks", no_key, 0, no_mod, "\xE2\x82\xAC", {}},
    {"composed_text", no_key, 0, no_mod, "ab", {97, 98}},
    // Keys without text, from their key events.
    {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, no_mod, nullptr, {27}},
    {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, no_mod, nullptr, {8}},
    {"tab", SDL_SCANCODE_TAB, SDLK_TAB, no_mod, nullptr, {9}},
    {"shift_tab", SDL_SCANCODE_TAB, SDLK_TAB, shift, nullptr, {0, 0x0F}},
    {"return", SDL_SCANCODE_RETURN, SDLK_RETURN, no_mod, nullptr, {13}},
    {"shift_return", SDL_SCANCODE_RETURN, SDLK_RETURN, shift, nullptr, {13}},
    // Ctrl.
    {"ctrl_a", SDL_SCANCODE_A, SDLK_a, ctrl, nullptr, {1}},
    {"ctrl_z", SDL_SCANCODE_Z, SDLK_z, right_ctrl, nullptr, {26}},
    {"ctrl_letter_of_layout", SDL_SCANCODE_Q, SDLK_a, ctrl, nullptr, {1}},
    {"ctrl_2_is_nul", SDL_SCANCODE_2, SDLK_2, ctrl, nullptr, {0, 0x03}},
    {"ctrl_6", SDL_SCANCODE_6, SDLK_6, ctrl, nullptr, {30}},
    {"ctrl_minus", SDL_SCANCODE_MINUS, SDLK_MINUS, ctrl, nullptr, {31}},
    {"ctrl_1_gives_nothing", SDL_SCANCODE_1, SDLK_1, ctrl, nullptr, {}},
    {"ctrl_left_bracket", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, ctrl, nullptr, {27}},
    {"ctrl_right_bracket", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, ctrl, nullptr, {29}},
    {"ctrl_backslash", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, ctrl, nullptr, {28}},
    {"ctrl_backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, ctrl, nullptr, {127}},
    {"ctrl_tab", SDL_SCANCODE_TAB, SDLK_TAB, ctrl, nullptr, {0, 0x94}},
    {"ctrl_return", SDL_SCANCODE_RETURN, SDLK_RETURN, ctrl, nullptr, {10}},
    {"ctrl_escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, ctrl, nullptr, {27}},
    {"ctrl_space", SDL_SCANCODE_SPACE, SDLK_SPACE, ctrl, nullptr, {32}},
    // Alt: the scan code after a 0, and no stray letter from the text X11 sends.
    {"alt_a", SDL_SCANCODE_A, SDLK_a, alt, "a", {0, 0x1E}},
    {"alt_q", SDL_SCANCODE_Q, SDLK_q, alt, "q", {0, 0x10}},
    {"alt_m", SDL_SCANCODE_M, SDLK_m, alt, "m", {0, 0x32}},
    {"alt_1", SDL_SCANCODE_1, SDLK_1, alt, "1", {0, 0x78}},
    {"alt_0", SDL_SCANCODE_0, SDLK_0, alt, "0", {0, 0x81}},
    {"alt_equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS, alt, "=", {0, 0x83}},
    {"alt_escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, alt, nullptr, {0, 0x01}},
    {"alt_backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, alt, nullptr, {0, 0x0E}},
    {"alt_semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, alt, ";", {0, 0x27}},
    {"alt_slash", SDL_SCANCODE_SLASH, SDLK_SLASH, alt, "/", {0, 0x35}},
    {"alt_space", SDL_SCANCODE_SPACE, SDLK_SPACE, alt, " ", {32}},
    {"alt_tab_gives_nothing", SDL_SCANCODE_TAB, SDLK_TAB, alt, nullptr, {}},
    {"ctrl_alt_letter_is_alt", SDL_SCANCODE_X, SDLK_x, ctrl | alt, "x", {0, 0x2D}},
    // Function keys.
    {"f1", SDL_SCANCODE_F1, SDLK_F1, no_mod, nullptr, {0, 0x3B}},
    {"shift_f1", SDL_SCANCODE_F1, SDLK_F1, shift, nullptr, {0, 0x54}},
    {"ctrl_f1", SDL_SCANCODE_F1, SDLK_F1, ctrl, nullptr, {0, 0x5E}},
    {"alt_f1", SDL_SCANCODE_F1, SDLK_F1, alt, nullptr, {0, 0x68}},
    {"f10", SDL_SCANCODE_F10, SDLK_F10, no_mod, nullptr, {0, 0x44}},
    {"alt_f10", SDL_SCANCODE_F10, SDLK_F10, alt, nullptr, {0, 0x71}},
    {"f11", SDL_SCANCODE_F11, SDLK_F11, no_mod, nullptr, {0, 0x85}},
    {"shift_f11", SDL_SCANCODE_F11, SDLK_F11, shift, nullptr, {0, 0x87}},
    {"shift_f12", SDL_SCANCODE_F12, SDLK_F12, shift, nullptr, {0, 0x88}},
    {"ctrl_f12", SDL_SCANCODE_F12, SDLK_F12, ctrl, nullptr, {0, 0x8A}},
    {"alt_f12", SDL_SCANCODE_F12, SDLK_F12, alt, nullptr, {0, 0x8C}},
    // The grey cursor block.
    {"home", SDL_SCANCODE_HOME, SDLK_HOME, no_mod, nullptr, {0, 0x47}},
    {"up", SDL_SCANCODE_UP, SDLK_UP, no_mod, nullptr, {0, 0x48}},
    {"shift_up", SDL_SCANCODE_UP, SDLK_UP, shift, nullptr, {0, 0x48}},
    {"ctrl_up", SDL_SCANCODE_UP, SDLK_UP, ctrl, nullptr, {0, 0x8D}},
    {"alt_up", SDL_SCANCODE_UP, SDLK_UP, alt, nullptr, {0, 0x98}},
    {"page_up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, no_mod, nullptr, {0, 0x49}},
    {"ctrl_page_up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, ctrl, nullptr, {0, 0x84}},
    {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, no_mod, nullptr, {0, 0x4B}},
    {"ctrl_right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, ctrl, nullptr, {0, 0x74}},
    {"end", SDL_SCANCODE_END, SDLK_END, no_mod, nullptr, {0, 0x4F}},
    {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, no_mod, nullptr, {0, 0x50}},
    {"page_down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, no_mod, nullptr, {0, 0x51}},
    {"insert", SDL_SCANCODE_INSERT, SDLK_INSERT, no_mod, nullptr, {0, 0x52}},
    {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, no_mod, nullptr, {0, 0x53}},
    {"alt_delete", SDL_SCANCODE_DELETE, SDLK_DELETE, alt, nullptr, {0, 0xA3}},
    // The keypad: digits when NumLock differs from Shift, cursor keys otherwise;
    // the digit X11 sends as text is not typed a second time.
    {"keypad_8_numlock_off", SDL_SCANCODE_KP_8, SDLK_KP_8, no_mod, nullptr, {0, 0x48}},
    {"keypad_8_numlock_on", SDL_SCANCODE_KP_8, SDLK_KP_8, num_lock, "8", {56}},
    {"keypad_8_shift_numlock_off", SDL_SCANCODE_KP_8, SDLK_KP_8, shift, "8", {56}},
    {"keypad_8_shift_numlock_on", SDL_SCANCODE_KP_8, SDLK_KP_8, shift | num_lock, nullptr, {0, 0x48}},
    {"keypad_7_ctrl_numlock_on", SDL_SCANCODE_KP_7, SDLK_KP_7, ctrl | num_lock, nullptr, {0, 0x77}},
    {"keypad_5_numlock_off", SDL_SCANCODE_KP_5, SDLK_KP_5, no_mod, nullptr, {0, 0x4C}},
    {"keypad_5_numlock_on", SDL_SCANCODE_KP_5, SDLK_KP_5, num_lock, "5", {53}},
    {"keypad_5_ctrl", SDL_SCANCODE_KP_5, SDLK_KP_5, ctrl, nullptr, {0, 0x8F}},
    {"keypad_0_numlock_on", SDL_SCANCODE_KP_0, SDLK_KP_0, num_lock, "0", {48}},
    {"keypad_period_numlock_off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, no_mod, nullptr, {0, 0x53}},
    {"keypad_period_numlock_on", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, num_lock, ".", {46}},
    {"keypad_alt_digit_gives_nothing", SDL_SCANCODE_KP_4, SDLK_KP_4, alt | num_lock, nullptr, {}},
    {"keypad_multiply", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, num_lock, "*", {42}},
    {"keypad_minus_ctrl", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, ctrl, nullptr, {0, 0x8E}},
    {"keypad_plus_alt", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, alt, nullptr, {0, 0x4E}},
    {"keypad_divide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, no_mod, "/", {47}},
    {"keypad_enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, no_mod, nullptr, {13}},
    {"keypad_enter_ctrl", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, ctrl, nullptr, {10}},
    {"keypad_enter_alt", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, alt, nullptr, {0, 0xA6}},
    // Modifiers alone, and keys the PC has no code for.
    {"shift_alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, shift, nullptr, {}},
    {"caps_lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS, nullptr, {}},
    // Keys the window keeps for itself.
    {"f12_is_the_screenshot_key", SDL_SCANCODE_F12, SDLK_F12, no_mod, nullptr, {}},
    {"alt_return_is_fullscreen", SDL_SCANCODE_RETURN, SDLK_RETURN, alt, nullptr, {}},
    {"ctrl_then_alt_releases_the_mouse", SDL_SCANCODE_LALT, SDLK_LALT, ctrl | alt, nullptr, {}},
};

// WindowTest already derives from ::testing::Test, so only the parameter interface is added here.
// TestWithParam would bring in a second Test base and make the fixture ambiguous.
class KeyCodes : public WindowTest, public ::testing::WithParamInterface<key_case> {};

TEST_P(KeyCodes, Become) {
    const key_case& c = GetParam();
    // Screenshots of the F12 case land in a folder of their own.
    std::filesystem::current_path(kvx_temp_dir(std::string("keys-") + c.name));
    open(640, 400);
    focus();
    // Text-only rows skip both the press and the release, so their characters have to come from
    // the text event alone.
    if (c.scancode != no_key) push_key(c.scancode, c.sym, c.mod);
    if (c.text != nullptr) push_text(c.text);
    // The release goes in before the first poll, so press, text and release are handled together,
    // and a release that produced a code would show up as an extra entry.
    if (c.scancode != no_key) push_key(c.scancode, c.sym, KMOD_NONE, false);
    // For alt_a the press gives 0, 0x1E and the "a" that follows must vanish. Were it typed as
    // well, the list would end in 97 and the comparison would fail.
    EXPECT_EQ(codes(), c.codes);
    // Nothing is left over to come with the next key.
    push_key(SDL_SCANCODE_B, SDLK_b, no_mod);
    // A plain B probes for state kept from the row's key. If the dropping of text after an Alt key
    // outlasted that key, this "b" would be lost; if a code were still waiting, it would come
    // before the 98.
    push_text("b");
    EXPECT_EQ(codes(), std::vector<int>{98});
}

INSTANTIATE_TEST_SUITE_P(Families, KeyCodes, ::testing::ValuesIn(key_cases),
                         [](const ::testing::TestParamInfo<key_case>& info) {
                             // GoogleTest needs these suffixes to be unique and made of letters,
                             // digits and underscores, so the same holds for each name in the
                             // table.
                             return std::string(info.param.name);
                         });

class Keys : public WindowTest {};

// No release is sent between the presses, as with a key held down. The first press and the two
// repeats each give the full pair 0, 0x50, six entries in all; a repeat must not be dropped or
// shortened to one code.
TEST_F(Keys, HeldKeyRepeatsItsCodes) {
    open(640, 400);
    focus();
    push_key(SDL_SCANCODE_DOWN, SDLK_DOWN, no_mod);
    // The last two arguments are down and repeat: a held key arrives as further presses marked as
    // repeats.
    push_key(SDL_SCANCODE_DOWN, SDLK_DOWN, no_mod, true, true);
    push_key(SDL_SCANCODE_DOWN, SDLK_DOWN, no_mod, true, true);
    EXPECT_EQ(codes(), (std::vector<int>{0, 0x50, 0, 0x50, 0, 0x50}));
}

// Follows Alt through a press and a release around the same letter. The first F gives 0, 0x21 and
// its text is dropped; the second comes after Alt is up, so its text must give 'f'. Dropping text
// for longer than Alt is held would lose that last entry.
TEST_F(Keys, TextIsTypedAgainOnceAltIsReleased) {
    open(640, 400);
    focus();
    push_key(SDL_SCANCODE_LALT, SDLK_LALT, alt);
    push_key(SDL_SCANCODE_F, SDLK_f, alt);
    push_text("f");
    push_key(SDL_SCANCODE_F, SDLK_f, alt, false);
    // F goes up while Alt is still held, and only then Alt itself, whose release no longer carries
    // the Alt modifier.
    push_key(SDL_SCANCODE_LALT, SDLK_LALT, no_mod, false);
    push_key(SDL_SCANCODE_F, SDLK_f, no_mod);
    push_text("f");
    EXPECT_EQ(codes(), (std::vector<int>{0, 0x21, 'f'}));
}

// Covers Alt going down in the window and coming up elsewhere, as when switching windows with Alt
// and Tab.
TEST_F(Keys, AltHeldWhenTheFocusLeftDoesNotEatTextAfterItReturns) {
    open(640, 400);
    focus();
    push_key(SDL_SCANCODE_LALT, SDLK_LALT, alt);
    // No release of Alt is pushed before or after this, because a window without the focus is not
    // told of it. Anything remembered from the press has to be given up without that event.
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    focus();  // SDL's modifiers are clear again
    push_key(SDL_SCANCODE_K, SDLK_k, no_mod);
    push_text("k");
    // The K carries no modifier, so its text must arrive as an ordinary letter, with no 0 and scan
    // code in its place.
    EXPECT_EQ(codes(), std::vector<int>{'k'});
}

// A character code page 437 lacks (a dead key's, a layout's) is said in
// the title, beside the program's status line, until the next key.
TEST_F(Keys, CharacterThePCLacksIsSaidInTheTitleUntilTheNextKey) {
    // The expected title part quotes the character and gives its code point. For the first row the
    // bytes C5 91 decode as 5 * 64 + 0x11 = 0x151, hence U+0151.
    const struct {
        const char* text;
        std::vector<int> codes;
        const char* said;
    } cases[] = {
        {"\xC5\x91", {}, "\"\xC5\x91\" (U+0151)"},                        // o double acute
        {"a\xE2\x82\xAC", {'a'}, "\"\xE2\x82\xAC\" (U+20AC)"},             // the euro, after a letter
        {"\xCC\x81", {}, "\"\xE2\x97\x8C\xCC\x81\" (U+0301)"},              // a lone acute, on a dotted circle
        {"\xF0\x9F\x98\x80", {}, "\"\xF0\x9F\x98\x80\" (U+1F600)"},        // beyond 16 bits
    };
    // One window serves all the cases, so each round has to end with an empty queue and the plain
    // title for the next to start from.
    open(640, 400);
    focus();
    pc_status_set("Editing");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        push_text(c.text);
        // Polling comes before the title is read, since the pushed text is handled only then. In
        // the second row the 'a' still gets through although the euro sign after it is refused.
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(std::string(SDL_GetWindowTitle(window_sdl_window())),
                  std::string("WINDOWTEST - ") + c.said +
                      " was not typed: the PC's character set (code page 437) has no such character."
                      " - Editing");
        // An ordinary key takes the message away: after the poll below, the title is back to the
        // program's name and status.
        push_key(SDL_SCANCODE_B, SDLK_b, no_mod);
        push_text("b");
        EXPECT_EQ(codes(), std::vector<int>{'b'});
        EXPECT_STREQ(SDL_GetWindowTitle(window_sdl_window()), "WINDOWTEST - Editing");
    }
    pc_status_set("");
}

// Checks the way from events to a program that reads a whole line, rather than single codes.
// codes() is not called here, as it would take the typed keys out of the queue before the read.
TEST_F(Keys, TypedLineReachesALineRead) {
    open(640, 400);
    focus();
    for (const char* ch : {"o", "k"}) push_text(ch);
    // Return is queued before the read starts, because dos::read_line runs on this same thread and
    // nothing could push the key once it waits. The key ends the line and is not part of the text
    // returned.
    push_key(SDL_SCANCODE_RETURN, SDLK_RETURN, no_mod);
    char line[16];
    dos::read_line(line, sizeof line);
    EXPECT_STREQ(line, "ok");
}

}  // namespace
