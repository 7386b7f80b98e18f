#include "conv_files.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "pc_files.h"

namespace {

// Larger inputs are no bitmap font this tool can hold.
constexpr size_t input_limit = size_t(64) << 20;

bool ends_with_gz(const std::string& path) {
    return path.size() >= 3 && (path.compare(path.size() - 3, 3, ".gz") == 0 || path.compare(path.size() - 3, 3, ".GZ") == 0);
}

std::string reason(int err) { return err != 0 ? std::string(": ") + std::strerror(err) : std::string(); }

// Why a name that opens as no regular file cannot be read: what it is (the
// platform's open says only EISDIR for a FIFO or a device too).
std::string not_a_file(const std::string& path, int err) {
    struct stat st;
    if (err != EISDIR || ::stat(path.c_str(), &st) != 0) return reason(err);
    if (S_ISDIR(st.st_mode)) return ": it is a folder, not a file";
    if (S_ISFIFO(st.st_mode)) return ": it is a FIFO (a named pipe), not a file: kvxconv reads files whole";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return ": it is a device, not a file: kvxconv reads files whole";
    if (S_ISSOCK(st.st_mode)) return ": it is a socket, not a file";
    return ": it is not a regular file";
}

// Room for `more` bytes after what `v` holds, growing by doubling but never
// past the input limit and a chunk, so a stream that unpacks to too much
// is stopped before it takes more than the limit.
void make_room(std::vector<uint8_t>* v, size_t more) {
    if (v->capacity() - v->size() >= more) return;
    v->reserve(std::min(std::max(v->capacity() * 2, v->size() + more), input_limit + more));
}

}  // namespace

bool conv_gzip_header(const uint8_t* b, size_t n) {
    // ID1 ID2 CM FLG MTIME(4) XFL OS, then what FLG names: FEXTRA (a
    // length and that many bytes), FNAME and FCOMMENT (each ended by a
    // zero), FHCRC (two bytes); then the deflate data and the trailer.
    if (n < 18 || b[0] != 0x1F || b[1] != 0x8B || b[2] != 8 || (b[3] & 0xE0) != 0) return false;
    size_t at = 10;
    if (b[3] & 4) {
        if (n - at < 2) return false;
        const size_t len = size_t(b[at]) | size_t(b[at + 1]) << 8;
        at += 2;
        if (n - at < len) return false;
        at += len;
    }
    for (int flag : {8, 16}) {
        if ((b[3] & flag) == 0) continue;
        const void* zero = std::memchr(b + at, 0, n - at);
        if (zero == nullptr) return false;
        at = size_t(static_cast<const uint8_t*>(zero) - b) + 1;
    }
    if (b[3] & 2) at += 2;
    return at <= n && n - at >= 8 + 2;  // an empty deflate block and the trailer at the least
}

bool conv_gunzip(const std::vector<uint8_t>& in, std::vector<uint8_t>* out, std::string* error) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) {
        *error = "cannot start gzip decoding";
        return false;
    }
    std::vector<uint8_t> result;
    constexpr size_t chunk = 65536;
    size_t at = 0;  // where the member being read starts
    std::string why;
    while (why.empty()) {
        if (!conv_gzip_header(in.data() + at, in.size() - at)) {
            why = at == 0 ? "no gzip data (no gzip header)" : "bytes after the gzip data that are no gzip member";
            break;
        }
        // One member: deflate data with its own check sum and length.
        z.next_in = const_cast<Bytef*>(in.data() + at);
        z.avail_in = uInt(in.size() - at);
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            make_room(&result, chunk);
            const size_t had = result.size();
            result.resize(had + chunk);
            z.next_out = result.data() + had;
            z.avail_out = uInt(chunk);
            rc = inflate(&z, Z_NO_FLUSH);
            result.resize(had + (chunk - z.avail_out));
            if (rc != Z_OK && rc != Z_STREAM_END) {
                why = rc == Z_MEM_ERROR ? "out of memory unpacking gzip data" : "damaged gzip data";
                break;
            }
            if (result.size() > input_limit) {
                why = "gzip data unpacks to more than 64 MiB";
                break;
            }
            if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
                why = "damaged gzip data (it ends early)";
                break;
            }
        }
        if (!why.empty()) break;
        at = in.size() - z.avail_in;
        // Zeros after the last member are padding (as tape and disk images
        // leave them); anything else must be the next member.
        if (std::all_of(in.begin() + long(at), in.end(), [](uint8_t v) { return v == 0; })) break;
        inflateReset(&z);
    }
    inflateEnd(&z);
    if (!why.empty()) {
        *error = why;
        return false;
    }
    *out = std::move(result);
    return true;
}

bool conv_read_file(const std::string& path, std::vector<uint8_t>* bytes, std::string* error, bool* unpacked) {
    if (unpacked != nullptr) *unpacked = false;
    errno = 0;
    std::FILE* f = pc_open_read(path.c_str(), "rb");
    if (f == nullptr) {
        *error = "cannot open " + path + not_a_file(path, errno);
        return false;
    }
    std::vector<uint8_t> data;
    constexpr size_t chunk = 65536;
    size_t n = 1;
    while (n > 0 && data.size() <= input_limit) {
        make_room(&data, chunk);
        const size_t had = data.size();
        data.resize(had + chunk);
        n = std::fread(data.data() + had, 1, chunk, f);
        data.resize(had + n);
    }
    const int err = errno;
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        *error = "cannot read " + path + reason(err);
        return false;
    }
    if (data.size() > input_limit) {
        *error = path + " is larger than 64 MiB";
        return false;
    }
    // Gzip is known by its whole header and by unpacking whole; bytes that
    // only look like one (a ROM dump whose first glyph row is 1Fh 8Bh)
    // are taken as they are, unless the name says .gz.
    if (conv_gzip_header(data.data(), data.size()) || ends_with_gz(path)) {
        std::vector<uint8_t> plain;
        std::string why;
        if (conv_gunzip(data, &plain, &why)) {
            data = std::move(plain);
            if (unpacked != nullptr) *unpacked = true;
        } else if (ends_with_gz(path) || why.find("64 MiB") != std::string::npos) {
            *error = path + ": " + why;
            return false;
        }
    }
    *bytes = std::move(data);
    return true;
}

bool conv_write_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    pc_replacement r;
    errno = 0;
    std::FILE* f = pc_replace_begin(&r, path.c_str());
    if (f == nullptr) {
        *error = "cannot create " + path + conv_write_reason(path, errno);
        return false;
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        const int err = errno;
        pc_replace_abandon(&r);
        *error = "cannot write " + path + reason(err);
        return false;
    }
    errno = 0;
    if (!pc_replace_commit(&r)) {
        *error = "cannot write " + path + reason(errno);
        return false;
    }
    return true;
}

std::string conv_write_reason(const std::string& path, int err) {
    if (err != 0) return reason(err);
    // A target that exists but is no regular file is refused before any
    // call that sets errno.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return reason(EISDIR);
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return ": not a regular file";
    return "";
}
