/*
 * Gives the test programs their shared helpers: temporary folders, file and settings-text helpers,
 * the message-box recorder, frame read-back into an `Image`, a PNG writer built on zlib alone, a
 * child-process runner, and the game's OpenGL window. `TempDir` names its folders with
 * `temp_prefix` and the current pid, and `run_in_child` relies on that when it looks for the same
 * prefix with the child's pid to find folders the child left behind. `read_back_buffer` and
 * `read_window` both produce top-row-first RGBA images that `write_png` can store at an
 * `artifact_path`.
 */
#include "support/support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <allegro.h>
#include <alleggl.h>
#include <xalleg.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "engine/platform.h"

// The name holds the process that made the folder, so run_in_child can tell what its child left.
static std::string temp_prefix(pid_t pid) { return "solvar-test-" + std::to_string(pid) + "-"; }

// When mkdtemp fails the path falls back to "/tmp", and the destructor's prefix check then keeps
// it from ever being removed.
TempDir::TempDir(bool enter) {
    std::string tmpl = "/tmp/" + temp_prefix(getpid()) + "XXXXXX";
    char* p = mkdtemp(&tmpl[0]);
    path = p ? p : "/tmp";
    if (enter) {
        char buf[4096];
        // `old_cwd` stays empty unless the folder is entered and getcwd succeeds, and the
        // destructor only changes back when it is set.
        if (getcwd(buf, sizeof buf)) old_cwd = buf;
        if (chdir(path.c_str()) != 0) perror("chdir");
    }
}

TempDir::~TempDir() {
    if (!old_cwd.empty() && chdir(old_cwd.c_str()) != 0) perror("chdir");
    // Only folders this helper could have made are deleted, so a fallback or altered `path` never
    // reaches `rm -rf`.
    if (path.rfind("/tmp/solvar-test-", 0) == 0) {
        std::string cmd = "rm -rf '" + path + "'";
        if (system(cmd.c_str()) != 0) perror("rm");
    }
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void write_file(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary);
    f << data;
}

std::string pseudo_random_bytes(size_t n, uint32_t seed) {
    std::string out(n, '\0');
    for (char& c : out) {
        // A linear congruential step; the output takes bits 23 to 30 of the state, since the low
        // bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 23);
    }
    return out;
}

bool plain_text(const std::string& text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n' && c != '\t') || c > 0x7e) return false;
    return true;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> folder_names(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != ".." && name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool become_normal_user(uid_t uid, gid_t gid) {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
}

std::map<std::string, std::string> cfg_values(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // With no ']' the rest of the line becomes the section name; keys seen before any
            // section line get the name "." plus the key.
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // For "Width = 640" under "[Video]", the key loses its trailing spaces and the value its
        // leading ones, giving "Video.Width" mapped to "640"; a repeated key keeps its last value.
        std::string k = line.substr(0, eq), v = line.substr(eq + 1);
        while (!k.empty() && k.back() == ' ') k.pop_back();
        while (!v.empty() && v.front() == ' ') v.erase(0, 1);
        out[section + "." + k] = v;
    }
    return out;
}

std::vector<std::string> g_test_boxes;
// A null text is recorded as an empty entry, so each box shown still adds exactly one element.
static void record_box(const char* text) { g_test_boxes.emplace_back(text ? text : ""); }
void test_install_box_recorder() { plat_set_message_box(record_box); }

Image read_back_buffer() {
    Image img;
    img.w = 640;
    img.h = 480;
    img.rgba.resize(640 * 480 * 4);
    std::vector<uint8_t> raw(640 * 480 * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // OpenGL returns rows bottom row first, so output row y takes buffer row 479 - y; for example
    // row 0 comes from row 479.
    for (int y = 0; y < 480; y++) memcpy(&img.rgba[y * 640 * 4], &raw[(479 - y) * 640 * 4], 640 * 4);
    // What the window shows is opaque whatever the buffer's alpha holds.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

// The software GL of the test server reads its front buffer as black: the server's copy is the one.
Image read_window() {
    Image img;
    XLOCK();
    XSync(_xwin.display, False);
    XImage* x = XGetImage(_xwin.display, _xwin.window, 0, 0, 640, 480, AllPlanes, ZPixmap);
    XUNLOCK();
    // When the server returns no image, the result has w and h of 0 and no pixels.
    if (!x) return img;
    img.w = 640;
    img.h = 480;
    img.rgba.resize(640 * 480 * 4);
    // The mask is shifted down to its lowest set bit and the field scaled to 0..255; for example a
    // 5-bit red mask 0xF800 gives shift 11 and mask 0x1F, so a field of 31 becomes 255. An empty
    // mask yields 0.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<uint8_t>(mask ? ((pixel >> shift) & mask) * 255 / mask : 0);
    };
    for (int y = 0; y < 480; ++y)
        for (int xx = 0; xx < 640; ++xx) {
            unsigned long p = XGetPixel(x, xx, y);
            uint8_t* out = &img.rgba[(static_cast<size_t>(y) * 640 + xx) * 4];
            out[0] = channel(p, x->red_mask);
            out[1] = channel(p, x->green_mask);
            out[2] = channel(p, x->blue_mask);
            out[3] = 255;
        }
    XDestroyImage(x);
    return img;
}

static void put_be32(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v >> 24));
    s.push_back(static_cast<char>(v >> 16));
    s.push_back(static_cast<char>(v >> 8));
    s.push_back(static_cast<char>(v));
}

