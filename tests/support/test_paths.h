// Where tests find the repository's data and put what they write.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The source tree (KVX_SOURCE_DIR, or the tree the tests were built from).
std::string kvx_source_path(const std::string& relative);
// The build's share folder, which holds the files the programs ship with
// (KVX_SHARE_DIR, or the build's own).
std::string kvx_share_path(const std::string& relative);
// A fresh empty folder for one test, under the system's temporary folder.
std::string kvx_temp_dir(const std::string& name);

// Files, whole. What a file holds (empty when it cannot be read).
std::string kvx_read_text(const std::string& path);
std::vector<uint8_t> kvx_read_file(const std::string& path);
// Writes a file anew; a failure of the test when it cannot be written whole.
void kvx_write_file(const std::string& path, const std::vector<uint8_t>& bytes);
void kvx_write_text(const std::string& path, const std::string& text);
// Whether the folder holds an entry of that name (a link counts, wherever
// it leads).
bool kvx_file_exists(const std::string& path);

// For as long as it lives, an environment variable set to `value` (null:
// unset), then as it was.
class kvx_scoped_env {
public:
    kvx_scoped_env(const char* name, const char* value);
    ~kvx_scoped_env();
    kvx_scoped_env(const kvx_scoped_env&) = delete;
    kvx_scoped_env& operator=(const kvx_scoped_env&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};
// The programs look for the files they ship with in the current folder
// alone (KVX_DATA set but empty), as a test of a missing file needs when the
// test runs from the build tree, whose share/ holds them all.
struct kvx_only_current_folder : kvx_scoped_env {
    kvx_only_current_folder() : kvx_scoped_env("KVX_DATA", "") {}
};
