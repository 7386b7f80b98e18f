#include "pc_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/random.h>
#include <sys/xattr.h>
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
        const bool looked = ::lstat(current, &st) == 0;
        if (!looked && errno != ENOENT) return false;  // whether it is a link cannot be told
        if (!looked || !S_ISLNK(st.st_mode)) {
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
// there. Read and write: a replacement that turns out to need writing in
// place reads its bytes back.
int open_unnamed(const char* folder, mode_t mode) {
#ifdef O_TMPFILE
    if (!unnamed_files_allowed || ::access("/proc/self/fd", X_OK) != 0) return -1;
    return ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
#else
    (void)folder;
    (void)mode;
    return -1;
#endif
}

// A new file under a random name beside the target (r->temp_name), made
// with `mode` from the start: a file system without chmod keeps it.
int open_named(pc_replacement* r, mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        make_temp_name(r);
        const int fd = ::open(r->temp_name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0) r->temp_name[0] = '\0';
            return fd;
        }
    }
    r->temp_name[0] = '\0';
    return -1;
}

// Opens the existing target for writing in place: never a FIFO or a device
// (opened without waiting, then checked), and only the file looked at.
int open_in_place(const pc_replacement& r, int access_mode) {
    int fd = ::open(r.target, access_mode | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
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

// Every byte of `from` (read from its start) written to `to` at its
// current place; the number of bytes, or -1.
long long copy_bytes(int from, int to) {
    uint8_t buffer[1 << 16];
    long long total = 0;
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) return total;
        if (!write_all(to, buffer, size_t(n))) return -1;
        at += n;
        total += n;
    }
}

void sync_folder_of(const char* path) {
    char folder[sizeof pc_replacement::target];
    folder_of(path, folder, sizeof folder);
    int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The file is in place whatever this says; some file systems cannot.
    (void)::fsync(fd);
    ::close(fd);
}

// Links the file `fd` in under `name`, which must name nothing: never
// through a link, never over anything (EEXIST then).
bool link_new_name(int fd, const char* name) {
    if (::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT && errno != EPERM) return false;
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, proc, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0;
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
        return ::lstat(r->target, &now) == 0 && now.st_ino == mine.st_ino && now.st_dev == mine.st_dev;
    }
    r->temp_name[0] = '\0';
    return false;
}

// Errors of a file system that keeps no permission bits or owners (FAT,
// some FUSE file systems): what it cannot keep, no file has.
bool not_supported(int error) { return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP; }

// The names of the extended attributes of a path (or of a descriptor when
// path is null), in one buffer of zero-ended names; false when they cannot
// be read (an empty list where the file system has none).
bool attribute_names(const char* path, int fd, std::string* names) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = path != nullptr ? ::listxattr(path, nullptr, 0) : ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            names->clear();
            return not_supported(errno);
        }
        names->assign(size_t(size), '\0');
        if (size == 0) return true;
        const ssize_t got = path != nullptr ? ::listxattr(path, names->data(), names->size())
                                            : ::flistxattr(fd, names->data(), names->size());
        if (got >= 0) {
            names->resize(size_t(got));
            return true;
        }
        if (errno != ERANGE) return false;  // grew meanwhile: again
    }
    return false;
}

bool listed(const std::string& names, const char* name) {
    for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
        if (std::strcmp(names.c_str() + at, name) == 0) return true;
    }
    return false;
}

// The old file's extended attributes (its access control list among them,
// as system.posix_acl_access, and the user.* ones) on the new file `fd`,
// and none it did not have (a folder's default ACL gives a new file one).
// The ACL goes after the permission bits: with an ACL the group bits are
// its mask. False when one cannot be carried.
bool carry_attributes(const pc_replacement& r, int fd) {
    std::string old_names, new_names;
    if (!attribute_names(r.target, -1, &old_names)) return false;
    if (!attribute_names(nullptr, fd, &new_names)) return old_names.empty();
    for (size_t at = 0; at < new_names.size(); at += std::strlen(new_names.c_str() + at) + 1) {
        const char* name = new_names.c_str() + at;
        if (!listed(old_names, name) && std::strncmp(name, "security.", 9) != 0 &&
            ::fremovexattr(fd, name) != 0 && errno != ENODATA) {
            return false;
        }
    }
    std::string value;
    for (size_t at = 0; at < old_names.size(); at += std::strlen(old_names.c_str() + at) + 1) {
        const char* name = old_names.c_str() + at;
        const ssize_t size = ::getxattr(r.target, name, nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA) continue;  // gone meanwhile
            return false;
        }
        value.assign(size_t(size), '\0');
        const ssize_t got = ::getxattr(r.target, name, value.data(), value.size());
        if (got < 0) return false;
        value.resize(size_t(got));
        // A security label the system gave the new file already is kept
        // when it is the same.
        std::string now(value.size() + 1, '\0');
        const ssize_t have = ::fgetxattr(fd, name, now.data(), now.size());
        if (have == got && std::memcmp(now.data(), value.data(), value.size()) == 0) continue;
        if (::fsetxattr(fd, name, value.data(), value.size(), 0) != 0) return false;
    }
    return true;
}

