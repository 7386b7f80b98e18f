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
// file (TARGET.XXXXXX) does the same, but a kill can leave it.
// The replacement keeps what the old file had: its owner and group, its
// permission bits, its extended attributes (the user.* ones, its access
// control list as system.posix_acl_access) and none it did not have. What
// cannot be carried to a new file (another's file this user may not give
// away, a file system that refuses chmod or an attribute) sends the save
// in place, which keeps them all; a new file's bits that the file system
// cannot set are a note (pc_replace_note), not a failure. A new file gets
// the usual bits (0666 less the umask). On any failure before the rename
// the old file stays untouched and the temporary file goes.
// In place, as a plain fopen("wb") would write, go: a file with several
// hard links (so that every name sees the new bytes), a writable file that
// cannot be replaced in its folder (a folder this user may not write into,
// a sticky folder whose file is another's), and the cases above. The
// bytes are staged in a temporary file of the system's; at the commit the
// old bytes are first copied to a backup, `TARGET~` beside it (`TARGET~2`
// and on when that is taken), or, where its folder takes no new file,
// `NAME~` in the user's state folder (pc_state_folder) or the system's
// temporary folder, named only once it is whole and synced; then the room
// for the new bytes is taken where the file system can, they are written
// over the old ones, the file is cut to their length and synced, and the
// backup removed. A kill at any point leaves the old file whole, or its
// backup, or the new file whole. A failure half-way leaves the backup and
// reports the failure; where no backup can be made the save fails with
// the old file untouched. (A file that may be written but not read gets
// no backup, and a note says so.)
// What plain fopen("wb") refuses is refused too: an existing file that may
// not be written, a folder, a FIFO or device (never opened), a new file
// where none can be created; and where it cannot be told whether the file
// is there (a stat error other than ENOENT). A write beyond the host's
// file-size limit fails like a full disk (SIGXFSZ is ignored from the
// first pc_replace_begin on, unless the program handles it itself).
struct pc_replacement {
    enum way_t { none, unnamed, named, in_place, created };
    enum rule_t { follow_links, exact_name, create_new };
    std::FILE* file = nullptr;
    way_t how = none;
    rule_t rule = follow_links;
    char temp_name[4096 + 32] = {};
    char target[4096 + 1] = {};
    char backup[4096 + 32] = {};  // the backup of an in-place write while it is there
    bool exists = false;
    unsigned mode = 0;
    unsigned uid = 0, gid = 0;
    unsigned long long ino = 0, dev = 0;
    const char* note = nullptr;  // what the save could not keep, or null
};
std::FILE* pc_replace_begin(pc_replacement* r, const char* name);
bool pc_replace_commit(pc_replacement* r);
void pc_replace_abandon(pc_replacement* r);
// The same for a name the program chose itself, taken as it stands: a
// link there (even one that leads nowhere), a FIFO, a folder or anything
// else but a regular file is refused, never followed or replaced, and the
// save never goes in place.
std::FILE* pc_replace_begin_exact(pc_replacement* r, const char* name);
// A new file where nothing is (O_CREAT|O_EXCL|O_NOFOLLOW, or an unnamed
// file linked in under the name once it is whole), with the permission
// bits `mode`; null (errno EEXIST) when anything is there, and the commit
// fails when something took the name meanwhile. pc_replace_commit and
// pc_replace_abandon end it.
std::FILE* pc_create_begin(pc_replacement* r, const char* name, unsigned mode);
// The note of a committed save, or null: what it could not keep.
inline const char* pc_replace_note(const pc_replacement* r) { return r->note; }

// The user's state folder for this program's files, made when missing
// (the last part with mode 0700): $XDG_STATE_HOME/kvx, else
// ~/.local/state/kvx. False when neither can be had.
bool pc_state_folder(char* out, size_t size);

// For tests: which way a begun replacement goes ("unnamed", "named",
// "in place", "created"), and unnamed files refused so that the named way
// is taken.
const char* pc_replace_way(const pc_replacement* r);
void pc_replace_allow_unnamed(bool allow);
