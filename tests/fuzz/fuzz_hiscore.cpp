// The high-score file's reader over arbitrary bytes, both as the unpacked content of a packed
// file ("slh." in front) and as a file of its own (a packed stream when it starts "slh!"): no
// crash, every name terminated, and what was read saves and reads back to the same bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "game/hiscore.h"
#include "game/store.h"

namespace {

void put_file(const std::string& path, const char* prefix, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) abort();
    std::fwrite(prefix, 1, std::strlen(prefix), f);
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void check(const std::string& path) {
    HiscoreFile f;
    std::memset(&f, 0x5A, sizeof f);
    HiscoreRead r = hiscore_read_file(path.c_str(), &f);
    for (const HiscoreEntry& e : f.entries)
        if (r != HISCORE_SHORT && strnlen(e.name, sizeof e.name) >= sizeof e.name) abort();
    if (r == HISCORE_SHORT) return;
    uint8_t bytes[HISCORE_FILE_SIZE];
    hiscore_encode(f, bytes);
    std::string out = fuzz_work_dir() + "/saved.qar";
    std::string made;
    if (!store_write(out.c_str(), bytes, sizeof bytes, &made)) abort();
    HiscoreFile back;
    if (hiscore_read_file(out.c_str(), &back) != HISCORE_COMPLETE) abort();
    uint8_t again[HISCORE_FILE_SIZE];
    hiscore_encode(back, again);
    if (std::memcmp(bytes, again, sizeof bytes) != 0) abort();
}

}  // namespace

// The real file operations, but without waiting for the disk on every input.
static int no_sync(int, const char*) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init_library();
    static StoreOps ops = [] {
        StoreOps o = g_store_default_ops;
        o.sync = no_sync;
        return o;
    }();
    store_set_ops(&ops);
    std::string raw = fuzz_work_dir() + "/raw.qar", plain = fuzz_work_dir() + "/plain.qar";
    put_file(raw, "slh.", data, size);
    put_file(plain, "", data, size);
    check(raw);
    check(plain);
    HiscoreFile f{};
    hiscore_decode(data, size, &f);
    return 0;
}
