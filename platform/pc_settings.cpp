/*
 * Reads and writes the settings file as a map from key to value. Nothing is cached: each lookup
 * parses the file anew, and a write reads the pairs, changes one and writes the map out whole
 * through a pc_replacement.
 */
#include "pc_settings.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "pc_files.h"

namespace {

constexpr size_t line_max = 1024;

// The settings file's folder, made when missing; "" when there is none.
std::string settings_folder(bool make) {
    std::string base;
    // A relative path counts as unset here and for HOME; with neither usable, lookups give their
    // fallback and writes return false.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.config";
    } else {
        return "";
    }
    const std::string folder = base + "/kvx";
    // The base comes first because mkdir makes one level at a time; its failure on a folder
    // already there is ignored.
    if (make) {
        ::mkdir(base.c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
    }
    return folder;
}

std::map<std::string, std::string> read_all() {
    std::map<std::string, std::string> all;
    const std::string folder = settings_folder(false);
    if (folder.empty()) return all;
    std::FILE* f = pc_open_read((folder + "/settings").c_str(), "rt");
    if (f == nullptr) return all;
    char line[line_max];
    int lines = 0;
    while (std::fgets(line, sizeof line, f) != nullptr && ++lines <= 1000) {
        std::string l = line;
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c"; this is why
        // pc_set_setting refuses '=' in keys but not in values. When a key repeats, the last line
        // wins.
        const size_t eq = l.find('=');
        if (eq == std::string::npos || eq == 0 || l[0] == '#') continue;
        all[l.substr(0, eq)] = l.substr(eq + 1);
    }
    std::fclose(f);
    return all;
}

}  // namespace

std::string pc_setting(const std::string& key, const std::string& fallback) {
    const std::map<std::string, std::string> all = read_all();
    const auto found = all.find(key);
    return found == all.end() ? fallback : found->second;
}

bool pc_set_setting(const std::string& key, const std::string& value) {
    // Keys and values of one line each: a line break would make another.
    if (key.empty() || key.find_first_of("=\n\r") != std::string::npos || value.find_first_of("\n\r") != std::string::npos) {
        return false;
    }
    std::map<std::string, std::string> all = read_all();
    all[key] = value;
    const std::string folder = settings_folder(true);
    if (folder.empty()) return false;
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, (folder + "/settings").c_str());
    if (f == nullptr) return false;
    for (const auto& [k, v] : all) std::fprintf(f, "%s=%s\n", k.c_str(), v.c_str());
    return pc_replace_commit(&r);
}
