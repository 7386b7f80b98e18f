#include "pc_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "pc_files.h"

// What the build knows: the installed data folder under the configured
// prefix, the build tree and its share/ (platform/CMakeLists.txt).
#ifndef KVX_INSTALLED_DATA_DIR
#define KVX_INSTALLED_DATA_DIR ""
#endif
#ifndef KVX_BUILD_TREE
#define KVX_BUILD_TREE ""
#endif
#ifndef KVX_BUILD_SHARE
#define KVX_BUILD_SHARE ""
#endif

namespace {

struct places {
    std::string installed = KVX_INSTALLED_DATA_DIR;
    std::string build_tree = KVX_BUILD_TREE;
    std::string build_share = KVX_BUILD_SHARE;
    std::string program_folder;  // "" : read from /proc/self/exe
};
// Made on first use, so that code running before main may ask too.
places& known() {
    static places p;
    return p;
}

// The folder as the file system names it (links resolved), or "" when it
// does not exist.
std::string real_folder(const std::string& folder) {
    if (folder.empty()) return std::string();
    char buffer[PATH_MAX];
    if (::realpath(folder.c_str(), buffer) == nullptr) return std::string();
    return buffer;
}

std::string program_folder() {
    if (!known().program_folder.empty()) return known().program_folder;
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    std::string exe(buffer, size_t(n));
    const size_t slash = exe.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : exe.substr(0, slash);
}

// `path` is `folder` or lies inside it (both resolved).
bool inside(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty()) return false;
    if (path == folder) return true;
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

bool runs_from_build_tree() {
    return inside(real_folder(program_folder()), real_folder(known().build_tree));
}

bool opens(const std::string& name) {
    const int fd = pc_open_read_fd(name.c_str());
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Makes the folder and those above it, private to the user where new.
bool make_folders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::vector<std::string> pc_data_folders() {
    std::vector<std::string> folders;
    if (const char* override_list = std::getenv("KVX_DATA")) {
        const std::string list = override_list;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        return folders;
    }
    if (!known().installed.empty()) folders.push_back(known().installed);
    // A tree installed under another prefix than the configured one:
    // PREFIX/bin/program finds PREFIX/share/kvx.
    const std::string program = program_folder();
    if (program.size() > 4 && program.compare(program.size() - 4, 4, "/bin") == 0) {
        const std::string beside = program.substr(0, program.size() - 4) + "/share/kvx";
        if (real_folder(beside).empty() || real_folder(beside) != real_folder(known().installed)) {
            folders.push_back(beside);
        }
    }
    if (!known().build_share.empty() && runs_from_build_tree()) folders.push_back(known().build_share);
    return folders;
}

std::string pc_data_path(const char* name) {
    if (name == nullptr) return std::string();
    const std::string plain = name;
    if (plain.empty() || plain.find('/') != std::string::npos || opens(plain)) return plain;
    for (const std::string& folder : pc_data_folders()) {
        const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + plain;
        if (opens(candidate)) return candidate;
    }
    return plain;
}

bool pc_is_program_folder(const std::string& folder) {
    const std::string here = real_folder(folder);
    if (here.empty()) return false;
    if (here == real_folder(program_folder())) return true;
    for (const std::string& data : pc_data_folders()) {
        if (here == real_folder(data)) return true;
    }
    return runs_from_build_tree() && inside(here, real_folder(known().build_tree));
}

std::string pc_user_file_folder() {
    if (!pc_is_program_folder(".")) return std::string();
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
        state = std::string(xdg) + "/kvx";
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        state = std::string(home) + "/.local/state/kvx";
    } else {
        return std::string();
    }
    // Where it cannot be made, the current folder after all: a file there
    // is better than none.
    if (!make_folders(state)) return std::string();
    return state + "/";
}

void pc_data_set_places(const std::string& installed, const std::string& build_tree,
                        const std::string& build_share, const std::string& program) {
    known() = places{installed, build_tree, build_share, program};
}

void pc_data_reset_places() { known() = places{}; }
