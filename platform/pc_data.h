// Where the programs find the files they ship with (naples.kvx, kvxfont.pcx,
// conclude.txt), and where a file of the user's goes when it has no folder
// of its own (the untitled recovery file).
//
// A name without a folder is looked for, in this order:
//   1. the current folder (whatever the case, as every read does);
//   2. when KVX_DATA is set: its folders, separated by ':', and nothing
//      after them (KVX_DATA set but empty: the current folder alone);
//      otherwise
//   3. the installed data folder, share/kvx under the prefix the build was
//      configured with (/usr/share/kvx in the Debian package), then, for a
//      program in a folder named bin, PREFIX/share/kvx beside it (a tree
//      installed under another prefix: cmake --install --prefix);
//   4. the build's share/, when the program runs from the build tree.
// KVX_DATA takes the place of 3 and 4 rather than coming after them, so
// that it overrides whatever an installed copy holds.
#pragma once
#include <string>
#include <vector>

// The name to open for reading `name`: the name itself when it holds a '/',
// is found in the current folder or in none of the data folders; else the
// first data folder's file of that name.
std::string pc_data_path(const char* name);

// The data folders searched after the current one, in order (those that do
// not exist included).
std::vector<std::string> pc_data_folders();

// The folder for a file of the user's that has no folder of its own: ""
// (the current folder) when that is the user's, else the user's state
// folder ($XDG_STATE_HOME/kvx, else ~/.local/state/kvx, made when missing)
// with a '/' at the end. The current folder is not the user's when it is
// the program's own folder, a data folder or inside the build tree.
std::string pc_user_file_folder();

// Whether `folder` is one of the program's own: the folder of its
// executable, a data folder, or (for a program run from the build tree)
// any folder inside the build tree.
bool pc_is_program_folder(const std::string& folder);

// For tests: the installed data folder and the build tree in place of the
// ones the build knows ("" leaves either out); the executable's folder as
// given ("" reads it again).
void pc_data_set_places(const std::string& installed, const std::string& build_tree,
                        const std::string& build_share, const std::string& program);
void pc_data_reset_places();
