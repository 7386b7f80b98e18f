// main() of a program run on the headless host:
//   PROGRAM [--script FILE] [--snapshots DIR] [--final-png FILE] [--free BYTES]
// FILE '-' reads the script from standard input. The program itself reads no
// arguments: these belong to the host.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "headless_host.h"
#include "pc_host.h"
#include "pc_memory.h"

int MAIN();

namespace {
// Empty means there is nothing to write: no picture was asked for, or write_final has already had
// its turn.
std::string final_png;

// Writes the screen as the program leaves it, once, however it ends.
void write_final(int) {
    if (!final_png.empty() && !headless_write_png(final_png)) {
        std::fprintf(stderr, "headless: cannot write %s\n", final_png.c_str());
    }
    // Clearing the name turns later calls into no-ops. On a normal end main calls this first and
    // the exit handler calls it again; a failed write is not retried either.
    final_png.clear();
}
}  // namespace

// Bad arguments or a bad script end with status 2 before MAIN starts; otherwise a normal return
// passes on MAIN's own status. Without --script the text is empty and parses to no events, so the
// first wait or poll that needs one ends the run.
int main(int argc, char** argv) {
    std::string script_text, snapshots;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves i past the value it returns, so the loop does not take that word for an option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "headless: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--script") {
            std::string name = value();
            std::stringstream text;
            if (name == "-") {
                text << std::cin.rdbuf();
            } else {
                std::ifstream in(name);
                if (!in) {
                    std::fprintf(stderr, "headless: cannot read script %s\n", name.c_str());
                    return 2;
                }
                text << in.rdbuf();
            }
            script_text = text.str();
        } else if (arg == "--snapshots") {
            snapshots = value();
        } else if (arg == "--final-png") {
            final_png = value();
        } else if (arg == "--free") {
            pc_memory_set_free(static_cast<uint32_t>(std::strtoul(value().c_str(), nullptr, 0)));
        } else {
            std::fprintf(stderr,
                         "usage: %s [--script FILE|-] [--snapshots DIR] [--final-png FILE] "
                         "[--free BYTES]\n",
                         argv[0]);
            return 2;
        }
    }
    headless_script script;
    std::string error;
    if (!headless_script::parse(script_text, &script, &error)) {
        std::fprintf(stderr, "headless: script %s\n", error.c_str());
        return 2;
    }
    headless_options options;
    options.snapshot_dir = snapshots;
    headless_install(script, options);
    pc_session_catch_signal(SIGTERM);
    pc_session_catch_signal(SIGHUP);
    // Copied after headless_install, which sets the host being copied. The installed table is
    // constant, so the shutdown function goes into a copy, static so that it outlives main.
    static pc_host with_final = *pc_get_host();
    with_final.shutdown = write_final;
    pc_set_host(&with_final);
    // Covers ends that do not return from MAIN, such as the exit on a used-up script. Being
    // registered after final_png was constructed, it runs before that string is destroyed.
    std::atexit([] { write_final(0); });
    int status = MAIN();
    write_final(status);
    return status;
}
