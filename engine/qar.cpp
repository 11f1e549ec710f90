/*
 * Loads QAR0 archives, made of a header, a table of offsets and unpacked sizes, and zlib-packed
 * items, each inflated into its own buffer when the archive is opened. An archive is an array of
 * QarItem ended by a QAR_ITEM_END entry, which qar_count and qar_free walk to, so every array
 * comes from qar_alloc_table. A damaged or unreadable archive ends the process once everything
 * taken so far is freed; a missing file or an empty archive gives null instead. qar_convert_item
 * later swaps a raw item's bytes for a decoded bitmap, which qar_free then destroys through the
 * library. Resource files are also checked against a table of known sizes.
 */
#include "engine/qar.h"

#include <allegro.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/msg.h"
#include "engine/tga.h"

// These are the paths res_verify_file accepts. The static_assert keeps the count at 134, so a path
// added or removed must change it too.
const char* const g_res_known_paths[] = {
#include "engine/res_paths.inc"
};
const size_t g_res_known_path_count = sizeof g_res_known_paths / sizeof g_res_known_paths[0];
static_assert(sizeof g_res_known_paths / sizeof g_res_known_paths[0] == 134, "134 known resource files");

// A size table set by res_set_size_table. While it is null, res_verify_file uses the built-in
// g_res_file_sizes.
static const ResFileSize* s_size_table = nullptr;
static size_t s_size_count = 0;

void res_set_size_table(const ResFileSize* table, size_t count) {
    s_size_table = table;
    s_size_count = table ? count : 0;
}

// Gives 1 only when the path is among the known paths, appears in the size table, and has exactly
// that size on disk: a listed 100-byte file that measures 99 bytes gives 0. A size of 0 (an empty
// file, or one that cannot be found) gives 0 before any lookup.
int32_t res_verify_file(const char* path) {
    if (!path) return 0;
    const ResFileSize* table = s_size_table ? s_size_table : g_res_file_sizes;
    size_t count = s_size_table ? s_size_count : g_res_file_size_count;
    uint64_t size = file_size_ex(path);
    if (size == 0) return 0;
    for (size_t i = 0; i < g_res_known_path_count; i++) {
        if (strcmp(path, g_res_known_paths[i]) != 0) continue;
        for (size_t j = 0; j < count; j++)
            if (strcmp(path, table[j].path) == 0) return static_cast<int64_t>(size) == table[j].size ? 1 : 0;
        return 0;
    }
    return 0;
}

QarArchive* qar_alloc_table(int32_t n) {
    if (n <= 0) return nullptr;
    // One more item than asked for, the terminating entry. It is made with new[] to match
    // qar_free's delete[].
    QarArchive* a = new (std::nothrow) QarItem[static_cast<size_t>(n) + 1];
    if (!a) return nullptr;
    a[n].kind = QAR_ITEM_END;
    return a;
}

// Counts by walking to the end entry, so each call is linear in the items. A null archive counts
// 0.
int32_t qar_count(const QarArchive* archive) {
    int32_t n = 0;
    if (archive)
        while (archive[n].kind != QAR_ITEM_END) n++;
    return n;
}

void qar_free(QarArchive* archive) {
    if (!archive) return;
    // Bitmap items came from qar_convert_item and are destroyed by the library; any other data
    // came from calloc. The packed buffer is freed for every item.
    for (QarItem* it = archive; it->kind != QAR_ITEM_END; it++) {
        if (it->data) {
            if (it->kind == QAR_ITEM_BITMAP) destroy_bitmap(static_cast<BITMAP*>(it->data));
            else free(it->data);
        }
        free(it->packed);
    }
    delete[] archive;
}

void qar_close(QarArchive* archive) { qar_free(archive); }

namespace {

// Reads little-endian 32-bit signed values; false on a short read.
bool read_i32(FILE* f, int32_t* v) {
    uint8_t b[4];
    if (fread(b, 1, 4, f) != 4) return false;
    *v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
}

// Everything is freed before the fatal message: it never returns.
[[noreturn]] void fatal_file(FILE* f, QarArchive* a, const char* path, int32_t* offsets = nullptr,
                             int32_t* sizes = nullptr) {
    if (f) fclose(f);
    qar_free(a);
    free(offsets);
    free(sizes);
    msg_output(MSG_INFO, "Fatal error!\n");
    msg_output(MSG_INFO, "   Debug I: (%s)\n", path);
    msg_output(MSG_FATAL, "QAR file failure!\n");
    exit(1);
}

}  // namespace

