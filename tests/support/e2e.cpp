#include "support/e2e.h"

// gtest before Xlib, whose macros (None, Bool, Status) would clash with it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

Display* dpy(void* conn) { return static_cast<Display*>(conn); }

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using Clock = std::chrono::steady_clock;
bool before(Clock::time_point end) { return Clock::now() < end; }
Clock::time_point in_ms(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

// A window that goes away between two requests (the game closing, or replacing its window at
// start-up) must not end the test program.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// XTest from its shared library, so that no development package is needed for it.
typedef int (*FakeKeyFn)(Display*, unsigned int, Bool, unsigned long);
FakeKeyFn fake_key() {
    static FakeKeyFn fn = [] {
        void* lib = dlopen("libXtst.so.6", RTLD_NOW);
        return lib ? reinterpret_cast<FakeKeyFn>(dlsym(lib, "XTestFakeKeyEvent")) : nullptr;
    }();
    return fn;
}

Window find_viewable(Display* d, Window w, const char* title) {
    char* name = nullptr;
    XWindowAttributes attr;
    if (XGetWindowAttributes(d, w, &attr) && attr.map_state == IsViewable && XFetchName(d, w, &name) && name) {
        bool match = strcmp(name, title) == 0;
        XFree(name);
        if (match) return w;
    }
    Window root, parent, *kids = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
        for (unsigned int i = 0; i < n && !found; i++) found = find_viewable(d, kids[i], title);
        if (kids) XFree(kids);
    }
    return found;
}

// A capture the waits can read.
bool readable(const Image& img) { return img.w == 640 && img.h == 480; }

// A helper's call for its messages, as `press("Return")`.
std::string call(const char* helper, const char* keysym) { return std::string(helper) + "(\"" + keysym + "\")"; }

}  // namespace

E2eDisplay::E2eDisplay(int depth) : server(depth) {
    if (server.display.empty()) return;
    XSetErrorHandler(ignore_x_error);
    conn = XOpenDisplay(server.display.c_str());
    if (!conn) return;
    XKeyboardControl kc;
    kc.auto_repeat_mode = AutoRepeatModeOff;
    XChangeKeyboardControl(dpy(conn), KBAutoRepeatMode, &kc);
    XSync(dpy(conn), False);
}

E2eDisplay::~E2eDisplay() {
    // The connection first: a server gone under an open connection ends the program.
    if (conn) XCloseDisplay(dpy(conn));
    conn = nullptr;
    server.stop();
}

unsigned long E2eDisplay::find(const char* title) const {
    if (!conn) return 0;
    return find_viewable(dpy(conn), DefaultRootWindow(dpy(conn)), title);
}

bool E2eDisplay::focus(unsigned long window) const {
    if (!conn || !window) return false;
    XRaiseWindow(dpy(conn), window);
    XSetInputFocus(dpy(conn), window, RevertToParent, CurrentTime);
    XSync(dpy(conn), False);
    return true;
}

bool E2eDisplay::key(const char* keysym, bool down) const {
    FakeKeyFn fake = fake_key();
    if (!conn || !fake) return false;
    KeyCode code = XKeysymToKeycode(dpy(conn), XStringToKeysym(keysym));
    if (!code) return false;
    fake(dpy(conn), code, down ? True : False, CurrentTime);
    XSync(dpy(conn), False);
    return true;
}

bool E2eDisplay::capture(unsigned long window, Image* out) const {
    if (!conn || !window) return false;
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy(conn), window, &attr)) return false;
    XImage* img = XGetImage(dpy(conn), window, 0, 0, attr.width, attr.height, AllPlanes, ZPixmap);
    if (!img) return false;
    out->w = img->width;
    out->h = img->height;
    out->rgba.assign(static_cast<size_t>(out->w) * out->h * 4, 255);
    int rs = __builtin_ctzl(img->red_mask), gs = __builtin_ctzl(img->green_mask), bs = __builtin_ctzl(img->blue_mask);
    for (int y = 0; y < out->h; ++y)
        for (int x = 0; x < out->w; ++x) {
            unsigned long p = XGetPixel(img, x, y);
            uint8_t* o = &out->rgba[(static_cast<size_t>(y) * out->w + x) * 4];
            o[0] = static_cast<uint8_t>((p & img->red_mask) >> rs);
            o[1] = static_cast<uint8_t>((p & img->green_mask) >> gs);
            o[2] = static_cast<uint8_t>((p & img->blue_mask) >> bs);
        }
    XDestroyImage(img);
    return true;
}

