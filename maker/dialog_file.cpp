// SAVE_FONT and LOAD_FONT: the editor's file commands. Saving refreshes the
// working copy's colours from the screen, copies it into FONT and lets FONT
// write the file; loading lets FONT read the file and rebuilds the working
// copy from it. Both ask for the name on the text screen.
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include <cstdio>
#include <cstring>

#include "kvx_guides.h"
#include "kvx_record.h"
#include "KVXMAKER.h"
#include "editor_commands.h"
#include "editor_formats.h"
#include "editor_tools.h"
#include "pc_console.h"
#include "pc_data.h"
#include "pc_files.h"
#include "pc_keyboard.h"
#include "pc_memory.h"

namespace {

// The file name: as long as the host's paths, so that what is typed is the
// file that is opened (a name cut short would name another file).
char file_name[editor_name_max];

// The prompt on the text screen. False when it was left with Esc. The
// text screen stays up for what the command asks next.
bool ask_file_name(const char* prompt) {
    editor_text_begin();
    dos::printf("%s", prompt);
    return editor_read_file_name(file_name, sizeof file_name);
}

// Whether `name` opens as a file (found as DOS would, whatever its case).
bool file_exists(const char* name) {
    std::FILE* f = pc_open_read(name, "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

// Y replaces, N or Esc does not; other keys are ignored.
bool ask_replace(const char* name) {
    dos::printf("\n%s already exists. Replace it (Y/N)?  ", name);
    for (;;) {
        const int key = getch();
        if (key == 'y' || key == 'Y') return true;
        if (key == 'n' || key == 'N' || key == 27) return false;
        if (key == 0) getch();  // an extended key: its second code too
    }
}

// Whether the two names stand for one file (the same name, or two names
// of one existing file).
bool same_file(const char* a, const char* b) {
    if (std::strcmp(a, b) == 0) return true;
    struct stat sa, sb;
    return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether FONT holds the working copy's font, byte for byte.
bool font_holds_working_copy() {
    return kvx_record_whole(F) && kvx_record_equal(FONT.font, F);
}

}  // namespace

namespace {

// The working copy written to `target` through FONT; true when it was.
// The editor's status says what happened: the file and its size, or why
// the save failed (the system's reason).
// The working copy, with its colours as the screen shows them, into FONT;
// false when FONT found no memory for it (and holds another font).
bool working_copy_into_font() {
    // The font's colours are the screen colours of its range, which the
    // colour keys may have changed since it was made or loaded.
    if (F.palette.color != nullptr) {
        for (int i = 0; i < F.palette.color_num; ++i) {
            GET_PALETTE_REGISTER(static_cast<int16_t>((F.palette.color_offset + i) % 256),
                                 &F.palette.color[i]);
        }
    }
    FONT.Create(&F);
    return font_holds_working_copy();
}

bool write_font(const char* target) {
    // Should the copy have found no memory, FONT holds another font than
    // the one being edited: writing it would report a save that lost the
    // work, so the save fails instead and the file stays as it was.
    if (!working_copy_into_font()) {
        editor_say(std::string("Not saved: not enough memory to copy the font"));
        editor_show_error("Error: Not enough memory to save the font. Press return...",
                          editor_wait::return_key);
        return false;
    }
    errno = 0;
    if (FONT.Save(target)) {
        // A recovery file written before holds older work now.
        editor_drop_recovery();
        editor_set_font_changed(false);
        editor_set_font_file(target);
        struct stat st {};
        const long long bytes = ::stat(target, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
        editor_say("Saved " + std::string(target) + (bytes >= 0 ? " (" + std::to_string(bytes) + " bytes)" : ""));
        editor_guides_saved();  // beside the file
        return true;
    }
    const int why = errno;
    editor_say("Not saved: " + std::string(target[0] != '\0' ? target : "(no name)") + ": " +
               (why != 0 ? std::strerror(why) : "the file could not be written"));
    editor_show_error("Error: Cannot open file. Press return...", editor_wait::return_key);
    return false;
}

void save_font() {
    if (!ask_file_name("Enter file to save:  ")) {
        editor_text_end();
        return;
    }
    // Return on the empty line saves to the file the font came from (the
    // one the title shows).
    if (file_name[0] == '\0' && editor_font_file()[0] != '\0') {
        std::snprintf(file_name, sizeof file_name, "%s", editor_font_file());
    }
    // The file the name stands for, found as a load finds it: L NAPLES.KVX
    // and then S NAPLES.KVX write the naples.kvx that was opened.
    static char target[editor_name_max];
    pc_found_name(file_name, target, sizeof target);
    // Another file that exists is replaced only when the user says so; the
    // file the font came from is saved over without a question.
    const bool other_file = target[0] != '\0' && !same_file(target, editor_font_file());
    if (other_file && file_exists(target) && !ask_replace(target)) {
        editor_text_end();
        return;
    }
    editor_text_end();
    write_font(target);
}

void load_named();

void load_font() {
    const bool named = ask_file_name("Enter the file to load:  ");
    editor_text_end();
    if (!named) return;
    load_named();
}

// A question of the converter's reading, on the text screen of its own.
bool ask_number(const std::string& text, const char* prompt, long* value) {
    editor_text_begin();
    if (!text.empty()) dos::printf("%s\n\n", text.c_str());
    for (;;) {
        dos::printf("%s", prompt);
        const int got = editor_read_number(value);
        if (got < 0) {
            editor_text_end();
            return false;
        }
        char rest[80];
        dos::read_line(rest, sizeof rest);  // the line's end, or what stood there instead
        if (got == 1 && *value > 0) break;
    }
    editor_text_end();
    return true;
}

// Whether the name ends in .kvx, whatever the case.
bool named_kvx(const char* name) {
    const size_t n = std::strlen(name);
    return n >= 4 && name[n - 4] == '.' && (name[n - 3] | 0x20) == 'k' && (name[n - 2] | 0x20) == 'v' &&
           (name[n - 1] | 0x20) == 'x';
}

// Whether the file's bytes are one .kvx font exactly: the header, the
// blocks it asks for and the palette its trailer names, nothing after.
// Any file of eight bytes or more starts like a font; only its length tells
// a .kvx font from a file of another kind.
bool exactly_one_kvx_font(const char* path) {
    std::FILE* f = pc_open_read(path, "rb");
    if (f == nullptr) return true;  // the .kvx reader says why it cannot open it
    uint8_t head[8];
    bool exact = false;
    if (std::fread(head, 1, sizeof head, f) == sizeof head) {
        KVX_Font font{};
        font.h.height = head[1];
        font.h.width = head[2];
        font.h.bits_per_pixel = head[3];
        font.h.character_num = static_cast<int16_t>(uint16_t(head[4] | (head[5] << 8)));
        font.k.kern = head[7];
        const long trailer = 8 + static_cast<long>(kvx_kern_block_bytes(font) + kvx_glyph_block_bytes(font.h));
        uint8_t colours[2];
        if (kvx_header_storable(font.h) && std::fseek(f, trailer, SEEK_SET) == 0 &&
            std::fread(colours, 1, 2, f) == 2 && std::fseek(f, 0, SEEK_END) == 0) {
            exact = std::ftell(f) == trailer + 2 + 3L * colours[0];
        }
    }
    std::fclose(f);
    return exact;
}

// The font FONT now holds becomes the working font, from file_name (read
// from `path`, which may lie in a data folder), with the guides its format
// gave (null: a .kvx font, whose guides are beside it).
void take_loaded_font(const std::string& path, const kvx_guides* guides = nullptr) {
    // A font that loads but finds no room for the working copy beside it
    // is not taken: the editor keeps the font it had, and says why.
    if (!editor_take_font_into_f()) {
        editor_show_error("Error: Not enough memory for this font. Press a key...", editor_wait::any_key);
        return;
    }
    FONT.Load_Palette();
    C_CHAR = 0;
    editor_set_font_changed(false);
    // The file that was opened, whatever the case typed.
    static char opened[editor_name_max];
    pc_found_name(file_name, opened, sizeof opened);
    editor_set_font_file(opened);
    editor_guides_loaded(guides, path.c_str());
}

// The converter's reading: true when it took the file (loaded, refused
// with its reason, or left), false when it leaves it to the .kvx reader.
bool load_by_converter(const std::string& path, bool by_name) {
    std::string message;
    kvx_guides guides;
    const editor_format_outcome got = editor_format_load(path.c_str(), by_name, &FONT, ask_number, &message, &guides);
    switch (got) {
    case editor_format_outcome::none:
        return false;
    case editor_format_outcome::loaded:
        take_loaded_font(path, &guides);
        editor_say("Loaded " + path + " (" + message + ")");
        break;
    case editor_format_outcome::failed:
        editor_say("Not loaded: " + message);
        editor_show_error(("Error: " + message + ". Press a key...").c_str(), editor_wait::any_key);
        break;
    case editor_format_outcome::left:
        break;
    }
    return true;
}

// Loads file_name as the working font, or says why not.
void load_named() {
    // A name without a folder is looked for in the data folders too; the
    // font keeps the name as typed, so that a save goes to the user's folder.
    const std::string path = pc_data_path(file_name);
    // A file named as a font of another format is read by the converter; so
    // is one of another name whose bytes are no .kvx font.
    const bool kvx_name = named_kvx(file_name);
    if (!kvx_name && load_by_converter(path, true)) return;
    if (!kvx_name && !exactly_one_kvx_font(path.c_str())) {
        if (load_by_converter(path, false)) return;
        const std::string why = path + " is no font of any format the editor reads";
        editor_say("Not loaded: " + why);
        editor_show_error(("Error: " + why + ". Press a key...").c_str(), editor_wait::any_key);
        return;
    }
    if (FONT.Load(path.c_str(), 1, 15)) {
        take_loaded_font(path);
        return;
    }
    // A file that opens but is not taken: a font larger than the memory
    // left, or a file too short to hold one.
    bool short_of_memory = false;
    if (std::FILE* f = pc_open_read(path.c_str(), "rb")) {
        const long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
        short_of_memory = size > 0 && static_cast<uint64_t>(size) > farcoreleft();
        std::fclose(f);
    }
    editor_show_error(short_of_memory ? "Error: Not enough memory for this font. Press a key..."
                                      : "Error: Cannot open file. Press a key...",
                      editor_wait::any_key);
}

}  // namespace

// Each ends with the bookkeeping of its text screens: OFC + 1, so that the
// readout is drawn again.
void SAVE_FONT() {
    save_font();
    ++OFC;
}

void editor_save_to_current_file() {
    if (editor_font_file()[0] == '\0') {
        // No file yet: the save dialog asks for one, as S does.
        editor_carry_out(*editor_command_for_code('S'));
        return;
    }
    static char target[editor_name_max];
    std::snprintf(target, sizeof target, "%s", editor_font_file());
    write_font(target);
}

namespace {

// The font's own name with another ending: its file's name (untitled when
// it has none) without the folder's and its ending.
std::string offered_name(const char* ending) {
    std::string base = editor_font_file()[0] != '\0' ? editor_font_file() : "untitled";
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && (base.find('/') == std::string::npos || dot > base.rfind('/'))) base.resize(dot);
    return base + "." + ending;
}

// Waits for any key (an extended key's second code too).
void any_key() {
    if (getch() == 0) getch();
}

void export_font() {
    std::string why;
    const std::vector<editor_export_format> formats = editor_export_formats(&why);
    editor_text_begin();
    if (formats.empty()) {
        dos::printf("Not exported: %s. Press a key...", why.c_str());
        any_key();
        editor_text_end();
        return;
    }
    dos::printf("Export the font as:\n\n");
    for (size_t k = 0; k < formats.size(); ++k) {
        dos::printf("  %zu  %s (.%s)\n", k + 1, formats[k].title, formats[k].ending);
    }
    long pick = 0;
    for (;;) {
        dos::printf("\nFormat (1-%zu):  ", formats.size());
        const int got = editor_read_number(&pick);
        if (got < 0) {
            editor_text_end();
            return;
        }
        char rest[80];
        dos::read_line(rest, sizeof rest);  // the line's end, or what stood there instead
        if (got == 1 && pick >= 1 && pick <= static_cast<long>(formats.size())) break;
    }
    const editor_export_format& format = formats[static_cast<size_t>(pick - 1)];
    const std::string offered = offered_name(format.ending);
    const std::string hint = "Return: " + offered;
    editor_hint(hint.c_str());
    dos::printf("\n(Return: %s)\n", offered.c_str());
    const bool named = ask_file_name("Enter the file to export:  ");
    editor_hint(nullptr);
    if (!named) {
        editor_text_end();
        return;
    }
    if (file_name[0] == '\0') std::snprintf(file_name, sizeof file_name, "%s", offered.c_str());
    static char target[editor_name_max];
    pc_found_name(file_name, target, sizeof target);
    if (file_exists(target) && !ask_replace(target)) {
        editor_text_end();
        return;
    }
    if (!working_copy_into_font()) {
        editor_say(std::string("Not exported: not enough memory to copy the font"));
        dos::printf("\nError: Not enough memory to export the font. Press a key...");
        any_key();
        editor_text_end();
        return;
    }
    std::vector<std::string> notes;
    std::string error;
    if (editor_export_font(static_cast<size_t>(pick - 1), FONT, editor_guides(), target, &notes, &error)) {
        editor_say("Exported " + std::string(target) + " (" + format.title + ")");
        dos::printf("\nExported %s (%s).\n", target, format.title);
        for (const std::string& note : notes) dos::printf("Note: %s\n", note.c_str());
    } else {
        editor_say("Not exported: " + error);
        dos::printf("\nError: %s\n", error.c_str());
    }
    dos::printf("Press a key...");
    any_key();
    editor_text_end();
}

}  // namespace

void editor_export() {
    export_font();
    ++OFC;
}

void LOAD_FONT() {
    load_font();
    ++OFC;
}

void editor_open_requested(const char* name) {
    const editor_history_scope step('l');  // as L: one undo step
    if (!editor_may_drop_font()) return;
    std::snprintf(file_name, sizeof file_name, "%s", name);
    load_named();
    ++OFC;
}
