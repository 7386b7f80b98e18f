// The web page's stand-in for the editor's bridge to the converter
// (editor_formats.h): the page has no PNG, FreeType or zlib, so it reads
// and writes .kvx fonts only, and says where the others are handled.
#include "editor_formats.h"

namespace {
const char* const desktop_only = "other formats are read and written by the editor on the desktop";
}

editor_format_outcome editor_format_load(const char* /*path*/, bool by_name, Lettra* /*into*/,
                                         editor_ask_number /*ask*/, std::string* message, kvx_guides* guides) {
    *guides = kvx_guides{};
    // By name the .kvx reader has its go first; what it does not take is
    // then refused with the reason.
    if (by_name) return editor_format_outcome::none;
    *message = desktop_only;
    return editor_format_outcome::failed;
}

std::vector<editor_export_format> editor_export_formats(std::string* why_none) {
    *why_none = desktop_only;
    return {};
}

bool editor_export_font(size_t /*k*/, Lettra& /*font*/, const kvx_guides& /*guides*/, const std::string& /*path*/,
                        std::vector<std::string>* /*notes*/, std::string* error) {
    *error = desktop_only;
    return false;
}
