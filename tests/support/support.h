// Shared test helpers: temporary folders, the message-box recorder, frame read-back to PNG.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A fresh temporary folder that the test works in (the current folder while it lives).
struct TempDir {
    std::string path;
    std::string old_cwd;
    explicit TempDir(bool enter = true);
    ~TempDir();
    std::string file(const std::string& name) const { return path + "/" + name; }
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& data);
bool file_exists(const std::string& path);
// The names in `folder` that start with `prefix`, sorted, "." and ".." left out; none when the
// folder does not open.
std::vector<std::string> folder_names(const std::string& folder, const std::string& prefix = "");
// Makes the calling process (a test's child) a normal user, for the cases about file modes that
// root ignores: as root the supplementary groups go first (the user could no longer drop them),
// then the group and the user become the ones given (nobody by default). False when a step fails.
// Not root: the test's own user already, nothing changes, true.
bool become_normal_user(uid_t uid = 65534, gid_t gid = 65534);
// n bytes of every value, the same for the same seed (a damaged file's contents).
std::string pseudo_random_bytes(size_t n, uint32_t seed);
// Only printable ASCII, tabs and line ends: text the library's config parser takes as it is.
bool plain_text(const std::string& text);
// The values of a settings file by "Section.Key", as the library's configuration format holds them.
std::map<std::string, std::string> cfg_values(const std::string& text);

// Message boxes shown since the last clear (the recorder is installed for every test program).
extern std::vector<std::string> g_test_boxes;
void test_install_box_recorder();
// After every test the sprite slots hold again what they held before the entity tests' stand-ins
// (entw::fill_slots, tests/support/ent_world.h); the test programs call it once at start.
void test_restore_slots_after_each_test();

// RGBA pixels, top row first.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};
// Reads the 640x480 back buffer (before the flip), top row first.
Image read_back_buffer();
// Reads the 640x480 window from the X server: what the last flip put on the screen.
Image read_window();
// Writes an RGBA image as a PNG file (zlib only).
bool write_png(const std::string& path, const Image& img);
// Where tests keep their pictures: <build>/test-artifacts/<name>.
std::string artifact_path(const std::string& name);

// Runs fn in a child process and returns its exit code (-signal on a crash); its stdout+stderr in *out.
// A temporary folder the child made and left fails the test (and is removed): a child that ends
// on a fatal path never runs its destructors, so it works in a folder the test made.
int run_in_child(void (*fn)(), std::string* out = nullptr);

// Opens the game's 640x480 OpenGL window with the engine's GL state (gl_* test programs).
bool test_open_window();
// Shuts the library (and its window) down.
void test_close_window();
