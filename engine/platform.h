// The few platform services the game needs that the library does not give on Linux:
// a millisecond tick counter, window centring on the desktop and the largest screen, the message
// box, the quit signals, the one-copy-per-folder lock and putting a file on disk.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

// Milliseconds from a monotonic clock, wrapping at 2^32 (unsigned differences stay right).
uint32_t plat_tick_ms();
// Tests inject their own clock; nullptr restores the monotonic one.
void plat_set_tick_source(uint32_t (*fn)());

// Where a w x h window goes to sit centred on a desk_w x desk_h desktop.
// Integer division truncating towards zero: a window larger than the desktop gets a negative offset.
void plat_center_pos(int desk_w, int desk_h, int w, int h, int* x, int* y);
// Moves the game's visible window to the centre of the desktop. Returns 1 when it was moved.
int plat_window_center();
// The largest screen the display and its OpenGL driver give: X gives window edges signed 16-bit
// coordinates (a larger size wraps round, or the window never maps), and the driver draws no more
// than its largest viewport (a window beyond it can crash it at the first flip or when it closes).
// Asks the driver through a context of its own, so it is called before the video mode is set.
void plat_max_screen_size(int* w, int* h);

// The one message box of the program. By default the library's allegro_message;
// tests install a recorder so that nothing ever blocks on a box.
void plat_message_box(const char* text);
void plat_set_message_box(void (*fn)(const char* text));

// SIGINT, SIGTERM and SIGHUP (Ctrl-C, kill, a log-out) call on_quit, which runs inside the
// signal handler and may only set a flag; a second one ends the process at once. A SIGHUP that
// was ignored when the program started (nohup) stays ignored. Called again after the library
// has installed its own handlers, it takes them back.
void plat_install_quit_signals(void (*on_quit)());
// 1 once one of those signals has arrived.
int plat_quit_signalled();

// The C library's allocator keeps freed memory instead of handing it back between frames: the
// OpenGL driver allocates and frees blocks of 64 KB for every draw, and trimming them away made
// each frame fault in fresh pages (stalls of 15-30 ms in busy levels).
void plat_tune_allocator();

// One copy of the game per folder: takes the exclusive lock of the folder itself (no file is
// needed, so a folder that takes no new file is guarded too) and keeps it for the rest of the
// process's life; the system lets go of it when the process ends, however it ends. A folder that
// cannot be opened is guarded by the lock file solvar.lock in it. False only when another process
// holds the lock. Where no lock can be had (a folder that can be neither opened nor given a lock
// file, a file system without locks) it gives true as well, holding nothing: the game then runs
// there unguarded. The process that holds it gets true again.
bool plat_lock_folder(const char* folder);
// Lets go of the lock taken by plat_lock_folder.
void plat_unlock_folder();

// Where a name the game opens leads, found one name at a time as the system would, but with links
// followed only by this rule: a link is followed where what it leads to (for a name still to be
// made, the folder it would be made in) belongs to the link's owner, or where the link belongs to
// the runner or to root. So a run as root in a player's folder never reaches through the player's
// links into what is not the player's. The folder is held open: what is done at the name is done
// there, whatever happens to the names on the way afterwards.
struct PlatPlace {
    int dir = -1;             // the folder that holds the name (or would hold it), open
    std::string name;         // the last name, in that folder
    bool exists = false;      // something stands at the name: `st` is what (not followed)
    struct stat st = {};
    struct stat folder = {};  // the folder's, whose owner gets the files made there
    int links = 0;            // links followed on the way
    PlatPlace() = default;
    PlatPlace(const PlatPlace&) = delete;
    PlatPlace& operator=(const PlatPlace&) = delete;
    ~PlatPlace();
};
// Finds `path` (relative: from the current folder). `follow_last`: a link at the last name is
// followed too (by the rule); otherwise it is what `st` shows. False, with errno, where the rule
// refuses a link (EACCES), round a loop or past 40 links (ELOOP), through a missing folder (ENOENT)
// or something that is no folder (ENOTDIR).
bool plat_find(const char* path, PlatPlace* out, bool follow_last = true);
// Opens the plain file found at `at` (close-on-exec, never following a link, never waiting on a
// FIFO): -1 (errno EINVAL) unless the very file found is still a plain file there.
int plat_open_found(const PlatPlace& at, int flags);
// Opens the plain file `path` leads to for writing, cut to nothing, or makes it new where nothing
// stands there: never a link the rule refuses, never a device, FIFO, socket or folder, and never
// waiting on one. The log's open.
FILE* plat_open_write(const char* path);

// Makes a new plain file of its own named `name` in the folder found at `at` and opens it for
// reading and writing (close-on-exec, the mode a new file gets from fopen): whatever stands at the
// name (a file a stopped save left, a link, a FIFO) is removed first, never opened, and the create
// follows no link. A folder standing there is never removed: with `made` given, the file is then
// made under a name of its own beside it ("<name>.XXXXXX"), and *made is the name used; without it
// the call fails. In a folder of someone else's than the runner's the file gets the folder's owner
// and group (as far as the system lets: as root), so that a run as root leaves the player's files
// the player's. -1 and errno when no file can be made.
int plat_create_in(const PlatPlace& at, const std::string& name, std::string* made = nullptr);
// The same at `path`, whose folder is found by plat_find: *made is then the path used.
int plat_create_new(const char* path, std::string* made = nullptr);
// rename, link and unlink of names whose folders are found by plat_find, done in those folders.
// plat_remove never removes a folder (EISDIR).
int plat_rename(const char* from, const char* to);
int plat_link(const char* from, const char* to);
int plat_remove(const char* path);
// A name for the library calls that take a file name. Where /proc is mounted it opens the very file
// `fd` is open on, whatever happens to the name it was made under; without /proc it is that name,
// `made_as`, and reaches whatever stands there when it is opened.
std::string plat_fd_name(int fd, const std::string& made_as);

// Opens a plain file to read (close-on-exec), through any links, without waiting on what is not
// one: a FIFO, a device or a folder at the name gives -1 (errno EINVAL), as a missing file does.
// The game's data and the player's packed files are read this way.
int plat_open_plain_read(const char* path);

// Puts an open file's data on disk: 0 once it is there (also on a file system with nothing to flush).
int plat_sync_fd(int fd);
// Puts a folder's names on disk, so that a file moved in there stays moved after a power cut.
int plat_sync_folder(int dir);
// Gives the open file the owner, group and mode of `like` (what it replaces), as far as the system
// lets the runner (all of them as root; a normal user a group they are in): a run as root over a
// player's file would leave it root's. Owner first: a change of owner clears the set-id bits.
void plat_keep_owner_and_mode(int fd, const struct stat& like);
