/*
 * Turns a list of input events, built by chained calls or parsed from text, into the keys, mouse
 * input and close requests a program would get from a user. headless_install copies the list into
 * one static state and registers headless_pump with the host layer. From then on the program's own
 * polling drives the script: the pump checks whether the last event was taken, then lets apply
 * push the next one into the key queue, the mouse driver or the session. Parsing ends in the same
 * builder methods as code does.
 */
#include "headless_host.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_mouse.h"
#include "pc_render.h"
#include "pc_png.h"

// ---- Building scripts -----------------------------------------------------

namespace {

headless_event event_of(headless_event::kind_t kind) {
    headless_event e;
    e.kind = kind;
    return e;
}

headless_event button_event(headless_event::kind_t kind, uint16_t button) {
    headless_event e = event_of(kind);
    e.button = button;
    return e;
}

}  // namespace

headless_script& headless_script::add(headless_event e) {
    events_.push_back(std::move(e));
    return *this;
}

headless_script& headless_script::key(uint8_t code) { return keys({code}); }

// All codes travel in one event and enter the key queue together, so the next event waits until
// the program has taken the last of them.
headless_script& headless_script::keys(const std::vector<uint8_t>& codes) {
    headless_event e = event_of(headless_event::keys);
    e.codes = codes;
    return add(std::move(e));
}

// The 0 and the scan code share an event, so no other event can come between them.
headless_script& headless_script::extended(uint8_t scan) { return keys({0, scan}); }

headless_script& headless_script::text(const std::string& s) {
    return keys(std::vector<uint8_t>(s.begin(), s.end()));
}

headless_script& headless_script::line(const std::string& s) {
    std::vector<uint8_t> codes(s.begin(), s.end());
    codes.push_back('\r');
    return keys(codes);
}

headless_script& headless_script::move(int dx, int dy) {
    headless_event e = event_of(headless_event::motion);
    e.dx = dx;
    e.dy = dy;
    return add(std::move(e));
}

headless_script& headless_script::press(uint16_t button) {
    return add(button_event(headless_event::button_down, button));
}

headless_script& headless_script::release(uint16_t button) {
    return add(button_event(headless_event::button_up, button));
}

// Two events, so the release is held until the press has been read.
headless_script& headless_script::click(uint16_t button) { return press(button).release(button); }

headless_script& headless_script::idle(int polls) {
    headless_event e = event_of(headless_event::idle);
    e.count = polls;
    return add(std::move(e));
}

headless_script& headless_script::mark(const std::string& name) {
    headless_event e = event_of(headless_event::mark);
    e.name = name;
    return add(std::move(e));
}

headless_script& headless_script::close() { return add(event_of(headless_event::close)); }

headless_script& headless_script::append(const headless_script& other) {
    events_.insert(events_.end(), other.events_.begin(), other.events_.end());
    return *this;
}

namespace {

const std::map<std::string, uint8_t>& plain_key_names() {
    static const std::map<std::string, uint8_t> names = {
        {"Return", 13}, {"Enter", 13}, {"Esc", 27}, {"Tab", 9}, {"Backspace", 8}, {"Space", 32}};
    return names;
}

const std::map<std::string, uint8_t>& extended_key_names() {
    using namespace pc_scan;
    static const std::map<std::string, uint8_t> names = {
        {"F1", f1},     {"F2", f2},       {"F3", f3},     {"F4", f4},       {"F5", f5},
        {"F6", f6},     {"F7", f7},       {"F8", f8},     {"F9", f9},       {"F10", f10},
        {"F11", f11},   {"F12", f12},     {"Home", home}, {"Up", up},       {"PgUp", pgup},
        {"Left", left}, {"Center", center}, {"Right", right}, {"End", end}, {"Down", down},
        {"PgDn", pgdn}, {"Ins", ins},     {"Del", del}};
    return names;
}

bool parse_button(const std::string& word, uint16_t* button) {
    if (word == "left") *button = pc_mouse_left;
    else if (word == "right") *button = pc_mouse_right;
    else if (word == "middle") *button = pc_mouse_middle;
    else return false;
    return true;
}

// Base 0 lets the prefix choose the radix: 65 and 0x41 both give 65, while 010 gives 8. The whole
// word must be used up, so 12x fails.
bool parse_int(const std::string& word, long* value) {
    if (word.empty()) return false;
    char* end = nullptr;
    *value = std::strtol(word.c_str(), &end, 0);
    return *end == '\0';
}

}  // namespace

