#include "pc_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The regular file `name`, opened for reading, or -1.
int open_regular(const char* name) {
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait forever.
    int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    // Back to blocking reads in one call: O_NONBLOCK is the only status flag
    // opened with (the access mode and O_CLOEXEC are not status flags).
    ::fcntl(fd, F_SETFL, 0);
    return fd;
}

bool same_but_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return *a == *b;
}

// The one entry of the folder of `name` whose name is its last part but for
// the case of the letters A-Z; false when there is none or more than one.
bool find_other_case(const char* name, std::string* found) {
    const char* slash = std::strrchr(name, '/');
    const char* last = slash != nullptr ? slash + 1 : name;
    if (*last == '\0') return false;
    std::string folder = slash == nullptr ? "." : slash == name ? "/" : std::string(name, slash);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!same_but_case(entry->d_name, last)) continue;
        if (++matches > 1) break;
        *found = std::string(name, last) + entry->d_name;
    }
    ::closedir(dir);
    return matches == 1;
}

}  // namespace

int pc_open_read_fd(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    int fd = open_regular(name);
    if (fd >= 0 || errno != ENOENT) return fd;
    std::string other;
    if (!find_other_case(name, &other)) {
        errno = ENOENT;
        return -1;
    }
    return open_regular(other.c_str());
}

std::FILE* pc_open_read(const char* name, const char* mode) {
    int fd = pc_open_read_fd(name);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, mode[0] == 'r' && mode[1] == 't' ? "r" : mode);
    if (f == nullptr) ::close(fd);
    return f;
}

namespace {

// The file the name stands for: a symbolic link is followed to its target,
// however many links deep; a name that does not exist yet stays as it is.
bool resolve_target(const char* name, char* out, size_t size) {
    char current[PATH_MAX + 1];
    if (std::strlen(name) > PATH_MAX) return false;
    std::strcpy(current, name);
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(current, &st) != 0 || !S_ISLNK(st.st_mode)) {
            if (std::strlen(current) >= size) return false;
            std::strcpy(out, current);
            return true;
        }
        char link[PATH_MAX + 1];
        ssize_t n = ::readlink(current, link, PATH_MAX);
        if (n < 0) return false;
        link[n] = '\0';
        if (link[0] == '/') {
            std::strcpy(current, link);
        } else {
            // Relative to the folder that holds the link.
            char* slash = std::strrchr(current, '/');
            size_t dir_len = slash != nullptr ? size_t(slash - current) + 1 : 0;
            if (dir_len + size_t(n) > PATH_MAX) return false;
            std::memcpy(current + dir_len, link, size_t(n) + 1);
        }
    }
    errno = ELOOP;
    return false;
}

}  // namespace

namespace {

// A write past the host's file-size limit (ulimit -f) raises SIGXFSZ, whose
// default action ends the program, and the font being saved with it. With
// the signal ignored the write fails with EFBIG instead, the commit reports
// it and the old file stays. A handler someone else set is left alone.
void keep_file_size_limit_from_ending_the_program() {
    static bool done = false;
    if (done) return;
    done = true;
    struct sigaction now;
    if (::sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

std::FILE* pc_replace_begin(pc_replacement* r, const char* name) {
    *r = pc_replacement{};
    keep_file_size_limit_from_ending_the_program();
    if (name == nullptr || name[0] == '\0') return nullptr;
    if (!resolve_target(name, r->target, sizeof r->target)) return nullptr;
    struct stat st;
    if (::stat(r->target, &st) == 0) {
        if (!S_ISREG(st.st_mode)) return nullptr;                // a folder, a device...
        if (::access(r->target, W_OK) != 0) return nullptr;      // may not be written
        r->keep_mode = true;
        r->mode = st.st_mode & 07777;
    }
    std::snprintf(r->temp_name, sizeof r->temp_name, "%s.XXXXXX", r->target);
    int fd = ::mkstemp(r->temp_name);
    if (fd < 0) return nullptr;
    if (!r->keep_mode) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        r->keep_mode = true;
        r->mode = 0666 & ~mask;
    }
    r->file = ::fdopen(fd, "wb");
    if (r->file == nullptr) {
        ::close(fd);
        ::unlink(r->temp_name);
    }
    return r->file;
}

bool pc_replace_commit(pc_replacement* r) {
    if (r->file == nullptr) return false;
    bool ok = std::fflush(r->file) == 0 && !std::ferror(r->file);
    ok = ::fsync(::fileno(r->file)) == 0 && ok;
    ok = ::fchmod(::fileno(r->file), static_cast<mode_t>(r->mode)) == 0 && ok;
    ok = std::fclose(r->file) == 0 && ok;
    r->file = nullptr;
    if (ok) ok = std::rename(r->temp_name, r->target) == 0;
    if (!ok) ::unlink(r->temp_name);
    return ok;
}

void pc_replace_abandon(pc_replacement* r) {
    if (r->file != nullptr) {
        std::fclose(r->file);
        r->file = nullptr;
        ::unlink(r->temp_name);
    }
}
