// The headless host: runs any program built on the machine with no window,
// driven by a script of input events, in a fixed order. Tests read the frame
// buffer, the DAC and the text screen at any point and can write the screen
// to a PNG.
//
// Script, one event per line ('#' starts a comment line):
//   key a | key 65 | key 0x41     one code (a single character stands for itself)
//   key Return|Esc|Tab|Backspace|Space
//   key F1..F12|Home|Up|PgUp|Left|Center|Right|End|Down|PgDn|Ins|Del
//                                 an extended key: 0, then its scan code
//   text WORDS                    the codes of the rest of the line, as typed
//   line WORDS                    the same, then Return
//   move DX DY                    mouse motion counts (picture pixels)
//   press left|right|middle       a button goes down
//   release left|right|middle     a button comes up
//   idle N                        N polls in which nothing happens
//   mark NAME                     a named point: the mark callback runs there and,
//                                 with a snapshot folder, NAME.png is written
//   close                         the user closes the window: the program ends
//                                 with status 0, or, when it answers close
//                                 requests itself (pc_session.h), one request
//                                 waits for it to take
//
// Order: an event is handed over only once the program has seen the one
// before: keys taken from the queue, motion read by function 0Bh, a button
// change read by function 03h, idle polls spent, a close request taken. So each event reaches the
// program in its own poll, a press held over several moves is seen held,
// and a line typed ahead of a prompt becomes its input. A program blocked
// in getch gets events until a key arrives. An event the program does not
// look for (a key while it polls only the mouse) is left in place after
// 1000 polls and the script goes on. When the program waits or polls
// and the script is used up, the run ends at once: a message on stderr and
// status 3 (or, for in-process tests, headless_script_exhausted is thrown).
// A program run by headless_main ends with status 0 on SIGTERM or SIGHUP,
// after its terminate hook (pc_session.h), from its next poll or wait.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct headless_event {
    enum kind_t { keys, motion, button_down, button_up, idle, mark, close } kind = keys;
    std::vector<uint8_t> codes;  // KEYS
    int dx = 0, dy = 0;          // MOTION
    uint16_t button = 0;         // button_down, button_up
    int count = 0;               // IDLE
    std::string name;            // MARK
};

// A script: built in code or parsed from text.
class headless_script {
public:
    headless_script& key(uint8_t code);
    headless_script& keys(const std::vector<uint8_t>& codes);
    headless_script& extended(uint8_t scan);
    headless_script& text(const std::string& s);
    headless_script& line(const std::string& s);  // text, then Return
    headless_script& move(int dx, int dy);
    headless_script& press(uint16_t button);
    headless_script& release(uint16_t button);
    headless_script& click(uint16_t button);  // press, then release
    headless_script& idle(int polls);
    headless_script& mark(const std::string& name);
    headless_script& close();  // the window's close button
    headless_script& append(const headless_script& other);

    // Parses the text format above; false with *error set ("line 3: ...").
    static bool parse(const std::string& text, headless_script* out, std::string* error);

    const std::vector<headless_event>& events() const { return events_; }

private:
    headless_script& add(headless_event e);  // one event at the end

    std::vector<headless_event> events_;
};

// Thrown from a poll when the script is used up and throw_on_exhausted is set.
struct headless_script_exhausted {
    bool waiting_for_key;  // true: blocked in a key read; false: polling
};

struct headless_options {
    bool throw_on_exhausted = false;
    std::string snapshot_dir;                         // where marks write NAME.png
    std::function<void(const std::string&)> on_mark;  // called at each mark
};

// Installs the headless host with `script`, replacing any script before.
void headless_install(const headless_script& script, const headless_options& options = {});
// Events not yet handed over.
size_t headless_events_left();
// How many frame ticks effects asked for since the install.
uint64_t headless_frame_ticks();

// Writes the current screen (mode 13h through the DAC; text with the 8x8 set)
// as a PNG. False when the file cannot be written.
bool headless_write_png(const std::string& path);
