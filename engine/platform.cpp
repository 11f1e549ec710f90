#include "engine/platform.h"

#include <allegro.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>

static uint32_t (*s_tick_source)() = nullptr;

static uint32_t monotonic_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

uint32_t plat_tick_ms() { return s_tick_source ? s_tick_source() : monotonic_ms(); }
void plat_set_tick_source(uint32_t (*fn)()) { s_tick_source = fn; }

void plat_center_pos(int desk_w, int desk_h, int w, int h, int* x, int* y) {
    *x = (desk_w - w) / 2;
    *y = (desk_h - h) / 2;
}

static void (*s_message_box)(const char*) = nullptr;

void plat_message_box(const char* text) {
    if (s_message_box) {
        s_message_box(text);
        return;
    }
    allegro_message("%s", text);
}
void plat_set_message_box(void (*fn)(const char*)) { s_message_box = fn; }

static void (*volatile s_on_quit)() = nullptr;
static volatile sig_atomic_t s_quit_signals = 0;
static bool s_hup_ignored = false;

static void on_quit_signal(int sig) {
    if (s_quit_signals++ > 0) {
        // Asked again while shutting down: end now.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    if (s_on_quit) s_on_quit();
}

void plat_install_quit_signals(void (*on_quit)()) {
    s_on_quit = on_quit;
    static bool first = true;
    if (first) {
        struct sigaction old;
        s_hup_ignored = sigaction(SIGHUP, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
        first = false;
    }
    struct sigaction sa = {};
    sa.sa_handler = on_quit_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    if (!s_hup_ignored) sigaction(SIGHUP, &sa, nullptr);
}

int plat_quit_signalled() { return s_quit_signals > 0 ? 1 : 0; }

void plat_tune_allocator() {
    // Trim only beyond 1 GB of free heap top; serve blocks up to 32 MB (the largest threshold the
    // allocator takes) from the heap rather than fresh mappings.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

static int s_lock_fd = -1;
static pid_t s_lock_pid = 0;  // a child forked off the holder inherits the descriptor, not the lock's ownership

bool plat_lock_folder(const char* folder) {
    // The folder itself first: it needs no file, so it guards a folder that takes none, and a
    // lock file standing as a link or a FIFO cannot lead it astray. A folder that cannot be
    // opened (no read permission) or locked (some network file systems) gets the lock file.
    // Close-on-exec: a helper the game starts (the message box's xmessage) must not hold the lock
    // on after the game has ended.
    const std::string file = std::string(folder) + "/solvar.lock";
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = attempt == 0   ? open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                 : attempt == 1 ? open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644)
                                : open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat mine, ours;
        if (s_lock_fd >= 0 && s_lock_pid == getpid() && fstat(fd, &mine) == 0 && fstat(s_lock_fd, &ours) == 0 &&
            mine.st_dev == ours.st_dev && mine.st_ino == ours.st_ino) {
            close(fd);  // this process holds it already
            return true;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (s_lock_fd >= 0) close(s_lock_fd);
            s_lock_fd = fd;
            s_lock_pid = getpid();
            return true;
        }
        bool held = errno == EWOULDBLOCK;
        close(fd);
        if (held) return false;
    }
    return true;
}

void plat_unlock_folder() {
    if (s_lock_fd < 0) return;
    close(s_lock_fd);
    s_lock_fd = -1;
}

int plat_create_new(const char* path, std::string* made) {
    struct stat st;
    // What a stopped save (or anything else) left at the name goes unopened; a folder stays.
    if (lstat(path, &st) == 0 && !S_ISDIR(st.st_mode)) unlink(path);
    int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        if (made) *made = path;
        return fd;
    }
    if (!made || errno != EEXIST) return -1;
    std::string name = std::string(path) + ".XXXXXX";
    fd = mkostemp(&name[0], O_CLOEXEC);
    if (fd < 0) return -1;
    // mkostemp makes its file for the owner alone; the file moved in gets what fopen would give.
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) {}
    *made = name;
    return fd;
}

std::string plat_fd_name(int fd, const std::string& made_as) {
    std::string name = "/proc/self/fd/" + std::to_string(fd);
    // Without /proc the name it was made under is the only one.
    return access(name.c_str(), F_OK) == 0 ? name : made_as;
}

int plat_open_plain_read(const char* path) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer, for ever.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FILE* plat_fopen_write_nowait(const char* path) {
    // A FIFO with no reader fails at once (ENXIO) instead of holding up the start.
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "w");
    if (!f) close(fd);
    return f;
}

int plat_sync_fd(int fd) {
    int r = fsync(fd);
    // A file system that cannot sync has nothing to flush.
    if (r != 0 && (errno == EINVAL || errno == EROFS)) r = 0;
    return r;
}

void plat_keep_owner_and_mode(int fd, const struct stat& like) {
    // Each on its own: a normal user may give a group they are in but not another owner.
    if (fchown(fd, like.st_uid, static_cast<gid_t>(-1)) != 0) {}
    if (fchown(fd, static_cast<uid_t>(-1), like.st_gid) != 0) {}
    if (fchmod(fd, like.st_mode & 07777) != 0) {}
}