static void png_chunk(std::string& out, const char* type, const std::string& data) {
    put_be32(out, static_cast<uint32_t>(data.size()));
    std::string td = std::string(type, 4) + data;
    out += td;
    // The PNG CRC covers the chunk type and the data, not the length.
    put_be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(td.data()), static_cast<uInt>(td.size()))));
}

bool write_png(const std::string& path, const Image& img) {
    std::string raw;
    raw.reserve(static_cast<size_t>(img.h) * (img.w * 4 + 1));
    for (int y = 0; y < img.h; y++) {
        // Each scanline starts with filter byte 0 (no filtering), which is why the reserve adds
        // one byte per row.
        raw.push_back(0);
        raw.append(reinterpret_cast<const char*>(img.at(0, y)), static_cast<size_t>(img.w) * 4);
    }
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::string z(zlen, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&z[0]), &zlen, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    z.resize(zlen);
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put_be32(ihdr, static_cast<uint32_t>(img.w));
    put_be32(ihdr, static_cast<uint32_t>(img.h));
    // Bit depth 8, colour type 6 (RGBA), then default compression, filter and no interlace.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    png_chunk(out, "IHDR", ihdr);
    png_chunk(out, "IDAT", z);
    png_chunk(out, "IEND", "");
    std::ofstream f(path, std::ios::binary);
    f << out;
    return static_cast<bool>(f);
}

std::string artifact_path(const std::string& name) {
    std::string dir = std::string(SOLVAR_BINARY_DIR) + "/test-artifacts";
    mkdir(dir.c_str(), 0755);
    return dir + "/" + name;
}

int run_in_child(void (*fn)(), std::string* out) {
    char tmpl[] = "/tmp/solvar-child-XXXXXX";
    int fd = mkstemp(tmpl);
    // Flushing before fork keeps buffered output from being written once by each process.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        // The child's stdout and stderr go into the temporary file, which the parent reads back by
        // name after the wait.
        dup2(fd, 1);
        dup2(fd, 2);
        fn();
        fflush(stdout);
        // _exit ends the child without running the test program's exit handlers or static
        // destructors.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (out) {
        *out = read_file(tmpl);
    }
    close(fd);
    unlink(tmpl);
    // A folder made in the child stays when the child ends on a fatal path (exit skips the
    // destructors of its stack) or is killed: the test makes it and the child enters it.
    for (const std::string& name : folder_names("/tmp", temp_prefix(pid))) {
        ADD_FAILURE() << "the child left /tmp/" << name << ": make the folder before run_in_child and enter it in the child";
        std::string cmd = "rm -rf '/tmp/" + name + "'";
        if (system(cmd.c_str()) != 0) perror("rm");
    }
    // The result is the exit code on a normal exit, minus the signal number when the child was
    // killed, and -1000 otherwise.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return -1000;
}

bool test_open_window() {
    if (allegro_init() != 0) return false;
    if (install_allegro_gl() != 0) return false;
    set_color_depth(32);
    allegro_gl_clear_settings();
    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    allegro_gl_set(AGL_Z_DEPTH, 16);
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    allegro_gl_set(AGL_WINDOWED, TRUE);
    allegro_gl_set(AGL_SUGGEST, AGL_COLOR_DEPTH | AGL_Z_DEPTH);
    allegro_gl_set(AGL_REQUIRE, AGL_DOUBLEBUFFER | AGL_WINDOWED);
    set_window_title("Solvar test");
    if (set_gfx_mode(GFX_OPENGL_WINDOWED, 640, 480, 0, 0) != 0) return false;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Maps the view to 640x480 pixels with the origin at the top left and y growing downward.
    glOrtho(0, 640, 480, 0, 1, 600);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    allegro_gl_use_alpha_channel(TRUE);
    allegro_gl_set_texture_format(GL_RGBA8);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    // Set only after the window and GL state are ready; `test_close_window` clears it before the
    // library shuts down.
    g_gl_ready = 1;
    return true;
}

void test_close_window() {
    g_gl_ready = 0;
    allegro_exit();
}
