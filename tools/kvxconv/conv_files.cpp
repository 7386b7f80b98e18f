#include "conv_files.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc_files.h"

namespace {

// Larger inputs are no bitmap font this tool can hold.
constexpr size_t INPUT_LIMIT = size_t(64) << 20;

bool gunzip(const std::vector<uint8_t>& in, std::vector<uint8_t>* out, std::string* error) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) {
        *error = "cannot start gzip decoding";
        return false;
    }
    std::vector<uint8_t> result;
    uint8_t chunk[65536];
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        result.insert(result.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        if (result.size() > INPUT_LIMIT) {
            rc = Z_MEM_ERROR;
            break;
        }
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            rc = Z_DATA_ERROR;  // the stream ends early
            break;
        }
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        *error = rc == Z_MEM_ERROR ? "gzip data unpacks to more than 64 MiB" : "damaged gzip data";
        return false;
    }
    *out = std::move(result);
    return true;
}

}  // namespace

bool CONV_READ_FILE(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    errno = 0;
    std::FILE* f = pc_open_read(path.c_str(), "rb");
    if (f == nullptr) {
        *error = "cannot open " + path + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        data.insert(data.end(), chunk, chunk + n);
        if (data.size() > INPUT_LIMIT) break;
    }
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        *error = "cannot read " + path;
        return false;
    }
    if (data.size() > INPUT_LIMIT) {
        *error = path + " is larger than 64 MiB";
        return false;
    }
    if (data.size() >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
        std::string why;
        if (!gunzip(data, &data, &why)) {
            *error = path + ": " + why;
            return false;
        }
    }
    *bytes = std::move(data);
    return true;
}

bool CONV_WRITE_FILE(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    pc_replacement r;
    std::FILE* f = pc_replace_begin(&r, path.c_str());
    if (f == nullptr) {
        *error = "cannot create " + path;
        return false;
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        pc_replace_abandon(&r);
        *error = "cannot write " + path;
        return false;
    }
    if (!pc_replace_commit(&r)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}
