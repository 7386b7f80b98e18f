// main() of a program in the window: opens it, titled with the program's
// name, and runs MAIN(), which the program's library defines. The program
// reads no arguments.
#include <cstdio>
#include <string>

#include "window_host.h"

int MAIN();

int main(int, char** argv) {
    std::string name = argv[0] != nullptr ? argv[0] : "kvx";
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.empty()) name = "kvx";
    window_options options;
    options.shot_prefix = name;
    options.title = name;
    for (char& c : options.title) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    std::string error;
    if (!window_open(options, &error)) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", name.c_str(), error.c_str());
        return 1;
    }
    const int status = MAIN();
    window_linger(status);
    window_close();
    return status;
}
