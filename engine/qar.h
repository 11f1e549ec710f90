// Resource archives ("QAR0": item count, interleaved offset/size table, end offset, zlib items)
// and the known-file check every loader runs before it opens one.
#pragma once
#include <cstddef>
#include <cstdint>

enum QarItemKind : uint8_t { QAR_ITEM_END = 0, QAR_ITEM_RAW = 1, QAR_ITEM_BITMAP = 2 };

struct QarItem {
    void* data = nullptr;      // unpacked bytes (owned), or the BITMAP* after conversion (owned)
    uint8_t* packed = nullptr; // compressed bytes as read (owned)
    int32_t unpacked_size = 0; // declared size of data; 0 after conversion
    int32_t packed_size = 0;
    uint8_t kind = QAR_ITEM_RAW;
};

// An archive is an array of items ended by one QAR_ITEM_END entry.
typedef QarItem QarArchive;

// Largest unpacked item the reader accepts; bigger declarations count as a damaged archive.
constexpr int32_t QAR_MAX_ITEM_SIZE = 64 * 1024 * 1024;

QarArchive* qar_alloc_table(int32_t n);
// Reads and inflates a whole archive. Null for a null path, an unreadable file or 0 items;
// a damaged archive is fatal.
QarArchive* qar_open(const char* path);
// Decodes item i (a TGA image) into a bitmap in place; 1 on success.
int32_t qar_convert_item(QarArchive* archive, int32_t i);
void qar_close(QarArchive* archive);
void qar_free(QarArchive* archive);
// Number of items before the terminator.
int32_t qar_count(const QarArchive* archive);

// 1 when path is one of the known resource files and its size is the one expected for it.
int32_t res_verify_file(const char* path);

// The known resource paths (134), in the order they are checked.
extern const char* const g_res_known_paths[];
extern const size_t g_res_known_path_count;

// Expected sizes, derived at build time from the generated resource folder (res_sizes.cpp).
struct ResFileSize {
    const char* path;
    int64_t size;
};
extern const ResFileSize g_res_file_sizes[];
extern const size_t g_res_file_size_count;
// Tests swap the size table; null restores the built-in one.
void res_set_size_table(const ResFileSize* table, size_t count);
