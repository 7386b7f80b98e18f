/*
 * Holds one status line and a counter that moves only when a set brings different text.
 */
#include "pc_status.h"

namespace {

std::string status_line;
uint32_t status_changes = 0;

}  // namespace

void pc_status_set(const std::string& text) {
    if (text == status_line) return;
    status_line = text;
    ++status_changes;
}

const std::string& pc_status_text() { return status_line; }
uint32_t pc_status_serial() { return status_changes; }