// The owner, group and permission bits of the old file on the new one
// `fd`, then its extended attributes. False when one of them cannot be
// carried: the save then goes in place, which keeps them all. Where the
// file system keeps no permission bits, a new file's bits are a note.
bool carry_what_it_replaces(pc_replacement* r, int fd) {
    struct stat now;
    if (::fstat(fd, &now) != 0) return false;
    if (r->exists && (now.st_uid != r->uid || now.st_gid != r->gid)) {
        // The replacement is never taken over by the saver.
        if (::fchown(fd, r->uid, r->gid) != 0) return false;
        if (::fstat(fd, &now) != 0) return false;
    }
    if ((now.st_mode & 07777) != r->mode && ::fchmod(fd, static_cast<mode_t>(r->mode)) != 0) {
        if (r->exists || !not_supported(errno)) return false;
        r->note = "the file system keeps no permission bits";
    }
    return !r->exists || carry_attributes(*r, fd);
}

// The system's folder for temporary files: $TMPDIR, else /tmp.
std::string temp_folder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp");
}

// Where the backup of a file written in place may go, in turn: `TARGET~`
// beside it, then `NAME~` in the user's state folder, then in the system's
// temporary folder. False when there is no such place.
bool backup_place(const char* target, int place, std::string* out) {
    const char* slash = std::strrchr(target, '/');
    const char* base = slash != nullptr ? slash + 1 : target;
    char folder[sizeof pc_replacement::target];
    switch (place) {
        case 0: *out = std::string(target) + "~"; break;
        case 1:
            if (!pc_state_folder(folder, sizeof folder)) return false;
            *out = std::string(folder) + "/" + base + "~";
            break;
        case 2: *out = temp_folder() + "/" + base + "~"; break;
        default: return false;
    }
    // Room for the number after it.
    return out->size() + 3 < sizeof pc_replacement::backup;
}

