/*
 * Saves a file through the replacement calls, lists a folder, and runs a test body in a forked
 * child with its own mounts. The child's standard error comes back through a pipe, and its exit
 * status decides between pass, failure and skip.
 */
#include "platform_fixture.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "pc_files.h"

std::string pc_test_save(const std::string& target, const std::string& bytes) {
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, target.c_str());
    if (f == nullptr) return "failed";
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        pc_replace_abandon(&r);
        return "failed";
    }
    return pc_replace_commit(&r) ? pc_replace_way(&r) : "failed";
}

std::set<std::string> pc_test_entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

void pc_test_in_own_mounts(const std::function<void()>& body, const std::string& not_allowed) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(pipe_fds[0]);
        dup2(pipe_fds[1], 2);
        // Without the private remount, mounts made by the child could spread back to the parent's
        // namespace.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
        body();
        // The namespace and whatever the body mounted in it end with the child.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    // While the parent held this end open, the read loop would never see the end of the pipe.
    close(pipe_fds[1]);
    std::string said;
    char buf[512];
    // Reading comes before waitpid, since a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << not_allowed;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
}