QarArchive* qar_open(const char* path) {
    if (!path) return nullptr;
    FILE* f = fopen(path, "rb");
    if (!f) {
        msg_output(MSG_INFO, "Minor error, QAR not accessible (%s).\n", path);
        return nullptr;
    }
    // The length is taken first so that the table and every offset can be checked against it
    // before anything is allocated.
    int64_t file_len = -1;
    if (fseek(f, 0, SEEK_END) == 0) file_len = ftell(f);
    if (file_len < 0 || fseek(f, 0, SEEK_SET) != 0) fatal_file(f, nullptr, path);

    char magic[4];
    if (fread(magic, 1, 4, f) != 4 || magic[0] != 'Q' || magic[1] != 'A' || magic[2] != 'R' || magic[3] != '0')
        fatal_file(f, nullptr, path);
    int32_t n = 0;
    if (!read_i32(f, &n)) fatal_file(f, nullptr, path);
    // An archive with no items is not an error: it gives null, as a missing file does.
    if (n == 0) {
        fclose(f);
        return nullptr;
    }
    // The table alone must fit in the file before anything is allocated for it.
    if (n < 0 || 12 + 8 * static_cast<int64_t>(n) > file_len) fatal_file(f, nullptr, path);

    QarArchive* a = qar_alloc_table(n);
    if (!a) {
        fclose(f);
        msg_output(MSG_INFO, "Fatal error!\n");
        msg_output(MSG_INFO, "   Debug I: %d\n", n);
        msg_output(MSG_FATAL, "QAR allocation failure!\n");
        exit(1);
    }
    // There are n + 1 offsets because item i's packed bytes run from offsets[i] to offsets[i + 1];
    // the last offset only marks the end of the data.
    int32_t* offsets = static_cast<int32_t*>(malloc(sizeof(int32_t) * (static_cast<size_t>(n) + 1)));
    int32_t* sizes = static_cast<int32_t*>(malloc(sizeof(int32_t) * static_cast<size_t>(n)));
    if (!offsets || !sizes) {
        fclose(f);
        qar_free(a);
        free(offsets);
        free(sizes);
        msg_output(MSG_INFO, "Fatal error!\n");
        msg_output(MSG_INFO, "   Debug I: (%s), %d\n", path, n);
        msg_output(MSG_FATAL, "QAR deflation init failure!\n");
        exit(1);
    }
    // The table interleaves them: offset 0, size 0, offset 1, size 1, up to offset n. A 2-item
    // table is 20 bytes, which with the 8 header bytes makes 28, the 12 + 8n checked above.
    for (int32_t i = 0; i <= n; i++) {
        if (!read_i32(f, &offsets[i])) fatal_file(f, a, path, offsets, sizes);
        if (i < n) {
            if (!read_i32(f, &sizes[i])) fatal_file(f, a, path, offsets, sizes);
            a[i].unpacked_size = sizes[i];
        }
    }
    // Offsets inside the file and in order, declared sizes that inflation can reach.
    for (int32_t i = 0; i < n; i++) {
        int64_t start = offsets[i], end = offsets[i + 1];
        if (start < 0 || end < start || end > file_len) fatal_file(f, a, path, offsets, sizes);
        int64_t packed = end - start;
        // 1032 is about the greatest ratio deflate reaches, so a larger declared size cannot come
        // from that many packed bytes; the 64 leaves room for a tiny stream.
        if (sizes[i] < 0 || sizes[i] > QAR_MAX_ITEM_SIZE || sizes[i] > packed * 1032 + 64)
            fatal_file(f, a, path, offsets, sizes);
    }
    for (int32_t i = 0; i < n; i++) {
        QarItem& it = a[i];
        int32_t packed = offsets[i + 1] - offsets[i];
        it.packed_size = packed;
        // Each buffer gets at least one byte, so an empty item still has a non-null buffer and the
        // null test below means only a failed allocation.
        it.packed = static_cast<uint8_t*>(malloc(packed > 0 ? static_cast<size_t>(packed) : 1));
        // Zeroed, so the bytes past what inflation writes stay zero when a stream is shorter than
        // its declared size.
        it.data = calloc(it.unpacked_size > 0 ? static_cast<size_t>(it.unpacked_size) : 1, 1);
        if (!it.packed || !it.data) {
            // Copied before qar_free releases the item they are read from.
            long us = it.unpacked_size, ps = packed;
            fclose(f);
            qar_free(a);
            free(offsets);
            free(sizes);
            msg_output(MSG_INFO, "Fatal error!\n");
            msg_output(MSG_INFO, "   Debug I: (%s), %d, %ld, %ld\n", path, n, us, ps);
            msg_output(MSG_FATAL, "QAR deflation buffer failure!\n");
            exit(1);
        }
        if (fseek(f, offsets[i], SEEK_SET) != 0 ||
            (packed > 0 && fread(it.packed, 1, static_cast<size_t>(packed), f) != static_cast<size_t>(packed)))
            fatal_file(f, a, path, offsets, sizes);
        // uncompress takes the buffer's length and gives back the length written. An output larger
        // than the declared size fails with Z_BUF_ERROR, which is fatal below.
        uLongf out_len = static_cast<uLongf>(it.unpacked_size);
        int z = uncompress(static_cast<Bytef*>(it.data), &out_len, it.packed, static_cast<uLong>(packed));
        if (z != Z_OK) {
            long ol = static_cast<long>(out_len), ps = packed;
            fclose(f);
            qar_free(a);
            free(offsets);
            free(sizes);
            msg_output(MSG_INFO, "Fatal error!\n");
            msg_output(MSG_INFO, "   Debug I: (%s), %d, %d, %ld, %ld\n", path, n, z, ol, ps);
            msg_output(MSG_FATAL, "QAR deflation failure!\n");
            exit(1);
        }
    }
    free(offsets);
    free(sizes);
    fclose(f);
    return a;
}

int32_t qar_convert_item(QarArchive* archive, int32_t i) {
    if (!archive || i < 0 || i >= qar_count(archive)) return 0;
    QarItem& it = archive[i];
    if (it.kind != QAR_ITEM_RAW || !it.data) return 0;
    g_tga_pos = 0;
    BITMAP* bmp = tga_load_mem(static_cast<const uint8_t*>(it.data), it.unpacked_size);
    // The raw bytes go whether or not the decode works. On failure the item stays raw with no
    // data, so a later call on it returns 0.
    free(it.data);
    it.data = nullptr;
    if (!bmp) {
        msg_output(MSG_INFO, "QAR item conversion failed.\n");
        return 0;
    }
    // A bitmap item has no byte size, and from here qar_free destroys it as a bitmap.
    it.unpacked_size = 0;
    it.data = bmp;
    it.kind = QAR_ITEM_BITMAP;
    return 1;
}
