// The editor as a process ended by the host: SIGTERM and SIGHUP with
// unsaved changes write the font to a recovery file beside where it would
// be saved (never over a file that is there) and say so on standard error;
// without changes nothing is written.
#include <fcntl.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "dialog_fixture.h"
#include "editor_fixture.h"
#include "pc_mouse.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the headless editor in `dir` (or in `run_in`) on `script` until the
// mark "ready" has been written, then sends `signal_number`. Returns the
// exit status (-1 when it did not end by itself); its standard error goes
// to stderr.txt in `dir`.
// With `read_only` that folder is read-only for the editor: for root (whom
// no mode stops) bound read-only over itself in a mount namespace of the
// editor's own; status 77 when that is not allowed here.
int run_until_ready_then(const std::string& dir, const std::string& script, int signal_number,
                         const std::string& run_in = "", const std::string& read_only = "", int wait_ms = 50) {
    std::ofstream(dir + "/script.txt") << script;
    fs::create_directories(dir + "/snaps");
    if (!read_only.empty() && geteuid() != 0) chmod(read_only.c_str(), 0555);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!read_only.empty() && geteuid() == 0 &&
            (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             mount(read_only.c_str(), read_only.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
             mount(nullptr, read_only.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)) {
            _exit(77);
        }
        if (chdir((run_in.empty() ? dir : run_in).c_str()) != 0) _exit(120);
        const int err = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0) _exit(121);
        dup2(err, 2);
        execl(KVXMAKER_HEADLESS_PROGRAM, KVXMAKER_HEADLESS_PROGRAM, "--script", (dir + "/script.txt").c_str(),
              "--snapshots", (dir + "/snaps").c_str(), static_cast<char*>(nullptr));
        _exit(122);
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir + "/snaps/ready.png") && std::chrono::steady_clock::now() < give_up) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The png is written at the mark; the editor then polls through the idles.
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    kill(pid, signal_number);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > give_up) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// While there are unsaved changes the recovery file is kept on a timer (1
// second here, 30 by default), so a kill -9, which no handler sees, loses
// at most that much: the file holds the painted font.
TEST(EditorProcess, TheRecoveryFileIsKeptOnATimerThroughAKill) {
    const std::string dir = kvx_temp_dir("editor_recovery_timer");
    const kvx_scoped_env interval("KVX_RECOVERY_SECONDS", "1");
    const kvx_scoped_env state("XDG_STATE_HOME", (dir + "/state").c_str());
    const std::string script = "key Space\nmove 4 4\npress left\nidle 2\nrelease left\nidle 2\nmark ready\nidle 2000000000\n";
    EXPECT_EQ(run_until_ready_then(dir, script, SIGKILL, "", "", 2500), -1);
    editor_owned_font painted = editor_owned_font::built_in(1);
    painted.set_pixel(0, 1, 1, 1);
    const std::string kept = dir + "/untitled-recovered.kvx";
    ASSERT_TRUE(fs::exists(kept)) << read_text(dir + "/stderr.txt");
    Lettra back(kept.c_str());
    EXPECT_TRUE(editor_fonts_equal(back.font, painted.f));
}

