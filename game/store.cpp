#include "game/store.h"

#include "engine/platform.h"

#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// The player's file at `path`, open to read: a plain file the finder reaches (engine/platform.h).
int open_player_file(const char* path) {
    PlatPlace at;
    return plat_find(path, &at) && at.exists ? plat_open_found(at, O_RDONLY) : -1;
}

// A plain file the finder reaches stands there.
int plain_exists(const char* path) {
    PlatPlace at;
    return plat_find(path, &at) && at.exists && S_ISREG(at.st.st_mode) ? 1 : 0;
}

int plain_link(const char* from, const char* to) { return plat_link(from, to); }

PACKFILE* pack_into(int fd, const char* path) { return pack_fopen(plat_fd_name(fd, path).c_str(), "wp"); }

int sync_fd(int fd, const char*) { return plat_sync_fd(fd); }

int create_new(const char* path, std::string* made) { return plat_create_new(path, made); }

// The plain file standing at the name itself, whose owner, group and mode a file that takes its
// place keeps: a link there gives nothing of what it leads to.
bool plain_at(const char* path, struct stat* st) { return lstat(path, st) == 0 && S_ISREG(st->st_mode); }

// The bytes as they are on disk (the packing included), flushed and put on disk, in a new file of
// its own; a copy that stops half way is removed.
int plain_copy(const char* from, const char* to) {
    int from_fd = open_player_file(from);
    FILE* in = from_fd >= 0 ? fdopen(from_fd, "rb") : nullptr;
    if (!in) {
        if (from_fd >= 0) close(from_fd);
        return -1;
    }
    int fd = plat_create_new(to);
    FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!out && fd >= 0) {
        close(fd);
        plat_remove(to);
    }
    bool ok = out != nullptr;
    char buf[4096];
    size_t n;
    while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = std::fwrite(buf, 1, n, out) == n;
    struct stat st;
    if (ok && plain_at(from, &st)) plat_keep_owner_and_mode(fileno(out), st);
    ok = ok && !std::ferror(in) && std::fflush(out) == 0 && plat_sync_fd(fileno(out)) == 0;
    if (out && std::fclose(out) != 0) ok = false;
    std::fclose(in);
    if (!ok && out) plat_remove(to);
    return ok ? 0 : -1;
}
int plain_rename(const char* from, const char* to) { return plat_rename(from, to); }
// Never a folder: one standing at a file's name is the player's.
int plain_remove(const char* path) { return plat_remove(path); }

// Something other than a folder stands at the name, whether it leads anywhere or not.
bool taken(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

const StoreOps* s_ops = &g_store_default_ops;

}  // namespace

const StoreOps g_store_default_ops = {pack_fopen,  create_new,   pack_into,  pack_putc,  pack_fclose, sync_fd,
                                      plain_exists, plain_link, plain_copy, plain_rename, plain_remove};

void store_set_ops(const StoreOps* ops) { s_ops = ops ? ops : &g_store_default_ops; }
const StoreOps& store_ops() { return *s_ops; }

namespace {

// The packed file open at `fd` (made or found as `path`), read by the library through that very
// file: at most max bytes.
int32_t read_open(int fd, const char* path, size_t max, std::vector<uint8_t>* out) {
    out->clear();
    packfile_password(nullptr);
    PACKFILE* f = s_ops->open(plat_fd_name(fd, path).c_str(), "rp");
    close(fd);
    if (!f) return 0;
    while (out->size() < max) {
        int c = pack_getc(f);
        if (c == EOF) break;
        out->push_back(static_cast<uint8_t>(c));
    }
    pack_fclose(f);
    return 1;
}

}  // namespace

int32_t store_read(const char* path, size_t max, std::vector<uint8_t>* out) {
    out->clear();
    // Only a plain file is read (a FIFO would hold up the read for ever), reached by the rule for
    // links: what a save would not replace is not read either.
    int fd = open_player_file(path);
    return fd < 0 ? 0 : read_open(fd, path, max, out);
}

int32_t store_write(const char* path, const uint8_t* data, size_t size, std::string* made, const char* replaces) {
    packfile_password(nullptr);
    int fd = s_ops->create(path, made);
    if (fd < 0) return 0;
    PACKFILE* f = s_ops->open_new(fd, made->c_str());
    bool ok = f != nullptr;
    for (size_t i = 0; i < size && ok; ++i) ok = s_ops->put(data[i], f) != EOF;
    if (f && s_ops->close(f) != 0) ok = false;
    ok = ok && s_ops->sync(fd, made->c_str()) == 0;
    if (ok) {
        std::vector<uint8_t> back;
        // One byte more than written: a longer file is as wrong as a shorter one.
        int again = plat_open_plain_read(plat_fd_name(fd, *made).c_str());
        ok = again >= 0 && read_open(again, made->c_str(), size + 1, &back) && back.size() == size &&
             std::equal(back.begin(), back.end(), data);
    }
    // Only now: the library opens the file again by its descriptor's name, which the mode kept
    // could forbid. Only over a plain file, never what a link leads to.
    struct stat st;
    if (ok && replaces && plain_at(replaces, &st)) plat_keep_owner_and_mode(fd, st);
    close(fd);
    if (!ok) plat_remove(made->c_str());
    return ok ? 1 : 0;
}

StoreRotation store_rotate(const char* tmp, const char* main, const char* backup, bool keep_backup,
                           bool* had_main) {
    *had_main = false;
    if (keep_backup) {
        *had_main = true;
    } else if (s_ops->exists(main)) {
        // On Linux a move replaces its target, but a link does not: a stale backup goes first,
        // and so does a link or FIFO left at its name.
        if (s_ops->exists(backup) || taken(backup)) s_ops->remove(backup);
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
