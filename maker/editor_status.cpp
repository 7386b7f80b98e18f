// The status the editor hands its host (pc_status.h), shown in the
// window's title and the web page's status line: the font's file ("untitled"
// for none) with a * while it has unsaved changes, what the current screen
// waits for, and the editor's last message (saved, failed and why, the
// recovery file written). None of it is drawn on the editor's own screens.
#include <string>

#include "KVXMAKER.h"
#include "pc_status.h"

namespace {

std::string last_message, current_hint;

std::string file_part(const char* path) {
    const std::string p = path;
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

void editor_say(const std::string& message) {
    last_message = message;
    editor_publish_status();
}

void editor_hint(const char* hint) {
    current_hint = hint != nullptr ? hint : "";
    editor_publish_status();
}

const std::string& editor_last_message() { return last_message; }

void editor_status_reset() {
    last_message.clear();
    current_hint.clear();
    pc_status_set("");
}

void editor_publish_status() {
    const char* file = editor_font_file();
    std::string line = file[0] != '\0' ? file_part(file) : "untitled";
    if (editor_font_changed()) line += " *";
    if (!current_hint.empty()) line += " - " + current_hint;
    if (!last_message.empty()) line += " - " + last_message;
    pc_status_set(line);
}
