// Saving over a file: the ways the replacement goes (an unnamed file, a
// named temporary one, in place), what each keeps (owner, group, bits, hard
// links), the cases a plain write allows that a replacement cannot do
// (run as an unprivileged user), kills half-way and full disks.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pc_files.h"
#include "platform_fixture.h"
#include "test_paths.h"

// posix_spawn takes the environment explicitly, and the killed saver is given this process's own.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Writes what fits: on the small disks below, a file that finds no room
// is part of the case, not a failure.
void write_file(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are in the file when the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}



struct stat stat_of(const std::string& path) {
    // Zeroed first, so a failed stat gives zeros and not leftover stack bytes.
    struct stat st = {};
    stat(path.c_str(), &st);
    return st;
}

// ---- The two atomic ways ------------------------------------------------

class SaveWays : public ::testing::TestWithParam<bool> {
protected:
    // The switch is global to the process. Each test sets it from its parameter, and TearDown
    // allows unnamed files again for the tests that follow.
    void SetUp() override { pc_replace_allow_unnamed(GetParam()); }
    void TearDown() override { pc_replace_allow_unnamed(true); }
    // The text must equal what pc_replace_way reports, as it is compared with the result of save.
    const char* way() const { return GetParam() ? "unnamed" : "named"; }
};

TEST_P(SaveWays, NewAndReplacedFilesAreWholeAndAloneInTheFolder) {
    const std::string dir = kvx_temp_dir(std::string("save-ways-") + way());
    EXPECT_EQ(pc_test_save(dir + "/new.kvx", "first"), way());
    EXPECT_EQ(kvx_read_text(dir + "/new.kvx"), "first");
    write_file(dir + "/old.kvx", "old bytes");
    chmod((dir + "/old.kvx").c_str(), 0604);
    EXPECT_EQ(pc_test_save(dir + "/old.kvx", "new"), way());
    EXPECT_EQ(kvx_read_text(dir + "/old.kvx"), "new");
    EXPECT_EQ(stat_of(dir + "/old.kvx").st_mode & 07777, 0604u);
    EXPECT_EQ(pc_test_entries(dir), (std::set<std::string>{"new.kvx", "old.kvx"}));
}

TEST_P(SaveWays, AFinalNameTooLongForATemporaryNameIsStillSavedWhole) {
    const std::string dir = kvx_temp_dir(std::string("save-long-") + way());
    const std::string name(250, 'n');
    EXPECT_EQ(pc_test_save(dir + "/" + name, "new file"), way());
    EXPECT_EQ(pc_test_save(dir + "/" + name, "replaced"), way());
    EXPECT_EQ(kvx_read_text(dir + "/" + name), "replaced");
    EXPECT_EQ(pc_test_entries(dir), std::set<std::string>{name});
}

TEST_P(SaveWays, OwnerAndGroupAreKeptForRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const std::string dir = kvx_temp_dir(std::string("save-owner-") + way());
    const std::string path = dir + "/theirs.kvx";
    write_file(path, "old");
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_EQ(pc_test_save(path, "new"), way());
    const struct stat st = stat_of(path);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(kvx_read_text(path), "new");
}

INSTANTIATE_TEST_SUITE_P(Ways, SaveWays, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "unnamed" : "named");
                         });

// ---- What a replacement keeps: extended attributes and the ACL --------------

// An access ACL as the kernel keeps it in system.posix_acl_access: a
// version word, then (tag, permissions, id) entries sorted by tag and id.
struct acl_entry {
    uint16_t tag;  // 1 owner, 2 a user, 4 the group, 8 a group, 0x10 the mask, 0x20 others
    uint16_t perm;
    uint32_t id;
};
std::string acl_bytes(const std::vector<acl_entry>& entries) {
    std::string bytes(4 + 8 * entries.size(), '\0');
    const uint32_t version = 2;
    std::memcpy(bytes.data(), &version, 4);
    for (size_t i = 0; i < entries.size(); ++i) std::memcpy(bytes.data() + 4 + 8 * i, &entries[i], 8);
    return bytes;
}
constexpr uint32_t no_id = 0xFFFFFFFF;

std::string attribute(const std::string& path, const char* name) {
    std::string value(4096, '\0');
    const ssize_t n = getxattr(path.c_str(), name, value.data(), value.size());
    return n < 0 ? std::string("(none)") : value.substr(0, size_t(n));
}

