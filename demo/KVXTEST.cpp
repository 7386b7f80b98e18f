// KVXTEST: the demo. Shows "Hello World!" in the font "naples.kvx" (from the
// current directory, else the data folders of pc_data.h) at the top left of the mode-13h screen, waits for a key
// and goes back to text mode. Reads no arguments, prints nothing, ends 0.
#include "KVX_USE.h"
#include "graph_draw.h"
#include "pc_data.h"
#include "pc_keyboard.h"

int MAIN() {
    SETMODE(0x13);
    // Draws transparently into the frame buffer. When the file cannot be
    // loaded the object holds no font and the string draws nothing.
    Lettra naples(pc_data_path("naples.kvx").c_str());
    naples.Putstr(0, 0, "Hello World!", 15);
    getch();
    SETMODE(3);
    return 0;  // the font's blocks are freed as the object goes
}
