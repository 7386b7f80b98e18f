// Running the Debian tools some writers hand their work to (FontForge's
// Python module for TrueType, fonttosfnt for OpenType bitmaps): a child
// process without a shell, its words captured, in a private folder that
// goes with its contents. The child ends with the tool (PR_SET_PDEATHSIG),
// and while a folder is held an end signal (SIGTERM, SIGINT, SIGHUP) kills
// the child and removes the folder before it ends the tool.
#pragma once
#include <string>
#include <vector>

// Runs `program` with `args` (no shell), stdout and stderr into `output`
// (the first 64 KiB); the exit status, 127 when it cannot be started, -1
// when it did not exit.
int conv_run_child(const char* program, const std::vector<std::string>& args, std::string* output);

// A private folder under the temporary directory, removed with all it
// holds when the object goes.
struct conv_temp_folder {
    std::string path;  // "" until made
    conv_temp_folder() = default;
    conv_temp_folder(const conv_temp_folder&) = delete;
    conv_temp_folder& operator=(const conv_temp_folder&) = delete;
    ~conv_temp_folder();
    // Makes it, named from `stem` ("kvxconv-ttf"); false when it cannot.
    bool make(const std::string& stem);
};
