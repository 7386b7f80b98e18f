// The monkey test of the editor: long random sessions on the headless
// machine, under the sanitizers in the sanitizer builds. A session is a
// script of random keys (every code 0-255, the extended keys, the command
// keys), typed answers (numbers in and out of range, empty lines, words,
// file names of good, damaged and missing fonts and pictures, folders, a
// FIFO, links, names too long), mouse motion over every region and off the
// screen, presses, releases and drags. The editor runs its own loop of
// DRAW_SCREEN and GET_TASK, and after every task the monkey checks what a
// user relies on:
//   - F and FONT hold equal fonts, and BIOS still holds the built-in font;
//   - C_CHAR names a character of F (0 when F has none);
//   - the cursor lies in 0-320 x 0-200, the colours in 0-255;
//   - the far heap holds the three fonts' blocks and nothing more;
//   - every file that changed is a font that loads back equal to FONT;
//   - undo and then redo give back the same font;
//   - a task that ends the editor with unsaved changes asked about them;
//   - a terminate signal (SIGTERM or SIGHUP, once or twice, sent in some
//     sessions at a task of the seed's choosing) ends the editor with 0 and,
//     with unsaved changes, leaves a recovery file that holds the same bytes
//     as a save of the work at that moment.
// The question about unsaved changes is answered S, G and Esc about
// equally often; some events copy a glyph and paste it into fonts of the
// other depth and back. Run as root, the monkey gives a tenth of its events
// to a run of its own as the user nobody (setpriv), where permissions refuse.
// Each session ends with a tail of input that brings the editor back from
// any dialog and quits; a session that runs out of input first is a fault.
//
// A fault prints the master seed, the session and its seed, the check that
// failed and the session's script, which is also written to a file:
//   kvx_monkey --replay FILE        runs that script again, same files
//   kvx_monkey --seed S --session N runs session N of seed S alone
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kvx_guides.h"
#include "kvx_record.h"
#include "KVXMAKER.h"
#include "editor_commands.h"
#include "editor_tools.h"
#include "headless_host.h"
#include "hostile_support.h"
#include "pc_console.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_memory.h"
#include "pc_mouse.h"
#include "pc_session.h"
#include "pc_video.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define KVX_MONKEY_DEATH_CALLBACK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KVX_MONKEY_DEATH_CALLBACK 1
#endif
#ifdef KVX_MONKEY_DEATH_CALLBACK
#include <sanitizer/common_interface_defs.h>
#endif

namespace fs = std::filesystem;

namespace {

// ---- Options and the session being run ------------------------------------

struct options {
    uint64_t seed = 1;
    uint64_t events = 10000;  // random events to hand over in all
    int64_t only_session = -1;
    std::string replay;
    std::string share;  // naples.kvx, kvxfont.pcx, conclude.txt
    std::string data;   // this folder: seeds/ and bad/
    std::string fault_dir = ".";
    bool keep_script = false;
    bool as_user = false;  // the run as nobody that a root run makes
};

options opt;
std::string work_dir;  // the editor's current folder
std::string script_file;
uint64_t session_number = 0, session_seed = 0;
std::string session_text;  // the script in the headless text format
uint64_t tasks = 0;
uint64_t saves_checked = 0;   // changed files loaded back and compared
uint64_t limited_sessions = 0, ended_sessions = 0;
uint64_t signalled_sessions = 0, recoveries_checked = 0, recoveries_too_large = 0;
// How the scripts answer the question about unsaved changes (S, G, Esc)
// and how many times the question stood on the screen.
uint64_t answers_typed[3] = {0, 0, 0};
uint64_t questions_seen = 0;
uint64_t answers_given[3] = {0, 0, 0};  // the keys the question took
uint64_t depth_pastes_typed = 0;

// The program ended through dos::exit (no picture buffer) or the host's
// close: the status, thrown from the host's shutdown.
struct program_ended {
    int status;
};

void print_replay_hint() {
    std::fprintf(stderr,
                 "monkey: master seed %" PRIu64 ", session %" PRIu64 ", session seed %" PRIu64
                 ", after task %" PRIu64 "\nmonkey: the script is in %s\n"
                 "monkey: replay with: kvx_monkey --replay %s\n",
                 opt.seed, session_number, session_seed, tasks, script_file.c_str(),
                 script_file.c_str());
}

#ifdef KVX_MONKEY_DEATH_CALLBACK
void on_sanitizer_death() {
    std::fprintf(stderr, "monkey: a sanitizer stopped the editor\n");
    print_replay_hint();
}
#endif

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "monkey: FAULT: %s\n", what.c_str());
    print_replay_hint();
    std::fprintf(stderr, "---- script ----\n%s---- end of script ----\n", session_text.c_str());
    std::exit(1);
}

// ---- The files a session can name -----------------------------------------

// Names the scripts type, in groups; the files behind them are made afresh
// for every session.
std::vector<std::string> font_names, picture_names, other_names;
// Fonts of each depth that load in any session (the paste between depths).
const char* const one_bit_fonts[] = {"rom.kvx", "link.kvx"};
const char* const eight_bit_fonts[] = {"eight.kvx", "big.kvx"};

// Signature of every regular file in the work folder, to see which changed.
struct file_sig {
    uint64_t ino, size;
    int64_t mtime_ns;
    bool operator!=(const file_sig& o) const {
        return ino != o.ino || size != o.size || mtime_ns != o.mtime_ns;
    }
};
std::map<std::string, file_sig> files_seen;

// The files the editor said it exported (X) since the last check: the
// status names each while the export's last screen waits for a key.
std::vector<std::string> exported_names;
// An export that failed ("Not exported: NAME: why") may have written some
// of its files (a BMFont's pages before its descriptor): the monkey counts
// what it left and says so at the end, as a finding of the export's.
std::vector<std::string> failed_export_names;
uint64_t failed_export_leftovers = 0;
void note_an_export() {
    const std::string& said = editor_last_message();
    if (said.rfind("Not exported: ", 0) == 0) {
        const std::string name = said.substr(14, said.find(": ", 14) - 14);
        const std::string file = name.substr(name.rfind('/') + 1);
        if (std::find(failed_export_names.begin(), failed_export_names.end(), file) == failed_export_names.end())
            failed_export_names.push_back(file);
        return;
    }
    if (said.rfind("Exported ", 0) != 0) return;
    const size_t end = said.rfind(" (");
    const std::string name = said.substr(9, end == std::string::npos || end < 9 ? std::string::npos : end - 9);
    const std::string file = name.substr(name.rfind('/') + 1);  // npos + 1: the whole name
    if (std::find(exported_names.begin(), exported_names.end(), file) == exported_names.end())
        exported_names.push_back(file);
}