TEST(EditorProcess, AnEndSignalWritesUnsavedWorkToARecoveryFile) {
    struct named_case {
        const char* name;
        int signal_number;
        bool paint;
        const char* loaded;      // a font file loaded first (made by the test), or null
        const char* taken;       // a file that is there already, or null
        const char* recovery;    // the file expected, or null for none
    };
    const named_case cases[] = {
        {"sigterm, the built-in font", SIGTERM, true, nullptr, nullptr, "untitled-recovered.kvx"},
        {"sighup, a font from a folder", SIGHUP, true, "fonts/mine.kvx", nullptr, "fonts/mine-recovered.kvx"},
        {"the first name is taken", SIGTERM, true, nullptr, "untitled-recovered.kvx",
         "untitled-recovered-2.kvx"},
        {"nothing changed", SIGTERM, false, "fonts/mine.kvx", nullptr, nullptr},
    };
    for (const named_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = kvx_temp_dir(std::string("editor_recovery_") + std::to_string(&c - cases));
        fs::create_directories(dir + "/fonts");
        const editor_owned_font built_in = editor_owned_font::built_in(1);
        if (c.loaded != nullptr) {
            Lettra file(nullptr);
            ASSERT_EQ(file.Save((dir + "/" + c.loaded).c_str()), 1);
        }
        const std::vector<uint8_t> taken_bytes = {1, 2, 3};
        if (c.taken != nullptr) kvx_write_file(dir + "/" + c.taken, taken_bytes);
        const auto files_before = std::distance(fs::recursive_directory_iterator(dir), {});

        std::string script = "key Space\n";
        if (c.loaded != nullptr) script += std::string("key l\nline ") + c.loaded + "\n";
        script += "move 4 4\n";
        if (c.paint) script += "press left\nidle 2\nrelease left\nidle 2\n";
        script += "mark ready\nidle 2000000000\n";
        EXPECT_EQ(run_until_ready_then(dir, script, c.signal_number), 0);

        const std::string said = read_text(dir + "/stderr.txt");
        if (c.recovery == nullptr) {
            EXPECT_EQ(said.find("unsaved"), std::string::npos) << said;
            // The script, stderr.txt, the snapshots folder and its picture.
            EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir), {}), files_before + 4);
            continue;
        }
        EXPECT_NE(said.find(std::string("written to ") + c.recovery), std::string::npos) << said;
        editor_owned_font painted = built_in;
        painted.set_pixel(0, 1, 1, 1);
        Lettra back((dir + "/" + c.recovery).c_str());
        EXPECT_TRUE(editor_fonts_equal(back.font, painted.f));
        if (c.taken != nullptr) {
            EXPECT_EQ(kvx_read_file(dir + "/" + c.taken), taken_bytes) << "the file that was there changed";
        }
        if (c.loaded != nullptr) {
            Lettra loaded((dir + "/" + c.loaded).c_str());
            EXPECT_TRUE(editor_fonts_equal(loaded.font, built_in.f)) << "the font's own file changed";
        }
    }
}

