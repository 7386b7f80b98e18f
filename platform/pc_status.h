// The program's status for its host: one line of text that a host shows
// beside the picture (the window's title, the web page's status line), so
// the program can say what it is doing without touching its own screens.
// Knows nothing of what the line says.
#pragma once
#include <cstdint>
#include <string>

// Sets the line ("" for none). A host sees the change through the serial.
void pc_status_set(const std::string& text);
const std::string& pc_status_text();
// Counts the changes of the line: a host shows it again when this moved.
uint32_t pc_status_serial();
