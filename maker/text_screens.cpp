// INTRODUCTION, HELP_SCREEN, CONCLUSION: the editor's screens in the 80x25
// text mode. The opening screen and the closing text frame a session; the
// two help pages list the keys and return to the graphics screen with the
// editor's palette back in place. The help page of the additions (SHF+F1)
// takes its lines from the command table.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "KVXMAKER.h"
#include "editor_commands.h"
#include "pc_console.h"
#include "pc_data.h"
#include "pc_files.h"
#include "pc_keyboard.h"

namespace {

// A line of the opening screen, centred on its row.
void centred(int row, const char* text) {
    gotoxy(static_cast<int>((80 - std::strlen(text)) / 2) + 1, row);
    cprintf("%s", text);
}

const char* const help_page_1[] = {
    " Help Screen",
    "-------------",
    "",
    "(F1)\tHelp (or H or ?)",
    "(Q)\tQuit",
    "(R)\tReset Palette (sets palette to startup palette)",
    "(P)\tPalette from PCX",
    "(S)\tSave Font",
    "(D)\tDefault Font (gets the 8x8 BIOS font)",
    "(F)\tRetrieve character from a PCX",
    "(L)\tLoad Font",
    "(N)\tNew Font (starts new font from scratch)",
    "(T)\tTest Font, Change Space Settings",
    "(G)\tGoto Character #",
    "(-)\tCharacter -1",
    "(+)\tCharacter +1",
    "([)\tForeground color -1",
    "(])\tForeground color +1",
    "(SHF+[)\tForeground color -16",
    "(SHF+])\tForeground color +16",
    "(<)\tBackground color -1",
    "(>)\tBackground color +1",
    "(SHF+<)\tBackground color -16",
    "(SHF+>)\tBackground color +16",
    "Press a key to continue...",
};

const char* const help_page_2[] = {
    " Help Screen (cont'd)",
    "----------------------",
    "",
    "(7)\tRed +1",
    "(8)\tGreen +1",
    "(9)\tBlue +1",
    "(1)\tRed -1",
    "(2)\tGreen -1",
    "(3)\tBlue -1",
    "(HOME)\tRed +4",
    "(UP)\tGreen +4",
    "(PGUP)\tBlue +4",
    "(END)\tRed -4",
    "(DOWN)\tGreen -4",
    "(PGDN)\tBlue -4",
    "Press a key to continue...",
};

// The help page of the additions: what is not a command of the table, and
// the table's help lines between.
const char* const more_help_head[] = {
    " Help Screen (mouse, tools, window)",
    "-----------------------------------",
    "Mouse\t\tleft: paint in the foreground color, pick it on the palette",
    "\t\tright: paint in the background color, pick it on the palette",
    "\t\tleft on the buttons at the right: their command",
};
const char* const more_help_tail[] = {
    "(A)\t\tAfter (F), on the picture: take this cell and the next ones",
    "\t\tfor the following characters, in cells of the size you give",
    "(R)\t\tAfter (F): drag a rectangle on the picture, scaled to the glyph",
    "(W)\t\tAfter (F): the whole picture, scaled to the glyph",
    "Window\t\tAlt+Return full screen, F12 or Print Screen saves the screen,",
    "\t\tCtrl+Alt lets the mouse go; a click in the window takes it back",
};
const char* const more_help_wait = "Press a key to continue...";
// Lines to a page: with the line that waits, 24 lines, so that the last
// line break leaves the page standing on the 25 rows.
constexpr size_t more_help_page_lines = 23;

}  // namespace

void INTRODUCTION() {
    SETMODE(3);
    textbackground(0);
    textcolor(15);
    gotoxy(26, 8);
    cprintf("Welcome to Lettra Maker v1.0");
    centred(9, "The glyph editor of the KVX bitmap font toolkit");
    centred(10, "for the 320x200, 256-colour graphics mode");
    centred(12, "In the editor F1 lists the keys, Shift+F1 the mouse, tools and window");
    textcolor(7);
    gotoxy(32, 25);
    cprintf("Press any key...");
    getch();
}

void HELP_SCREEN() {
    editor_text_begin();
    for (const char* line : help_page_1) dos::puts(line);
    getch();
    SETMODE(3);
    for (const char* line : help_page_2) dos::puts(line);
    getch();
    editor_text_end();
    ++OFC;  // the readout is drawn again
}

void editor_more_help() {
    std::vector<const char*> lines(std::begin(more_help_head), std::end(more_help_head));
    for (size_t i = 0; i < editor_command_count; ++i) {
        if (editor_command_table[i].help != nullptr) lines.push_back(editor_command_table[i].help);
    }
    lines.insert(lines.end(), std::begin(more_help_tail), std::end(more_help_tail));
    editor_text_begin();
    // Pages of the screen's height, each waiting for a key.
    for (size_t first = 0; first < lines.size(); first += more_help_page_lines) {
        if (first > 0) SETMODE(3);
        for (size_t i = first; i < lines.size() && i < first + more_help_page_lines; ++i) dos::puts(lines[i]);
        dos::puts(more_help_wait);
        getch();
    }
    editor_text_end();
}

void CONCLUSION() {
    textattr(0x1F);
    clrscr();
    std::FILE* text = pc_open_read(pc_data_path("conclude.txt").c_str(), "rt");
    if (text == nullptr) {
        dos::printf("The closing text of the KVX font toolkit is missing:\n"
                    "conclude.txt was found neither here nor in the data folders.\n");
        return;
    }
    // The file's lines run on and break where the console wraps. A line end
    // written as CR LF counts as one line end, as in a DOS text file.
    int c = std::fgetc(text);
    while (c != EOF) {
        const int next = std::fgetc(text);
        if (c == '\r' && next == '\n') {
            // dropped with the line feed that follows
        } else if (c != '\n') {
            dos::printf("%c", c);
        }
        c = next;
    }
    std::fclose(text);
}
