// The two programs in a real window, end to end, under Xvfb: the demo shows
// "Hello World!" in the shipped font and ends with status 0 on a key; the
// editor takes typing at a dialog and a click on a grid cell and saves the
// same file as the headless editor given the same input. Each run also
// prints the CPU the idle program used, against the time that passed.
// Skipped, saying why, where Xvfb, xdotool or ImageMagick's import or the
// programs are missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc_png.h"
#include "test_paths.h"
#include "pc_view.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How long a step may take before it counts as never: long enough for a
// machine busy with a whole parallel test run, spent only when a step fails.
constexpr std::chrono::seconds patience = 30s;

namespace {

bool have_tool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

void pause_for(std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }

// An X server of the test's own on a display it picks itself.
class xvfb {
public:
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int devnull = ::open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p = {fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        return true;
    }
    ~xvfb() { stop(); }
    // The server goes away, as when an X session ends under its programs.
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Runs a command on the test's display; its standard output.
std::string x_run(const std::string& display, const std::string& command) {
    std::string out;
    std::FILE* p = popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// A program started in `dir` on the display, its output in dir/program.log.
// Programs started and not yet seen to end: whatever a failed check leaves
// running is killed when its test ends.
std::vector<pid_t> started_programs;

pid_t start_program(const std::string& program, const std::string& dir, const std::string& display) {
    pid_t pid = fork();
    if (pid == 0) {
        // Nothing of the test run's open files (a lock, a pipe) goes along.
        ::close_range(3, ~0U, 0);
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        // Under the sanitizers: D-Bus and the GL driver, which SDL loads for
        // X, keep blocks to the end; the programs' own memory is checked in
        // their headless runs.
        setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
        const int log = ::open("program.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid > 0) started_programs.push_back(pid);
    return pid;
}

// The exit status, or -1 (and the program killed) when it has not ended in time.
int wait_for_exit(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        pause_for(20ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// Waits until `check` holds, for up to `limit`.
template <typename Check>
bool eventually(Check check, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (check()) return true;
        pause_for(50ms);
    }
    return check();
}

// User plus system CPU seconds the process has used.
double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stod(f);
        if (i == 15) stime = std::stod(f);
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The share of one core the idle process uses over a few seconds.
double idle_cpu_percent(pid_t pid) {
    const double cpu0 = cpu_seconds(pid);
    const auto t0 = std::chrono::steady_clock::now();
    pause_for(4s);
    const double cpu1 = cpu_seconds(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return 100.0 * (cpu1 - cpu0) / wall;
}

// Whether the window's picture is `frame` (320x200, as the headless host
// wrote it) blown up by whole factors, centred on black.
::testing::AssertionResult window_picture_is(const pc_rgb_image& window, const pc_rgb_image& frame) {
    const pc_view v = pc_view_fit(window.width, window.height);
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            const uint8_t* got = &window.rgb[(size_t(y) * window.width + x) * 3];
            static const uint8_t black[3] = {0, 0, 0};
            const bool inside = x >= v.x && x < v.x + v.w && y >= v.y && y < v.y + v.h;
            const uint8_t* want =
                inside ? &frame.rgb[(size_t((y - v.y) / v.ky) * 320 + (x - v.x) / v.kx) * 3] : black;
            if (std::memcmp(got, want, 3) != 0) {
                return ::testing::AssertionFailure()
                       << "window pixel (" << x << ", " << y << ") of " << window.width << "x" << window.height
                       << " is " << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << ", expected "
                       << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

bool capture(const std::string& display, const std::string& window, const std::string& path,
             pc_rgb_image* image) {
    x_run(display, "import -window " + window + " " + path);
    return pc_png_read_rgb(path, image);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh folder holding the files the programs ship with.
std::string folder_with_shipped_files(const std::string& name) {
    const std::string dir = kvx_temp_dir(name);
    for (const char* f : {"naples.kvx", "kvxfont.pcx", "conclude.txt"}) {
        std::error_code ec;
        fs::copy_file(kvx_share_path(f), dir + "/" + f, ec);
    }
    return dir;
}

// Runs a headless program in `dir` with `script`; its exit status.
int run_headless(const std::string& program, const std::string& dir, const std::string& script,
                 const std::string& extra = "") {
    {
        std::ofstream(dir + "/input.script") << script;
    }
    return std::system(("cd '" + dir + "' && '" + program + "' --script input.script " + extra +
                        " >headless.log 2>&1")
                           .c_str()) >>
           8;
}

class Xvfb : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"}) {
            if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed (Debian: xvfb, xdotool, imagemagick)";
        }
        if (std::string(KVXTEST_PROGRAM).empty() || std::string(KVXMAKER_PROGRAM).empty()) {
            GTEST_SKIP() << "the window programs kvxtest and kvxmaker are not built";
        }
        if (!fs::exists(kvx_share_path("naples.kvx"))) GTEST_SKIP() << "naples.kvx is not in the share folder";
        if (!server_.start()) GTEST_SKIP() << "Xvfb did not start";
    }
    void TearDown() override {
        for (pid_t pid : started_programs) {
            if (waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        started_programs.clear();
    }

    // The program's window, found by its title and given the keyboard.
    std::string window_of(const std::string& title) {
        std::string id;
        eventually(
            [&] {
                id = x_run(server_.display(), "xdotool search --name '^" + title + "'");
                if (id.find('\n') != std::string::npos) id.erase(id.find('\n'));
                return !id.empty();
            },
            patience);
        if (!id.empty()) x_run(server_.display(), "xdotool windowfocus --sync " + id);
        return id;
    }
    std::string title_of(const std::string& id) { return x_run(server_.display(), "xdotool getwindowname " + id); }
    void xdotool(const std::string& args) { x_run(server_.display(), "xdotool " + args); }

    // The editor started in `dir`, its window found and taken past the
    // opening screen until the title has `title_says` (the editing screen's
    // title speaks of the mouse; "releases the mouse" once it holds the
    // pointer). Call under ASSERT_NO_FATAL_FAILURE.
    void start_editor(const std::string& dir, const std::string& title_says, pid_t* pid, std::string* id) {
        *pid = start_program(KVXMAKER_PROGRAM, dir, server_.display());
        *id = window_of("KVXMAKER");
        ASSERT_FALSE(id->empty()) << "no KVXMAKER window; " << read_file(dir + "/program.log");
        xdotool("key Return");  // past the opening screen
        ASSERT_TRUE(eventually([&] { return title_of(*id).find(title_says) != std::string::npos; }, patience))
            << "the editor's title never said \"" << title_says << "\": " << title_of(*id);
    }

    xvfb server_;
};

TEST_F(Xvfb, DemoShowsHelloWorldInTheShippedFontAndEndsOnAKey) {
    const std::string reference = folder_with_shipped_files("xvfb-demo-headless");
    ASSERT_EQ(run_headless(KVXTEST_HEADLESS_PROGRAM, reference, "mark shown\nkey a\n", "--snapshots ."), 0);
    pc_rgb_image frame;
    ASSERT_TRUE(pc_png_read_rgb(reference + "/shown.png", &frame));

    const std::string dir = folder_with_shipped_files("xvfb-demo");
    const pid_t pid = start_program(KVXTEST_PROGRAM, dir, server_.display());
    const std::string id = window_of("KVXTEST");
    ASSERT_FALSE(id.empty()) << "no KVXTEST window; " << read_file(dir + "/program.log");
    pc_rgb_image shown;
    EXPECT_TRUE(eventually([&] { return capture(server_.display(), id, dir + "/window.png", &shown) &&
                                        window_picture_is(shown, frame); },
                           patience));
    EXPECT_TRUE(window_picture_is(shown, frame));
    EXPECT_EQ(shown.width, 1280);  // the first size on a 1600x1200 screen
    EXPECT_EQ(shown.height, 1000);

    std::printf("idle CPU of kvxtest waiting for a key: %.2f%% of a core\n", idle_cpu_percent(pid));
    xdotool("key a");
    EXPECT_EQ(wait_for_exit(pid, patience), 0) << read_file(dir + "/program.log");
}

TEST_F(Xvfb, EditorSavesAClickedCellThroughADialog) {
    // The same input to the headless editor gives the pictures to wait for
    // and the file to expect; the same without the click shows that the
    // click counts. The pointer goes to the far corner, back to the near
    // one and then to the cell at picture pixel (5, 5): each move shows
    // another picture, so the window's editor is seen to have taken one
    // move before the next is sent (moves it has not read yet add up, and
    // a corner would swallow the small one).
    const std::string moves = "key Return\nmove 2000 2000\nidle 3\nmark far\nmove -2000 -2000\nidle 3\nmark near\n"
                              "move 5 5\nidle 3\nmark moved\n";
    const std::string click = "press left\nrelease left\nidle 3\nmark clicked\n";
    const std::string save = "key s\nline mine.kvx\nkey q\n";
    const std::string reference = folder_with_shipped_files("xvfb-editor-headless");
    ASSERT_EQ(run_headless(KVXMAKER_HEADLESS_PROGRAM, reference, moves + click + save, "--snapshots ."), 0);
    const std::string unclicked = folder_with_shipped_files("xvfb-editor-unclicked");
    ASSERT_EQ(run_headless(KVXMAKER_HEADLESS_PROGRAM, unclicked, moves + save), 0);
    const std::string expected = read_file(reference + "/mine.kvx");
    ASSERT_FALSE(expected.empty());
    ASSERT_NE(expected, read_file(unclicked + "/mine.kvx"));
    pc_rgb_image far, near, moved, clicked;
    ASSERT_TRUE(pc_png_read_rgb(reference + "/far.png", &far));
    ASSERT_TRUE(pc_png_read_rgb(reference + "/near.png", &near));
    ASSERT_TRUE(pc_png_read_rgb(reference + "/moved.png", &moved));
    ASSERT_TRUE(pc_png_read_rgb(reference + "/clicked.png", &clicked));
    ASSERT_NE(far.rgb, near.rgb);
    ASSERT_NE(near.rgb, moved.rgb);
    ASSERT_NE(moved.rgb, clicked.rgb);

    const std::string dir = folder_with_shipped_files("xvfb-editor");
    pid_t pid = -1;
    std::string id;
    ASSERT_NO_FATAL_FAILURE(start_editor(dir, "releases the mouse", &pid, &id));

    std::printf("idle CPU of kvxmaker in its editing loop: %.2f%% of a core\n", idle_cpu_percent(pid));

    // The pointer is captured: only relative moves count, 4 x 5 window
    // pixels to a picture pixel.
    pc_rgb_image shown;
    const auto shows = [&](const pc_rgb_image& frame) {
        return eventually([&] { return capture(server_.display(), id, dir + "/window.png", &shown) &&
                                       window_picture_is(shown, frame); },
                          patience);
    };
    xdotool("mousemove_relative 2000 2000");
    ASSERT_TRUE(shows(far)) << "the pointer never reached the far corner: " << window_picture_is(shown, far).message();
    xdotool("mousemove_relative -- -2000 -2000");
    ASSERT_TRUE(shows(near)) << "the pointer never came back: " << window_picture_is(shown, near).message();
    xdotool("mousemove_relative 20 25");
    ASSERT_TRUE(shows(moved)) << "the pointer is not on (5, 5): " << window_picture_is(shown, moved).message();
    xdotool("click 1");
    ASSERT_TRUE(shows(clicked)) << "the click painted nothing: " << window_picture_is(shown, clicked).message();
    // S asks for the name on a text screen (its title says nothing of the
    // mouse); typed keys queue in order, so the name and Return go at once.
    xdotool("key s");
    ASSERT_TRUE(eventually([&] { return title_of(id).find("mouse") == std::string::npos; }, patience))
        << "S asked nothing: " << title_of(id);
    xdotool("type mine.kvx");
    xdotool("key Return");
    ASSERT_TRUE(eventually([&] { return title_of(id).find("Saved") != std::string::npos; }, patience))
        << "not saved: " << title_of(id);
    xdotool("key q");
    // The closing text stays until a key.
    EXPECT_TRUE(eventually([&] { return title_of(id).find("press a key") != std::string::npos; }, patience))
        << title_of(id);
    xdotool("key Return");
    EXPECT_EQ(wait_for_exit(pid, patience), 0) << read_file(dir + "/program.log");
    EXPECT_EQ(read_file(dir + "/mine.kvx"), expected) << "the window's editor saved another font";
}

TEST_F(Xvfb, EditorWhoseDisplayGoesAwayKeepsItsUnsavedFontAndEnds) {
    const std::string dir = folder_with_shipped_files("xvfb-editor-display-lost");
    pid_t pid = -1;
    std::string id;
    ASSERT_NO_FATAL_FAILURE(start_editor(dir, "mouse", &pid, &id));
    xdotool("key i");  // invert the glyph: an unsaved change, which the title's * shows
    ASSERT_TRUE(eventually([&] { return title_of(id).find("untitled *") != std::string::npos; }, patience))
        << title_of(id);
    server_.stop();
    EXPECT_EQ(wait_for_exit(pid, patience), 0) << read_file(dir + "/program.log");
    EXPECT_TRUE(fs::exists(dir + "/untitled-recovered.kvx")) << read_file(dir + "/program.log");
}

TEST_F(Xvfb, ClosingTheEditorsWindowEndsItWithStatusZero) {
    const std::string dir = folder_with_shipped_files("xvfb-editor-close");
    pid_t pid = -1;
    std::string id;
    ASSERT_NO_FATAL_FAILURE(start_editor(dir, "mouse", &pid, &id));
    // What a window manager sends when the close button is pressed.
    ASSERT_EQ(std::system(("'" + std::string(X_CLOSE_PROGRAM) + "' " + server_.display() + " " + id).c_str()), 0);
    EXPECT_EQ(wait_for_exit(pid, patience), 0) << read_file(dir + "/program.log");
}

TEST_F(Xvfb, ClosingTheEditorsWindowWithUnsavedChangesAsksFirst) {
    const std::string dir = folder_with_shipped_files("xvfb-editor-close-asks");
    pid_t pid = -1;
    std::string id;
    ASSERT_NO_FATAL_FAILURE(start_editor(dir, "mouse", &pid, &id));
    // The editing screen's title speaks of the mouse; a text screen's
    // title names the program and the editor's status alone.
    const auto editing = [&] { return title_of(id).find("mouse") != std::string::npos; };
    const auto on_text_screen = [&] {
        const std::string t = title_of(id);
        return t.rfind("KVXMAKER", 0) == 0 && t.find("mouse") == std::string::npos;
    };
    xdotool("key i");  // invert the glyph: an unsaved change, which the title's * shows
    ASSERT_TRUE(eventually([&] { return title_of(id).find("untitled *") != std::string::npos; }, patience))
        << title_of(id);

    const std::string close = "'" + std::string(X_CLOSE_PROGRAM) + "' " + server_.display() + " " + id;
    ASSERT_EQ(std::system(close.c_str()), 0);
    ASSERT_TRUE(eventually(on_text_screen, patience)) << "no question on the text screen: " << title_of(id);
    pause_for(500ms);
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the editor ended without an answer";
    xdotool("key Escape");
    ASSERT_TRUE(eventually(editing, patience)) << "Esc did not go back to the editor: " << title_of(id);

    ASSERT_EQ(std::system(close.c_str()), 0);
    ASSERT_TRUE(eventually(on_text_screen, patience)) << "the second close asked nothing: " << title_of(id);
    pause_for(500ms);
    xdotool("key g");  // go on without saving
    EXPECT_EQ(wait_for_exit(pid, patience), 0) << read_file(dir + "/program.log");
    EXPECT_FALSE(fs::exists(dir + "/untitled-recovered.kvx")) << "the answer was to drop the changes";
}

}  // namespace
