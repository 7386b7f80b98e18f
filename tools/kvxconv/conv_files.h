// Whole files in and out for kvxconv: a file is read at once (gzip'd files,
// as Debian ships its console fonts, are unpacked on the way in), and a new
// file replaces its target only once every byte is written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// False with `error` set when the file cannot be opened, is no regular
// file, cannot be read whole, or is a damaged or oversized gzip stream.
bool CONV_READ_FILE(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);
// Writes `bytes` as the file `path`; an existing file stays as it was
// unless the new one is complete.
bool CONV_WRITE_FILE(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
