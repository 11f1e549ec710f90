#include "game/store.h"

#include "engine/platform.h"

#include <allegro.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

int plain_exists(const char* path) { return exists(path); }

int plain_link(const char* from, const char* to) { return link(from, to); }

// The bytes as they are on disk (the packing included), flushed and put on disk; a copy that
// stops half way is removed.
int plain_copy(const char* from, const char* to) {
    FILE* in = std::fopen(from, "rb");
    if (!in) return -1;
    FILE* out = std::fopen(to, "wb");
    bool ok = out != nullptr;
    char buf[4096];
    size_t n;
    while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = std::fwrite(buf, 1, n, out) == n;
    ok = ok && !std::ferror(in) && std::fflush(out) == 0 && plat_sync_fd(fileno(out)) == 0;
    if (out && std::fclose(out) != 0) ok = false;
    std::fclose(in);
    if (!ok && out) std::remove(to);
    return ok ? 0 : -1;
}
int plain_rename(const char* from, const char* to) { return std::rename(from, to); }
int plain_remove(const char* path) { return std::remove(path); }

const StoreOps* s_ops = &g_store_default_ops;

}  // namespace

const StoreOps g_store_default_ops = {pack_fopen, pack_putc,  pack_fclose,  plat_sync_file, plain_exists,
                                      plain_link, plain_copy, plain_rename, plain_remove};

void store_set_ops(const StoreOps* ops) { s_ops = ops ? ops : &g_store_default_ops; }
const StoreOps& store_ops() { return *s_ops; }

int32_t store_read(const char* path, size_t max, std::vector<uint8_t>* out) {
    out->clear();
    packfile_password(nullptr);
    PACKFILE* f = s_ops->open(path, "rp");
    if (!f) return 0;
    while (out->size() < max) {
        int c = pack_getc(f);
        if (c == EOF) break;
        out->push_back(static_cast<uint8_t>(c));
    }
    pack_fclose(f);
    return 1;
}

int32_t store_write(const char* path, const uint8_t* data, size_t size) {
    packfile_password(nullptr);
    PACKFILE* f = s_ops->open(path, "wp");
    if (!f) return 0;
    bool ok = true;
    for (size_t i = 0; i < size && ok; ++i) ok = s_ops->put(data[i], f) != EOF;
    if (s_ops->close(f) != 0) ok = false;
    if (!ok || s_ops->sync(path) != 0) return 0;
    std::vector<uint8_t> back;
    // One byte more than written: a longer file is as wrong as a shorter one.
    if (!store_read(path, size + 1, &back) || back.size() != size) return 0;
    for (size_t i = 0; i < size; ++i)
        if (back[i] != data[i]) return 0;
    return 1;
}

StoreRotation store_rotate(const char* tmp, const char* main, const char* backup, bool keep_backup,
                           bool* had_main) {
    *had_main = false;
    if (keep_backup) {
        *had_main = true;
    } else if (s_ops->exists(main)) {
        // On Linux a move replaces its target, but a link does not: a stale backup goes first.
        if (s_ops->exists(backup)) s_ops->remove(backup);
        if (s_ops->link(main, backup) != 0) {
            // Without links the backup is a copy: a move would leave no main file for a moment.
            bool no_links = errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK;
            if (!no_links || s_ops->copy(main, backup) != 0) return STORE_BACKUP_FAILED;
        }
        *had_main = true;
    }
    if (s_ops->rename(tmp, main) != 0) {
        if (*had_main && !keep_backup) {
            if (!s_ops->exists(main))
                s_ops->rename(backup, main);
            else
                s_ops->remove(backup);
        }
        *had_main = false;
        return STORE_REPLACE_FAILED;
    }
    return STORE_ROTATED;
}