// Events are added to whatever out already holds, and those from lines before a failing one stay
// in it. *error is written only on failure.
bool headless_script::parse(const std::string& text, headless_script* out, std::string* error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    auto fail = [&](const std::string& what) {
        *error = "line " + std::to_string(number) + ": " + what + ": " + raw;
        return false;
    };
    while (std::getline(in, raw)) {
        ++number;
        // With CR LF line ends, a text event would otherwise type a stray code 13 at its end.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        size_t start = raw.find_first_not_of(" \t");
        // Only a # that is the first non-blank starts a comment; in "text a # b" it is typed.
        if (start == std::string::npos || raw[start] == '#') continue;
        size_t space = raw.find_first_of(" \t", start);
        std::string verb = raw.substr(start, space == std::string::npos ? std::string::npos : space - start);
        // Skips exactly one separator, so further blanks belong to the text: "text", two spaces
        // and "hi" type a space, h and i.
        std::string rest = space == std::string::npos ? "" : raw.substr(space + 1);
        std::istringstream words(rest);
        std::string a, b;
        words >> a >> b;
        long x = 0, y = 0;
        uint16_t button = 0;
        if (verb == "key") {
            // Tried before the number, so key 5 sends the character's code 53; code 5 itself is
            // written 0x5.
            if (a.size() == 1 && b.empty()) {
                out->key(static_cast<uint8_t>(a[0]));
            } else if (plain_key_names().count(a)) {
                out->key(plain_key_names().at(a));
            } else if (extended_key_names().count(a)) {
                out->extended(extended_key_names().at(a));
            } else if (parse_int(a, &x) && x >= 0 && x <= 255) {
                out->key(static_cast<uint8_t>(x));
            } else {
                return fail("unknown key");
            }
        } else if (verb == "text") {
            out->text(rest);
        } else if (verb == "line") {
            out->line(rest);
        } else if (verb == "move") {
            if (!parse_int(a, &x) || !parse_int(b, &y)) return fail("move needs two counts");
            out->move(static_cast<int>(x), static_cast<int>(y));
        } else if (verb == "press" || verb == "release") {
            if (!parse_button(a, &button)) return fail("unknown button");
            verb == "press" ? out->press(button) : out->release(button);
        } else if (verb == "idle") {
            if (!parse_int(a, &x) || x < 0) return fail("idle needs a count");
            out->idle(static_cast<int>(x));
        } else if (verb == "close") {
            if (!a.empty()) return fail("close takes nothing");
            out->close();
        } else if (verb == "mark") {
            if (a.empty()) return fail("mark needs a name");
            out->mark(a);
        } else {
            return fail("unknown event");
        }
    }
    return true;
}

// ---- The host -------------------------------------------------------------

