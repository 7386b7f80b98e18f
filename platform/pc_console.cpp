#include "pc_console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_video.h"

namespace {

// The cursor is the video's; the console moves it.
pc_text_cursor& cursor() { return *pc_video_cursor(); }

// The current attribute; back to 07h after each mode set to 03h.
uint8_t attr_now = 0x07;
uint32_t attr_mode_sets = 0;
uint8_t& attr() {
    if (attr_mode_sets != pc_video_text_mode_sets()) {
        attr_mode_sets = pc_video_text_mode_sets();
        attr_now = 0x07;
    }
    return attr_now;
}

// Standard input: the unread rest of the last line typed, its '\n' included.
char line_buffer[pc_line_max + 2];
size_t line_start = 0;
size_t line_end = 0;
// The last line from the keyboard was left by Esc with nothing typed.
bool line_escaped = false;

void scroll_up(uint8_t fill_attr) {
    std::memmove(&pc_text_screen[0][0], &pc_text_screen[1][0],
                 sizeof(pc_text_cell) * pc_text_cols * (pc_text_rows - 1));
    for (auto& cell : pc_text_screen[pc_text_rows - 1]) cell = {' ', fill_attr};
}

void line_feed(uint8_t fill_attr) {
    if (++cursor().row == pc_text_rows) {
        cursor().row = pc_text_rows - 1;
        scroll_up(fill_attr);
    }
}

// Puts one glyph at the cursor and moves on, wrapping at column 80.
void put_glyph(uint8_t ch, const uint8_t* with_attr) {
    pc_text_cell& cell = pc_text_screen[cursor().row][cursor().col];
    cell.ch = ch;
    if (with_attr != nullptr) cell.attr = *with_attr;
    if (++cursor().col == pc_text_cols) {
        cursor().col = 0;
        line_feed(with_attr != nullptr ? *with_attr : cell.attr);
    }
}

// The console library's direct output.
void conio_put(uint8_t ch) {
    switch (ch) {
        case '\n':
            line_feed(attr());
            break;
        case '\r':
            cursor().col = 0;
            break;
        default:
            put_glyph(ch, &attr());
            break;
    }
}

// DOS output: the cell keeps its attribute; a new row scrolled in takes the
// attribute of the cell the cursor stood on.
void dos_put(uint8_t ch) {
    uint8_t here = pc_text_screen[cursor().row][cursor().col].attr;
    switch (ch) {
        case '\n':
            cursor().col = 0;
            line_feed(here);
            break;
        case '\r':
            cursor().col = 0;
            break;
        case '\t':
            do put_glyph(' ', nullptr);
            while (cursor().col % 8 != 0);
            break;
        case '\b':
            if (cursor().col > 0) --cursor().col;
            break;
        case '\a':
            break;
        default:
            put_glyph(ch, nullptr);
            break;
    }
}

void dos_write(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) dos_put(static_cast<uint8_t>(s[i]));
}

// Moves the cursor one cell back, across the start of a row if need be.
void cursor_back() {
    if (cursor().col > 0) {
        --cursor().col;
    } else if (cursor().row > 0) {
        --cursor().row;
        cursor().col = pc_text_cols - 1;
    }
}

void erase_echoed(size_t n) {
    for (size_t i = 0; i < n; ++i) {
        cursor_back();
        pc_text_screen[cursor().row][cursor().col].ch = ' ';
    }
}

// Reads one line from the keyboard into the line buffer, with echo.
void read_keyboard_line() {
    size_t n = 0;
    line_escaped = false;
    for (;;) {
        int code = getch();
        if (code == 0) {  // an extended key: its scan code is dropped too
            getch();
            continue;
        }
        if (code == '\r' || code == '\n') break;
        if (code == '\b' || code == 127) {
            if (n > 0) {
                --n;
                erase_echoed(1);
            }
            continue;
        }
        if (code == 27) {
            if (n == 0) {  // on an empty line: the line is left, as an empty one
                line_escaped = true;
                break;
            }
            erase_echoed(n);
            n = 0;
            continue;
        }
        if (code < 32) continue;
        if (n == static_cast<size_t>(pc_line_max)) continue;  // full: refused
        line_buffer[n++] = static_cast<char>(code);
        dos_put(static_cast<uint8_t>(code));
    }
    dos_put('\n');
    line_buffer[n++] = '\n';
    line_start = 0;
    line_end = n;
}