bool E2eDisplay::close(unsigned long window) const {
    if (!conn || !window) return false;
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(dpy(conn), "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy(conn), "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    bool sent = XSendEvent(dpy(conn), window, False, NoEventMask, &ev) != 0;
    XSync(dpy(conn), False);
    return sent;
}

namespace {

// The sanitizers read their suppressions file when the game ends, as the user the game runs as:
// a file inside a clone that only root may enter is out of the normal user's reach. Each file the
// options name gets a copy beside the game (bin/<name>.supp), which E2eGame hands to the game.
const char* const kSanitizerOptions[] = {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"};

// Where the path of `suppressions=` stands in an options string: its start and its length.
bool find_suppressions(const std::string& opts, size_t* at, size_t* len) {
    const std::string key = "suppressions=";
    for (size_t p = 0; p < opts.size();) {
        size_t end = std::min(opts.find(':', p), opts.size());
        if (opts.compare(p, key.size(), key) == 0 && end > p + key.size()) {
            *at = p + key.size();
            *len = end - *at;
            return true;
        }
        p = end + 1;
    }
    return false;
}

std::string options_of(const char* var) { return getenv(var) ? getenv(var) : ""; }

// bin/lsan.supp for LSAN_OPTIONS, and so on.
std::string suppressions_copy(const TempDir& dir, const char* var) {
    std::string name(var, strchr(var, '_'));
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(tolower(c)); });
    return dir.file("bin/" + name + ".supp");
}

void copy_suppressions(const TempDir& dir) {
    for (const char* var : kSanitizerOptions) {
        std::string opts = options_of(var);
        size_t at, len;
        if (find_suppressions(opts, &at, &len) && file_exists(opts.substr(at, len)))
            write_file(suppressions_copy(dir, var), read_file(opts.substr(at, len)));
    }
}

// The options as the game gets them: each suppressions file named by its copy in the folder.
std::vector<std::pair<std::string, std::string>> sanitizer_options_for(const TempDir& dir) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* var : kSanitizerOptions) {
        std::string opts = options_of(var);
        size_t at, len;
        if (find_suppressions(opts, &at, &len) && file_exists(suppressions_copy(dir, var)))
            out.emplace_back(var, opts.replace(at, len, suppressions_copy(dir, var)));
    }
    return out;
}

}  // namespace

