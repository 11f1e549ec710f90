// The end-to-end tests' side of the real game: a private X server with a connection of the test's
// own, the real solvar binary started in a temporary game folder, its window found, focused,
// read back and driven with real key events (XTest), and waits on what the window shows.
// Xlib stays in e2e.cpp (its macros clash with gtest).
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/support.h"
#include "support/xserver.h"

// A private Xvfb (PrivateXServer) and one connection to it, closed before the server stops. Key
// repeat is off on it: a key held through a slow frame stays one press at the server.
struct E2eDisplay {
    PrivateXServer server;
    void* conn = nullptr;  // the Display
    explicit E2eDisplay(int depth = 24);
    ~E2eDisplay();
    E2eDisplay(const E2eDisplay&) = delete;
    E2eDisplay& operator=(const E2eDisplay&) = delete;
    bool ok() const { return conn != nullptr; }
    const std::string& name() const { return server.display; }
    // The viewable window titled `title`, 0 when there is none.
    unsigned long find(const char* title = "Solvar") const;
    // Gives the window the keyboard focus, so that XTest key events reach it.
    bool focus(unsigned long window) const;
    // A key (an X keysym name: "Return", "Down", "p") pressed or released through XTest.
    bool key(const char* keysym, bool down) const;
    // The window's pixels, RGBA top row first.
    bool capture(unsigned long window, Image* out) const;
    // Asks the window to close as its close button does (WM_DELETE_WINDOW).
    bool close(unsigned long window) const;
};

// What a capture of the window must show.
using E2eShows = std::function<bool(const Image&)>;

// Where a test called a helper, for the helper's own failure messages.
struct E2eWhere {
    const char* file;
    int line;
    E2eWhere(const char* f = __builtin_FILE(), int l = __builtin_LINE()) : file(f), line(l) {}
};

// The game in a temporary folder of its own: the binary and its data copied beside it, system.cfg
// as given (none when empty), message boxes written to boxes.txt instead of waiting for a click,
// and a copy of each suppressions file the sanitizer options name in bin/ (E2eGame gives the game
// the copies, which a game run as the normal user can read wherever the build stands).
void e2e_prepare_folder(const TempDir& dir, const std::string& cfg);

// Who the game runs as. Root reads and writes any file whatever its mode, so the cases about the
// modes a player sets run the game as a normal user: nobody when the test runs as root, the
// test's own user otherwise.
enum class E2eUser { test, normal };
// The user and group of E2eUser::normal.
uid_t e2e_normal_uid();
gid_t e2e_normal_gid();
// Gives the tree at `path` (links themselves, not what they lead to) to that user, so that a game
// run as it may write there as a player may in a folder of their own. True when all of it is.
bool e2e_give_to_normal_user(const std::string& path);