// NAME.guides: the guides of the font NAME, written beside it.
bool is_guides_file(const std::string& path) {
    static const std::string suffix = ".guides";
    return path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool written_by_export(const std::string& path) {
    const std::string file = path.substr(path.rfind('/') + 1);
    for (const std::string& name : failed_export_names) {
        const std::string stem = name.substr(0, name.rfind('.'));
        // Pages only: the file a failed export was to replace must not
        // have changed, and is checked as any other.
        if (file != name && (file.rfind(stem + "_", 0) == 0 || file.rfind(name + "_", 0) == 0)) {
            std::fprintf(stderr, "monkey: note: a failed export of %s left %s\n", name.c_str(), file.c_str());
            ++failed_export_leftovers;
            return true;
        }
    }
    for (const std::string& name : exported_names) {
        const std::string stem = name.substr(0, name.rfind('.'));
        // Its pages: the name without its ending, or the whole name
        // when that ending is not the format's own, then _N.
        if (file == name || file.rfind(stem + "_", 0) == 0 || file.rfind(name + "_", 0) == 0) return true;
    }
    return false;
}

std::map<std::string, file_sig> scan_files() {
    std::map<std::string, file_sig> now;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(work_dir, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        struct stat st;
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        now[it->path().string()] = {uint64_t(st.st_ino), uint64_t(st.st_size),
                                    int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    return now;
}

void copy_file(const std::string& from, const std::string& to) {
    const std::vector<uint8_t> bytes = hostile_read(from);
    if (bytes.empty() && !fs::exists(from)) return;  // share file not built: the name stays missing
    hostile_write(to, bytes.data(), bytes.size());
}

void save_font_file(const std::string& name, const KVX_Font& font) {
    Lettra l(nullptr);
    KVX_Font copy = font;
    l.Create(&copy);
    if (l.Save(name.c_str()) != 1) fault("cannot make the fixture " + name);
}

// A picture of horizontal bands, run-length encoded, with a grey palette.
std::vector<uint8_t> band_picture(uint8_t first) {
    std::vector<uint8_t> p(128, 0);
    p[0] = 10, p[1] = 5, p[2] = 1, p[3] = 8, p[8] = 0x3F, p[9] = 1, p[10] = 199, p[65] = 1, p[66] = 64, p[67] = 1;
    for (int y = 0; y < 200; ++y) {
        const uint8_t v = static_cast<uint8_t>(first + y / 8);
        for (int x = 0; x < 320; x += 40) p.insert(p.end(), {uint8_t(192 + 40), uint8_t(v + x / 40 * 9)});
    }
    p.push_back(12);
    for (int i = 0; i < 768; ++i) p.push_back(static_cast<uint8_t>(i / 3));
    return p;
}

// Makes the session's files in an emptied work folder.
void make_files(std::mt19937_64& rng) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(work_dir, ec)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(entry.path(), ec);
    }
    font_names.clear();
    picture_names.clear();
    other_names.clear();

    // Fonts of the project's own making, good and damaged.
    for (const char* sub : {"seeds/font", "bad"}) {
        for (const auto& entry : fs::directory_iterator(opt.data + "/" + sub, ec)) {
            const std::string name = entry.path().filename().string();
            copy_file(entry.path().string(), work_dir + "/" + name);
            (name.size() > 4 && name.compare(name.size() - 4, 4, ".pcx") == 0 ? picture_names : font_names)
                .push_back(name);
        }
    }
    for (const auto& entry : fs::directory_iterator(opt.data + "/seeds/pcx", ec)) {
        copy_file(entry.path().string(), work_dir + "/" + entry.path().filename().string());
        picture_names.push_back(entry.path().filename().string());
    }
    Lettra built_in(nullptr);
    save_font_file(work_dir + "/rom.kvx", built_in.font);
    Lettra eight(nullptr);
    eight.Load(nullptr, 8, 0x0F01);
    KVX_Font wide = eight.font;
    std::vector<uint8_t> advances(256);
    for (int i = 0; i < 256; ++i) advances[i] = static_cast<uint8_t>(i % 11);
    std::vector<RGB_color_typ> colours(16);
    for (int i = 0; i < 16; ++i) colours[i] = {uint8_t(i * 4), uint8_t(63 - i), uint8_t(i)};
    wide.k.kern = Font_Defined_Space;
    wide.k.kern_string = advances.data();
    wide.palette = {16, 248, colours.data()};
    save_font_file(work_dir + "/eight.kvx", wide);
    // The largest 8-bit 16x16 font the format holds: 127 glyphs.
    std::vector<uint8_t> big_block(32513);
    for (size_t i = 0; i < big_block.size(); ++i) big_block[i] = static_cast<uint8_t>(i * 7 + i / 256);
    KVX_Font big{};
    big.h = {3, 16, 16, 8, 127, 0};
    big.k.kern = Normal_Space;
    big.character = big_block.data();
    save_font_file(work_dir + "/big.kvx", big);
    font_names.insert(font_names.end(), {"rom.kvx", "eight.kvx", "big.kvx"});
    copy_file(opt.share + "/naples.kvx", work_dir + "/naples.kvx");
    font_names.push_back("naples.kvx");

    // The import's default picture: there in most sessions.
    if (rng() % 4 != 0) copy_file(opt.share + "/kvxfont.pcx", work_dir + "/kvxfont.pcx");
    picture_names.push_back("kvxfont.pcx");
    const std::vector<uint8_t> bands = band_picture(static_cast<uint8_t>(rng()));
    hostile_write(work_dir + "/bands.pcx", bands.data(), bands.size());
    std::vector<uint8_t> junk(rng() % 9000);
    for (auto& b : junk) b = static_cast<uint8_t>(rng());
    hostile_write(work_dir + "/junk.pcx", junk.data(), junk.size());
    hostile_write(work_dir + "/junk.kvx", junk.data(), junk.size() % 600);
    picture_names.insert(picture_names.end(), {"bands.pcx", "junk.pcx"});
    font_names.push_back("junk.kvx");
    copy_file(opt.share + "/conclude.txt", work_dir + "/conclude.txt");

    // Names that are no good file: missing, folders, a FIFO, links, a device,
    // a locked folder, names too long for the host.
    fs::create_directory(work_dir + "/folder", ec);
    fs::create_directory(work_dir + "/locked", ec);
    save_font_file(work_dir + "/locked/inside.kvx", built_in.font);
    fs::permissions(work_dir + "/locked", fs::perms::owner_read | fs::perms::owner_exec, ec);
    ::mkfifo((work_dir + "/fifo").c_str(), 0600);
    fs::create_symlink("rom.kvx", work_dir + "/link.kvx", ec);
    fs::create_symlink("nowhere/gone.kvx", work_dir + "/dangling.kvx", ec);
    other_names = {"missing.kvx", "missing.pcx", "folder",      "folder/new.kvx", "fifo",
                   "link.kvx",    "dangling.kvx", "locked",     "locked/inside.kvx",
                   "locked/new.kvx", "/dev/null", "/dev/full",  "nowhere/x.kvx", "out.kvx",
                   "out.kvx",     "saved.kvx",   "SAVED.KVX",   "a b.kvx",    std::string(300, 'n'),
                   std::string(5000, 'x'), "./rom.kvx", "rom.kvx/", ".", ".."};
    files_seen = scan_files();
}

// ---- Random scripts ------------------------------------------------------------

// The script in memory and as text, event by event, so that a fault can be
// replayed exactly (typed answers use printable characters only).
struct session_script {
    headless_script script;
    std::ostringstream text;

    void key(uint8_t c) {
        script.key(c);
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", c);  // "key 7" would be the character 7
        text << "key " << hex << "\n";
    }
    void extended(uint8_t scan) {  // two events, the 0 and the scan code, as the text has them
        key(0);
        key(scan);
    }
    void line(const std::string& s) {
        script.line(s);
        text << "line " << s << "\n";
    }
    void typed(const std::string& s) {
        script.text(s);
        text << "text " << s << "\n";
    }
    void move(int dx, int dy) {
        script.move(dx, dy);
        text << "move " << dx << " " << dy << "\n";
    }
    void press(uint16_t b) {
        script.press(b);
        text << "press " << button_name(b) << "\n";
    }
    void release(uint16_t b) {
        script.release(b);
        text << "release " << button_name(b) << "\n";
    }
    void idle(int n) {
        script.idle(n);
        text << "idle " << n << "\n";
    }
    void close() {
        script.close();
        text << "close\n";
        ++closes;
    }
    int closes = 0;
    static const char* button_name(uint16_t b) {
        return b == pc_mouse_left ? "left" : b == pc_mouse_right ? "right" : "middle";
    }
};

// The keys of the command table but quit (the session's end is the
// monkey's), undo twice over; then the extended keys: the table's and
// other function and cursor keys, which are none.
std::vector<uint8_t> table_codes() {
    std::vector<uint8_t> codes;
    for (size_t i = 0; i < editor_command_count; ++i) {
        const editor_command& c = editor_command_table[i];
        if (std::strcmp(c.name, "quit") == 0) continue;
        for (const char* k = c.codes; *k != '\0'; ++k) codes.push_back(static_cast<uint8_t>(*k));
    }
    codes.push_back(editor_key_undo);
    return codes;
}
std::vector<uint8_t> table_scans() {
    std::vector<uint8_t> scans = {pc_scan::f2,   pc_scan::f3,     pc_scan::f4,   pc_scan::f5, pc_scan::f6,
                                  pc_scan::f7,   pc_scan::f8,     pc_scan::f9,   pc_scan::f10, pc_scan::f11,
                                  pc_scan::f12,  pc_scan::left,   pc_scan::center, pc_scan::right,
                                  pc_scan::ins};
    for (size_t i = 0; i < editor_command_count; ++i) {
        if (editor_command_table[i].scan != 0) scans.push_back(editor_command_table[i].scan);
    }
    return scans;
}
const std::vector<uint8_t> command_keys = table_codes();
const std::vector<uint8_t> extended_codes = table_scans();
const char* const typed_numbers[] = {
    "0",     "1",      "2",     "3",      "4",     "5",        "7",           "8",
    "9",     "10",     "16",    "31",     "32",    "95",       "96",          "127",
    "128",   "255",    "256",   "300",    "-1",    "-8",       "-300",        "32767",
    "32768", "-32768", "-32769", "65535", "65536", "99999999999", "-99999999999", "+12",
    " 42",   "12abc",  "0x10",  "1e3",    "8 8 1 96 0 4 16 32",   "16 16 8 127 0 1 0 0"};
const char* const typed_words[] = {"",      " ",     "abc",   "hello world", "q",   "Q!",
                                   "~~~~",  "%s%n%d", "\\",  "The quick brown fox jumps over the lazy dog"};

template <typename T, size_t N>
const T& pick(std::mt19937_64& rng, const T (&items)[N]) {
    return items[rng() % N];
}
template <typename T>
const T& pick(std::mt19937_64& rng, const std::vector<T>& items) {
    return items[rng() % items.size()];
}

int between(std::mt19937_64& rng, int low, int high) {
    return low + static_cast<int>(rng() % uint64_t(high - low + 1));
}

// To a point of the screen from anywhere: far up-left (the cursor stops at
// 0, 0), then there.
void move_to(session_script& s, int x, int y) {
    s.move(-4000, -4000);
    s.move(x, y);
}

// A point in one of the screen's regions, or off it.
void random_place(std::mt19937_64& rng, int* x, int* y) {
    switch (rng() % 8) {
        case 0: *x = between(rng, 0, 60), *y = between(rng, 0, 60); break;     // a small grid
        case 1: *x = between(rng, 0, 145), *y = between(rng, 0, 145); break;   // the paint square
        case 2: *x = between(rng, 147, 226), *y = between(rng, 1, 80); break;  // the picker
        case 3: *x = between(rng, 229, 319), *y = between(rng, 0, 69); break;  // buttons but Quit
        case 4: *x = between(rng, 226, 322), *y = between(rng, 79, 200); break;
        case 5: *x = between(rng, 0, 320), *y = between(rng, 146, 200); break;
        case 6: *x = between(rng, 300, 400), *y = between(rng, 180, 300); break;  // off the screen
        default: *x = between(rng, 0, 320), *y = between(rng, 0, 200); break;
    }
}

void random_answer(std::mt19937_64& rng, session_script& s) {
    switch (rng() % 6) {
        case 0:
        case 1: s.line(pick(rng, typed_numbers)); break;
        case 2: s.line(pick(rng, typed_words)); break;
        case 3: s.line(pick(rng, font_names)); break;
        case 4: s.line(pick(rng, picture_names)); break;
        default: s.line(pick(rng, other_names)); break;
    }
}

// An answer to the question that unsaved changes bring, S, G and Esc in
// turn at random, then a Backspace: where no question came, the letter went
// to the file name that the command asks for next and is taken back.
void answer_question(std::mt19937_64& rng, session_script& s) {
    const int which = static_cast<int>(rng() % 3);
    ++answers_typed[which];
    if (which == 0) {
        s.key(rng() % 2 ? 's' : 'S');
        s.key(8);
        random_answer(rng, s);  // the name to save under
        if (rng() % 2) s.key('y');  // a replace question
    } else if (which == 1) {
        s.key(rng() % 2 ? 'g' : 'G');
        s.key(8);
    } else {
        s.key(27);
    }
}

// L of a font of one depth: with unsaved changes, the question answered
// first Esc (back to the editor) or S (saved as paste.kvx) in two of
// three, then G for the L that loads.
void load_font_of(std::mt19937_64& rng, session_script& s, bool eight_bit) {
    switch (rng() % 3) {
        case 0: s.key('l'), s.key(27); break;
        case 1: s.key('l'), s.key('s'), s.key(8), s.line("paste.kvx"); break;
        default: break;
    }
    s.key('l');
    s.key('g');
    s.key(8);
    s.line(eight_bit ? pick(rng, eight_bit_fonts) : pick(rng, one_bit_fonts));
}

// A glyph copied and pasted into a font of the other depth and back again:
// copy, L of one depth, paste, copy, L of the other, paste, copy, L of the
// first, paste; on characters picked at random.
void paste_between_depths(std::mt19937_64& rng, session_script& s) {
    bool eight_bit = rng() % 2 != 0;
    for (int round = 0; round < 3; ++round) {
        s.key(editor_key_copy);
        load_font_of(rng, s, eight_bit);
        for (int i = between(rng, 0, 3); i > 0; --i) s.extended(rng() % 2 ? pc_scan::right : pc_scan::left);
        s.key(editor_key_paste);
        eight_bit = !eight_bit;
    }
    depth_pastes_typed += 2;
}

// One random event (a drag or an absolute move is a few).
void random_event(std::mt19937_64& rng, session_script& s) {
    const int r = static_cast<int>(rng() % 100);
    if (r < 17) {
        s.key(static_cast<uint8_t>(rng()));
    } else if (r < 23) {
        s.extended(rng() % 4 == 0 ? static_cast<uint8_t>(rng()) : pick(rng, extended_codes));
    } else if (r < 42) {
        const uint8_t c = command_keys[rng() % command_keys.size()];
        s.key(c);
        if (c != 0 && std::strchr("lLnNdD", c) != nullptr) answer_question(rng, s);
    } else if (r < 55) {
        random_answer(rng, s);
    } else if (r < 58) {
        s.typed(rng() % 2 ? pick(rng, typed_numbers) : pick(rng, typed_words));
    } else if (r < 66) {
        const int scale = pick(rng, {1, 4, 30, 400, 40000});
        s.move(between(rng, -scale, scale), between(rng, -scale, scale));
    } else if (r < 74) {
        int x, y;
        random_place(rng, &x, &y);
        move_to(s, x, y);
    } else if (r < 86) {
        const uint16_t b = pick(rng, {pc_mouse_left, pc_mouse_left, pc_mouse_right, pc_mouse_middle});
        switch (rng() % 4) {
            case 0: s.press(b); break;
            case 1: s.release(b); break;
            case 2: s.press(b), s.release(b); break;
            default: {  // a drag
                s.press(b);
                for (int i = between(rng, 1, 12); i > 0; --i) s.move(between(rng, -9, 9), between(rng, -9, 9));
                s.release(b);
            }
        }
    } else if (r < 90) {
        s.idle(between(rng, 1, 40));
    } else if (r < 91) {
        // A whole sheet: the import, a place for the box, the sheet key, its answers.
        s.key('f');
        random_answer(rng, s);
        int x, y;
        random_place(rng, &x, &y);
        move_to(s, x, y);
        s.key(rng() % 2 ? 'a' : 'A');
        for (int i = 0; i < 3; ++i) s.line(rng() % 3 ? pick(rng, typed_numbers) : "");  // gap, across, count
    } else if (r < 92 && rng() % 40 == 0) {
        s.close();  // the window's close button
        if (rng() % 2) answer_question(rng, s);
    } else if (r < 92) {
        if (rng() % 2) paste_between_depths(rng, s);
    } else if (r < 93) {
        // The font test and, for a font with an advance table, its width
        // editor: its keys, then Return.
        s.key(rng() % 2 ? 't' : 'T');
        random_answer(rng, s);
        for (int i = between(rng, 0, 24); i > 0; --i) s.key(static_cast<uint8_t>("+=-_<>,.x0"[rng() % 10]));
        s.key(13);
    } else {
        // A command and its answers, typed ahead.
        const char c = "sSlLfFpPgGdDnNtT"[rng() % 16];
        s.key(static_cast<uint8_t>(c));
        if (std::strchr("lLnNdD", c) != nullptr) answer_question(rng, s);
        for (int i = between(rng, 1, 8); i > 0; --i) random_answer(rng, s);
    }
}

// Gets the editor back to its loop from wherever the random part left it
// and quits: buttons up, a click in a place with no command (which ends a
// capture box), answers that every question takes, Return for every wait,
// Esc for a yes-or-no question, then Q and G (go on without saving) for
// the question that unsaved changes bring (the first Q answered otherwise
// in some sessions).
void quit_tail(std::mt19937_64& rng, session_script& s) {
    // First a quit that Esc takes back (when the question comes), then one
    // that S saves under a new name in half the sessions; the G of the
    // rounds below answers the rest.
    s.key('q');
    s.key(27);
    if (rng() % 2) s.key('q'), s.key('s'), s.key(8), s.line("tail.kvx");
    for (int round = 0; round < 25; ++round) {
        s.release(pc_mouse_left);
        s.release(pc_mouse_right);
        s.release(pc_mouse_middle);
        move_to(s, 160, 190);
        s.press(pc_mouse_left);
        s.release(pc_mouse_left);
        for (int i = 0; i < 12; ++i) s.line("1");
        s.key(27);  // leaves the character map of a font without characters
        s.key('q');
        s.key('g');
    }
}

// ---- The checks after every task --------------------------------------------------

uint32_t block_bytes(const KVX_Font& f, uint32_t* blocks) {
    uint32_t n = 0;
    if (f.k.kern_string != nullptr) n += uint32_t(f.h.character_num), ++*blocks;
    if (f.character != nullptr) n += uint32_t(kvx_glyph_block_bytes(f.h)), ++*blocks;
    if (f.palette.color != nullptr) n += 3u * f.palette.color_num, ++*blocks;
    return n;
}

// Far-heap blocks of a run that the program's end left behind (a close
// in the middle of a dialog): a real program ends there and the machine
// takes them back; here the next sessions count them as held.
uint32_t abandoned_bytes = 0, abandoned_blocks = 0;
bool ended_in_the_middle = false;

// The built-in font as BIOS must go on holding it; made before any session,
// so that every session starts with the same free memory.
Lettra rom(nullptr);

// Whether a changed file must hold FONT as it is now: after every task,
// but not when a whole run of MAIN is checked at its end only (the font
// may have changed after it was saved).
bool saved_is_current = true;

// FONT as the last check saw it, with the screen colours of its range as a
// save takes them, held outside the far heap: a save through the question
// that unsaved changes bring (before N, D, L or quitting) writes that font,
// and the task then goes on to replace it.
struct font_copy {
    KVX_Font f{};
    std::vector<uint8_t> kern, glyphs;
    std::vector<RGB_color_typ> colours;
    void take(const KVX_Font& from) {
        f = from;
        kern.assign(from.k.kern_string, from.k.kern_string + (from.k.kern_string ? kvx_kern_block_bytes(from) : 0));
        glyphs.assign(from.character, from.character + (from.character ? kvx_glyph_block_bytes(from.h) : 0));
        colours.assign(from.palette.color, from.palette.color + (from.palette.color ? from.palette.color_num : 0));
        f.k.kern_string = kern.empty() ? nullptr : kern.data();
        f.character = glyphs.empty() ? nullptr : glyphs.data();
        f.palette.color = colours.empty() ? nullptr : colours.data();
        for (size_t i = 0; i < colours.size(); ++i) {
            GET_PALETTE_REGISTER(static_cast<int16_t>((from.palette.color_offset + i) % 256), &colours[i]);
        }
    }
};
font_copy font_at_last_check;

void check_editor(const char* when) {
    auto broken = [&](const std::string& what) { fault(std::string(what) + " (" + when + ")"); };
    const std::string same = hostile_font_difference(F, FONT.font);
    if (!same.empty()) {
        char detail[200];
        std::snprintf(detail, sizeof detail, "; F %dx%d %d-bit %d glyphs, FONT %dx%d %d-bit %d glyphs, %u bytes free",
                      F.h.width, F.h.height, F.h.bits_per_pixel, F.h.character_num, FONT.font.h.width,
                      FONT.font.h.height, FONT.font.h.bits_per_pixel, FONT.font.h.character_num,
                      unsigned(farcoreleft()));
        broken("F and FONT hold different fonts: " + same + detail);
    }
    if (F.character == nullptr) broken("F holds no glyph block");
    const std::string bios = hostile_font_difference(BIOS.font, rom.font);
    if (!bios.empty()) broken("BIOS no longer holds the built-in font: " + bios);
    const int n = F.h.character_num;
    if (n <= 0 ? C_CHAR != 0 : (C_CHAR < 0 || C_CHAR >= n))
        broken("C_CHAR " + std::to_string(C_CHAR) + " of a font of " + std::to_string(n));
    if (CURS_X < 0 || CURS_X > 320 || CURS_Y < 0 || CURS_Y > 200)
        broken("the cursor at " + std::to_string(CURS_X) + ", " + std::to_string(CURS_Y));
    if (FORECOLOR > 255 || BACKCOLOR > 255) broken("a colour index past 255");
    if (REDRAW != 0 && REDRAW != 1) broken("REDRAW " + std::to_string(REDRAW));
    if (DONE == 0 && pc_video_mode() != 0x13) broken("the editing screen is not in mode 13h");

    uint32_t blocks = 0;
    uint32_t bytes = block_bytes(F, &blocks) + block_bytes(FONT.font, &blocks) +
                     block_bytes(BIOS.font, &blocks) + block_bytes(rom.font, &blocks);  // and the monkey's own
    if (DOUBLE_BUFFER != nullptr) bytes += 64001, ++blocks;
    bytes += abandoned_bytes, blocks += abandoned_blocks;
    if (pc_memory_bytes_in_use() != bytes || pc_memory_blocks_in_use() != blocks)
        broken("the far heap holds " + std::to_string(pc_memory_bytes_in_use()) + " bytes in " +
               std::to_string(pc_memory_blocks_in_use()) + " blocks; the fonts hold " +
               std::to_string(bytes) + " in " + std::to_string(blocks));

    // Every file that changed was written by a save: it must hold FONT. The
    // monkey reads it back with memory of its own, not the session's. An
    // export (X) writes another format: its file and those beside it that
    // start with its name (a BMFont's pages) are no .kvx fonts.
    const uint32_t session_free = farcoreleft();
    pc_memory_set_free(pc_memory_budget);
    note_an_export();  // also one whose last screen took a key typed ahead
    auto now = scan_files();
    for (const auto& [path, sig] : now) {
        auto before = files_seen.find(path);
        if (before != files_seen.end() && !(before->second != sig)) continue;
        if (written_by_export(path)) continue;
        if (is_guides_file(path)) {
            // The guides beside a font (F4 and its kin): the editor's own
            // text of at least one guide.
            const std::vector<uint8_t> bytes = hostile_read(path);
            const std::string text(bytes.begin(), bytes.end());
            const kvx_guides g = kvx_guides_parse(text);
            if (!kvx_guides_any(g) || kvx_guides_text(g) != text)
                broken("a guides file is not the editor's text of its guides: " + path);
            continue;
        }
        ++saves_checked;
        Lettra back(nullptr);
        if (back.Load(path.c_str(), 1, 15) != 1) broken("a file that changed does not load: " + path);
        const std::string saved = hostile_font_difference(back.font, FONT.font);
        // Saved through the question, the font is the one the last check
        // saw, with what the same pass painted before the key (its glyphs
        // may differ from that check's).
        const std::string last = hostile_font_difference(back.font, font_at_last_check.f);
        const bool saved_before_replaced = last.empty() || last == "glyph blocks differ";
        if (saved_is_current && !saved.empty() && !saved_before_replaced)
            broken("a saved file is not the font saved: " + path + ": " + saved);
    }
    for (const auto& [path, sig] : files_seen) {
        // A font's guides file goes when its last guide is cleared.
        if (now.find(path) == now.end() && !is_guides_file(path)) broken("a file vanished: " + path);
    }
    files_seen = std::move(now);
    exported_names.clear();
    failed_export_names.clear();
    font_at_last_check.take(FONT.font);
    pc_memory_set_free(session_free);

    // Undo and then redo give back the font as it is (a stroke under way is
    // not a step yet). The two leave C_CHAR and the palette registers as
    // they were, so the session goes on as if they had not run; they run
    // with the whole heap (a short one could take the undone state but
    // not the redone one back), and the session then has what it had.
    if (DONE == 0 && !editor_stroke_open()) {
        pc_memory_set_free(pc_memory_budget);
        const std::vector<uint8_t> glyphs(F.character, F.character + kvx_glyph_block_bytes(F.h));
        const std::vector<uint8_t> advances(F.k.kern_string, F.k.kern_string + kvx_kern_block_bytes(F));
        const std::vector<RGB_color_typ> colours(F.palette.color, F.palette.color + F.palette.color_num);
        KVX_Font before = F;
        before.character = const_cast<uint8_t*>(glyphs.data());
        before.k.kern_string = advances.empty() ? nullptr : const_cast<uint8_t*>(advances.data());
        before.palette.color = colours.empty() ? nullptr : const_cast<RGB_color_typ*>(colours.data());
        const int16_t c_char = C_CHAR;
        RGB_color_typ registers[256];
        SAVE_PALETTE(registers);
        const editor_history_result undone = editor_history_undo();
        if (undone == editor_history_done && editor_history_redo() != editor_history_done)
            broken("an undo could not be redone");
        const std::string back = hostile_font_difference(F, before);
        if (!back.empty()) broken("undo and redo did not give back the font: " + back);
        C_CHAR = c_char;
        RESTORE_PALETTE(registers);
        pc_memory_set_free(session_free);
    }
}

// ---- Sessions ------------------------------------------------------------------------

// The editor and the machine as at program start (the two fonts built, F
// empty, the globals at their first values).
void reset_editor() {
    headless_install(headless_script{});
    pc_key_clear();
    pc_mouse_reset();
    dos::clear_input();
    editor_reset();
    pc_session_reset();  // a terminate signal's end is over; editor_open hooks in again
    if (ended_in_the_middle) {
        DESTROY_RECTANGLE_CURSOR();  // a global store the next import would free
        uint32_t blocks = 0;
        uint32_t bytes = block_bytes(F, &blocks) + block_bytes(FONT.font, &blocks) +
                         block_bytes(BIOS.font, &blocks) + block_bytes(rom.font, &blocks);
        if (DOUBLE_BUFFER != nullptr) bytes += 64001, ++blocks;
        abandoned_bytes = pc_memory_bytes_in_use() - bytes;
        abandoned_blocks = pc_memory_blocks_in_use() - blocks;
        ended_in_the_middle = false;
    }
    bios_set_video_mode(3);
    std::memset(pc_vga_memory, 0, sizeof pc_vga_memory);
    pc_memory_set_free(pc_memory_budget - pc_memory_bytes_in_use());
}

void shutdown_throws(int status) { throw program_ended{status}; }

// Whether the question that unsaved changes bring stood on the text screen
// since this was last cleared: seen while the editor polled or waited for
// input, or still there after a task (answered from keys typed ahead, the
// question's screen is the last one the task showed before it ended).
bool asked_about_changes = false;
void (*machine_pump)(int) = nullptr;

bool question_on_text_screen() {
    static const char question[] = "The font has changes that are not saved.";
    for (const auto& row : pc_text_screen) {
        std::string text;
        for (const pc_text_cell& cell : row) text += static_cast<char>(cell.ch);
        if (text.find(question) != std::string::npos) return true;
    }
    return false;
}

bool question_was_on = false;
void pump_watching_for_the_question(int wait) {
    const bool on = pc_video_mode() == 0x03 && question_on_text_screen();
    if (on) asked_about_changes = true;
    if (on && !question_was_on) ++questions_seen;
    question_was_on = on;
    note_an_export();
    if (machine_pump == nullptr) return;
    if (!on || wait == 0 || pc_key_count() != 0) {
        machine_pump(wait);
        return;
    }
    // The question waits for a key: the one that comes is its answer
    // (looked at, and queued again as it was).
    machine_pump(wait);
    std::vector<uint8_t> queued;
    for (int c = pc_key_take(); c >= 0; c = pc_key_take()) queued.push_back(static_cast<uint8_t>(c));
    for (uint8_t c : queued) pc_key_push(c);
    if (queued.empty()) return;
    const uint8_t c = queued.front();
    if (c == 's' || c == 'S') ++answers_given[0];
    else if (c == 'g' || c == 'G') ++answers_given[1];
    else if (c == 27) ++answers_given[2];
}

// Session settings that come from its seed: in some sessions a limit on
// the size of the files written.
struct session_setup {
    rlim_t file_limit = RLIM_INFINITY;
    uint32_t free_bytes = 0;  // 0: the whole budget
    uint64_t signal_task = 0;  // the task before which a signal comes (0: none)
    int signal_number = 0;
    bool second_signal = false;  // another one right after it
};

// The terminate hook of signalled sessions: the work as a save would write
// it at that moment (the screen's colours), then the editor's own hook.
font_copy work_at_signal;
bool changed_at_signal = false;
bool signal_sent = false;
void terminate_hook_watched() {
    changed_at_signal = editor_font_changed();
    if (changed_at_signal) work_at_signal.take(F);
    editor_save_on_terminate();
}

// After the signal's end: with unsaved changes, the recovery file holds the
// bytes a save of the same work writes.
void check_recovery() {
    if (!changed_at_signal) return;
    // The save to compare with is made past the session's file-size limit;
    // a font larger than that limit cannot be written anywhere, as on a
    // full disk, and the editor says so.
    struct rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const struct rlimit unlimited = {limit.rlim_max, limit.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    const std::string expected = work_dir + "/../expected-save.kvx";
    pc_memory_set_free(pc_memory_budget);
    save_font_file(expected, work_at_signal.f);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::vector<uint8_t> want = hostile_read(expected);
    std::remove(expected.c_str());
    if (limit.rlim_cur != RLIM_INFINITY && want.size() > limit.rlim_cur) {
        ++recoveries_too_large;
        return;
    }
    const std::string recovered = pc_session_recovery_file();
    if (recovered.empty()) fault("a terminate signal with unsaved changes left no recovery file");
    const std::vector<uint8_t> got = hostile_read(recovered);
    if (got != want)
        fault("the recovery file " + recovered + " (" + std::to_string(got.size()) +
              " bytes) is not a save of the same work (" + std::to_string(want.size()) + " bytes)");
    ++recoveries_checked;
    std::remove(recovered.c_str());  // it may lie in the state or temporary folder
}

// Runs the editor on one script, checking after every task: MAIN's steps,
// with the checks between the iterations of its loop; some sessions run
// MAIN itself and are checked when it returns.
int closes_in_script = 0;

void run_editor(const headless_script& script, bool through_main, const session_setup& setup) {
    headless_options o;
    o.throw_on_exhausted = true;
    headless_install(script, o);
    static pc_host host;
    host = *pc_get_host();
    host.shutdown = shutdown_throws;
    machine_pump = host.pump;
    host.pump = pump_watching_for_the_question;
    pc_set_host(&host);
    saved_is_current = !through_main;
    signal_sent = false;
    changed_at_signal = false;
    try {
        if (through_main) {
            if (MAIN() != 0) fault("MAIN did not return 0");
            ++tasks;
        } else {
            INTRODUCTION();
            editor_open();
            pc_session_on_terminate(terminate_hook_watched);
            check_editor("at the start");
            for (uint64_t task = 1; DONE == 0; ++task) {
                if (task == setup.signal_task) {
                    signal_sent = true;
                    ++signalled_sessions;
                    std::raise(setup.signal_number);
                    if (setup.second_signal) std::raise(setup.signal_number == SIGTERM ? SIGHUP : SIGTERM);
                }
                asked_about_changes = false;
                editor_step();
                ++tasks;
                check_editor("after a task");
                if (DONE != 0 && editor_font_changed() && !asked_about_changes && !question_on_text_screen())
                    fault("the editor ended with unsaved changes and did not ask about them");
            }
            if (signal_sent) fault("a terminate signal did not end the editor");
            editor_close();
        }
        check_editor("after quitting");
    } catch (const headless_script_exhausted& e) {
        fault(std::string("the input ran out while the editor ") +
              (e.waiting_for_key ? "waited for a key" : "polled for input") +
              ": it did not get back to its loop and quit");
    } catch (const program_ended& e) {
        // Only a picture buffer that cannot be had, the window's close
        // button when the editor lets the machine end it, or a terminate
        // signal may end the program.
        if (signal_sent) {
            if (e.status != 0) fault("a terminate signal ended the editor with status " + std::to_string(e.status));
            check_recovery();
        }
        const bool closed = e.status == 0 && (closes_in_script > 0 || signal_sent);
        if (!closed && (e.status != 1 || farcoreleft() >= 64001))
            fault("the program ended with status " + std::to_string(e.status));
        ended_in_the_middle = true;
        ++ended_sessions;
    }
}

session_setup setup_for(uint64_t seed) {
    std::mt19937_64 rng(seed ^ 0x5e7u);
    session_setup s;
    if (rng() % 6 == 0) s.file_limit = 512 + rng() % 20000;
    if (std::getenv("KVX_MONKEY_LOW_MEMORY") != nullptr && rng() % 3 == 0) s.free_bytes = 4000 + rng() % 196000;
    if (rng() % 5 == 0) {
        s.signal_task = 1 + rng() % 60;
        s.signal_number = rng() % 2 ? SIGTERM : SIGHUP;
        s.second_signal = rng() % 3 == 0;
    }
    return s;
}

// Runs one session: its files, its script (from the seed or given), the run.
uint64_t run_session(uint64_t seed, const headless_script* given, const std::string& given_text) {
    session_seed = seed;
    std::mt19937_64 rng(seed);
    reset_editor();
    make_files(rng);
    session_script s;
    uint64_t random_events = 0;
    if (given != nullptr) {
        s.script = *given;
        s.text << given_text;
        random_events = given->events().size();
    } else {
        s.key(' ');  // the opening screen
        const int length = between(rng, 30, 1500);
        for (int i = 0; i < length; ++i) random_event(rng, s);
        random_events = s.script.events().size();
        quit_tail(rng, s);
    }
    std::ostringstream text;
    text << "# kvx_monkey session: master seed " << opt.seed << ", session " << session_number
         << "\n# session-seed " << seed << "\n" << s.text.str();
    session_text = text.str();
    hostile_write(script_file, session_text.data(), session_text.size());

    const session_setup setup = setup_for(seed);
    struct rlimit old_limit;
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    if (setup.file_limit != RLIM_INFINITY) {
        ++limited_sessions;
        struct rlimit limit = {setup.file_limit, old_limit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (setup.free_bytes != 0) pc_memory_set_free(setup.free_bytes);
    const int through_main = seed % 8 == 0;
    closes_in_script = 0;
    for (const headless_event& e : s.script.events()) closes_in_script += e.kind == headless_event::close;
    run_editor(s.script, through_main, setup);

    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    const uint64_t left = headless_events_left();
    const uint64_t used = s.script.events().size() - left;
    return used < random_events ? used : random_events;
}

uint64_t seed_of_session(uint64_t master, uint64_t n) {
    uint64_t z = master * 0x9E3779B97F4A7C15ull + n + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void usage() {
    std::puts(
        "usage: kvx_monkey [--seed S] [--events N] [--session N] [--replay FILE]\n"
        "                  [--share DIR] [--data DIR] [--fault-dir DIR]\n"
        "  --seed S       master seed (1); session n runs on a seed made from S and n\n"
        "  --events N     random events to hand over in all (10000)\n"
        "  --session N    run only session N of the master seed\n"
        "  --replay FILE  run the script in FILE (as a fault wrote it) once\n"
        "  --share DIR    the build's share folder (naples.kvx, kvxfont.pcx, conclude.txt)\n"
        "  --data DIR     the folder of this test's seeds/ and bad/ (the source folder)\n"
        "  --fault-dir D  where a failing session's script is written (.)\n"
        "  --keep-script  keep the last session's script there even without a fault\n"
        "  --as-user      (given by a root run to its run as nobody: no such run again)\n"
        "Run as root, a tenth of the events go to a run as the user nobody (65534),\n"
        "through setpriv, on the seed S + 1000000.");
}

// The run as nobody (uid and gid 65534, no groups) of a root run: locked
// folders and other users' files refuse it as they refuse a user. Its
// files, settings and state are in a folder of its own; a fault's script is
// copied to the fault folder. 0 when it passed or could not be run.
int run_as_nobody(uint64_t events, const char* program) {
    const uid_t nobody = 65534;
    if (std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null") != 0) {
        std::printf("monkey: no run as nobody here (setpriv cannot change the user): skipped\n");
        return 0;
    }
    char folder[] = "/tmp/kvx-monkey-nobody-XXXXXX";
    if (::mkdtemp(folder) == nullptr || ::chown(folder, nobody, nobody) != 0) {
        std::printf("monkey: no folder for the run as nobody: skipped\n");
        return 0;
    }
    const std::string home = folder;
    const uint64_t seed = opt.seed + 1000000;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
        ::setenv("TMPDIR", home.c_str(), 1);
        ::setenv("KVX_HOSTILE_TMP", home.c_str(), 1);
        const std::string seed_text = std::to_string(seed), events_text = std::to_string(events);
        std::vector<std::string> args = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", program,
                                         "--as-user", "--seed", seed_text, "--events", events_text,
                                         "--data", opt.data, "--fault-dir", home};
        if (!opt.share.empty()) args.insert(args.end(), {"--share", opt.share});
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp("setpriv", argv.data());
        std::_Exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) status = -1;
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::error_code ec;
    if (!passed) {
        const std::string script = home + "/monkey-session-" + std::to_string(seed) + ".txt";
        fs::copy_file(script, opt.fault_dir + "/monkey-session-" + std::to_string(seed) + ".txt",
                      fs::copy_options::overwrite_existing, ec);
        std::fprintf(stderr, "monkey: FAULT in the run as nobody (seed %" PRIu64 "), status %d\n", seed, status);
    }
    fs::remove_all(home, ec);
    return passed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    opt.data = KVX_MONKEY_DATA_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--seed") opt.seed = std::strtoull(value().c_str(), nullptr, 0);
        else if (a == "--events") opt.events = std::strtoull(value().c_str(), nullptr, 0);
        else if (a == "--session") opt.only_session = std::strtoll(value().c_str(), nullptr, 0);
        else if (a == "--replay") opt.replay = value();
        else if (a == "--share") opt.share = value();
        else if (a == "--data") opt.data = value();
        else if (a == "--fault-dir") opt.fault_dir = value();
        else if (a == "--keep-script") opt.keep_script = true;
        else if (a == "--as-user") opt.as_user = true;
        else {
            usage();
            return a == "--help" ? 0 : 2;
        }
    }
    opt.fault_dir = fs::weakly_canonical(fs::absolute(opt.fault_dir)).string();
    opt.data = fs::absolute(opt.data).string();
    if (!opt.share.empty()) opt.share = fs::absolute(opt.share).string();
    if (!opt.replay.empty()) opt.replay = fs::absolute(opt.replay).string();
#ifdef KVX_MONKEY_DEATH_CALLBACK
    __sanitizer_set_death_callback(on_sanitizer_death);
#endif
    const std::string scratch = hostile_scratch_dir("monkey");
    work_dir = scratch + "/work";
    fs::create_directory(work_dir);
    if (::chdir(work_dir.c_str()) != 0) return 2;
    // The editor's end on a terminate signal, as the programs have it.
    pc_session_catch_signal(SIGTERM);
    pc_session_catch_signal(SIGHUP);
    const bool share_with_nobody = ::geteuid() == 0 && !opt.as_user && opt.replay.empty() && opt.only_session < 0;
    const uint64_t nobody_events = share_with_nobody ? opt.events / 10 : 0;
    opt.events -= nobody_events;

    uint64_t handed = 0, sessions = 0;
    if (!opt.replay.empty()) {
        std::ifstream in(opt.replay);
        std::stringstream text;
        text << in.rdbuf();
        headless_script script;
        std::string error;
        if (!in || !headless_script::parse(text.str(), &script, &error)) {
            std::fprintf(stderr, "monkey: cannot read %s %s\n", opt.replay.c_str(), error.c_str());
            return 2;
        }
        uint64_t seed = 0;
        const std::string all = text.str();
        const size_t at = all.find("# session-seed ");
        if (at != std::string::npos) seed = std::strtoull(all.c_str() + at + 15, nullptr, 10);
        script_file = opt.fault_dir + "/monkey-replayed.txt";
        // The script's first line comment is dropped by the parser; keep the text.
        std::string body = all.substr(all.find('\n', all.find("# session-seed ")) + 1);
        handed = run_session(seed, &script, body);
        sessions = 1;
    } else {
        // Named by the seed, so that monkeys run side by side keep their own.
        script_file = opt.fault_dir + "/monkey-session-" + std::to_string(opt.seed) + ".txt";
        for (uint64_t n = opt.only_session >= 0 ? uint64_t(opt.only_session) : 0;; ++n) {
            session_number = n;
            handed += run_session(seed_of_session(opt.seed, n), nullptr, "");
            ++sessions;
            if (opt.only_session >= 0 || handed >= opt.events) break;
        }
    }
    std::printf("monkey: seed %" PRIu64 "%s: %" PRIu64 " sessions (%" PRIu64 " with a file-size limit, %" PRIu64
                " ended by the program, %" PRIu64 " sent a terminate signal), %" PRIu64
                " random events handed over, %" PRIu64 " tasks checked, %" PRIu64
                " saved files loaded back, %" PRIu64 " recovery files compared with a save (%" PRIu64
                " fonts past the file-size limit); the question asked %" PRIu64
                " times, answered S %" PRIu64 ", G %" PRIu64 ", Esc %" PRIu64 " (typed for it S %" PRIu64 ", G %" PRIu64
                ", Esc %" PRIu64 "); %" PRIu64
                " pastes between depths typed; %" PRIu64 " files left by failed exports; no fault\n",
                opt.seed, opt.as_user ? " (as nobody)" : "", sessions, limited_sessions, ended_sessions,
                signalled_sessions, handed, tasks, saves_checked, recoveries_checked, recoveries_too_large, questions_seen,
                answers_given[0], answers_given[1], answers_given[2], answers_typed[0], answers_typed[1], answers_typed[2], depth_pastes_typed,
                failed_export_leftovers);
    if (!opt.keep_script) std::remove(script_file.c_str());
    std::error_code ec;
    fs::permissions(work_dir + "/locked", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(scratch, ec);
    if (::chdir("/") != 0) return 2;
    if (nobody_events > 0) return run_as_nobody(nobody_events, fs::canonical("/proc/self/exe").c_str());
    return 0;
}
