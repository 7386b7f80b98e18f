// Opening files safely and replacing a file only once the new one is whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pc_files.h"
#include "test_paths.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(OpenRead, OnlyRegularFilesOpenAndNothingBlocks) {
    std::string dir = KVX_TEMP_DIR("open-read");
    write_file(dir + "/font.kvx", "abc");
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    std::FILE* f = pc_open_read((dir + "/font.kvx").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'a');
    std::fclose(f);
    EXPECT_EQ(pc_open_read(dir.c_str(), "rb"), nullptr);                    // a folder
    EXPECT_EQ(pc_open_read((dir + "/fifo").c_str(), "rb"), nullptr);        // a FIFO, no writer
    EXPECT_EQ(pc_open_read("/dev/zero", "rb"), nullptr);                   // a device
    EXPECT_EQ(pc_open_read((dir + "/missing").c_str(), "rb"), nullptr);
    EXPECT_EQ(pc_open_read("", "rb"), nullptr);
}

TEST(Replace, WritesANewFileWhole) {
    std::string dir = KVX_TEMP_DIR("replace-new");
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, (dir + "/new.kvx").c_str());
    ASSERT_NE(f, nullptr);
    std::fputs("hello", f);
    ASSERT_TRUE(pc_replace_commit(&r));
    EXPECT_EQ(slurp(dir + "/new.kvx"), "hello");
}

TEST(Replace, KeepsThePermissionsOfTheFileItReplaces) {
    std::string dir = KVX_TEMP_DIR("replace-mode");
    std::string path = dir + "/font.kvx";
    write_file(path, "old");
    chmod(path.c_str(), 0640);
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, path.c_str());
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    ASSERT_TRUE(pc_replace_commit(&r));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(slurp(path), "new");
}

TEST(Replace, FollowsASymbolicLinkAndKeepsIt) {
    std::string dir = KVX_TEMP_DIR("replace-link");
    write_file(dir + "/real.kvx", "old");
    ASSERT_EQ(symlink("real.kvx", (dir + "/link.kvx").c_str()), 0);
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, (dir + "/link.kvx").c_str());
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    ASSERT_TRUE(pc_replace_commit(&r));
    struct stat st;
    ASSERT_EQ(lstat((dir + "/link.kvx").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(slurp(dir + "/real.kvx"), "new");
}

TEST(Replace, AnAbandonedWriteLeavesTheOldFileAndNoLitter) {
    std::string dir = KVX_TEMP_DIR("replace-abandon");
    std::string path = dir + "/font.kvx";
    write_file(path, "old");
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, path.c_str());
    ASSERT_NE(f, nullptr);
    std::fputs("half", f);
    pc_replace_abandon(&r);
    EXPECT_EQ(slurp(path), "old");
    int entries = 0;
    for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(Replace, RefusesWhatCannotBeAFile) {
    std::string dir = KVX_TEMP_DIR("replace-refuse");
    pc_replacement r;
    EXPECT_EQ(pc_replace_begin(&r, ""), nullptr);
    EXPECT_EQ(pc_replace_begin(&r, dir.c_str()), nullptr);                     // a folder
    EXPECT_EQ(pc_replace_begin(&r, (dir + "/no/such/dir/f").c_str()), nullptr);
}

}  // namespace
