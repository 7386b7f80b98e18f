// main() of the web page's program: the editor or, with the argument
// "demo", the demo, both unchanged, on the web host. The page has already
// made the folder of the user's files (kept in IndexedDB) the current one
// and put the shipped files there (web_page.js).
#include <emscripten.h>
#include <sys/stat.h>

#include <cstring>

#include "KVXMAKER.h"
#include "KVX_USE.h"
#include "web_host.h"

int MAIN();       // the editor
int demo_MAIN();  // the demo (its MAIN, renamed for this build)

// The editor's font as it is now (a deep copy of the working copy, made
// after every change).
extern Lettra FONT;

// The page's "take the font out": writes the editor's current font to
// `file_name`. 1 when written.
extern "C" EMSCRIPTEN_KEEPALIVE int web_font_out(const char* file_name) {
    return FONT.Save(file_name) ? 1 : 0;
}

// The file the editor's font was last loaded from or saved to ("" for
// none): the name the page's "take the font out" offers.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_font_file() {
    return editor_font_file();
}

int main(int argc, char** argv) {
    const bool demo = argc > 1 && std::strcmp(argv[1], "demo") == 0;
    // Emscripten's C library starts with a mask of every permission bit,
    // so a new file could not be read back; 022 as a shell sets it.
    umask(022);
    web_host_install();
    const int status = demo ? demo_MAIN() : MAIN();
    web_host_ended(status);
    return status;
}
