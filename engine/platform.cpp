#include "engine/platform.h"

#include <allegro.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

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

// Gives the open file the owner and group of `like`, each on its own: a normal user may give a
// group they are in but not another owner.
static void give_owner(int fd, const struct stat& like) {
    if (fchown(fd, like.st_uid, static_cast<gid_t>(-1)) != 0) {}
    if (fchown(fd, static_cast<uid_t>(-1), like.st_gid) != 0) {}
}

// A file made new in a folder of someone else's than the runner's is the folder owner's.
static void give_to_folder_owner(int fd, const struct stat& folder) {
    if (folder.st_uid != geteuid()) give_owner(fd, folder);
}

static int s_lock_fd = -1;
static pid_t s_lock_pid = 0;  // a child forked off the holder inherits the descriptor, not the lock's ownership

// The lock file, made new where none stands yet: then it is the folder owner's, as every file the
// game makes in a folder of someone else's.
static int open_lock_file(const char* folder, const char* file) {
    int fd = open(file, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EEXIST ? open(file, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    struct stat st;
    if (stat(folder, &st) == 0) give_to_folder_owner(fd, st);
    return fd;
}

bool plat_lock_folder(const char* folder) {
    // The folder itself first: it needs no file, so it guards a folder that takes none, and a
    // lock file standing as a link or a FIFO cannot lead it astray. A folder that cannot be
    // opened (no read permission) or locked (some network file systems) gets the lock file.
    // Close-on-exec: a helper the game starts (the message box's xmessage) must not hold the lock
    // on after the game has ended.
    const std::string file = std::string(folder) + "/solvar.lock";
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = attempt == 0   ? open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                 : attempt == 1 ? open_lock_file(folder, file.c_str())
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

PlatPlace::~PlatPlace() {
    if (dir >= 0) close(dir);
}

namespace {

// One step of a walk: a name to go to, or the end of a link's target, where what was reached must
// belong to the link's owner.
struct Step {
    std::string name;
    bool check = false;
    uid_t owner = 0;
};

// The names of a path, pushed so that the first comes off the stack first.
void push_names(std::vector<Step>* todo, const std::string& path, int* names_left) {
    std::vector<std::string> names;
    for (size_t at = 0; at <= path.size();) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        if (slash > at) names.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it) todo->push_back({*it, false, 0});
    *names_left += static_cast<int>(names.size());
}

// The system follows at most 40 links on the way to a file; one more and it gives up (ELOOP).
constexpr int kMaxLinks = 40;

bool fail(int err) {
    errno = err;
    return false;
}

}  // namespace

bool plat_find(const char* path, PlatPlace* out, bool follow_last) {
    if (out->dir >= 0) close(out->dir);
    out->dir = -1;
    out->name.clear();
    out->exists = false;
    out->links = 0;
    std::string p = path ? path : "";
    int cur = open(!p.empty() && p[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (cur < 0) return false;
    // `cur` is owned here until it is handed to `out`.
    auto enter = [&cur](int next) {
        close(cur);
        cur = next;
    };
    std::vector<Step> todo;
    int names_left = 0;
    push_names(&todo, p, &names_left);
    std::string last;  // the name reached in `cur`, when the walk did not go into it
    const uid_t me = geteuid();
    bool ok = true;
    while (ok && !todo.empty()) {
        Step s = todo.back();
        todo.pop_back();
        struct stat st;
        if (s.check) {
            // What the link led to: the thing at the name reached or, where nothing stands there,
            // the folder it would be made in.
            int r = last.empty() ? fstat(cur, &st) : fstatat(cur, last.c_str(), &st, AT_SYMLINK_NOFOLLOW);
            if (r != 0 && errno == ENOENT && !last.empty()) r = fstat(cur, &st);
            if (r != 0) ok = false;
            else if (st.st_uid != s.owner) ok = fail(EACCES);
            continue;
        }
        --names_left;
        last.clear();
        if (s.name == "." || s.name == "..") {
            if (s.name == "..") {
                int up = openat(cur, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (up < 0) ok = false;
                else enter(up);
            }
            continue;
        }
        if (fstatat(cur, s.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // A name still to be made is a place too, but only at the end.
            if (errno == ENOENT && names_left == 0) last = s.name;
            else ok = false;
            continue;
        }
        if (S_ISLNK(st.st_mode) && (names_left > 0 || follow_last)) {
            if (++out->links > kMaxLinks) {
                ok = fail(ELOOP);
                continue;
            }
            std::vector<char> to(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4095) + 2);
            ssize_t n = readlinkat(cur, s.name.c_str(), to.data(), to.size());
            if (n <= 0 || static_cast<size_t>(n) >= to.size()) {
                ok = fail(n < 0 ? errno : ENOENT);
                continue;
            }
            std::string target(to.data(), static_cast<size_t>(n));
            if (st.st_uid != me && st.st_uid != 0) todo.push_back({std::string(), true, st.st_uid});
            push_names(&todo, target, &names_left);
            if (target[0] == '/') {
                int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (root < 0) ok = false;
                else enter(root);
            }
            continue;
        }
        if (names_left == 0) {
            last = s.name;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            ok = fail(ENOTDIR);
            continue;
        }
        // Never through a link: one put there since the look above fails the walk.
        int next = openat(cur, s.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) ok = false;
        else enter(next);
    }
    if (ok && last.empty()) ok = fail(EISDIR);  // the walk ended on a folder: no name in it
    if (ok && fstat(cur, &out->folder) != 0) ok = false;
    if (!ok) {
        int err = errno;
        close(cur);
        errno = err;
        return false;
    }
    out->dir = cur;
    out->name = last;
    out->exists = fstatat(cur, last.c_str(), &out->st, AT_SYMLINK_NOFOLLOW) == 0;
    return true;
}

int plat_open_found(const PlatPlace& at, int flags) {
    // Without O_NONBLOCK the open of a FIFO waits for the other side, for ever.
    int fd = at.dir < 0 ? -1 : openat(at.dir, at.name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !at.exists || st.st_dev != at.st.st_dev ||
        st.st_ino != at.st.st_ino) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FILE* plat_open_write(const char* path) {
    PlatPlace at;
    if (!plat_find(path, &at)) return nullptr;
    int fd = -1;
    if (!at.exists) {
        fd = plat_create_in(at, at.name);
    } else {
        // Cut only once it is known to be the plain file found.
        fd = plat_open_found(at, O_WRONLY);
        if (fd >= 0 && ftruncate(fd, 0) != 0) {
            close(fd);
            fd = -1;
        }
    }
    FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!f && fd >= 0) close(fd);
    return f;
}

int plat_create_in(const PlatPlace& at, const std::string& name, std::string* made) {
    if (at.dir < 0) {
        errno = EBADF;
        return -1;
    }
    struct stat st;
    // What a stopped save (or anything else) left at the name goes unopened; a folder stays.
    if (fstatat(at.dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
        unlinkat(at.dir, name.c_str(), 0);
    std::string used = name;
    int fd = openat(at.dir, used.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && made && errno == EEXIST) {
        // Beside a folder at the name: a name of its own, made the way mkostemp makes one.
        static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        unsigned seed = static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(plat_tick_ms());
        for (int attempt = 0; attempt < 100 && fd < 0 && errno == EEXIST; ++attempt) {
            used = name + ".";
            for (int i = 0; i < 6; ++i) used += kChars[rand_r(&seed) % (sizeof kChars - 1)];
            fd = openat(at.dir, used.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        }
    }
    if (fd < 0) return -1;
    give_to_folder_owner(fd, at.folder);
    if (made) *made = used;
    return fd;
}

int plat_create_new(const char* path, std::string* made) {
    PlatPlace at;
    if (!plat_find(path, &at, false)) return -1;
    std::string used;
    int fd = plat_create_in(at, at.name, made ? &used : nullptr);
    if (fd >= 0 && made) {
        const char* slash = std::strrchr(path, '/');
        *made = (slash ? std::string(path, static_cast<size_t>(slash - path + 1)) : std::string()) + used;
    }
    return fd;
}

int plat_rename(const char* from, const char* to) {
    PlatPlace a, b;
    if (!plat_find(from, &a, false) || !plat_find(to, &b, false)) return -1;
    return renameat(a.dir, a.name.c_str(), b.dir, b.name.c_str());
}

int plat_link(const char* from, const char* to) {
    PlatPlace a, b;
    if (!plat_find(from, &a, false) || !plat_find(to, &b, false)) return -1;
    return linkat(a.dir, a.name.c_str(), b.dir, b.name.c_str(), 0);
}

int plat_remove(const char* path) {
    PlatPlace at;
    if (!plat_find(path, &at, false)) return -1;
    if (at.exists && S_ISDIR(at.st.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    return unlinkat(at.dir, at.name.c_str(), 0);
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

int plat_sync_fd(int fd) {
    int r = fsync(fd);
    // A file system that cannot sync has nothing to flush.
    if (r != 0 && (errno == EINVAL || errno == EROFS)) r = 0;
    return r;
}

int plat_sync_folder(int dir) {
    // A folder held for its names only (O_PATH) cannot be synced: open it for that.
    int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int r = plat_sync_fd(fd);
    close(fd);
    return r;
}

void plat_keep_owner_and_mode(int fd, const struct stat& like) {
    give_owner(fd, like);
    if (fchmod(fd, like.st_mode & 07777) != 0) {}
}