void e2e_prepare_folder(const TempDir& dir, const std::string& cfg) {
    std::string cmd = "cp '" SOLVAR_BINARY_DIR "/solvar' '" + dir.path + "/'";
    // The generated archives only: a player's files a benchmark or a hand run left in the build
    // folder stay there, and files the test put in place first are kept.
    if (file_exists(SOLVAR_BINARY_DIR "/resource"))
        cmd += " && tar -C '" SOLVAR_BINARY_DIR "' -cf - --exclude='resource/game.*' --exclude='resource/snapshot.*' "
               "resource | tar -C '" + dir.path + "' -xf - --skip-old-files";
    if (system(cmd.c_str()) != 0) fprintf(stderr, "could not copy the game into %s\n", dir.path.c_str());
    if (!cfg.empty()) write_file(dir.file("system.cfg"), cfg);
    mkdir(dir.file("bin").c_str(), 0755);
    copy_suppressions(dir);
    // The library shows message boxes with xmessage, which waits for a click: record them instead.
    write_file(dir.file("bin/xmessage"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> \"" + dir.file("boxes.txt") + "\"\n");
    chmod(dir.file("bin/xmessage").c_str(), 0755);
}

// nobody: a user that owns no file of the system.
constexpr uid_t kNobody = 65534;

uid_t e2e_normal_uid() { return geteuid() == 0 ? kNobody : geteuid(); }
gid_t e2e_normal_gid() { return geteuid() == 0 ? static_cast<gid_t>(kNobody) : getegid(); }

static bool s_chown_failed = false;
static int give_one(const char* path, const struct stat*, int, struct FTW*) {
    if (lchown(path, e2e_normal_uid(), e2e_normal_gid()) != 0) s_chown_failed = true;
    return 0;
}

bool e2e_give_to_normal_user(const std::string& path) {
    if (geteuid() != 0) return true;  // the test's own files already
    s_chown_failed = false;
    return nftw(path.c_str(), give_one, 16, FTW_PHYS) == 0 && !s_chown_failed;
}

E2eGame::E2eGame(const E2eDisplay* xd, const TempDir& d, const std::vector<std::pair<std::string, std::string>>& env,
                 E2eUser user)
    : x(xd), dir(d) {
    std::string out_path = dir.file("output.txt");
    std::string exe = dir.file("solvar");
    const auto sanitizer_env = sanitizer_options_for(dir);
    pid = fork();
    if (pid == 0) {
        int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        std::string path = dir.file("bin") + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
        setenv("PATH", path.c_str(), 1);
        if (x)
            setenv("DISPLAY", x->name().c_str(), 1);
        else
            unsetenv("DISPLAY");
        for (const auto& kv : sanitizer_env) setenv(kv.first.c_str(), kv.second.c_str(), 1);
        for (const auto& kv : env) {
            std::string v = kv.second;
            if (v.compare(0, 5, "{dir}") == 0) v = dir.path + v.substr(5);
            setenv(kv.first.c_str(), v.c_str(), 1);
        }
        if (user == E2eUser::normal && geteuid() == 0) {
            setenv("HOME", dir.path.c_str(), 1);
            if (!become_normal_user(e2e_normal_uid(), e2e_normal_gid())) _exit(125);
        }
        if (chdir("/") != 0) _exit(126);  // the game finds its folder itself
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

E2eGame::~E2eGame() {
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool E2eGame::wait_window(int ms) {
    for (auto end = in_ms(ms); x && !window && before(end) && !wait_exit(0);) {
        window = x->find();
        if (!window) pause_ms(100);
    }
    return window && x->focus(window);
}

Image E2eGame::capture() {
    Image img;
    if (!x) return img;
    if (!window || !x->capture(window, &img)) {
        // The window was not there yet, or was replaced: look for it again.
        window = x->find();
        if (window && x->focus(window)) x->capture(window, &img);
    }
    return img;
}

bool E2eGame::wait_for(const E2eShows& shows, int ms, const std::string& name) {
    Image img;
    bool passed = false;
    for (auto end = in_ms(ms); !passed;) {
        img = capture();
        passed = readable(img) && shows(img);
        // A game that has ended shows nothing more.
        if (passed || !before(end) || wait_exit(0)) break;
        pause_ms(50);
    }
    if (!name.empty() && img.w) write_png(artifact_path(name), img);
    // What the window showed when a wait ran out, for the failure's report.
    if (!passed && img.w && ms > 0) {
        std::string path = artifact_path("e2e_wait_failed_" + std::to_string(getpid()) + ".png");
        write_png(path, img);
        fprintf(stderr, "the window did not show what was waited for; last picture: %s\n", path.c_str());
    }
    return passed;
}

bool E2eGame::refuse(bool holds, const Image& before, const std::string& call, const std::string& what, E2eWhere where) {
    if (!holds) return false;
    std::string path = artifact_path("e2e_wait_refused_" + std::to_string(getpid()) + ".png");
    write_png(path, before);
    ADD_FAILURE_AT(where.file, where.line)
        << call << ": " << what << " before the key is sent; the key would be let go at once, and a press and "
        << "release inside one tick can be missed: wait for a change the key causes (picture: " << path << ")";
    return true;
}

bool E2eGame::hold(const char* keysym, const E2eShows& until, int ms, const std::string& name) {
    // No focus call here: each one makes the library see the focus go and come back, and let go
    // of every key it holds, which may swallow the press that follows.
    if (!x) return false;
    if (!x->key(keysym, true)) return false;
    bool shown = wait_for(until, ms, name);
    x->key(keysym, false);
    return shown;
}

bool E2eGame::press(const char* keysym, const E2eShows& until, int ms, const std::string& name, E2eWhere where) {
    Image before = capture();
    if (readable(before) && refuse(until(before), before, call("press", keysym), "what it waits for shows already", where))
        return false;
    return hold(keysym, until, ms, name);
}

bool E2eGame::wait_still(int x1, int y1, int x2, int y2, int ms) {
    Image last = capture();
    auto still_since = Clock::now();
    for (auto end = in_ms(ms); before(end) && !wait_exit(0);) {
        pause_ms(100);
        Image now = capture();
        int changed = now.w == last.w && now.h == last.h ? 0 : 1 << 30;
        for (int y = y1; changed < 30 && y <= y2 && y < now.h; ++y)
            for (int x = x1; x <= x2 && x < now.w; ++x) {
                const uint8_t *a = now.at(x, y), *b = last.at(x, y);
                changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24;
            }
        if (changed >= 30) still_since = Clock::now();
        else if (Clock::now() - still_since > std::chrono::seconds(1)) return true;
        last = now;
    }
    return false;
}

bool E2eGame::move(const char* keysym, const E2eShows& until, int x1, int y1, int x2, int y2, const std::string& name,
                   E2eWhere where) {
    Image before = capture();
    if (readable(before) && refuse(until(before), before, call("move", keysym), "the selection it waits for shows already", where))
        return false;
    // A press the menu has taken shows within a few frames; one that came while the menu was
    // still being replaced moved nothing that shows, and is given again unless it showed late.
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (hold(keysym, until, 10000, attempt == 5 ? name : "")) {
            if (!name.empty()) wait_for(until, 0, name);
            wait_still(x1, y1, x2, y2);
            return true;
        }
        wait_still(x1, y1, x2, y2);
        if (wait_for(until, 0, attempt == 5 ? name : "")) return true;
    }
    return false;
}

bool E2eGame::move(const char* keysym, int x, int y, const std::vector<int>& others, const std::string& name, E2eWhere where) {
    return move(keysym, [&](const Image& img) { return e2e_menu_at(img, x, y, others); }, x, 40, x + 150, 440, name, where);
}

bool E2eGame::activate(const char* keysym, int px, int py, const E2eShows& next, int ms, const std::string& name,
                       E2eWhere where) {
    Image before = capture();
    std::string c = call("activate", keysym) + " at (" + std::to_string(px) + ", " + std::to_string(py) + ")";
    if (readable(before) && (refuse(next(before), before, c, "the screen it leads to shows already", where) ||
                             refuse(!e2e_settled(before, px, py), before, c, "that menu does not stand still", where)))
        return false;
    if (!hold(keysym, [&](const Image& img) { return !e2e_settled(img, px, py) || next(img); }, ms)) return false;
    return wait_for(next, ms, name);
}

bool E2eGame::leave(const char* keysym, const E2eShows& next, int ms, const std::string& name, E2eWhere where) {
    Image before = capture();
    if (readable(before) && refuse(next(before), before, call("leave", keysym), "the screen it leads to shows already", where))
        return false;
    int title = e2e_title_width(before);
    if (!hold(keysym, [&](const Image& img) { return e2e_title_width(img) != title || next(img); }, ms)) return false;
    return wait_for(next, ms, name);
}

void E2eGame::tap(const char* keysym, int hold_ms) const {
    if (!x) return;
    x->key(keysym, true);
    pause_ms(hold_ms);
    x->key(keysym, false);
}

bool E2eGame::wait_exit(int ms) {
    if (ended) return true;
    for (auto end = in_ms(ms);;) {
        if (waitpid(pid, &status, WNOHANG) == pid) return ended = true;
        if (!before(end)) return false;
        pause_ms(50);
    }
}

bool E2eGame::close(int ms) {
    for (auto end = in_ms(ms); before(end);) {
        if (wait_exit(0)) return true;
        // The close button works once the start-up has installed its callback: keep asking.
        if (x) x->close(window ? window : x->find());
        pause_ms(200);
    }
    return wait_exit(0);
}

int E2eGame::exit_code() const { return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

int e2e_count(const Image& img, int x1, int y1, int x2, int y2, const std::function<bool(const uint8_t*)>& f) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (x >= 0 && y >= 0 && x < img.w && y < img.h && f(img.at(x, y))) ++n;
    return n;
}

int e2e_plate(const Image& img, int x, int y) {
    int sum = 0;
    for (int px = x + 6; px < x + 40; ++px)
        for (int dy = 3; dy < 9; ++dy) sum += e2e_sum(img, px, y + dy);
    return sum / (34 * 6);
}

bool e2e_selected(const Image& img, int x, int y, const std::vector<int>& others) {
    int p = e2e_plate(img, x, y);
    for (int o : others)
        if (p < e2e_plate(img, x, o) + 150) return false;
    return p > 300;
}

bool e2e_settled(const Image& img, int x, int y) {
    int end = 0, gap = 0;
    for (int dy = 3; dy < 9; ++dy) {
        for (int px = x + 1; px < x + 5; ++px) end += e2e_sum(img, px, y + dy);
        // Left of the plate the panel shows dark, unless a screen change's white flash covers all.
        for (int px = x - 4; px < x - 1; ++px) gap += e2e_sum(img, px, y + dy);
    }
    return end / (4 * 6) > 300 && gap / (3 * 6) < 200;
}

std::string e2e_rgb(const Image& img, int x, int y) {
    if (x < 0 || y < 0 || x >= img.w || y >= img.h) return "(outside)";
    const uint8_t* p = img.at(x, y);
    char buf[48];
    snprintf(buf, sizeof buf, "(%d,%d): %d %d %d", x, y, p[0], p[1], p[2]);
    return buf;
}

int e2e_text_width(const Image& img, int x1, int y1, int x2, int y2) {
    int lo = 10000, hi = -1;
    for (int x = std::max(x1, 0); x <= x2 && x < img.w; ++x)
        for (int y = std::max(y1, 0); y <= y2 && y < img.h; ++y) {
            const uint8_t* p = img.at(x, y);
            if (p[0] > 150 && p[1] > 150 && p[2] > 150) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
                break;
            }
        }
    return hi < 0 ? 0 : hi - lo + 1;
}
