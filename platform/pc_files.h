// Files as the programs open them, made safe for this host: a name that is
// no regular file (a folder, a FIFO, a device) cannot be opened for reading
// and never blocks; a name is found whatever its case, as on DOS; a file
// written whole replaces its target only once every byte is on disk, so a
// failed write leaves the old file untouched.
#pragma once
#include <cstdio>

// Opens `name` for reading raw bytes ("rb") or text ("rt" / "r"); null when
// it cannot be opened or is not a regular file. File names on DOS have no
// case: when `name` names no file as written, the one entry of its folder
// whose last part matches it but for the case of A-Z is opened instead;
// with several such entries none is. (A file written is created under the
// name as typed.)
std::FILE* pc_open_read(const char* name, const char* mode);
// The same as a descriptor (O_RDONLY, O_CLOEXEC) of a regular file, or -1.
int pc_open_read_fd(const char* name);

// Writing a whole file in place of another:
//   pc_replacement r;
//   FILE* f = pc_replace_begin(&r, name);   // null: cannot be created
//   ... fwrite(f) ...
//   ok = pc_replace_commit(&r);             // false: nothing replaced
// The new bytes go to a temporary file beside the target (beside the file a
// symbolic link points to; the link stays). Commit flushes and closes it and
// renames it over the target, which keeps its permission bits; a new file
// gets the usual ones (0666 less the umask). pc_replace_abandon drops it.
// What plain fopen("wb") refuses is refused too: an existing file that may
// not be written, a folder, a folder that cannot be written. A write beyond
// the host's file-size limit fails like a full disk (SIGXFSZ is ignored from
// the first pc_replace_begin on, unless the program handles it itself).
struct pc_replacement {
    std::FILE* file = nullptr;
    char temp_name[4096 + 32] = {};
    char target[4096 + 1] = {};
    bool keep_mode = false;
    unsigned mode = 0;
};
std::FILE* pc_replace_begin(pc_replacement* r, const char* name);
bool pc_replace_commit(pc_replacement* r);
void pc_replace_abandon(pc_replacement* r);
