// Opening files safely and whatever the case of their names, and replacing
// a file only once the new one is whole.
#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc_files.h"
#include "test_paths.h"

namespace {

// A plain blocking open of a FIFO waits until a writer appears, so if the call opened it that way
// this test would hang instead of reporting a failure.
TEST(OpenRead, OnlyRegularFilesOpenAndNothingBlocks) {
    std::string dir = kvx_temp_dir("open-read");
    kvx_write_text(dir + "/font.kvx", "abc");
    // The setup is asserted because a name that is not there also gives null, so a failed mkfifo
    // would let the FIFO case pass for the wrong reason.
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    std::FILE* f = pc_open_read((dir + "/font.kvx").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'a');
    std::fclose(f);
    EXPECT_EQ(pc_open_read(dir.c_str(), "rb"), nullptr);                    // a folder
    EXPECT_EQ(pc_open_read((dir + "/fifo").c_str(), "rb"), nullptr);        // a FIFO, no writer
    // Ordinary users may read this device, so the refusal has to come from the file's type and not
    // from its permissions.
    EXPECT_EQ(pc_open_read("/dev/zero", "rb"), nullptr);                   // a device
    EXPECT_EQ(pc_open_read((dir + "/missing").c_str(), "rb"), nullptr);
    EXPECT_EQ(pc_open_read("", "rb"), nullptr);
}

// Names as DOS took them: the case of a name does not matter when only one
// file of the folder could be meant.
struct case_case {
    // Ends up in both the test's name and its temporary folder, so it must be unique in the table
    // and keep to letters, digits and underscores.
    const char* name;
    // Made in the order given, so a folder, marked by a trailing slash, has to come before the
    // files inside it.
    std::vector<std::string> files;  // made in the folder, each holding its own name
    const char* typed;               // what the program opens, inside the folder
    const char* opens;               // the file whose bytes it reads, or null
};
// GoogleTest finds this by argument-dependent lookup; without it a failing case would print the
// struct as raw bytes.
void PrintTo(const case_case& c, std::ostream* os) { *os << c.name; }

// An exact match is taken first, and only without one does folding count: "FONT.KVX" opens itself
// beside "font.kvx", but with "font.kvx" and "Font.kvx" two names fold to it and none is opened.
// Folders count as matches too. Only ASCII letters of the last part fold, so "FONTS/A.KVX" does
// not reach "fonts/a.kvx", and the byte 0x89 stays different from 0xA9. Rows whose names differ
// only in case need a case-sensitive file system.
const case_case case_cases[] = {
    {"exact_name", {"font.kvx"}, "font.kvx", "font.kvx"},
    {"upper_case_typed", {"font.kvx"}, "FONT.KVX", "font.kvx"},
    {"mixed_case_on_disk", {"Naples.KVX"}, "naples.kvx", "Naples.KVX"},
    {"exact_name_wins_over_others", {"font.kvx", "FONT.KVX"}, "FONT.KVX", "FONT.KVX"},
    {"two_matches_open_none", {"font.kvx", "Font.kvx"}, "FONT.KVX", nullptr},
    {"a_folder_is_no_file", {"fonts/"}, "FONTS", nullptr},
    {"a_folder_beside_a_file_makes_two", {"font.kvx", "FONT.kvx/"}, "Font.KVX", nullptr},
    {"no_match", {"font.kvx"}, "fant.kvx", nullptr},
    {"other_letters_must_match", {"fontx.kvx"}, "FONT.KVX", nullptr},
    {"only_the_last_part", {"fonts/", "fonts/a.kvx"}, "FONTS/A.KVX", nullptr},
    {"in_a_subfolder", {"fonts/", "fonts/a.kvx"}, "fonts/A.KVX", "fonts/a.kvx"},
    {"non_ascii_bytes_as_they_are", {"\xc3\xa9t\xc3\xa9.kvx"}, "\xc3\xa9T\xc3\xa9.KVX", "\xc3\xa9t\xc3\xa9.kvx"},
    {"non_ascii_bytes_are_not_folded", {"\xc3\xa9.kvx"}, "\xc3\x89.kvx", nullptr},
};

class OpenReadCase : public ::testing::TestWithParam<case_case> {};

// The stream and the descriptor variants are run on the same name and have to agree, both on
// success and on refusal.
TEST_P(OpenReadCase, FindsTheOneFileAnyCaseNames) {
    const case_case& c = GetParam();
    std::string dir = kvx_temp_dir(std::string("open-case-") + c.name);
    for (const std::string& file : c.files) {
        if (file.back() == '/') {
            std::filesystem::create_directory(dir + "/" + file);
        } else {
            // With its own name as content, a file can be told from a neighbour that differs only
            // in case by the bytes that come back.
            kvx_write_text(dir + "/" + file, file);
        }
    }
    const std::string typed = dir + "/" + c.typed;
    std::FILE* f = pc_open_read(typed.c_str(), "rb");
    const int fd = pc_open_read_fd(typed.c_str());
    if (c.opens == nullptr) {
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(fd, -1);
        // EXPECT lets the test go on after a failure, so a handle that was opened against
        // expectation is still closed here.
        if (f != nullptr) std::fclose(f);
        if (fd >= 0) close(fd);
        return;
    }
    ASSERT_NE(f, nullptr);
    ASSERT_GE(fd, 0);
    char got[64] = {};
    // fread has filled the buffer before the string is constructed from it, and its count gives
    // the length, so no terminator is needed.
    EXPECT_EQ(std::string(got, std::fread(got, 1, sizeof got, f)), c.opens);
    std::fclose(f);
    // The stream has already been read to its end, so getting the full name again shows that the
    // two handles do not share a file offset.
    EXPECT_EQ(std::string(got, size_t(read(fd, got, sizeof got))), c.opens);
    // With close-on-exec set, a program started through exec does not inherit the descriptor.
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    // O_RDONLY is zero on Linux, so the one comparison checks both that access is read-only and
    // that O_NONBLOCK is not left set for later reads.
    EXPECT_EQ(fcntl(fd, F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_RDONLY);
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(Names, OpenReadCase, ::testing::ValuesIn(case_cases),
                         [](const ::testing::TestParamInfo<case_case>& info) {
                             // GoogleTest appends this to the test's name, so a single row can be
                             // picked with a filter.
                             return std::string(info.param.name);
                         });

TEST(OpenRead, ARelativeNameIsLookedForInTheCurrentFolder) {
    std::string dir = kvx_temp_dir("open-case-relative");
    kvx_write_text(dir + "/naples.kvx", "n");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::FILE* f = pc_open_read("NAPLES.KVX", "rb");
    // The folder is restored before the first assertion, because a failing ASSERT leaves the test
    // at once and later tests in this process would run in the wrong folder.
    std::filesystem::current_path(before);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'n');
    std::fclose(f);
}

TEST(Replace, ANewFileTakesTheNameAsTyped) {
    std::string dir = kvx_temp_dir("replace-case");
    kvx_write_text(dir + "/font.kvx", "old");
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, (dir + "/Other.KVX").c_str());
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    // The stream is not closed by the test: begin hands it out, and commit or abandon ends its
    // use. The text must have left the stdio buffer by the time commit returns, since the file is
    // read back next.
    ASSERT_TRUE(pc_replace_commit(&r));
    EXPECT_EQ(kvx_read_text(dir + "/Other.KVX"), "new");
    EXPECT_EQ(kvx_read_text(dir + "/font.kvx"), "old");
}

TEST(Replace, WritesANewFileWhole) {
    std::string dir = kvx_temp_dir("replace-new");
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, (dir + "/new.kvx").c_str());
    ASSERT_NE(f, nullptr);
    std::fputs("hello", f);
    ASSERT_TRUE(pc_replace_commit(&r));
    EXPECT_EQ(kvx_read_text(dir + "/new.kvx"), "hello");
}

