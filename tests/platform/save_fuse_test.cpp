// Saving on a file system that keeps no permission bits or owners, as FAT
// (where retro-PC users keep their fonts) and many FUSE file systems: a
// small FUSE file system of the test's own shows a folder and refuses
// chmod (ENOSYS), chown (EPERM) and extended attributes, and answers the
// first stat of one name with an I/O error. Mounted in a mount namespace of a
// child's own, so nothing stays mounted; skipped where that is not allowed.
#include <gtest/gtest.h>

#if KVX_HAVE_FUSE
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "pc_files.h"
#include "platform_fixture.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

// ---- The file system: the folder `backing`, less what FAT cannot do ----------

std::string backing;

std::string real(const char* path) { return backing + path; }
int result(int r) { return r < 0 ? -errno : 0; }

// The first look at a name with "stat-error" in it fails as a flaky disk
// would; every later one works.
int stat_errors_left = 1;

int on_getattr(const char* path, struct stat* st, fuse_file_info* fi) {
    if (std::strstr(path, "stat-error") != nullptr && stat_errors_left > 0) {
        --stat_errors_left;
        return -EIO;
    }
    return result(fi != nullptr ? ::fstat(int(fi->fh), st) : ::lstat(real(path).c_str(), st));
}
int on_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    DIR* dir = ::opendir(real(path).c_str());
    if (dir == nullptr) return -errno;
    while (const dirent* e = ::readdir(dir)) fill(buf, e->d_name, nullptr, 0, fuse_fill_dir_flags{});
    ::closedir(dir);
    return 0;
}
int on_open(const char* path, fuse_file_info* fi) {
    const int fd = ::open(real(path).c_str(), fi->flags);
    if (fd < 0) return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}
int on_create(const char* path, mode_t mode, fuse_file_info* fi) {
    const int fd = ::open(real(path).c_str(), fi->flags, mode);
    if (fd < 0) return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}
int on_read(const char*, char* buf, size_t size, off_t at, fuse_file_info* fi) {
    const ssize_t n = ::pread(int(fi->fh), buf, size, at);
    return n < 0 ? -errno : int(n);
}
int on_write(const char*, const char* buf, size_t size, off_t at, fuse_file_info* fi) {
    const ssize_t n = ::pwrite(int(fi->fh), buf, size, at);
    return n < 0 ? -errno : int(n);
}
int on_release(const char*, fuse_file_info* fi) { return result(::close(int(fi->fh))); }
int on_fsync(const char*, int, fuse_file_info* fi) { return result(::fsync(int(fi->fh))); }
int on_truncate(const char* path, off_t size, fuse_file_info* fi) {
    return result(fi != nullptr ? ::ftruncate(int(fi->fh), size) : ::truncate(real(path).c_str(), size));
}
int on_unlink(const char* path) { return result(::unlink(real(path).c_str())); }
int on_rename(const char* from, const char* to, unsigned int flags) {
    return result(::renameat2(AT_FDCWD, real(from).c_str(), AT_FDCWD, real(to).c_str(), flags));
}
int on_link(const char* from, const char* to) { return result(::link(real(from).c_str(), real(to).c_str())); }
int on_mkdir(const char* path, mode_t mode) { return result(::mkdir(real(path).c_str(), mode)); }
int on_rmdir(const char* path) { return result(::rmdir(real(path).c_str())); }
int on_utimens(const char* path, const timespec tv[2], fuse_file_info*) {
    return result(::utimensat(AT_FDCWD, real(path).c_str(), tv, AT_SYMLINK_NOFOLLOW));
}
int on_statfs(const char* path, struct statvfs* st) { return result(::statvfs(real(path).c_str(), st)); }
// What FAT cannot keep.
int on_chmod(const char*, mode_t, fuse_file_info*) { return -ENOSYS; }
int on_chown(const char*, uid_t, gid_t, fuse_file_info*) { return -EPERM; }
int on_setxattr(const char*, const char*, const char*, size_t, int) { return -ENOTSUP; }
void* on_init(fuse_conn_info*, fuse_config* config) {
    config->use_ino = 1;      // the backing folder's inode numbers, for the checks of what was opened
    config->hard_remove = 1;  // no .fuse_hidden files for files removed while open
    config->entry_timeout = config->attr_timeout = config->negative_timeout = 0;
    return nullptr;
}