// Makes the backup under `base`, or `base` and 2, 3 ... where that is
// taken: never through a link, never over anything. The copy gets its name
// only once it is whole and synced where the file system has unnamed
// files. False with errno set when it cannot be made here.
bool make_backup_at(pc_replacement* r, int old_fd, const std::string& base) {
    char folder[sizeof r->target];
    folder_of(base.c_str(), folder, sizeof folder);
    const int fd = open_unnamed(folder, 0600);
    if (fd >= 0 && (copy_bytes(old_fd, fd) < 0 || ::fsync(fd) != 0)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    for (int k = 1; k <= 20; ++k) {
        const std::string name = k == 1 ? std::string(base) : base + std::to_string(k);
        std::memcpy(r->backup, name.c_str(), name.size() + 1);
        if (fd < 0) {
            // No unnamed files here: the copy is made under its name.
            const int direct = ::open(r->backup, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (direct < 0 && errno == EEXIST) continue;
            if (direct < 0) break;
            const bool ok = copy_bytes(old_fd, direct) >= 0 && ::fsync(direct) == 0;
            const int error = errno;
            ::close(direct);
            if (ok) {
                sync_folder_of(r->backup);
                return true;
            }
            ::unlink(r->backup);
            r->backup[0] = '\0';
            errno = error;
            return false;
        }
        struct stat st;
        if (::lstat(r->backup, &st) == 0) continue;
        if (link_new_name(fd, r->backup)) {
            ::close(fd);
            sync_folder_of(r->backup);
            return true;
        }
        if (errno != EEXIST) break;
    }
    const int error = errno;
    if (fd >= 0) ::close(fd);
    r->backup[0] = '\0';
    errno = error;
    return false;
}

// A copy of the old bytes (r->backup) at the first place that takes one.
// A full disk takes none anywhere; a folder that may not be written into
// sends it to the next place.
bool make_backup(pc_replacement* r, int old_fd) {
    std::string base;
    for (int place = 0; place < 3; ++place) {
        if (!backup_place(r->target, place, &base)) continue;
        if (make_backup_at(r, old_fd, base)) return true;
        if (errno != EACCES && errno != EPERM && errno != EROFS && errno != EEXIST) return false;
    }
    return false;
}

void drop_backup(pc_replacement* r) {
    if (r->backup[0] == '\0') return;
    ::unlink(r->backup);
    sync_folder_of(r->backup);
    r->backup[0] = '\0';
}

// The staged bytes (`staged`, from its start) over the target. First the
// old bytes are kept as a backup; then the room for the new ones is taken
// where the file system can (a full disk then fails with the old bytes
// untouched), they are written from the start over the old ones, the file
// is cut to their length and synced, and the backup goes. A kill at any
// point leaves the old file whole, or its backup, or the new file whole.
bool write_in_place(pc_replacement* r, int staged) {
    struct stat st;
    if (::fstat(staged, &st) != 0) return false;
    int fd = open_in_place(*r, O_RDWR);
    const bool readable = fd >= 0;
    if (fd < 0) fd = open_in_place(*r, O_WRONLY);  // a file that may be written, not read
    if (fd < 0) return false;
    if (!readable) {
        r->note = "the old file could not be read, so no backup of it was kept";
    } else if (!make_backup(r, fd)) {
        ::close(fd);
        return false;
    }
    if (st.st_size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, st.st_size) != 0 && !not_supported(errno)) {
        ::close(fd);
        drop_backup(r);
        return false;
    }
    bool ok = ::lseek(fd, 0, SEEK_SET) == 0 && copy_bytes(staged, fd) == st.st_size;
    ok = ok && ::ftruncate(fd, st.st_size) == 0;
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // A failure half-way leaves the backup: the old bytes are there only.
    if (ok) drop_backup(r);
    return ok;
}

// The name `name` stands for under the rule of the replacement.
bool target_of(pc_replacement* r, const char* name) {
    if (r->rule == pc_replacement::follow_links) return resolve_target(name, r->target, sizeof r->target);
    if (std::strlen(name) >= sizeof r->target) return false;
    std::strcpy(r->target, name);
    return true;
}

std::FILE* begin(pc_replacement* r, const char* name, pc_replacement::rule_t rule, unsigned new_mode) {
    *r = pc_replacement{};
    r->rule = rule;
    keep_file_size_limit_from_ending_the_program();
    if (name == nullptr || name[0] == '\0') return nullptr;
    if (!target_of(r, name)) return nullptr;
    char folder[sizeof r->target];
    folder_of(r->target, folder, sizeof folder);
    struct stat st;
    const int looked = rule == pc_replacement::follow_links ? ::stat(r->target, &st) : ::lstat(r->target, &st);
    if (looked == 0) {
        if (rule == pc_replacement::create_new) {
            errno = EEXIST;
            return nullptr;
        }
        if (!S_ISREG(st.st_mode)) return nullptr;            // a folder, a device, a link...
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
    } else if (new_mode != 0) {
        r->mode = new_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        r->mode = 0666 & ~mask;
    }
    // The file is made with the bits it is to have (less the umask), so
    // that a file system without chmod keeps them.
    const mode_t create_mode = static_cast<mode_t>(r->mode & 0777);
    int fd = -1;
    // Every name of a file with several must see the new bytes; a file that
    // may not be replaced in its folder is written as a plain write would.
    const bool in_place = r->exists && (st.st_nlink > 1 || !may_replace(folder, st));
    if (in_place && rule != pc_replacement::follow_links) return nullptr;
    if (!in_place) {
        fd = open_unnamed(folder, create_mode);
        if (fd >= 0) {
            r->how = pc_replacement::unnamed;
        } else if (rule == pc_replacement::create_new) {
            // Made under its own name at once, where nothing is.
            fd = ::open(r->target, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, create_mode);
            if (fd < 0) return nullptr;
            r->how = pc_replacement::created;
        } else {
            fd = open_named(r, create_mode);
            if (fd >= 0) r->how = pc_replacement::named;
        }
    }
    // No room or no inode left: the old file stays as it is.
    if (fd < 0 && !in_place && errno != EACCES && errno != EPERM && errno != ENAMETOOLONG) return nullptr;
    if (fd < 0) {
        if (!r->exists || rule != pc_replacement::follow_links) return nullptr;  // cannot be created
        // The last resort: in place. The bytes are staged elsewhere first,
        // so the target is touched only at the commit.
        int check = open_in_place(*r, O_WRONLY);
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
        if (r->how == pc_replacement::created) ::unlink(r->target);
    }
    return r->file;
}

}  // namespace

