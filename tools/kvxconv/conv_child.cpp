#include "conv_child.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// What an end signal must clean up while a writer works: the running
// child and the private folder. One of each at a time (the tool is one
// thread and runs one child).
volatile pid_t running_child = 0;
char folder_to_remove[4096] = "";
struct sigaction before_term, before_int, before_hup;
bool handlers_set = false;

// The folder's files and the folder, by system calls alone (a signal
// handler may make no others). The writers' folders hold plain files.
void remove_folder_now(const char* path) {
    const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        alignas(8) char buffer[4096];
        for (;;) {
            const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                struct linux_dirent64 {
                    ino64_t d_ino;
                    off64_t d_off;
                    unsigned short d_reclen;
                    unsigned char d_type;
                    char d_name[1];
                };
                const auto* e = reinterpret_cast<const linux_dirent64*>(buffer + at);
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ::unlinkat(dir, e->d_name, 0);
                at += e->d_reclen;
            }
        }
        ::close(dir);
    }
    ::rmdir(path);
}

// SIGTERM, SIGINT, SIGHUP while a writer works: the child goes, the folder
// goes, and the signal then ends the tool as it would have.
void on_end_signal(int signal_number) {
    if (running_child > 0) ::kill(running_child, SIGKILL);
    if (folder_to_remove[0] != '\0') remove_folder_now(folder_to_remove);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigaction(signal_number, &plain, nullptr);
    ::raise(signal_number);
}

void watch_end_signals(bool on) {
    if (on == handlers_set) return;
    if (on) {
        struct sigaction a {};
        a.sa_handler = on_end_signal;
        sigemptyset(&a.sa_mask);
        ::sigaction(SIGTERM, &a, &before_term);
        ::sigaction(SIGINT, &a, &before_int);
        ::sigaction(SIGHUP, &a, &before_hup);
    } else {
        ::sigaction(SIGTERM, &before_term, nullptr);
        ::sigaction(SIGINT, &before_int, nullptr);
        ::sigaction(SIGHUP, &before_hup, nullptr);
    }
    handlers_set = on;
}

}  // namespace

conv_temp_folder::~conv_temp_folder() {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    folder_to_remove[0] = '\0';
    watch_end_signals(false);
}

bool conv_temp_folder::make(const std::string& stem) {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) return false;
    std::string pattern = (dir / (stem + "-XXXXXX")).string();
    if (pattern.size() >= sizeof folder_to_remove) return false;
    // An end signal from here on removes the folder too.
    std::memcpy(folder_to_remove, pattern.c_str(), pattern.size() + 1);
    watch_end_signals(true);
    if (::mkdtemp(folder_to_remove) == nullptr) {
        folder_to_remove[0] = '\0';
        watch_end_signals(false);
        return false;
    }
    path = folder_to_remove;
    return true;
}

int conv_run_child(const char* program, const std::vector<std::string>& args, std::string* output) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return 127;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return 127;
    }
    if (pid == 0) {
        // The child goes with the tool, however the tool ends (even by
        // SIGKILL, which no handler sees).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() == 1) ::_exit(127);
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        ::dup2(pipe_fds[1], STDERR_FILENO);
        const int null_in = ::open("/dev/null", O_RDONLY);
        if (null_in >= 0) ::dup2(null_in, STDIN_FILENO);
        if (std::strchr(program, '/') != nullptr) ::execv(program, argv.data());
        else ::execvp(program, argv.data());
        ::_exit(127);
    }
    running_child = pid;
    ::close(pipe_fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (output->size() < 65536) output->append(buffer, size_t(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            running_child = 0;
            return -1;
        }
    }
    running_child = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

