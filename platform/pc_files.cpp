#include "pc_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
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

void pc_found_name(const char* name, char* out, size_t size) {
    if (size == 0) return;
    if (name == nullptr) name = "";
    std::string found = name;
    struct stat st;
    std::string other;
    if (name[0] != '\0' && ::lstat(name, &st) != 0 && errno == ENOENT && find_other_case(name, &other)) {
        found = other;
    }
    std::snprintf(out, size, "%s", found.c_str());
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

namespace {

void fill_random_suffix(char* six) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
        // No entropy to be had: the time and the process will do for a name.
        const unsigned long mix = static_cast<unsigned long>(::time(nullptr)) * 2654435761u ^
                                  static_cast<unsigned long>(::getpid()) ^ reinterpret_cast<uintptr_t>(six);
        for (int i = 0; i < 6; ++i) bytes[i] = static_cast<unsigned char>(mix >> (i * 5));
    }
    for (int i = 0; i < 6; ++i) six[i] = letters[bytes[i] % (sizeof letters - 1)];
}

// A temporary name in the target's folder: the target's own name and six
// random characters, or, where that would be longer than a name may be, a
// short one.
void make_temp_name(pc_replacement* r) {
    const char* slash = std::strrchr(r->target, '/');
    const char* base = slash != nullptr ? slash + 1 : r->target;
    const int folder_len = static_cast<int>(base - r->target);
    if (std::strlen(base) + 7 <= NAME_MAX) {
        std::snprintf(r->temp_name, sizeof r->temp_name, "%s.XXXXXX", r->target);
    } else {
        std::snprintf(r->temp_name, sizeof r->temp_name, "%.*s.save-XXXXXX", folder_len, r->target);
    }
    fill_random_suffix(r->temp_name + std::strlen(r->temp_name) - 6);
}

void folder_of(const char* target, char* out, size_t size) {
    const char* slash = std::strrchr(target, '/');
    if (slash == nullptr) {
        std::snprintf(out, size, ".");
    } else if (slash == target) {
        std::snprintf(out, size, "/");
    } else {
        std::snprintf(out, size, "%.*s", static_cast<int>(slash - target), target);
    }
}

// Whether a new file may be renamed over the existing `target` (st) in
// `folder`: the folder must be writable, and a sticky folder lets only the
// owner of the file or of the folder replace it.
bool may_replace(const char* folder, const struct stat& st) {
    if (::access(folder, W_OK | X_OK) != 0) return false;
    struct stat fst;
    if (::stat(folder, &fst) != 0) return false;
    const uid_t me = ::geteuid();
    if ((fst.st_mode & S_ISVTX) != 0 && me != 0 && st.st_uid != me && fst.st_uid != me) return false;
    return true;
}

bool unnamed_files_allowed = true;

// An unnamed file in the folder, to be linked in once it is whole; -1 where
// the file system or the kernel cannot, or /proc (needed to link it) is not
// there.
int open_unnamed(const char* folder) {
#ifdef O_TMPFILE
    if (!unnamed_files_allowed || ::access("/proc/self/fd", X_OK) != 0) return -1;
    return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
    (void)folder;
    return -1;
#endif
}

