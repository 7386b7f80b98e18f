/*
 * Resolves the paths tests read from, gives them temporary folders and moves whole files in and
 * out. The process id is part of each temporary path, which keeps test programs running side by
 * side apart. Settings and state folders are redirected during static initialization, so no test
 * has to ask for it.
 */
#include "test_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
// Only an unset variable falls back; one set to an empty string is returned as it is.
std::string env_or(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : fallback;
}
}  // namespace

std::string kvx_source_path(const std::string& relative) {
    return env_or("KVX_SOURCE_DIR", KVX_SOURCE_DIR_BUILT_IN) + "/" + relative;
}

std::string kvx_share_path(const std::string& relative) {
    return env_or("KVX_SHARE_DIR", KVX_SHARE_DIR_BUILT_IN) + "/" + relative;
}

namespace {

// Every test program's settings and state folders of its own, so no test
// reads or writes the real user's (a status panel left on, a recovery file
// offered at the start). A test that wants others sets its own.
const bool own_user_folders = [] {
    // The same pattern as in kvx_temp_dir, so a test asking there for "home" would empty this
    // folder.
    const std::string home = (fs::temp_directory_path() / ("kvx-test-" + std::to_string(getpid()) + "-home")).string();
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
    return true;
}();

}  // namespace

std::string kvx_temp_dir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("kvx-test-" + std::to_string(getpid()) + "-" + name);
    std::error_code ec;
    // Asking twice for one name empties the folder again. Errors here are dropped, while
    // create_directories below throws on failure.
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir.string();
}

std::string kvx_read_text(const std::string& path) {
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

std::vector<uint8_t> kvx_read_file(const std::string& path) {
    const std::string text = kvx_read_text(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

void kvx_write_text(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    // An empty text skips fwrite and still leaves an empty file. The result of fclose counts too,
    // as buffered bytes may fail to reach the disk only then.
    const bool whole = text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    EXPECT_TRUE(whole && closed) << "cannot write " << path;
}

void kvx_write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    kvx_write_text(path, std::string(bytes.begin(), bytes.end()));
}

bool kvx_file_exists(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself; stat would report a dangling one as absent.
    return ::lstat(path.c_str(), &st) == 0;
}

// The old value is copied before the change, since setenv may invalidate what getenv returned.
// had_ tells a variable that was empty from one that was unset.
kvx_scoped_env::kvx_scoped_env(const char* name, const char* value) : name_(name) {
    if (const char* v = std::getenv(name)) {
        had_ = true;
        old_ = v;
    }
    if (value != nullptr) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

kvx_scoped_env::~kvx_scoped_env() {
    if (had_) {
        ::setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}
