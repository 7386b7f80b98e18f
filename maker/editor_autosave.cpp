// The recovery file kept on a timer: while the working font has unsaved
// changes, at most every 30 seconds (KVX_RECOVERY_SECONDS sets another
// interval) and only when it changed since the last write, the font goes to
// the recovery file by the same safe replace as the one written when the
// program is ended, so a kill -9, a crash or a power cut loses at most that
// much work. A host about to lose the program without a word (a web page
// put in the background) asks for the file at once (pc_session.h). A save
// drops the file (editor_drop_recovery).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "KVXMAKER.h"
#include "kvx_record.h"
#include "pc_clock.h"
#include "pc_session.h"
#include "pc_video.h"

namespace {

uint64_t last_look_ms = 0;
uint64_t written_fingerprint = 0;
bool written_once = false;

uint64_t interval_ms() {
    static const uint64_t ms = [] {
        const char* given = std::getenv("KVX_RECOVERY_SECONDS");
        const long s = given != nullptr ? std::strtol(given, nullptr, 10) : 30;
        return static_cast<uint64_t>(s > 0 && s <= 3600 ? s : 30) * 1000;
    }();
    return ms;
}

// FNV-1a over the bytes that make the font what it is: its record, its
// blocks and the screen colours of its range.
uint64_t fingerprint() {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(&F.h, sizeof F.h);
    mix(&F.k.kern, sizeof F.k.kern);
    if (F.character != nullptr) mix(F.character, size_t(kvx_glyph_block_bytes(F.h)));
    if (F.k.kern_string != nullptr) mix(F.k.kern_string, size_t(kvx_kern_block_bytes(F)));
    for (int i = 0; i < F.palette.color_num; ++i) {
        // On a text screen the graphics colours wait in PAL.
        const int r = (F.palette.color_offset + i) % 256;
        RGB_color_typ c = PAL[r];
        if (pc_video_mode() == 0x13) GET_PALETTE_REGISTER(static_cast<int16_t>(r), &c);
        mix(&c, sizeof c);
    }
    return h;
}

}  // namespace

void editor_keep_recovery() {
    const uint64_t now = pc_clock_ms();
    const bool asked = pc_session_keep_requested() != 0;
    if (!asked && now - last_look_ms < interval_ms()) return;
    last_look_ms = now;
    if (!editor_font_changed()) return;
    const uint64_t print = fingerprint();
    if (written_once && print == written_fingerprint) return;
    if (editor_write_recovery()) {
        written_once = true;
        written_fingerprint = print;
        editor_say(std::string("Unsaved work kept in ") + editor_recovery_file());
    }
}

void editor_autosave_reset() {
    last_look_ms = pc_clock_ms();
    written_once = false;
    written_fingerprint = 0;
}
