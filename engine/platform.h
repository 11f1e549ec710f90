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

// Makes a new plain file of its own at `path` and opens it for reading and writing (close-on-exec,
// the mode a new file gets from fopen): whatever stands at the name (a file a stopped save left, a
// link, a FIFO) is removed first, never opened, and the create follows no link. A folder standing
// there is never removed: with `made` given, the file is then made under a name of its own beside
// it ("<path>.XXXXXX"), and *made is the name used; without it the call fails. -1 and errno when no
// file can be made.
int plat_create_new(const char* path, std::string* made = nullptr);
// A name for the library calls that take a file name. Where /proc is mounted it opens the very file
// `fd` is open on, whatever happens to the name it was made under; without /proc it is that name,
// `made_as`, and reaches whatever stands there when it is opened.
std::string plat_fd_name(int fd, const std::string& made_as);

// Opens a plain file to read (close-on-exec), through any links, without waiting on what is not
// one: a FIFO, a device or a folder at the name gives -1 (errno EINVAL), as a missing file does.
int plat_open_plain_read(const char* path);
// fopen(path, "w") that never waits on a FIFO with nobody reading it (it fails instead).
FILE* plat_fopen_write_nowait(const char* path);

// Puts an open file's data on disk: 0 once it is there (also on a file system with nothing to flush).
int plat_sync_fd(int fd);
// Gives the open file the owner, group and mode of `like` (what it replaces), as far as the system
// lets the runner (all of them as root; a normal user a group they are in): a run as root over a
// player's file would leave it root's. Owner first: a change of owner clears the set-id bits.
void plat_keep_owner_and_mode(int fd, const struct stat& like);