bool buffer_empty() { return line_start == line_end; }

int format_into(char* out, size_t size, const char* format, va_list args) {
    int n = std::vsnprintf(out, size, format, args);
    return n;
}

// Formats into a local buffer, or a heap one for long text.
template <typename Writer>
int format_and_write(const char* format, va_list args, Writer write) {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int n = format_into(small, sizeof small, format, args);
    if (n < 0) {
        va_end(copy);
        return n;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        write(small, static_cast<size_t>(n));
    } else {
        char* big = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
        if (big != nullptr) {
            format_into(big, static_cast<size_t>(n) + 1, format, copy);
            write(big, static_cast<size_t>(n));
            std::free(big);
        }
    }
    va_end(copy);
    return n;
}

}  // namespace

void clrscr() {
    for (auto& row : pc_text_screen) {
        for (auto& cell : row) cell = {' ', attr()};
    }
    cursor() = {};
}

void textattr(int a) { attr() = static_cast<uint8_t>(a); }
void textcolor(int color) { attr() = static_cast<uint8_t>((attr() & 0xF0) | (color & 0x0F)); }
void textbackground(int color) {
    attr() = static_cast<uint8_t>((attr() & 0x8F) | ((color & 0x07) << 4));
}

void gotoxy(int x, int y) {
    if (x < 1 || x > pc_text_cols || y < 1 || y > pc_text_rows) return;  // as conio: ignored
    cursor().col = x - 1;
    cursor().row = y - 1;
}

int cprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = format_and_write(format, args, [](const char* s, size_t len) {
        for (size_t i = 0; i < len; ++i) conio_put(static_cast<uint8_t>(s[i]));
    });
    va_end(args);
    return n;
}

bool pc_console_line_escaped() { return line_escaped; }

uint8_t pc_console_attr() { return attr(); }

namespace dos {

int puts(const char* s) {
    dos_write(s, std::strlen(s));
    dos_put('\n');
    return 0;
}

int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = format_and_write(format, args, dos_write);
    va_end(args);
    return n;
}

int read_int(long* value) {
    for (;;) {
        while (!buffer_empty() && (line_buffer[line_start] == ' ' || line_buffer[line_start] == '\t' ||
                                   line_buffer[line_start] == '\n')) {
            ++line_start;
        }
        if (!buffer_empty()) break;
        read_keyboard_line();
        if (line_escaped) {
            line_start = line_end;  // no number, and nothing left to read
            return 0;
        }
    }
    size_t i = line_start;
    bool negative = false;
    if (line_buffer[i] == '+' || line_buffer[i] == '-') {
        negative = line_buffer[i] == '-';
        ++i;
    }
    if (i == line_end || line_buffer[i] < '0' || line_buffer[i] > '9') return 0;
    long long v = 0;
    for (; i < line_end && line_buffer[i] >= '0' && line_buffer[i] <= '9'; ++i) {
        v = v * 10 + (line_buffer[i] - '0');
        if (v > 0x80000000LL) v = 0x80000000LL;
    }
    if (negative) v = -v;
    if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
    line_start = i;
    *value = static_cast<long>(v);
    return 1;
}

char* read_line(char* buf, size_t size) {
    if (buffer_empty()) read_keyboard_line();
    size_t n = 0;
    while (line_buffer[line_start] != '\n') {
        if (n + 1 < size) buf[n++] = line_buffer[line_start];
        ++line_start;
    }
    ++line_start;  // the line break
    if (size > 0) buf[n] = '\0';
    return buf;
}

void clear_input() {
    line_start = line_end = 0;
    line_escaped = false;
}

void exit(int status) {
    pc_host_shutdown(status);
    std::exit(status);
}

}  // namespace dos