TEST(Replace, KeepsThePermissionsOfTheFileItReplaces) {
    std::string dir = kvx_temp_dir("replace-mode");
    std::string path = dir + "/font.kvx";
    kvx_write_text(path, "old");
    // chmod is not subject to the umask, so the mode is exactly 0640, which differs from the usual
    // 0644 and 0600 that a newly made file might get.
    chmod(path.c_str(), 0640);
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, path.c_str());
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    ASSERT_TRUE(pc_replace_commit(&r));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(kvx_read_text(path), "new");
}

TEST(Replace, FollowsASymbolicLinkAndKeepsIt) {
    std::string dir = kvx_temp_dir("replace-link");
    kvx_write_text(dir + "/real.kvx", "old");
    // The target is relative to the link's folder, not to the current one, so the replacement has
    // to resolve it from there.
    ASSERT_EQ(symlink("real.kvx", (dir + "/link.kvx").c_str()), 0);
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, (dir + "/link.kvx").c_str());
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    ASSERT_TRUE(pc_replace_commit(&r));
    struct stat st;
    // lstat looks at the link itself. Renaming a new file over link.kvx would leave a regular file
    // here and "old" in real.kvx.
    ASSERT_EQ(lstat((dir + "/link.kvx").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(kvx_read_text(dir + "/real.kvx"), "new");
}

TEST(Replace, AnAbandonedWriteLeavesTheOldFileAndNoLitter) {
    std::string dir = kvx_temp_dir("replace-abandon");
    std::string path = dir + "/font.kvx";
    kvx_write_text(path, "old");
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, path.c_str());
    ASSERT_NE(f, nullptr);
    std::fputs("half", f);
    pc_replace_abandon(&r);
    EXPECT_EQ(kvx_read_text(path), "old");
    int entries = 0;
    for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it) ++entries;
    // The one entry is font.kvx; a temporary file left behind would make it two.
    EXPECT_EQ(entries, 1);
}