// The game running from `dir`, started by the constructor, killed by the destructor when it is
// still running. `x` null: started without a display. `env`: more variables for the game;
// "{dir}" at the start of a value stands for the folder. As E2eUser::normal its HOME is the folder.
struct E2eGame {
    const E2eDisplay* x;
    const TempDir& dir;
    pid_t pid = -1;
    int status = 0;
    bool ended = false;
    unsigned long window = 0;
    int shots = 0;
    E2eGame(const E2eDisplay* x, const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& env = {},
            E2eUser user = E2eUser::test);
    ~E2eGame();
    E2eGame(const E2eGame&) = delete;
    E2eGame& operator=(const E2eGame&) = delete;
    // Waits for the window and gives it the focus.
    bool wait_window(int ms = 60000);
    // The window as it shows now (w = 0 when it cannot be read).
    Image capture();
    // Captures until `shows` holds for a 640x480 picture, up to ms or until the game ends; the last
    // capture is kept as the artefact `name` when one is given.
    bool wait_for(const E2eShows& shows, int ms = 60000, const std::string& name = "");
    // The key held down until the window shows what it leads to (or ms pass), then released: the
    // game reads its keys on frames that carry a tick, which a loaded machine makes slow, so a key
    // let go at a fixed time could be missed. Menus act on a press once, however long it is held.
    // What it waits for must be a change the key causes: when it shows already before the key,
    // the key is not sent and the test fails at once, naming the call.
    bool press(const char* keysym, const E2eShows& until, int ms = 60000, const std::string& name = "", E2eWhere where = {});
    // Waits until the rectangle of the window has stood still for a second (or ms pass).
    bool wait_still(int x1, int y1, int x2, int y2, int ms = 30000);
    // Moves a menu's selection with an arrow key: `press` until the button at (x, y) shows
    // selected, then the column is waited for to stand still, so that the game has seen the key
    // let go before it comes again (a menu acts on a press only once it saw the key up).
    bool move(const char* keysym, int x, int y, const std::vector<int>& others = {}, const std::string& name = "",
              E2eWhere where = {});
    // The same with any sign of the move and the rectangle that must come to rest.
    bool move(const char* keysym, const E2eShows& until, int x1, int y1, int x2, int y2, const std::string& name = "",
              E2eWhere where = {});
    // Activates the selected button at (x, y) of a menu standing still: the key is held until that
    // menu starts to fade out (it has been taken) and let go before the next one is in, then what
    // follows is waited for.
    bool activate(const char* keysym, int x, int y, const E2eShows& next, int ms = 60000, const std::string& name = "",
                  E2eWhere where = {});
    // The same for the side-panel menus by their title: the key is held until the title shown
    // now fades (or `next` shows), then `next` is waited for.
    bool leave(const char* keysym, const E2eShows& next, int ms = 60000, const std::string& name = "", E2eWhere where = {});
    // move, activate and leave refuse the same way when the selection or the screen they wait for
    // shows before the key, and activate also when its menu does not stand still.
    // The key held down until `until` shows (or ms pass), without that check.
    bool hold(const char* keysym, const E2eShows& until, int ms, const std::string& name = "");
    // When `holds`, the failure of `call` (with the picture `before`) that sends no key: true.
    bool refuse(bool holds, const Image& before, const std::string& call, const std::string& what, E2eWhere where);
    // A key pressed and released after hold_ms, without waiting for anything.
    void tap(const char* keysym, int hold_ms = 100) const;
    // Waits for the game to end by itself.
    bool wait_exit(int ms);
    // Asks the window to close until the game has ended.
    bool close(int ms);
    // Its exit code, or -1 when it has not exited normally.
    int exit_code() const;
    std::string log() const { return read_file(dir.file("system.log")); }
    std::string output() const { return read_file(dir.file("output.txt")); }
    std::string boxes() const { return read_file(dir.file("boxes.txt")); }
};

// Reading a capture.
inline int e2e_sum(const Image& img, int x, int y) {
    if (x < 0 || y < 0 || x >= img.w || y >= img.h) return 0;
    const uint8_t* p = img.at(x, y);
    return p[0] + p[1] + p[2];
}
// How many pixels of the rectangle (corners included) pass `f`.
int e2e_count(const Image& img, int x1, int y1, int x2, int y2, const std::function<bool(const uint8_t*)>& f);
// Menu buttons are 150 wide and 40 high. A button's plate, the mean brightness of its top strip
// at (x, y): the selected button's is drawn bright, the others dark.
int e2e_plate(const Image& img, int x, int y);
// The button at (x, y) is selected: its plate bright, and brighter than those at each of `others`
// (their y, the same x).
bool e2e_selected(const Image& img, int x, int y, const std::vector<int>& others = {});
// The menu stands fully faded in: the plates slide in from both ends as a menu fades in and out,
// so the one at (x, y) then reaches its left end.
bool e2e_settled(const Image& img, int x, int y);
// The pixel as "(x,y): r g b", for failure messages.
std::string e2e_rgb(const Image& img, int x, int y);
// The width in pixels of the white text in the band x1..x2, y1..y2, 0 when there is none.
int e2e_text_width(const Image& img, int x1, int y1, int x2, int y2);
// That of the title over the side panel (centred at x 555, from y 10): the menus of the side panel
// tell each other apart by it. The panel is drawn with the fade of the frame before, so on the
// frame a menu comes to rest it still stands 17 px right, and stars show left of x 488.
inline int e2e_title_width(const Image& img) { return e2e_text_width(img, 488, 6, 639, 32); }
// The selected button at (x, y) of a menu that stands fully faded in.
inline bool e2e_menu_at(const Image& img, int x, int y, const std::vector<int>& others = {}) {
    return e2e_selected(img, x, y, others) && e2e_settled(img, x, y);
}
