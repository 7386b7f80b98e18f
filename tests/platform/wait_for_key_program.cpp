// A program that shows a screen, waits for one key and prints what it got.
#include <cstdio>

#include "pc_console.h"
#include "pc_keyboard.h"
#include "pc_video.h"

int MAIN() {
    bios_set_video_mode(0x13);
    pc_vga_memory[0] = 4;
    int code = getch();
    std::printf("key %d\n", code);
    return 0;
}
