// Where tests find the repository's data and put what they write.
#pragma once
#include <string>

// The source tree (KVX_SOURCE_DIR, or the tree the tests were built from).
std::string kvx_source_path(const std::string& relative);
// The build's share folder, which holds the files the programs ship with
// (KVX_SHARE_DIR, or the build's own).
std::string kvx_share_path(const std::string& relative);
// A fresh empty folder for one test, under the system's temporary folder.
std::string kvx_temp_dir(const std::string& name);
