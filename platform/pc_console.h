// The text console of mode 03h: the console library's direct output
// (clrscr, textattr, gotoxy, cprintf ...), standard output through DOS and
// standard input as a line-buffered console.
//
// cprintf: current attribute, at the cursor; '\n' is a bare line feed, '\r'
// column 1, other codes are drawn as glyphs; wrap at column 80, scroll at
// row 25 with the new row in the current attribute.
// dos::printf / dos::puts: '\n' is CR LF, '\t' moves to the next multiple of
// 8 columns, characters keep the attribute already in their cell; wrap and
// scroll the same.
// Standard input: typed keys are echoed, Backspace edits, Esc erases what
// the line holds and, on an empty line, leaves it (an empty line, which a
// number read takes as no number); Return ends it; extended keys are
// ignored; at most pc_line_max characters a line, further keys are refused.
#pragma once
#include <cstddef>
#include <cstdint>

// Longest line the console takes: the host's path length.
inline constexpr int pc_line_max = 4095;

// Console library (1-based column and row for gotoxy).
void clrscr();
void textattr(int attr);
void textcolor(int color);       // foreground 0-15
void textbackground(int color);  // background 0-7
void gotoxy(int x, int y);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether the last line typed at the keyboard was left by Esc on an empty
// line (a program's prompt takes it as "cancel"); false again with the next.
bool pc_console_line_escaped();

// The DOS services, under their own names where the C library has the same.
namespace dos {
int puts(const char* s);  // s and a line break
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formatted reading of one decimal integer, as scanf("%ld"): skips white
// space (line breaks too, so an empty line waits for the next), takes an
// optional sign and the digits and leaves the rest of the line, its line
// break at least, for the next read. Returns 1 with *value set, or 0 with
// nothing consumed but the white space when no number stands there. Values
// beyond the 32-bit range saturate.
int read_int(long* value);
// Reads one line: the rest of the buffered line if there is one, otherwise a
// new line from the keyboard. The line break is dropped and the line cut to
// size - 1 characters (the rest of it is discarded). Returns buf.
char* read_line(char* buf, size_t size);
// Ends the program with `status` (the host is told first).
[[noreturn]] void exit(int status);
}  // namespace dos
