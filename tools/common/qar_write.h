// Writing resource archives ("QAR0") for the data generators.
//
//   #include "common/qar_write.h"          // link the target solvar_qar_write
//   QarWriter w;
//   w.add(bytes);                          // one item; stored as a zlib stream (level 9)
//   w.add(data, size);
//   if (!w.write(dir + "/sfx/hit.qar")) ... // creates missing parent folders; false on failure
//
// Items are laid out back to back after the table, each declared with its exact unpacked size,
// so the same items always give the same bytes (the build's size table relies on that).
// qar_pack() returns the archive bytes without writing them (for fuzz seeds and tests).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct QarWriter {
    std::vector<std::string> items;
    void add(const std::string& bytes) { items.push_back(bytes); }
    void add(const void* data, size_t size) { items.emplace_back(static_cast<const char*>(data), size); }
    std::string pack() const;
    bool write(const std::string& path) const;
};

std::string qar_pack(const std::vector<std::string>& items);
// Writes bytes to path, creating missing parent folders; false on failure.
bool write_file_bytes(const std::string& path, const std::string& bytes);
