// The user's settings of the programs, kept from one run to the next:
// `key=value` lines in $XDG_CONFIG_HOME/kvx/settings (else
// ~/.config/kvx/settings), each program's keys named with its own prefix.
// A missing or unreadable file is no settings; a write replaces the file
// whole, as a font is saved. Knows nothing of what the keys mean.
#pragma once
#include <string>

// The value of `key`, or `fallback` when none is kept.
std::string pc_setting(const std::string& key, const std::string& fallback);
// Keeps `value` for `key`; false when the file could not be written.
bool pc_set_setting(const std::string& key, const std::string& value);