struct attribute_case {
    const char* name;
    std::string acl;          // the old file's, empty: none
    std::string folder_acl;   // the folder's default ACL, empty: none
    mode_t mode;
};
void PrintTo(const attribute_case& c, std::ostream* os) { *os << c.name; }

const attribute_case attribute_cases[] = {
    // The group bits of the mode are the mask: a replacement without the
    // ACL would let the group write.
    {"acl_with_a_wide_mask",
     acl_bytes({{1, 6, no_id}, {2, 6, 1236}, {4, 4, no_id}, {0x10, 6, no_id}, {0x20, 0, no_id}}), "", 0660},
    // Without the ACL the group would read and user 1236 would not.
    {"acl_with_a_narrow_group",
     acl_bytes({{1, 6, no_id}, {2, 4, 1236}, {4, 0, no_id}, {0x10, 4, no_id}, {0x20, 0, no_id}}), "", 0640},
    // A default ACL of the folder gives a new file an ACL the old one did
    // not have: the replacement must not.
    {"no_acl_in_a_folder_with_a_default_acl", "",
     acl_bytes({{1, 7, no_id}, {2, 7, 1236}, {4, 5, no_id}, {0x10, 7, no_id}, {0x20, 5, no_id}}), 0644},
};

class SaveKeepsAttributes : public ::testing::TestWithParam<attribute_case> {};

TEST_P(SaveKeepsAttributes, TheReplacementHasTheOldFilesAttributesAndACLAndNoOthers) {
    const attribute_case& c = GetParam();
    const std::string dir = kvx_temp_dir(std::string("save-attributes-") + c.name);
    const std::string path = dir + "/font.kvx";
    write_file(path, "old");
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    if (setxattr(path.c_str(), "user.kvx.origin", "drawn by hand", 13, 0) != 0) {
        GTEST_SKIP() << "this file system keeps no user attributes: " << std::strerror(errno);
    }
    if (!c.acl.empty() && setxattr(path.c_str(), "system.posix_acl_access", c.acl.data(), c.acl.size(), 0) != 0) {
        GTEST_SKIP() << "this file system keeps no ACLs: " << std::strerror(errno);
    }
    if (!c.folder_acl.empty()) {
        ASSERT_EQ(setxattr(dir.c_str(), "system.posix_acl_default", c.folder_acl.data(), c.folder_acl.size(), 0), 0);
    }
    const struct stat before = stat_of(path);
    const std::string acl_before = attribute(path, "system.posix_acl_access");
    EXPECT_NE(pc_test_save(path, "new"), "failed");
    const struct stat after = stat_of(path);
    EXPECT_EQ(kvx_read_text(path), "new");
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(attribute(path, "system.posix_acl_access"), acl_before);
    EXPECT_EQ(attribute(path, "user.kvx.origin"), "drawn by hand");
    EXPECT_EQ(pc_test_entries(dir), std::set<std::string>{"font.kvx"});
}

INSTANTIATE_TEST_SUITE_P(Attributes, SaveKeepsAttributes, ::testing::ValuesIn(attribute_cases),
                         [](const ::testing::TestParamInfo<attribute_case>& info) {
                             return std::string(info.param.name);
                         });

TEST(Save, EveryNameOfAHardLinkedFileSeesTheNewBytes) {
    const std::string dir = kvx_temp_dir("save-hard-link");
    write_file(dir + "/a.kvx", "old bytes, longer than the new");
    ASSERT_EQ(link((dir + "/a.kvx").c_str(), (dir + "/b.kvx").c_str()), 0);
    const ino_t inode = stat_of(dir + "/a.kvx").st_ino;
    EXPECT_EQ(pc_test_save(dir + "/a.kvx", "new"), "in place");
    EXPECT_EQ(kvx_read_text(dir + "/a.kvx"), "new");
    EXPECT_EQ(kvx_read_text(dir + "/b.kvx"), "new");
    EXPECT_EQ(stat_of(dir + "/b.kvx").st_ino, inode);
    EXPECT_EQ(pc_test_entries(dir), (std::set<std::string>{"a.kvx", "b.kvx"}));
}

