// The player's own files (the high-score table, the saved game): the library's packed files,
// written under a temporary name, read back, and rotated in with a backup. Every file operation
// goes through one table, so that tests can make any step fail.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PACKFILE;

struct StoreOps {
    PACKFILE* (*open)(const char* path, const char* mode);  // the library's pack_fopen, to read
    int (*create)(const char* path, std::string* made);     // plat_create_new: a new file, open
    PACKFILE* (*open_new)(int fd, const char* path);        // packs into that file, made as path
    int (*put)(int c, PACKFILE* f);                         // pack_putc: the byte, or EOF
    int (*close)(PACKFILE* f);                              // pack_fclose: 0 ok
    int (*sync)(int fd, const char* path);                  // 0 once the file's data is on disk
    int (*exists)(const char* path);                        // non-zero for a plain file
    int (*link)(const char* from, const char* to);          // plat_link: 0, or -1 and errno
    int (*copy)(const char* from, const char* to);          // 0 once `to` holds from's bytes on disk (see below)
    int (*rename)(const char* from, const char* to);        // 0 ok; replaces an existing file
    int (*remove)(const char* path);                        // 0 ok
};

// The real operations.
extern const StoreOps g_store_default_ops;
// Tests install their own table; null restores the real one.
void store_set_ops(const StoreOps* ops);
const StoreOps& store_ops();

// Every name below is reached by plat_find's rule for links (engine/platform.h): a save never
// makes, moves or removes anything through a link of someone else's into what is not theirs. A new
// file made in a folder of someone else's (a run as root in the player's) is the folder owner's; a
// file that takes the place of a plain file, or the backup copy of one, gets that file's owner,
// group and mode, as far as the system lets the runner give them (all of them as root; a normal
// user gives the mode and a group they are in, never the owner).
//
// Writes the bytes as a packed file, a new one of its own made at path (whatever a stopped save
// left there is removed unopened; beside a folder standing there, under a name of its own, given
// in *made), puts it on disk and reads it back: 1 only when the file then holds exactly these
// bytes. The library reports a failed write only when its buffer is flushed, and not at all from
// the close, so the read-back is what proves the file. A file that fails is removed. With
// `replaces` a plain file (not a link), the new file gets its owner, group and mode, so that the
// move leaves them as they were.
int32_t store_write(const char* path, const uint8_t* data, size_t size, std::string* made,
                    const char* replaces = nullptr);

// Reads at most max bytes of the packed file: 0 when it does not open (missing, not a plain file
// such as a folder or a FIFO, no packed-file signature).
int32_t store_read(const char* path, size_t max, std::vector<uint8_t>* out);

enum StoreRotation : uint8_t { STORE_ROTATED = 0, STORE_BACKUP_FAILED, STORE_REPLACE_FAILED };

// Keeps main as backup when it exists (a stale backup is replaced; a link, or a copy where the
// file system has no links), then moves tmp onto main in one step, so that main is there, old or
// new, at every moment. With keep_backup the backup already holds the previous file and stays
// as it is: only main is replaced. *had_main: the backup now holds the previous file. On failure
// main and the backup are as they were.
StoreRotation store_rotate(const char* tmp, const char* main, const char* backup, bool keep_backup,
                           bool* had_main);
