#include "test_paths.h"

#include <cstdlib>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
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

std::string kvx_temp_dir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("kvx-test-" + std::to_string(getpid()) + "-" + name);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir.string();
}