TEST(Save, AnAbandonedInPlaceSaveLeavesTheOldBytes) {
    const std::string dir = kvx_temp_dir("save-in-place-abandon");
    write_file(dir + "/a.kvx", "old");
    ASSERT_EQ(link((dir + "/a.kvx").c_str(), (dir + "/b.kvx").c_str()), 0);
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, (dir + "/a.kvx").c_str());
    ASSERT_NE(f, nullptr);
    // The text goes to the stream but must not reach the target before a commit. The second name
    // is read below because it shares the target's inode.
    std::fputs("half", f);
    pc_replace_abandon(&r);
    EXPECT_EQ(kvx_read_text(dir + "/b.kvx"), "old");
}

TEST(Save, AFileSizeLimitFailsAnInPlaceSaveBeforeTheTargetIsTouched) {
    const std::string dir = kvx_temp_dir("save-in-place-limit");
    const std::string old(2000, 'o');
    write_file(dir + "/a.kvx", old);
    ASSERT_EQ(link((dir + "/a.kvx").c_str(), (dir + "/b.kvx").c_str()), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(pc_test_save(dir + "/a.kvx", std::string(8192, 'n')) == "failed" ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(kvx_read_text(dir + "/b.kvx"), old);
}

// ---- As a user without privileges ----------------------------------------

struct as_user_case {
    // Becomes part of the test's name and of its folder, so it is kept to letters and underscores.
    const char* name;
    mode_t folder_mode;
    uid_t file_owner;      // the target's owner (the folder is root's)
    mode_t file_mode;      // 0: no target yet
    int status;            // of the save: 0 done, 1 failed
    const char* content;   // the target's afterwards, null: none
    // Tells the ways apart: an unprivileged user cannot give a file to root, so new bytes in a
    // file still owned by root were written in place.
    uid_t owner_after;
};
// The test library prints a parameter through this; without it a failure would show the raw bytes
// of the struct.
void PrintTo(const as_user_case& c, std::ostream* os) { *os << c.name; }

constexpr uid_t root_uid = 0, nobody_uid = 65534;

const as_user_case as_user_cases[] = {
    // A plain write allows these; no file can be made beside the target.
    {"folder_not_writable", 0755, root_uid, 0666, 0, "new", root_uid},
    {"sticky_folder_file_of_another", 01777, root_uid, 0666, 0, "new", root_uid},
    // A replacement as usual.
    {"sticky_folder_own_file", 01777, nobody_uid, 0644, 0, "new", nobody_uid},
    {"writable_folder", 0777, nobody_uid, 0644, 0, "new", nobody_uid},
    // Another's file this user may write: a replacement would be the
    // saver's, so it is written in place and stays the owner's.
    {"writable_folder_file_of_another", 0777, root_uid, 0666, 0, "new", root_uid},
    // Refused as a plain write refuses them.
    {"file_not_writable", 0777, root_uid, 0644, 1, "old", root_uid},
    {"new_file_in_a_folder_not_writable", 0755, root_uid, 0, 1, nullptr, root_uid},
};

class SaveAsUser : public ::testing::TestWithParam<as_user_case> {};

TEST_P(SaveAsUser, SavesWhatAPlainWriteWould) {
    const as_user_case& c = GetParam();
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the save as another user";
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
    // Where the unprivileged user cannot reach the system's own files (a
    // root folder of mode 0700, as in some chroots), nothing can be run as it.
    if (std::system("/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups /bin/true 2>/dev/null") != 0) {
        GTEST_SKIP() << "programs cannot run as user 65534 here";
    }
    const std::string top = kvx_temp_dir(std::string("save-as-user-") + c.name);
    ASSERT_EQ(chmod(top.c_str(), 0755), 0);
    const std::string dir = top + "/folder";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string target = dir + "/font.kvx";
    if (c.file_mode != 0) {
        write_file(target, "old");
        ASSERT_EQ(chown(target.c_str(), c.file_owner, c.file_owner == root_uid ? 0 : 65534), 0);
        ASSERT_EQ(chmod(target.c_str(), c.file_mode), 0);
    }
    ASSERT_EQ(chmod(dir.c_str(), c.folder_mode), 0);
    const std::string cmd = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " +
                            std::string(SAVE_PROGRAM) + " " + target + " 3 n 2>&1";
    std::string message;
    std::FILE* p = popen(cmd.c_str(), "r");
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) message += buf;
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << message;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << message;
    if (c.content == nullptr) {
        EXPECT_FALSE(fs::exists(target));
    } else {
        std::string expected = c.content;
        if (expected == "new") expected = "nnn";
        EXPECT_EQ(kvx_read_text(target), expected);
        EXPECT_EQ(stat_of(target).st_uid, c.owner_after);
        EXPECT_EQ(stat_of(target).st_mode & 07777, c.file_mode);
    }
    EXPECT_EQ(pc_test_entries(dir), c.file_mode != 0 ? std::set<std::string>{"font.kvx"} : std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveAsUser, ::testing::ValuesIn(as_user_cases),
                         [](const ::testing::TestParamInfo<as_user_case>& info) {
                             return std::string(info.param.name);
                         });

// ---- Killed half-way -----------------------------------------------------

TEST(Save, KillsAtRandomPointsLeaveTheOldOrTheNewFileAndNothingElse) {
    const std::string dir = kvx_temp_dir("save-kills");
    const std::string target = dir + "/font.kvx";
    const size_t size = 1 << 20;
    write_file(target, std::string(size, 'a'));
    std::string program = SAVE_PROGRAM;
    std::string size_text = std::to_string(size);
    char* argv[] = {program.data(), const_cast<char*>(target.c_str()), size_text.data(),
                    const_cast<char*>("a"), const_cast<char*>("repeat"), nullptr};
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    std::mt19937 random(21);
    for (int round = 0; round < 30; ++round) {
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
        usleep(static_cast<useconds_t>(random() % 30000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the saver ended by itself";
        // A save's last step runs in a child of the saver's, which the kill
        // does not reach; it comes to this process and ends by itself.
        while (waitpid(-1, nullptr, 0) > 0) {
        }
        ASSERT_EQ(pc_test_entries(dir), std::set<std::string>{"font.kvx"}) << "round " << round;
        const std::string bytes = kvx_read_text(target);
        ASSERT_EQ(bytes.size(), size) << "round " << round;
        ASSERT_TRUE(bytes == std::string(size, 'a') || bytes == std::string(size, 'b')) << "round " << round;
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// Runs the save program under ptrace and kills it as it enters its
// `call`-th system call (a kill as one call returns is the same as at the
// next one's entry). False when it ended before that call.
bool save_killed_at_call(const std::string& target, const std::string& size, char fill, int call) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        const std::string fill_text(1, fill);
        execl(SAVE_PROGRAM, SAVE_PROGRAM, target.c_str(), size.c_str(), fill_text.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);  // the stop before exec
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int stops = 0;
    int deliver = 0;
    for (;;) {
        ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
        deliver = 0;
        if (waitpid(pid, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) return false;
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // A signal of its own (the exec's SIGTRAP is not passed on).
            if (WSTOPSIG(status) != SIGTRAP) deliver = WSTOPSIG(status);
            continue;
        }
        // Stops alternate: the entry of a call, then its exit.
        if (++stops == 2 * call - 1) break;
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return true;
}

// An in-place save (a file with two names) killed at every one of its
// system calls: the file is then the old bytes or the new ones, whole, or
// the old bytes are whole in the backup beside it; nothing else is left.
// Once shorter and once longer than the old bytes, so that the kill finds
// both the cut and the growth.
TEST(Save, AnInPlaceSaveKilledAtEverySystemCallLeavesTheOldOrTheNewWhole) {
    const std::string dir = kvx_temp_dir("save-in-place-kills");
    const std::string target = dir + "/font.kvx";
    const std::string old(20000, 'a');
    for (const size_t size : {size_t{9000}, size_t{70000}}) {
        const std::string size_text = std::to_string(size);
        const std::string fresh(size, 'b');
        int call = 1;
        for (;; ++call) {
            fs::remove_all(dir);
            fs::create_directories(dir);
            write_file(target, old);
            ASSERT_EQ(link(target.c_str(), (dir + "/other.kvx").c_str()), 0);
            const bool killed = save_killed_at_call(target, size_text, 'b', call);
            const std::string now = kvx_read_text(target);
            std::set<std::string> names = pc_test_entries(dir);
            names.erase("font.kvx");
            names.erase("other.kvx");
            if (!killed) {
                ASSERT_EQ(now, fresh) << "the save did not end with the new bytes";
                ASSERT_TRUE(names.empty()) << "the backup stayed";
                break;
            }
            if (now == old || now == fresh) {
                // A backup is whole or is not there at all.
                for (const std::string& name : names) ASSERT_EQ(kvx_read_text(dir + "/" + name), old) << call;
                continue;
            }
            ASSERT_EQ(names, std::set<std::string>{"font.kvx~"}) << "killed at call " << call << ": neither whole";
            ASSERT_EQ(kvx_read_text(dir + "/font.kvx~"), old) << "killed at call " << call;
        }
        EXPECT_GT(call, 20) << "the save made fewer system calls than a save can";
    }
}

// ---- Full disks ------------------------------------------------------------

// Runs `body` in a child with a small tmpfs of its own mounted on `dir`
// (in a mount namespace of its own, so nothing stays mounted); the test is
// skipped where mounting is not allowed.
void with_small_tmpfs(const std::string& dir, const char* options, void (*body)(const std::string&)) {
    pc_test_in_own_mounts(
        [&] {
            if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options) != 0) _exit(77);
            body(dir);
        },
        "mounting a tmpfs is not allowed here");
}

// Fills the disk with a filler file to within `room` bytes.
void fill_to(const std::string& dir, size_t room) {
    std::FILE* f = std::fopen((dir + "/filler").c_str(), "wb");
    const std::string block(1024, 'f');
    // Flushing after each block makes a lack of space show at once and not remain hidden in the
    // buffer.
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
    // Give back what is to stay free.
    const auto size = fs::file_size(dir + "/filler");
    // A filler that grew to 112 KiB is cut to 104 KiB for a room of 8 KiB. A room of 0 leaves it
    // as it is, and a room as large as the filler empties it.
    fs::resize_file(dir + "/filler", size > room ? size - room : 0);
}

struct disk_case {
    const char* name;
    const char* options;
    // A plain function pointer, so the lambdas in the table cannot capture; they get the folder as
    // an argument and use globals for the rest.
    void (*body)(const std::string&);
};
void PrintTo(const disk_case& c, std::ostream* os) { *os << c.name; }

const std::string old_contents(16 * 1024, 'o');

void expect_old_kept(const std::string& dir, const std::set<std::string>& names) {
    EXPECT_EQ(kvx_read_text(dir + "/font.kvx"), old_contents);
    EXPECT_EQ(pc_test_entries(dir), names);
}

const disk_case disk_cases[] = {
    {"full", "size=128k",
     [](const std::string& dir) {
         write_file(dir + "/font.kvx", old_contents);
         fill_to(dir, 0);
         EXPECT_EQ(pc_test_save(dir + "/font.kvx", std::string(32 * 1024, 'n')), "failed");
         expect_old_kept(dir, {"font.kvx", "filler"});
     }},
    {"nearly_full", "size=128k",
     [](const std::string& dir) {
         write_file(dir + "/font.kvx", old_contents);
         fill_to(dir, 8 * 1024);
         EXPECT_EQ(pc_test_save(dir + "/font.kvx", std::string(32 * 1024, 'n')), "failed");
         expect_old_kept(dir, {"font.kvx", "filler"});
     }},
    {"no_inode_left", "size=128k,nr_inodes=4",
     [](const std::string& dir) {
         write_file(dir + "/font.kvx", old_contents);
         for (int i = 0; i < 8; ++i) write_file(dir + "/x" + std::to_string(i), "");
         std::set<std::string> names = pc_test_entries(dir);
         EXPECT_EQ(pc_test_save(dir + "/font.kvx", "new"), "failed");
         expect_old_kept(dir, names);
     }},
    {"in_place_full", "size=128k",
     [](const std::string& dir) {
         write_file(dir + "/font.kvx", old_contents);
         ASSERT_EQ(link((dir + "/font.kvx").c_str(), (dir + "/other.kvx").c_str()), 0);
         fill_to(dir, 0);
         EXPECT_EQ(pc_test_save(dir + "/font.kvx", std::string(32 * 1024, 'n')), "failed");
         expect_old_kept(dir, {"font.kvx", "other.kvx", "filler"});
     }},
};

class SaveOnAFullDisk : public ::testing::TestWithParam<disk_case> {};

TEST_P(SaveOnAFullDisk, KeepsTheOldFileAndLeavesNothing) {
    const disk_case& c = GetParam();
    const std::string dir = kvx_temp_dir(std::string("save-disk-") + c.name);
    with_small_tmpfs(dir, c.options, c.body);
}

INSTANTIATE_TEST_SUITE_P(Disks, SaveOnAFullDisk, ::testing::ValuesIn(disk_cases),
                         [](const ::testing::TestParamInfo<disk_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