fuse_operations operations() {
    fuse_operations ops = {};
    ops.getattr = on_getattr;
    ops.readdir = on_readdir;
    ops.open = on_open;
    ops.create = on_create;
    ops.read = on_read;
    ops.write = on_write;
    ops.release = on_release;
    ops.fsync = on_fsync;
    ops.truncate = on_truncate;
    ops.unlink = on_unlink;
    ops.rename = on_rename;
    ops.link = on_link;
    ops.mkdir = on_mkdir;
    ops.rmdir = on_rmdir;
    ops.utimens = on_utimens;
    ops.statfs = on_statfs;
    ops.chmod = on_chmod;
    ops.chown = on_chown;
    ops.setxattr = on_setxattr;
    ops.init = on_init;
    return ops;
}

// Runs `body` on the file system mounted at `top`/mnt over `top`/backing,
// in a child of its own (status 77: mounting is not allowed here).
void with_refusing_fs(const std::string& top, void (*body)(const std::string& mnt, const std::string& back)) {
    fs::create_directories(top + "/mnt");
    fs::create_directories(top + "/backing");
    pc_test_in_own_mounts(
        [&] {
            backing = top + "/backing";
            const fuse_operations ops = operations();
            char name[] = "refusing-fs";
            char* argv[] = {name, nullptr};
            fuse_args args = FUSE_ARGS_INIT(1, argv);
            fuse* f = fuse_new(&args, &ops, sizeof ops, nullptr);
            if (f == nullptr || fuse_mount(f, (top + "/mnt").c_str()) != 0) _exit(77);
            // The loop ends with the child, as the mount does.
            std::thread loop([f] { fuse_loop(f); });
            loop.detach();
            ::umask(022);
            body(top + "/mnt", top + "/backing");
        },
        "a FUSE mount is not allowed here");
}

struct refusing_case {
    const char* name;
    mode_t mode;          // the old file's (umask 022), 0: no old file
    uid_t owner;          // the old file's
    const char* way;      // how the save goes, or "failed"
};
void PrintTo(const refusing_case& c, std::ostream* os) { *os << c.name; }

const refusing_case refusing_cases[] = {
    // A new file is made with its bits: chmod is not needed.
    {"new_file", 0, 0, "named"},
    // The bits a new file is made with are the old file's.
    {"bits_a_new_file_has", 0644, 0, "named"},
    // Bits only chmod could give, an owner only chown could: in place.
    {"bits_only_chmod_gives", 0664, 0, "in place"},
    {"owner_only_chown_gives", 0644, 65534, "in place"},
};

class SaveWithoutChmod : public ::testing::TestWithParam<refusing_case> {};

TEST_P(SaveWithoutChmod, SavesAndKeepsWhatTheFileHad) {
    static refusing_case c;
    c = GetParam();
    with_refusing_fs(kvx_temp_dir(std::string("save-fuse-") + c.name), [](const std::string& mnt,
                                                                           const std::string& back) {
        const std::string target = mnt + "/font.kvx";
        if (c.mode != 0) {
            kvx_write_text(back + "/font.kvx", "old");
            ASSERT_EQ(chmod((back + "/font.kvx").c_str(), c.mode), 0);
            ASSERT_EQ(chown((back + "/font.kvx").c_str(), c.owner, 0), 0);
        }
        EXPECT_EQ(pc_test_save(target, "new bytes"), c.way);
        EXPECT_EQ(kvx_read_text(back + "/font.kvx"), "new bytes");
        struct stat st;
        ASSERT_EQ(stat((back + "/font.kvx").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode != 0 ? c.mode : 0644u);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(pc_test_entries(back), std::set<std::string>{"font.kvx"});
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveWithoutChmod, ::testing::ValuesIn(refusing_cases),
                         [](const ::testing::TestParamInfo<refusing_case>& info) {
                             return std::string(info.param.name);
                         });

// A name whose state cannot be read is not taken for a new file (which
// would replace the old one with other bits and owner): the save is
// refused and nothing is made.
TEST(SaveWithoutChmod, AStatErrorRefusesTheSave) {
    with_refusing_fs(kvx_temp_dir("save-fuse-stat-error"), [](const std::string& mnt, const std::string& back) {
        kvx_write_text(back + "/stat-error.kvx", "old");
        EXPECT_EQ(pc_test_save(mnt + "/stat-error.kvx", "new"), "failed");
        EXPECT_EQ(kvx_read_text(back + "/stat-error.kvx"), "old");
        EXPECT_EQ(pc_test_entries(back), std::set<std::string>{"stat-error.kvx"});
    });
}

}  // namespace

#else

TEST(SaveWithoutChmod, NeedsLibfuse3) { GTEST_SKIP() << "built without libfuse3 (scripts/deps.sh test installs it)"; }

#endif