namespace {

struct headless_state {
    std::vector<headless_event> events;
    size_t next = 0;
    int idle_left = 0;
    int polls_unseen = 0;  // polls since the last event was handed over
    uint64_t ticks = 0;
    headless_options options;
};

// The host's functions are plain pointers without a context argument, so they reach the script
// through this single instance.
headless_state& state() {
    static headless_state s;
    return s;
}

// Whether the program has seen everything handed over so far.
bool all_seen() {
    return pc_key_count() == 0 && !pc_mouse_motion_pending() && pc_mouse_buttons_seen() &&
           pc_session_closes_waiting() == 0 && state().idle_left == 0;
}

[[noreturn]] void exhausted(bool waiting_for_key) {
    if (state().options.throw_on_exhausted) throw headless_script_exhausted{waiting_for_key};
    std::fprintf(stderr, "headless: the input script is used up while the program %s\n",
                 waiting_for_key ? "waits for a key" : "polls for input");
    std::fflush(stderr);
    std::exit(3);
}

// Hands over the next event. Marks run at once and do not count.
void apply(const headless_event& e) {
    headless_state& s = state();
    switch (e.kind) {
        case headless_event::keys:
            for (uint8_t c : e.codes) pc_key_push(c);
            break;
        case headless_event::motion:
            pc_mouse_add_motion(e.dx, e.dy);
            break;
        case headless_event::button_down:
            // The driver takes the whole button word, so the new bit is merged in and other held
            // buttons stay down.
            pc_mouse_set_buttons(pc_mouse_buttons() | e.button);
            break;
        case headless_event::button_up:
            pc_mouse_set_buttons(pc_mouse_buttons() & ~e.button);
            break;
        case headless_event::idle:
            s.idle_left = e.count;
            break;
        case headless_event::mark:
            if (!s.options.snapshot_dir.empty()) {
                // The picture is written before the callback runs, so on_mark can already read it.
                // A failed write is reported and the run goes on.
                std::string path = s.options.snapshot_dir + "/" + e.name + ".png";
                if (!headless_write_png(path)) {
                    std::fprintf(stderr, "headless: cannot write %s\n", path.c_str());
                }
            }
            if (s.options.on_mark) s.options.on_mark(e.name);
            break;
        case headless_event::close:
            pc_session_request_close();
            break;
    }
}

// Hands over events up to and including the next one that is not a mark.
bool apply_next() {
    headless_state& s = state();
    while (s.next < s.events.size()) {
        // next moves on before apply, so a mark's callback that asks headless_events_left no
        // longer finds its own mark counted.
        const headless_event& e = s.events[s.next++];
        apply(e);
        if (e.kind != headless_event::mark) return true;
    }
    return false;
}

// With a key left untaken, 999 polls return early and the 1000th hands over the next event.
constexpr int stall_polls = 1000;

void headless_pump(int wait) {
    headless_state& s = state();
    if (wait) {
        // A program blocked here cannot read the mouse, so events are handed over without asking
        // all_seen, until one brings a key.
        while (pc_key_count() == 0) {
            // Drops idle polls still owed, since a program blocked in a read makes none.
            s.idle_left = 0;
            if (!apply_next()) exhausted(true);
            pc_session_service();
        }
        return;
    }
    // After idle 3 is handed over, the next three polls return here and the fourth goes on.
    if (s.idle_left > 0) {
        --s.idle_left;
        return;
    }
    // An event the program does not look for (a key while it only polls the
    // mouse) stays where it is, and the script goes on after a while.
    if (!all_seen() && ++s.polls_unseen < stall_polls) return;
    s.polls_unseen = 0;
    if (!apply_next()) exhausted(false);
}

// Counts without sleeping, so a run is not slowed to the pace of real frames.
void headless_frame_tick() { ++state().ticks; }

constexpr pc_host headless_host_seam = {headless_pump, headless_frame_tick, nullptr};

}  // namespace

// Both arguments are copied, so temporaries will do. Position and counters restart with the
// script, and the pump is registered last, when the state is complete.
void headless_install(const headless_script& script, const headless_options& options) {
    headless_state& s = state();
    s.events = script.events();
    s.next = 0;
    s.idle_left = 0;
    s.polls_unseen = 0;
    s.ticks = 0;
    s.options = options;
    pc_set_host(&headless_host_seam);
}

// Marks count too; next never passes the size, so the subtraction cannot wrap.
size_t headless_events_left() { return state().events.size() - state().next; }
uint64_t headless_frame_ticks() { return state().ticks; }

bool headless_write_png(const std::string& path) {
    pc_rgb_image image;
    pc_render_screen(&image);
    return pc_png_write_rgb(path, image);
}
