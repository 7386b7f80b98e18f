// Where the programs find the files they ship with, and where a file of the
// user's without a folder goes: the current folder, the KVX_DATA override,
// the installed data folder, the build's share/ from the build tree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pc_data.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// A folder tree for one case: here/ (the current folder), installed/,
// build/share/, override/, another/, share/kvx/, each holding the files a
// case names; the program's own folder build/maker/ (in the build tree) or
// bin/ (installed, with share/kvx beside it).
class DataPath : public ::testing::Test {
protected:
    void SetUp() override {
        root = kvx_temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const char* f : {"here", "installed", "build/share", "build/maker", "bin", "override", "another", "share/kvx"}) {
            fs::create_directories(root + "/" + f);
        }
        old_dir = fs::current_path();
        fs::current_path(root + "/here");
        const char* was = std::getenv("KVX_DATA");
        had_override = was != nullptr;
        if (had_override) old_override = was;
        ::unsetenv("KVX_DATA");
    }
    void TearDown() override {
        fs::current_path(old_dir);
        pc_data_reset_places();
        if (had_override) {
            ::setenv("KVX_DATA", old_override.c_str(), 1);
        } else {
            ::unsetenv("KVX_DATA");
        }
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The program runs from the build tree (build/maker) or from an
    // installed tree (bin).
    void places(bool from_build_tree) {
        pc_data_set_places(root + "/installed", root + "/build", root + "/build/share",
                           root + (from_build_tree ? "/build/maker" : "/bin"));
    }
    void put(const std::string& folder, const std::string& name) {
        kvx_write_text(root + "/" + folder + "/" + name, folder);
    }

    std::string root;
    fs::path old_dir;
    bool had_override = false;
    std::string old_override;
};

struct search_case {
    const char* name;
    std::vector<const char*> holders;  // folders under the root that hold naples.kvx
    bool from_build_tree;
    const char* override_list;         // KVX_DATA, or null for unset ("@" is the root)
    const char* found;                 // the folder whose file is opened, or null: as typed
};

const search_case search_cases[] = {
    {"current_folder_first", {"here", "installed", "build/share", "override"}, true, "@/override", "here"},
    {"installed_folder_next", {"installed", "build/share"}, true, nullptr, "installed"},
    {"build_share_from_the_build_tree", {"build/share"}, true, nullptr, "build/share"},
    {"no_build_share_when_installed", {"build/share"}, false, nullptr, nullptr},
    {"beside_the_program_after_the_installed_folder", {"share/kvx"}, false, nullptr, "share/kvx"},
    {"installed_folder_before_the_one_beside", {"installed", "share/kvx"}, false, nullptr, "installed"},
    {"override_replaces_the_one_beside", {"share/kvx"}, false, "@/override", nullptr},
    {"override_before_the_installed_folder", {"installed", "override"}, false, "@/override", "override"},
    {"override_replaces_the_installed_folder", {"installed"}, false, "@/override", nullptr},
    {"override_replaces_the_build_share", {"build/share"}, true, "@/override", nullptr},
    {"override_folders_in_order", {"another", "override"}, false, "@/missing::@/override:@/another", "override"},
    {"empty_override_leaves_the_current_folder", {"installed", "build/share"}, true, "", nullptr},
    {"nowhere", {}, true, nullptr, nullptr},
};

TEST_F(DataPath, FoundInTheFirstFolderThatHoldsIt) {
    for (const search_case& c : search_cases) {
        SCOPED_TRACE(c.name);
        for (const char* f : {"here", "installed", "build/share", "override", "another", "share/kvx"}) {
            fs::remove(root + "/" + f + "/naples.kvx");
        }
        for (const char* holder : c.holders) put(holder, "naples.kvx");
        places(c.from_build_tree);
        if (c.override_list != nullptr) {
            std::string list = c.override_list;
            for (size_t at; (at = list.find('@')) != std::string::npos;) list.replace(at, 1, root);
            ::setenv("KVX_DATA", list.c_str(), 1);
        } else {
            ::unsetenv("KVX_DATA");
        }
        const std::string path = pc_data_path("naples.kvx");
        if (c.found == nullptr || std::string(c.found) == "here") {
            EXPECT_EQ(path, "naples.kvx");
        } else {
            EXPECT_EQ(path, root + "/" + c.found + "/naples.kvx");
        }
        if (c.found != nullptr) {
            EXPECT_EQ(kvx_read_text(path), c.found);
        }
    }
}

TEST_F(DataPath, NamesWithAFolderAreTakenAsTheyStand) {
    places(true);
    put("installed", "naples.kvx");
    put("installed", "FONT.KVX");
    fs::create_directories("fonts");
    EXPECT_EQ(pc_data_path("fonts/naples.kvx"), "fonts/naples.kvx");
    EXPECT_EQ(pc_data_path("./naples.kvx"), "./naples.kvx");
    EXPECT_EQ(pc_data_path(""), "");
    // Whatever the case, as every read: found in the folder, opened as typed.
    EXPECT_EQ(pc_data_path("font.kvx"), root + "/installed/font.kvx");
    // A folder of that name in the current folder is no file.
    fs::create_directories("naples.kvx");
    EXPECT_EQ(pc_data_path("naples.kvx"), root + "/installed/naples.kvx");
}

TEST_F(DataPath, TheFoldersInOrder) {
    places(true);
    EXPECT_EQ(pc_data_folders(), (std::vector<std::string>{root + "/installed", root + "/build/share"}));
    places(false);
    EXPECT_EQ(pc_data_folders(), (std::vector<std::string>{root + "/installed", root + "/share/kvx"}));
    ::setenv("KVX_DATA", "/a:/b", 1);
    EXPECT_EQ(pc_data_folders(), (std::vector<std::string>{"/a", "/b"}));
}

// The untitled recovery file and any other file of the user's without a
// folder: in the current folder when it is the user's, else in the state
// folder, never beside the program or its data.
TEST_F(DataPath, UserFilesNeverBesideTheProgram) {
    const std::string state = root + "/state";
    const char* was_state = std::getenv("XDG_STATE_HOME");
    const std::string old_state = was_state != nullptr ? was_state : "";
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    struct folder_case {
        const char* cwd;
        bool from_build_tree;
        bool users;
    };
    const folder_case cases[] = {
        {"here", true, true},      {"bin", false, false},          {"build/maker", true, false},
        {"build/share", true, false}, {"build", true, false},     {"installed", false, false},
        {"share/kvx", false, false},
        {"build", false, true},    // an installed program: the old build tree is just a folder
    };
    for (const folder_case& c : cases) {
        SCOPED_TRACE(c.cwd);
        places(c.from_build_tree);
        fs::current_path(root + "/" + c.cwd);
        EXPECT_EQ(pc_user_file_folder(), c.users ? std::string() : state + "/kvx/");
    }
    EXPECT_TRUE(fs::is_directory(state + "/kvx"));
    // Without XDG_STATE_HOME: ~/.local/state/kvx.
    ::unsetenv("XDG_STATE_HOME");
    const std::string old_home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ::setenv("HOME", (root + "/home").c_str(), 1);
    places(false);
    fs::current_path(root + "/bin");
    EXPECT_EQ(pc_user_file_folder(), root + "/home/.local/state/kvx/");
    struct stat st{};
    ASSERT_EQ(::stat((root + "/home/.local/state/kvx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::setenv("HOME", old_home.c_str(), 1);
    if (was_state != nullptr) ::setenv("XDG_STATE_HOME", old_state.c_str(), 1);
}

}  // namespace
