// The machine's tests' fixture library: one save through the replacement
// the way the programs save, a folder's entries, and a child process with
// mounts of its own for the saves on file systems a test makes up.
#pragma once
#include <functional>
#include <set>
#include <string>

// One save of `bytes` to `target` through pc_replace_begin and
// pc_replace_commit: the way it went (pc_replace_way after the commit,
// which is where a save that cannot keep the old file's bits or owner turns
// to "in place"), or "failed".
std::string pc_test_save(const std::string& target, const std::string& bytes);

// The names in a folder.
std::set<std::string> pc_test_entries(const std::string& dir);

// Runs `body` in a child process with a mount namespace of its own, so that
// nothing it mounts outlives it, and fails the test with the child's
// standard error when a check in it failed. Where the namespace cannot be
// had, or the body ends the child with status 77 (its own mount is not
// allowed), the test is skipped, saying `not_allowed`.
void pc_test_in_own_mounts(const std::function<void()>& body, const std::string& not_allowed);