// The recovery file always finds a place, and never one someone else
// chose: a name taken by anything (a link leading elsewhere, a FIFO, a
// folder) moves it to the next name; a folder that takes no file to the
// user's state folder, and where that cannot be had, to the temporary one.
TEST(EditorProcess, TheRecoveryFileAlwaysFindsAPlaceOfItsOwn) {
    struct place_case {
        const char* name;
        void (*plant)(const std::string& dir);  // in the test's folder, before the start
        bool read_only_fonts;                      // the font's folder takes no new file
        const char* recovery;                      // where the font goes, in the test's folder
    };
    const place_case cases[] = {
        {"a link that leads elsewhere",
         [](const std::string& dir) {
             fs::create_directories(dir + "/elsewhere");
             fs::create_symlink("../elsewhere/planted.kvx", dir + "/fonts/mine-recovered.kvx");
         },
         false, "fonts/mine-recovered-2.kvx"},
        {"a FIFO", [](const std::string& dir) { mkfifo((dir + "/fonts/mine-recovered.kvx").c_str(), 0600); }, false,
         "fonts/mine-recovered-2.kvx"},
        {"a folder", [](const std::string& dir) { fs::create_directories(dir + "/fonts/mine-recovered.kvx"); }, false,
         "fonts/mine-recovered-2.kvx"},
        {"a read-only folder", [](const std::string&) {}, true, "state/kvx/mine-recovered.kvx"},
        {"a read-only folder and no state folder",
         [](const std::string& dir) { kvx_write_file(dir + "/state", {1}); },  // a file where it should be
         true, "tmp/mine-recovered.kvx"},
    };
    const char* was_state = std::getenv("XDG_STATE_HOME");
    const char* was_tmp = std::getenv("TMPDIR");
    const std::string old_state = was_state != nullptr ? was_state : "", old_tmp = was_tmp != nullptr ? was_tmp : "";
    for (const place_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = kvx_temp_dir(std::string("editor_recovery_place_") + std::to_string(&c - cases));
        fs::create_directories(dir + "/fonts");
        fs::create_directories(dir + "/tmp");
        Lettra file(nullptr);
        ASSERT_EQ(file.Save((dir + "/fonts/mine.kvx").c_str()), 1);
        c.plant(dir);
        ::setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
        ::setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
        const std::string script = "key Space\nkey l\nline fonts/mine.kvx\nmove 4 4\npress left\nidle 2\n"
                                   "release left\nidle 2\nmark ready\nidle 2000000000\n";
        const int status =
            run_until_ready_then(dir, script, SIGTERM, "", c.read_only_fonts ? dir + "/fonts" : std::string());
        if (!c.read_only_fonts || geteuid() != 0) chmod((dir + "/fonts").c_str(), 0755);
        if (status == 77) {
            std::printf("[  SKIPPED ] %s: a read-only mount is not allowed here\n", c.name);
            continue;
        }
        EXPECT_EQ(status, 0);
        const std::string said = read_text(dir + "/stderr.txt");
        const std::string expected = std::string(c.recovery).rfind("fonts/", 0) == 0 ? c.recovery
                                                                                       : dir + "/" + c.recovery;
        EXPECT_NE(said.find("written to " + expected + "\n"), std::string::npos) << said;
        editor_owned_font painted = editor_owned_font::built_in(1);
        painted.set_pixel(0, 1, 1, 1);
        EXPECT_TRUE(editor_fonts_equal(Lettra((dir + "/" + c.recovery).c_str()).font, painted.f));
        EXPECT_FALSE(kvx_file_exists(dir + "/elsewhere/planted.kvx")) << "the planted link was followed";
    }
    for (auto [name, value] : {std::pair{"XDG_STATE_HOME", old_state}, std::pair{"TMPDIR", old_tmp}}) {
        if (!value.empty()) {
            ::setenv(name, value.c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
}

// The recovery file's name: beside the font's file, the first free one.
TEST(EditorRecoveryName, BesideTheFontsFile) {
    const std::string dir = kvx_temp_dir("editor_recovery_names");
    const fs::path old_dir = fs::current_path();
    fs::current_path(dir);  // a folder of the user's
    kvx_write_file(dir + "/b-recovered.kvx", {1});
    struct named_origin {
        const char* name;
        std::string origin, expected;
    };
    const named_origin cases[] = {
        {"no file", "", "untitled-recovered.kvx"},
        {"a file here", "a.kvx", "a-recovered.kvx"},
        {"no extension", dir + "/plain", dir + "/plain-recovered.kvx"},
        {"a dot in the folder", dir + "/x.y/font", dir + "/x.y/font-recovered.kvx"},
        {"the first name taken", dir + "/b.kvx", dir + "/b-recovered-2.kvx"},
    };
    for (const named_origin& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(editor_recovery_name(c.origin.c_str()), c.expected);
    }
    fs::current_path(old_dir);
}

// In the program's own folder (here: the test's, in the build tree) a font
// without a folder of its own is recovered in the state folder first; one
// with a folder beside its file.
TEST(EditorRecoveryName, NeverBesideTheProgram) {
    const std::string dir = kvx_temp_dir("editor_recovery_program_folder");
    const kvx_scoped_env state("XDG_STATE_HOME", (dir + "/state").c_str());
    const fs::path old_dir = fs::current_path();
    fs::current_path(fs::read_symlink("/proc/self/exe").parent_path());
    EXPECT_EQ(editor_recovery_folders("").front(), dir + "/state/kvx");
    EXPECT_EQ(editor_recovery_folders("a.kvx").front(), dir + "/state/kvx");
    EXPECT_EQ(editor_recovery_folders((dir + "/fonts/a.kvx").c_str()).front(), dir + "/fonts");
    fs::current_path(dir);  // a folder of the user's
    EXPECT_EQ(editor_recovery_folders("a.kvx").front(), "");
    fs::current_path(old_dir);
}

// Started in the folder of its own program (or anywhere in the build tree),
// the editor writes a font that has no folder to the user's state folder.
TEST(EditorProcess, UntitledRecoveryIsNeverWrittenBesideTheProgram) {
    const std::string dir = kvx_temp_dir("editor_recovery_beside_program");
    const std::string program_folder = fs::path(KVXMAKER_HEADLESS_PROGRAM).parent_path().string();
    const char* was = std::getenv("XDG_STATE_HOME");
    const std::string old_state = was != nullptr ? was : "";
    ::setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
    const auto beside_before = std::distance(fs::directory_iterator(program_folder), {});
    const std::string script = "key Space\nmove 4 4\npress left\nidle 2\nrelease left\nidle 2\n"
                               "mark ready\nidle 2000000000\n";
    EXPECT_EQ(run_until_ready_then(dir, script, SIGTERM, program_folder), 0);
    if (was != nullptr) {
        ::setenv("XDG_STATE_HOME", old_state.c_str(), 1);
    } else {
        ::unsetenv("XDG_STATE_HOME");
    }
    const std::string recovery = dir + "/state/kvx/untitled-recovered.kvx";
    EXPECT_NE(read_text(dir + "/stderr.txt").find("written to " + recovery), std::string::npos)
        << read_text(dir + "/stderr.txt");
    EXPECT_TRUE(fs::exists(recovery));
    EXPECT_FALSE(fs::exists(program_folder + "/untitled-recovered.kvx"));
    EXPECT_EQ(std::distance(fs::directory_iterator(program_folder), {}), beside_before);
}

// The recovery writer as a timer would call it from the main loop: again
// and again into the one file it made, never into what took that file's
// place (a link planted between two writes moves it to a new name), and a
// save removes the file, but not what someone else put there.
class EditorRecoveryWriter : public EditorTest {};

TEST_F(EditorRecoveryWriter, WritesItsOwnFileAgainAndNeverWhatTookItsPlace) {
    const std::string dir = kvx_temp_dir("editor_recovery_writer");
    fs::create_directories(dir + "/elsewhere");
    std::string first, second, third;
    bool wrote[3] = {};
    actions["write"] = [&] {
        editor_set_font_file((dir + "/mine.kvx").c_str());
        wrote[0] = editor_write_recovery();
        first = editor_recovery_file();
        wrote[1] = editor_write_recovery();
        second = editor_recovery_file();
        fs::remove(first);
        fs::create_symlink("elsewhere/planted.kvx", first);
        wrote[2] = editor_write_recovery();
        third = editor_recovery_file();
    };
    bool kept_after_drop = false;
    actions["drop"] = [&] {
        editor_drop_recovery();
        kept_after_drop = fs::is_symlink(first);
    };
    headless_script s = editor_start_keys();
    s.move(4, 4).press(pc_mouse_left).idle(2).release(pc_mouse_left).idle(2);
    s.mark("write").mark("drop").append(editor_quit_dropping_changes());
    EXPECT_EQ(run(s), 0);
    EXPECT_TRUE(wrote[0] && wrote[1] && wrote[2]);
    EXPECT_EQ(first, dir + "/mine-recovered.kvx");
    EXPECT_EQ(second, first) << "a second write made another file";
    EXPECT_EQ(third, dir + "/mine-recovered-2.kvx");
    EXPECT_FALSE(kvx_file_exists(dir + "/elsewhere/planted.kvx")) << "the planted link was followed";
    EXPECT_TRUE(kept_after_drop) << "the drop removed what was not its file";
    EXPECT_FALSE(kvx_file_exists(third)) << "the drop left its own file";
    EXPECT_STREQ(editor_recovery_file(), "");
}
