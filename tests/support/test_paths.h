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