TEST(Replace, RefusesWhatCannotBeAFile) {
    std::string dir = kvx_temp_dir("replace-refuse");
    pc_replacement r;
    EXPECT_EQ(pc_replace_begin(&r, ""), nullptr);
    EXPECT_EQ(pc_replace_begin(&r, dir.c_str()), nullptr);                     // a folder
    // Missing parent folders are not created. After a refused begin there is nothing to commit or
    // abandon, and the same object serves for the next attempt.
    EXPECT_EQ(pc_replace_begin(&r, (dir + "/no/such/dir/f").c_str()), nullptr);
}

// A new file where nothing is: whatever someone planted at the name (a
// link that leads nowhere, a FIFO, a folder, a file) is refused, never
// followed, opened or replaced; the name as it stands for the exact rule.
TEST(Create, NeverThroughALinkNorOverAnything) {
    const std::string dir = kvx_temp_dir("create-planted");
    ASSERT_EQ(mkdir((dir + "/elsewhere").c_str(), 0755), 0);
    // The folder "elsewhere" exists though the target does not, so a creating open that followed
    // the link would succeed and leave a file there, which the check after the loop would find.
    ASSERT_EQ(symlink("elsewhere/planted.kvx", (dir + "/link.kvx").c_str()), 0);
    ASSERT_EQ(mkfifo((dir + "/fifo.kvx").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "/folder.kvx").c_str(), 0755), 0);
    kvx_write_text(dir + "/file.kvx", "theirs");
    for (const char* planted : {"link.kvx", "fifo.kvx", "folder.kvx", "file.kvx"}) {
        SCOPED_TRACE(planted);
        pc_replacement r;
        // Cleared in each round so that an EEXIST left from the round before cannot satisfy the
        // check.
        errno = 0;
        EXPECT_EQ(pc_create_begin(&r, (dir + "/" + planted).c_str(), 0600), nullptr);
        EXPECT_EQ(errno, EEXIST);
        // The exact rule does replace a regular file, so trying it here could destroy the "theirs"
        // content that is checked after the loop.
        if (std::string(planted) != "file.kvx") {
            EXPECT_EQ(pc_replace_begin_exact(&r, (dir + "/" + planted).c_str()), nullptr);
        }
    }
    EXPECT_FALSE(kvx_file_exists(dir + "/elsewhere/planted.kvx"));
    EXPECT_EQ(kvx_read_text(dir + "/file.kvx"), "theirs");

    // Both settings must give the same visible result. Each uses its own name, because create
    // would refuse the file made in the first round.
    for (const bool unnamed : {true, false}) {
        pc_replace_allow_unnamed(unnamed);
        const std::string name = dir + (unnamed ? "/new-unnamed.kvx" : "/new-named.kvx");
        pc_replacement r;
        std::FILE* f = pc_create_begin(&r, name.c_str(), 0600);
        ASSERT_NE(f, nullptr);
        std::fputs("mine", f);
        EXPECT_TRUE(pc_replace_commit(&r));
        EXPECT_EQ(kvx_read_text(name), "mine");
        struct stat st;
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        // This is the mode passed to pc_create_begin.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        // The exact rule replaces a file of its own under the name.
        f = pc_replace_begin_exact(&r, name.c_str());
        ASSERT_NE(f, nullptr);
        std::fputs("again", f);
        EXPECT_TRUE(pc_replace_commit(&r));
        EXPECT_EQ(kvx_read_text(name), "again");
    }
    // The setting outlasts the loop, whose last round turned it off, so it is turned on again for
    // the tests that follow.
    pc_replace_allow_unnamed(true);
}

}  // namespace