bool pc_state_folder(char* out, size_t size) {
    std::string folder;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state != nullptr && state[0] == '/') {
        folder = std::string(state) + "/kvx";
    } else if (home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.local/state/kvx";
    } else {
        return false;
    }
    // Each missing folder made on the way, the last one the user's alone.
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), at == folder.size() ? 0700 : 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || folder.size() >= size) return false;
    std::snprintf(out, size, "%s", folder.c_str());
    return true;
}

void pc_replace_allow_unnamed(bool allow) { unnamed_files_allowed = allow; }

std::FILE* pc_replace_begin(pc_replacement* r, const char* name) {
    return begin(r, name, pc_replacement::follow_links, 0);
}

std::FILE* pc_replace_begin_exact(pc_replacement* r, const char* name) {
    return begin(r, name, pc_replacement::exact_name, 0);
}

std::FILE* pc_create_begin(pc_replacement* r, const char* name, unsigned mode) {
    return begin(r, name, pc_replacement::create_new, mode);
}

bool pc_replace_commit(pc_replacement* r) {
    if (r->file == nullptr) return false;
    std::FILE* f = r->file;
    r->file = nullptr;
    const int fd = ::fileno(f);
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    if (r->how == pc_replacement::in_place) {
        ok = ok && write_in_place(r, fd);
        std::fclose(f);
        return ok;
    }
    ok = ::fsync(fd) == 0 && ok;
    if (ok && !carry_what_it_replaces(r, fd)) {
        // What the old file has cannot all be given to a new one: the new
        // bytes go over the old ones instead, which keeps it all.
        ok = r->rule == pc_replacement::follow_links && write_in_place(r, fd);
        std::fclose(f);
        if (r->how == pc_replacement::named) ::unlink(r->temp_name);
        if (ok) r->how = pc_replacement::in_place;
        return ok;
    }
    if (r->how == pc_replacement::created) {
        ok = std::fclose(f) == 0 && ok;
        if (!ok) {
            ::unlink(r->target);
            return false;
        }
        sync_folder_of(r->target);
        return true;
    }
    if (ok && r->how == pc_replacement::unnamed) {
        // A new name can take the file at once; an existing one by rename.
        if (!r->exists && link_new_name(fd, r->target)) {
            std::fclose(f);
            sync_folder_of(r->target);
            return true;
        }
        if (!r->exists && r->rule == pc_replacement::create_new) {
            std::fclose(f);  // something took the name meanwhile
            return false;
        }
        // Between the link and the rename a kill would leave the name, so
        // the rename is kept short: the old file stays held until after
        // it, so that freeing its blocks is not part of the rename.
        const int old_file = ::open(r->target, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        ok = link_and_rename(fd, r);
        if (old_file >= 0) ::close(old_file);
        ok = std::fclose(f) == 0 && ok;
    } else {
        ok = std::fclose(f) == 0 && ok;
        if (ok) ok = std::rename(r->temp_name, r->target) == 0;
    }
    if (!ok && r->temp_name[0] != '\0') ::unlink(r->temp_name);
    if (ok) sync_folder_of(r->target);
    return ok;
}

void pc_replace_abandon(pc_replacement* r) {
    if (r->file != nullptr) {
        std::fclose(r->file);
        r->file = nullptr;
        if (r->how == pc_replacement::named) ::unlink(r->temp_name);
        if (r->how == pc_replacement::created) ::unlink(r->target);
    }
}

const char* pc_replace_way(const pc_replacement* r) {
    switch (r->how) {
        case pc_replacement::unnamed: return "unnamed";
        case pc_replacement::named: return "named";
        case pc_replacement::in_place: return "in place";
        case pc_replacement::created: return "created";
        default: return "none";
    }
}
