// Fonts of the other formats in and out of the editor, through the
// converter's format table (tools/kvxconv): L reads a file that is no .kvx
// font by the converter's own readers, through the font core into a Lettra
// object; X writes the working font by its writers. The desktop editor links
// editor_formats.cpp with the converter; the web page, which has none of
// its libraries, links editor_formats_web.cpp, which says so.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "KVX_USE.h"
#include "kvx_guides.h"

// What a load through the converter came to.
enum class editor_format_outcome {
    none,    // no format of the converter's takes the file: left to the .kvx reader
    loaded,  // the font is in `into`
    failed,  // the file is of a format, but gives no font: `message` says why
    left,    // a question was left with Esc
};

// Asks for a number on the text screen after `text` (the reason, when the
// format leaves it open, "" for none) and `prompt`; false when left with Esc.
using editor_ask_number = bool (*)(const std::string& text, const char* prompt, long* value);

// Reads `path` by the converter into `into`. By name: only when the file's
// ending names a format other than .kvx. By bytes: when a format's reader
// recognises them, whatever the name. `message` receives what was read (the
// format, the cell, the notes of what the font core drops) or why not;
// `guides` the baseline and capitals rows the format gave (none when it
// gives none).
editor_format_outcome editor_format_load(const char* path, bool by_name, Lettra* into, editor_ask_number ask,
                                         std::string* message, kvx_guides* guides);

// The formats X writes: a name for the menu and the ending offered.
struct editor_export_format {
    const char* title;   // "BDF"
    const char* ending;  // "bdf"
};
// Empty where the converter is not linked; `why_none` says so.
std::vector<editor_export_format> editor_export_formats(std::string* why_none);
// Writes `font` as `path` in export format `k`, with the guides as the
// format holds them; true when it was written, with the converter's notes
// of what the format drops in `notes`.
bool editor_export_font(size_t k, Lettra& font, const kvx_guides& guides, const std::string& path,
                        std::vector<std::string>* notes, std::string* error);
