// The saved game's reader over arbitrary bytes, raw ("slh." in front) and as a file of its own:
// no crash; a record that passes the checks is in the ranges a run can have, passes them again
// unchanged, and saves and reads back to the same bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "game/snapshot.h"
#include "game/store.h"

namespace {

void put_file(const std::string& path, const char* prefix, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) abort();
    std::fwrite(prefix, 1, std::strlen(prefix), f);
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

bool same(const SnapshotRecord& a, const SnapshotRecord& b) {
    uint8_t x[SNAPSHOT_FILE_SIZE], y[SNAPSHOT_FILE_SIZE];
    snapshot_encode(a, x);
    snapshot_encode(b, y);
    return std::memcmp(x, y, sizeof x) == 0;
}

void check(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!store_read(path.c_str(), SNAPSHOT_FILE_SIZE, &bytes)) return;
    // The token the file itself carries, so that the range checks are reached.
    uint8_t token[16] = {};
    for (size_t i = 0; i < 16 && 62 + i < bytes.size(); ++i) token[i] = bytes[62 + i];
    int32_t missing = snapshot_token_mismatches(bytes.data(), bytes.size(), token);
    if (missing < 0 || missing > 16 || (bytes.size() >= SNAPSHOT_FILE_SIZE && missing != 0)) abort();
    SnapshotRecord r;
    if (!snapshot_decode(bytes.data(), bytes.size(), &r)) {
        if (bytes.size() >= SNAPSHOT_FILE_SIZE) abort();
        return;
    }
    if (!snapshot_sanitise(&r)) return;
    if (r.world > 5 || r.difficulty < 1 || r.difficulty > 3 || r.rank < 0 || r.rank > r.difficulty + 2) abort();
    if (r.lives < 0 || r.continues < 0 || r.accuracy_sum < 0 || r.accuracy_samples < 0) abort();
    if (r.hull <= 0 || r.hull > 10000000 || r.shield < 0 || r.shield > 10000000) abort();
    if (r.weapons[0] != 1) abort();
    for (uint8_t w : r.weapons)
        if (w > 1) abort();
    SnapshotRecord twice = r;
    if (!snapshot_sanitise(&twice) || !same(r, twice)) abort();
    uint8_t out[SNAPSHOT_FILE_SIZE];
    snapshot_encode(r, out);
    std::string saved = fuzz_work_dir() + "/saved.qar";
    std::string made;
    if (!store_write(saved.c_str(), out, sizeof out, &made)) abort();
    std::vector<uint8_t> back;
    SnapshotRecord again;
    if (!store_read(saved.c_str(), SNAPSHOT_FILE_SIZE, &back) || !snapshot_decode(back.data(), back.size(), &again) ||
        !same(r, again))
        abort();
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
    return 0;
}
