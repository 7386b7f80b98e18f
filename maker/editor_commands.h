// The editor's command table: every command of the editing loop is one
// entry of editor_command_table (editor_commands.cpp), with its name, its
// keys, its handler, whether it is one undo step, what it leaves to be drawn
// again, its button and its help line. GET_TASK's keys and buttons, the undo
// history's steps, the help page of the additions (SHF+F1) and the monkey's
// keys all read the table.
//
// A new command: one entry in the table, its handler (a function without
// arguments, beside what it works on) and its test. Take keys that no entry
// uses (tests/maker/editor_command_table_test.cpp checks that no two
// entries share one).
#pragma once
#include <cstddef>
#include <cstdint>

// Key codes of the keyboard's getch that the table names (an extended key
// is 0, then its scan code: pc_scan in pc_keyboard.h names those).
inline constexpr int editor_key_undo = 26;            // Ctrl+Z
inline constexpr int editor_key_redo = 25;            // Ctrl+Y
inline constexpr int editor_key_copy = 3;             // Ctrl+C
inline constexpr int editor_key_paste = 22;           // Ctrl+V
inline constexpr int editor_key_save = 19;            // Ctrl+S
inline constexpr int editor_key_escape = 27;          // Esc
inline constexpr int editor_scan_clear = 0x53;        // Del
inline constexpr int editor_scan_shift_left = 0x73;   // Ctrl+Left
inline constexpr int editor_scan_shift_right = 0x74;  // Ctrl+Right
inline constexpr int editor_scan_shift_up = 0x8D;     // Ctrl+Up
inline constexpr int editor_scan_shift_down = 0x91;   // Ctrl+Down
inline constexpr int editor_scan_more_help = 0x54;    // Shift+F1
inline constexpr int editor_scan_capitals = 0x57;     // Shift+F4
inline constexpr int editor_scan_pan_left = 0x9B;     // Alt+Left
inline constexpr int editor_scan_pan_right = 0x9D;    // Alt+Right
inline constexpr int editor_scan_pan_up = 0x98;       // Alt+Up
inline constexpr int editor_scan_pan_down = 0xA0;     // Alt+Down

// What a command leaves for the next drawing, besides the whole screen that
// every command has drawn again.
enum class editor_after : uint8_t {
    nothing,
    readout,  // the foreground's palette register changed: OFC + 1
    screen,   // it left an empty screen: OFC + 1, OMX = OMY = -1
};

struct editor_command {
    const char* name;     // a few words: what it does
    char codes[5];        // its ordinary key codes, "" for none
    uint8_t scan;         // the second code of its extended key, 0 for none
    void (*run)();        // carries it out
    bool undo_step;       // a change of the font: one step of the undo history
    editor_after after;
    const char* button;   // its label on the button column, null for none
    const char* help;     // its line on the additions' help page; null for the
                          // commands the two help pages of HELP_SCREEN list
};

// The table, in order; the buttons stand on the column in this order.
extern const editor_command editor_command_table[];
extern const size_t editor_command_count;

// The command of an ordinary code, or of the second code of an extended
// key; null when none has it.
const editor_command* editor_command_for_code(int code);
const editor_command* editor_command_for_scan(int scan);
// The command of button k of the column (0 at the top), null past the last.
const editor_command* editor_button_command(int k);

// Carries out one command: the undo step around it and its after-effects.
void editor_carry_out(const editor_command& c);
// The pending command of a pass of GET_TASK: an ordinary code, or 0 (the
// second code is read then). Returns whether it was a command; a code of
// none does nothing and is not kept.
bool editor_run_code(int code);
