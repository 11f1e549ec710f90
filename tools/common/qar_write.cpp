/*
 * Packs items into a QAR0 archive. Each item is compressed with zlib at level 9. The header holds
 * the magic, the item count, one (offset, unpacked size) pair per item and a final end offset, and
 * the compressed streams follow back to back. write saves these bytes to a path, creating parent
 * folders first.
 */
#include "common/qar_write.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>

// Stores the low 32 bits of v in little-endian order.
static void put_i32(std::string& s, int64_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) s.push_back(static_cast<char>(u >> (8 * i)));
}

std::string qar_pack(const std::vector<std::string>& items) {
    std::vector<std::string> packed;
    for (const std::string& it : items) {
        uLongf len = compressBound(static_cast<uLong>(it.size()));
        std::string z(len, '\0');
        if (compress2(reinterpret_cast<Bytef*>(&z[0]), &len, reinterpret_cast<const Bytef*>(it.data()),
                      static_cast<uLong>(it.size()), 9) != Z_OK)
            return std::string();
        z.resize(len);
        packed.push_back(z);
    }
    std::string out = "QAR0";
    put_i32(out, static_cast<int64_t>(items.size()));
    // The header takes 4 bytes of magic, 4 of count, 8 per item and 4 for the end offset. With 2
    // items, data starts at 28.
    int64_t offset = 12 + 8 * static_cast<int64_t>(items.size());
    for (size_t i = 0; i < items.size(); i++) {
        put_i32(out, offset);
        put_i32(out, static_cast<int64_t>(items[i].size()));
        offset += static_cast<int64_t>(packed[i].size());
    }
    // Each item's compressed length is the next offset minus its own, and this end offset closes
    // the last item.
    put_i32(out, offset);
    for (const std::string& z : packed) out += z;
    return out;
}

std::string QarWriter::pack() const { return qar_pack(items); }

bool write_file_bytes(const std::string& path, const std::string& bytes) {
    // The search starts at index 1, so a leading '/' is not made into a folder. mkdir errors such
    // as an existing folder are ignored, and a real problem surfaces when fopen fails.
    for (size_t p = path.find('/', 1); p != std::string::npos; p = path.find('/', p + 1))
        mkdir(path.substr(0, p).c_str(), 0755);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

bool QarWriter::write(const std::string& path) const {
    std::string bytes = pack();
    return !bytes.empty() && write_file_bytes(path, bytes);
}