// Opens the existing target for writing in place: never a FIFO or a device
// (opened without waiting, then checked), and only the file looked at.
int open_in_place(const pc_replacement& r) {
    int fd = ::open(r.target, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != r.ino || st.st_dev != r.dev) {
        ::close(fd);
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool write_all(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// The staged bytes over the target. The room they need is taken first
// where the file system can (a full disk then fails with the old bytes
// still there); they are written from the start over the old ones, the
// file is cut to their length and synced.
bool write_in_place(const pc_replacement& r, std::FILE* staged) {
    if (std::fflush(staged) != 0 || std::ferror(staged) || std::fseek(staged, 0, SEEK_SET) != 0) return false;
    struct stat st;
    if (::fstat(::fileno(staged), &st) != 0) return false;
    int fd = open_in_place(r);
    if (fd < 0) return false;
    if (st.st_size > 0 && ::fallocate(fd, 0, 0, st.st_size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    uint8_t buffer[1 << 16];
    while (ok) {
        size_t n = std::fread(buffer, 1, sizeof buffer, staged);
        if (n > 0) ok = write_all(fd, buffer, n);
        if (n < sizeof buffer) {
            ok = ok && !std::ferror(staged);
            break;
        }
    }
    ok = ok && ::ftruncate(fd, st.st_size) == 0;
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

void sync_folder(const char* target) {
    char folder[sizeof pc_replacement::target];
    folder_of(target, folder, sizeof folder);
    int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The file is in place whatever this says; some file systems cannot.
    (void)::fsync(fd);
    ::close(fd);
}

// Links the unnamed file `fd` in under a temporary name and renames it
// over the target. A kill between the two steps would leave the temporary
// name behind, so both run in a child process of their own, which a kill
// of the program does not reach. True when the target is the new file.
bool link_and_rename(int fd, pc_replacement* r) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    struct stat mine;
    if (::fstat(fd, &mine) != 0) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        make_temp_name(r);
        const pid_t pid = ::vfork();
        if (pid == 0) {
            // Only system calls here: the child shares the program's memory.
            int status = 0;
            if (::linkat(fd, "", AT_FDCWD, r->temp_name, AT_EMPTY_PATH) != 0 &&
                (errno != ENOENT || ::linkat(AT_FDCWD, proc, AT_FDCWD, r->temp_name, AT_SYMLINK_FOLLOW) != 0)) {
                status = errno == EEXIST ? 2 : 1;
            } else if (::rename(r->temp_name, r->target) != 0) {
                ::unlink(r->temp_name);
                status = 1;
            }
            ::_exit(status);
        }
        int status = 0;
        if (pid < 0) {
            // No child to be had: both steps here.
            if (::linkat(AT_FDCWD, proc, AT_FDCWD, r->temp_name, AT_SYMLINK_FOLLOW) != 0) {
                status = errno == EEXIST ? 2 : 1;
            } else if (::rename(r->temp_name, r->target) != 0) {
                ::unlink(r->temp_name);
                status = 1;
            }
        } else {
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            status = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        }
        if (status == 2) continue;
        // What counts is where the name points (a program that ignores
        // SIGCHLD gets no status from its children).
        struct stat now;
        r->temp_name[0] = '\0';
        return ::stat(r->target, &now) == 0 && now.st_ino == mine.st_ino && now.st_dev == mine.st_dev;
    }
    r->temp_name[0] = '\0';
    return false;
}

}  // namespace

void pc_replace_allow_unnamed(bool allow) { unnamed_files_allowed = allow; }

std::FILE* pc_replace_begin(pc_replacement* r, const char* name) {
    *r = pc_replacement{};
    keep_file_size_limit_from_ending_the_program();
    if (name == nullptr || name[0] == '\0') return nullptr;
    if (!resolve_target(name, r->target, sizeof r->target)) return nullptr;
    char folder[sizeof r->target];
    folder_of(r->target, folder, sizeof folder);
    struct stat st;
    if (::stat(r->target, &st) == 0) {
        if (!S_ISREG(st.st_mode)) return nullptr;            // a folder, a device...
        if (::access(r->target, W_OK) != 0) return nullptr;  // may not be written
        r->exists = true;
        r->mode = st.st_mode & 07777;
        r->uid = st.st_uid;
        r->gid = st.st_gid;
        r->ino = st.st_ino;
        r->dev = st.st_dev;
    } else if (errno != ENOENT) {
        // Whether there is a file cannot be told (an I/O error, a folder
        // that may not be searched): taken as new, it would be replaced
        // with other bits and another owner.
        return nullptr;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        r->mode = 0666 & ~mask;
    }
    int fd = -1;
    // Every name of a file with several must see the new bytes; a file that
    // may not be replaced in its folder is written as a plain write would.
    const bool in_place = r->exists && (st.st_nlink > 1 || !may_replace(folder, st));
    if (!in_place) {
        fd = open_unnamed(folder);
        if (fd >= 0) {
            r->how = pc_replacement::unnamed;
        } else {
            make_temp_name(r);
            std::memcpy(r->temp_name + std::strlen(r->temp_name) - 6, "XXXXXX", 6);
            fd = ::mkostemp(r->temp_name, O_CLOEXEC);
            if (fd >= 0) r->how = pc_replacement::named;
        }
    }
    // No room or no inode left: the old file stays as it is.
    if (fd < 0 && !in_place && errno != EACCES && errno != EPERM && errno != ENAMETOOLONG) return nullptr;
    if (fd < 0) {
        if (!r->exists) return nullptr;  // cannot be created
        // The last resort: in place. The bytes are staged elsewhere first,
        // so the target is touched only at the commit.
        int check = open_in_place(*r);
        if (check < 0) return nullptr;
        ::close(check);
        r->how = pc_replacement::in_place;
        r->file = std::tmpfile();
        return r->file;
    }
    r->file = ::fdopen(fd, "wb");
    if (r->file == nullptr) {
        ::close(fd);
        if (r->how == pc_replacement::named) ::unlink(r->temp_name);
    }
    return r->file;
}

bool pc_replace_commit(pc_replacement* r) {
    if (r->file == nullptr) return false;
    std::FILE* f = r->file;
    r->file = nullptr;
    if (r->how == pc_replacement::in_place) {
        const bool ok = write_in_place(*r, f);
        std::fclose(f);
        return ok;
    }
    const int fd = ::fileno(f);
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    ok = ::fsync(fd) == 0 && ok;
    if (ok && r->exists && (r->uid != ::geteuid() || r->gid != ::getegid())) {
        // The owner and the group as they were, where this user may set
        // them; a group of the user's own at least.
        if (::fchown(fd, r->uid, r->gid) != 0) (void)::fchown(fd, uid_t(-1), r->gid);
    }
    ok = ok && ::fchmod(fd, static_cast<mode_t>(r->mode)) == 0;
    if (ok && r->how == pc_replacement::unnamed) {
        // A new name can take the file at once; an existing one by rename.
        if (!r->exists && ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), AT_FDCWD,
                                   r->target, AT_SYMLINK_FOLLOW) == 0) {
            std::fclose(f);
            sync_folder(r->target);
            return true;
        }
        // Between the link and the rename a kill would leave the name, so
        // the rename is kept short: the old file stays held until after
        // it, so that freeing its blocks is not part of the rename.
        const int old_file = ::open(r->target, O_PATH | O_CLOEXEC);
        ok = link_and_rename(fd, r);
        if (old_file >= 0) ::close(old_file);
        ok = std::fclose(f) == 0 && ok;
    } else {
        ok = std::fclose(f) == 0 && ok;
        if (ok) ok = std::rename(r->temp_name, r->target) == 0;
    }
    if (!ok && r->temp_name[0] != '\0') ::unlink(r->temp_name);
    if (ok) sync_folder(r->target);
    return ok;
}

void pc_replace_abandon(pc_replacement* r) {
    if (r->file != nullptr) {
        std::fclose(r->file);
        r->file = nullptr;
        if (r->how == pc_replacement::named) ::unlink(r->temp_name);
    }
}

const char* pc_replace_way(const pc_replacement* r) {
    switch (r->how) {
        case pc_replacement::unnamed: return "unnamed";
        case pc_replacement::named: return "named";
        case pc_replacement::in_place: return "in place";
        default: return "none";
    }
}
