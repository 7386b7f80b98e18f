// INTRODUCTION, HELP_SCREEN, CONCLUSION: the editor's screens in the 80x25
// text mode. The opening screen and the closing text frame a session; the
// three help pages list the keys and return to the graphics screen with the
// editor's palette back in place.
#include <cstdio>
#include <cstring>

#include "KVXMAKER.h"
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

// The third page: the mouse, the tools' keys and the keys the window keeps.
const char* const help_page_3[] = {
    " Help Screen (mouse, tools, window)",
    "-----------------------------------",
    "",
    "Mouse\t\tleft: paint in the foreground color, pick it on the palette",
    "\t\tright: paint in the background color, pick it on the palette",
    "\t\tleft on the buttons at the right: their command",
    "(CTRL+Z)\tUndo",
    "(CTRL+Y)\tRedo",
    "(CTRL+C)\tCopy the character's glyph",
    "(CTRL+V)\tPaste the glyph (also into another font)",
    "(DEL)\t\tClear the glyph to the background color",
    "(I)\t\tInvert the glyph (8 bits/pixel: swap foreground and background)",
    "(M)\t\tMirror the glyph left-right",
    "(W)\t\tMirror the glyph top-bottom",
    "(CTRL+arrow)\tShift the glyph one pixel, round the edges",
    "(C)\t\tMap of all characters: arrows/mouse, Return/click go, Esc back",
    "(A)\t\tAfter (F), on the picture: take this cell and the next ones",
    "\t\tfor the following characters",
    "Window\t\tAlt+Return full screen, F12 or Print Screen saves the screen,",
    "\t\tCtrl+Alt lets the mouse go; a click in the window takes it back",
    "",
    "Press a key to continue...",
};

}  // namespace

void INTRODUCTION() {
    SETMODE(3);
    textbackground(0);
    textcolor(15);
    gotoxy(26, 8);
    cprintf("Welcome to Lettra Maker v1.0");
    centred(9, "The glyph editor of the KVX bitmap font toolkit");
    centred(10, "for the 320x200, 256-colour graphics mode");
    centred(12, "Press F1 in the editor for the list of keys");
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
    SETMODE(3);
    for (const char* line : help_page_3) dos::puts(line);
    getch();
    editor_text_end();
}

void CONCLUSION() {
    textattr(0x1F);
    clrscr();
    std::FILE* text = pc_open_read(pc_data_path("conclude.txt").c_str(), "rt");
    if (text == nullptr) {
        dos::printf("The closing text of the KVX font toolkit is missing:\n"
                    "conclude.txt was not found in the current folder.\n");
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
