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
// The name of the file that a name stands for, as DOS would find it: `name`
// itself when it names anything, else the one entry of its folder that
// matches it but for the case of A-Z, else `name` as it stands (a new
// file). Written to `out` (cut to `size`); a program that saves under the
// name it loaded from writes the file it opened, whatever the case typed.
void pc_found_name(const char* name, char* out, size_t size);

// Writing a whole file in place of another:
//   pc_replacement r;
//   FILE* f = pc_replace_begin(&r, name);   // null: cannot be created
//   ... fwrite(f) ...
//   ok = pc_replace_commit(&r);             // false: the save failed
// The file a symbolic link points to is the one written (the link stays).
// Where the target's folder allows, the new bytes go to a file beside the
// target that has no name until it is whole (O_TMPFILE), is then linked
// in and renamed over the target, and the folder is synced: the target is
// the old file or the new one, whole, and a program killed half-way leaves
// nothing behind. Where unnamed files cannot be had, a named temporary
// file (TARGET.XXXXXX) does the same, but a kill can leave it. The
// replacement keeps the old file's permission bits, and its owner and
// group when this user may set them; a new file gets the usual bits (0666
// less the umask). On any failure before the rename the old file stays
// untouched and the temporary file goes.
// The last resort is a write in place, as a plain fopen("wb") would do it:
// for a file with several hard links (so that every name sees the new
// bytes) and for a writable file that cannot be replaced in its folder (a
// folder this user may not write into, a sticky folder whose file is
// another's). The bytes are staged in a temporary file of the system's and
// written over the target at the commit: the room taken first where the
// file system can, the bytes written over the old ones, the file cut to
// their length and synced. That is not atomic: a failure or a kill during
// the commit can leave the target part old, part new, and the commit
// reports such a failure.
// What plain fopen("wb") refuses is refused too: an existing file that may
// not be written, a folder, a FIFO or device (never opened), a new file
// where none can be created. A write beyond the host's file-size limit
// fails like a full disk (SIGXFSZ is ignored from the first
// pc_replace_begin on, unless the program handles it itself).
struct pc_replacement {
    enum way_t { none, unnamed, named, in_place };
    std::FILE* file = nullptr;
    way_t how = none;
    char temp_name[4096 + 32] = {};
    char target[4096 + 1] = {};
    bool exists = false;
    unsigned mode = 0;
    unsigned uid = 0, gid = 0;
    unsigned long long ino = 0, dev = 0;
};
std::FILE* pc_replace_begin(pc_replacement* r, const char* name);
bool pc_replace_commit(pc_replacement* r);
void pc_replace_abandon(pc_replacement* r);

// For tests: which way a begun replacement goes ("unnamed", "named",
// "in place"), and unnamed files refused so that the named way is taken.
const char* pc_replace_way(const pc_replacement* r);
void pc_replace_allow_unnamed(bool allow);
