// Whole files in and out for kvxconv: a file is read at once (gzip'd files,
// as Debian ships its console fonts, are unpacked on the way in), and a new
// file replaces its target only once every byte is written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// False with `error` set when the file cannot be opened, is no regular
// file, cannot be read whole, is larger than 64 MiB or unpacks to more,
// or is named .gz and holds no whole gzip stream. A file whose bytes start
// with a whole gzip header and unpack is unpacked (`unpacked`, when not
// null, says so); one that only looks like gzip is taken as it is.
bool conv_read_file(const std::string& path, std::vector<uint8_t>* bytes, std::string* error,
                    bool* unpacked = nullptr);
// Whether the bytes start with a whole gzip member header (magic, method,
// flags and the fields they name) with room for data and trailer after it.
bool conv_gzip_header(const uint8_t* bytes, size_t size);
// Every member of a gzip stream, one after another (zeros after the last
// are padding); false on damaged data or more than 64 MiB unpacked.
bool conv_gunzip(const std::vector<uint8_t>& in, std::vector<uint8_t>* out, std::string* error);
// ": reason" for a failed write of `path` whose errno was `err` (or why
// the target could not be taken when no call set errno); "" when unknown.
std::string conv_write_reason(const std::string& path, int err);
// Writes `bytes` as the file `path`; an existing file stays as it was
// unless the new one is complete.
bool conv_write_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
