// Hand-made resource bytes for the archive, image, shape, animation and font tests.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/msg.h"
#include "engine/platform.h"
#include "engine/qar.h"
#include "engine/settings.h"

namespace fx {

inline void put32(std::string& s, int64_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) s.push_back(static_cast<char>(u >> (8 * i)));
}
inline void putf(std::string& s, float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    put32(s, u);
}

inline std::string deflate(const std::string& raw) {
    uLongf len = compressBound(static_cast<uLong>(raw.size()));
    std::string z(len, '\0');
    compress2(reinterpret_cast<Bytef*>(&z[0]), &len, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    z.resize(len);
    return z;
}

// An archive whose items are declared with the given sizes (-1: the item's own size).
inline std::string qar(const std::vector<std::string>& items, const std::vector<int64_t>& declared = {}) {
    std::vector<std::string> packed;
    for (const std::string& it : items) packed.push_back(deflate(it));
    std::string out = "QAR0";
    put32(out, static_cast<int64_t>(items.size()));
    int64_t off = 12 + 8 * static_cast<int64_t>(items.size());
    for (size_t i = 0; i < items.size(); i++) {
        put32(out, off);
        int64_t d = i < declared.size() && declared[i] >= 0 ? declared[i] : static_cast<int64_t>(items[i].size());
        put32(out, d);
        off += static_cast<int64_t>(packed[i].size());
    }
    put32(out, off);
    for (const std::string& z : packed) out += z;
    return out;
}

// TGA header: image type, width, height, bits, descriptor, id length.
inline std::string tga_header(int type, int w, int h, int bpp, int desc, int id_len = 0, int cmap = 0) {
    std::string b(18, '\0');
    b[0] = static_cast<char>(id_len);
    b[1] = static_cast<char>(cmap);
    b[2] = static_cast<char>(type);
    b[12] = static_cast<char>(w & 0xFF);
    b[13] = static_cast<char>(w >> 8);
    b[14] = static_cast<char>(h & 0xFF);
    b[15] = static_cast<char>(h >> 8);
    b[16] = static_cast<char>(bpp);
    b[17] = static_cast<char>(desc);
    b += std::string(static_cast<size_t>(id_len), 'i');
    return b;
}

// An uncompressed 32-bit image, pixels given top row first as 0xAARRGGBB.
inline std::string tga32(int w, int h, const std::vector<uint32_t>& argb, bool top_first = true) {
    std::string b = tga_header(2, w, h, 32, top_first ? 0x28 : 0x08);
    for (int r = 0; r < h; r++) {
        int row = top_first ? r : h - 1 - r;
        for (int x = 0; x < w; x++) {
            uint32_t p = argb[static_cast<size_t>(row) * w + x];
            b.push_back(static_cast<char>(p));
            b.push_back(static_cast<char>(p >> 8));
            b.push_back(static_cast<char>(p >> 16));
            b.push_back(static_cast<char>(p >> 24));
        }
    }
    return b;
}

inline std::string solid32(int w, int h, uint32_t argb) {
    return tga32(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb));
}

// A shape item; y is written as given (the file's sign).
constexpr int64_t kAuto = INT64_MIN;
inline std::string shx(const std::vector<float>& xy, const std::vector<int32_t>& tri, int64_t n = kAuto, int64_t t = kAuto) {
    std::string b = "SHX";
    put32(b, n != kAuto ? n : static_cast<int64_t>(xy.size() / 2));
    put32(b, t != kAuto ? t : static_cast<int64_t>(tri.size() / 3));
    for (float f : xy) putf(b, f);
    for (int32_t i : tri) put32(b, i);
    return b;
}

// The frame-count item of an animation archive.
inline std::string head(std::vector<uint8_t> durations, int count = -1) {
    std::string b(1, static_cast<char>(count >= 0 ? count : static_cast<int>(durations.size())));
    for (uint8_t d : durations) b.push_back(static_cast<char>(d));
    return b;
}

// A test-owned table of expected sizes for files written under known paths.
struct SizeTable {
    std::vector<std::string> paths;
    std::vector<ResFileSize> rows;
    void add(const std::string& path, int64_t size) {
        paths.push_back(path);
        rows.clear();
        for (size_t i = 0; i < paths.size(); i++) rows.push_back({paths[i].c_str(), 0});
        sizes.push_back(size);
        for (size_t i = 0; i < rows.size(); i++) rows[i].size = sizes[i];
        res_set_size_table(rows.data(), rows.size());
    }
    std::vector<int64_t> sizes;
    ~SizeTable() { res_set_size_table(nullptr, 0); }
};

// Message boxes and the log both go to stderr in a child process, so a test can read them.
inline void print_box(const char* text) { fprintf(stderr, "BOX:%s", text ? text : ""); }
inline void child_logging() {
    plat_set_message_box(print_box);
    g_cfg_logging = LOGGING_VERBOSE;
    g_log_file = stderr;
}

}  // namespace fx

namespace fx {
// Captures the log (at verbose level) while it lives.
struct LogCapture {
    FILE* f;
    FILE* old_file;
    uint8_t old_level;
    LogCapture() : f(tmpfile()), old_file(g_log_file), old_level(g_cfg_logging) {
        g_log_file = f;
        g_cfg_logging = LOGGING_VERBOSE;
    }
    std::string text() {
        fflush(f);
        std::string s;
        rewind(f);
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        return s;
    }
    ~LogCapture() {
        g_log_file = old_file;
        g_cfg_logging = old_level;
        fclose(f);
    }
};
}  // namespace fx
