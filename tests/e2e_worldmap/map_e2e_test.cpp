// The real solvar binary on its own X server, played with real key events (XTest through
// xdotool): NEW GAME, the easiest difficulty, the map, the first level with its HUD, the pause
// menu, and back out through the menus until the game ends with exit code 0.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "map_xwindow.h"
#include "support/support.h"

namespace {

// A private Xvfb, used once it answers with its depth and OpenGL.
struct XServer {
    pid_t pid = -1;
    std::string display;
    XServer() {
        for (int attempt = 0; attempt < 3 && display.empty(); ++attempt) {
            int number = 200 + (static_cast<int>(getpid()) * 11 + 97 * attempt) % 700;
            std::string name = ":" + std::to_string(number);
            pid = fork();
            if (pid == 0) {
                unsetenv("LD_PRELOAD");
                int devnull = open("/dev/null", O_WRONLY);
                dup2(devnull, 2);
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            if (pid > 0 && map_x_ready(name, 24, 10000)) {
                display = name;
            } else {
                stop();
            }
        }
    }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~XServer() { stop(); }
};

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Game {
    const XServer& x;
    pid_t pid = -1;
    unsigned long window = 0;
    int status = 0;
    bool ended = false;

    explicit Game(const XServer& server) : x(server) {}
    ~Game() {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    void start(const TempDir& dir) {
        pid = fork();
        if (pid == 0) {
            int fd = open(dir.file("output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            std::string path = dir.file("bin") + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
            setenv("PATH", path.c_str(), 1);
            setenv("DISPLAY", x.display.c_str(), 1);
            chdir("/");
            std::string exe = dir.file("solvar");
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    bool wait_window(int ms) {
        for (int t = 0; t < ms && !window; t += 100) {
            window = map_x_find(x.display, "Solvar");
            if (!window) pause_ms(100);
        }
        return window != 0;
    }
    int xdotool(const std::string& args) const {
        std::string cmd = "DISPLAY=" + x.display + " xdotool " + args + " >/dev/null 2>&1";
        return system(cmd.c_str());
    }
    // A key held long enough for the game's 60 Hz polling to see it, then released.
    void key(const char* name) const {
        xdotool(std::string("keydown ") + name);
        pause_ms(120);
        xdotool(std::string("keyup ") + name);
    }
    int sum(int px, int py) const {
        uint8_t c[3] = {};
        if (!map_x_pixel(x.display, window, px, py, c)) return -1;
        return c[0] + c[1] + c[2];
    }
    bool red(int px, int py) const {
        uint8_t c[3] = {};
        return map_x_pixel(x.display, window, px, py, c) && c[0] > 120 && c[0] > c[1] + 60;
    }
    // A selected button is drawn light (grey, or red for a back button), the others dark. Buttons open from their centre
    // line as a menu fades in, so the test looks near the top edge of the button whose centre is
    // given.
    bool lit(int px, int py) const { return sum(px, py - 12) > 300; }
    // Polls what the window shows until `shown` holds (and still holds 300 ms later, so the menu has
    // stopped fading), or the time runs out; the game's pace depends on the machine's load.
    template <class F>
    bool wait_for(F shown, int ms = 30000) const {
        for (int t = 0; t < ms; t += 50) {
            if (shown()) {
                pause_ms(300);
                if (shown()) return true;
            }
            pause_ms(50);
        }
        return false;
    }
    // An activation is ignored while the menu still fades in, and the game's pace follows the
    // machine's load: the key is pressed again until what it leads to is shown.
    template <class F>
    bool press_until(const char* name, F shown) const {
        for (int attempt = 0; attempt < 5; ++attempt) {
            pause_ms(600);
            key(name);
            if (wait_for(shown, 8000)) return true;
        }
        return false;
    }
    // How often the game started the music of a screen (with the sound off, each start is logged).
    int switches_to(const TempDir& dir, const std::string& music) const {
        std::string log = read_file(dir.file("system.log"));
        int n = 0;
        for (size_t at = log.find(music + ".qar"); at != std::string::npos; at = log.find(music + ".qar", at + 1)) ++n;
        return n;
    }
    Image capture(const std::string& name) const {
        Image img;
        EXPECT_TRUE(map_x_capture(x.display, window, &img.w, &img.h, &img.rgba));
        if (img.w) write_png(artifact_path(name), img);
        return img;
    }
    bool wait_exit(int ms) {
        for (int t = 0; t < ms; t += 100) {
            if (waitpid(pid, &status, WNOHANG) == pid) return ended = true;
            pause_ms(100);
        }
        return false;
    }
};

std::string rgb(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%d,%d): %d %d %d", x, y, p[0], p[1], p[2]);
    return buf;
}

}  // namespace

TEST(WorldMapEndToEnd, NewGameMapFirstLevelPauseAndOutThroughTheMenus) {
    XServer x;
    ASSERT_FALSE(x.display.empty());
    TempDir dir(false);
    std::string cmd = "cp '" SOLVAR_BINARY_DIR "/solvar' '" + dir.path + "/' && cp -r '" SOLVAR_BINARY_DIR
                      "/resource' '" + dir.path + "/'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    // Not the first run: the difficulty menu starts on MAIN MENU, EASY comes next; no mouse, no
    // sound (each screen's music start is then logged as missing, which tells the screens apart).
    write_file(dir.file("system.cfg"),
               "[System]\nSkipIntro = 1\nFirstRun = 0\nLogging = 1\n[Audio]\nEnable = 0\n[Controls]\nUseMouse = 0\n");
    mkdir(dir.file("bin").c_str(), 0755);
    write_file(dir.file("bin/xmessage"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> \"" +
                                             dir.file("boxes.txt") + "\"\n");
    chmod(dir.file("bin/xmessage").c_str(), 0755);

    Game g(x);
    g.start(dir);
    ASSERT_TRUE(g.wait_window(30000)) << read_file(dir.file("output.txt"));
    g.xdotool("windowfocus --sync " + std::to_string(g.window));
    // The main menu with NEW GAME selected.
    ASSERT_TRUE(g.wait_for([&] { return g.switches_to(dir, "mainmenu") == 1 && g.lit(555, 70); }));
    // The difficulty menu with MAIN MENU selected, then EASY.
    ASSERT_TRUE(g.press_until("Return", [&] { return g.lit(555, 270) && !g.lit(555, 70); }));
    g.key("Down");
    ASSERT_TRUE(g.wait_for([&] { return g.lit(555, 70) && !g.lit(555, 270); }));
    // World 1: the entry node (55, 374) is open (a red symbol), the final node (400, 100) shut
    // (black); the side panel darkens the map; OPTIONS is selected.
    ASSERT_TRUE(g.press_until("Return", [&] { return g.switches_to(dir, "worldmap") == 1 && g.red(55, 374) && g.lit(555, 70); }));
    pause_ms(1500);  // the white flash of the screen change dies away
    Image map = g.capture("e2e_worldmap_map.png");
    ASSERT_EQ(map.w, 640);
    ASSERT_EQ(map.h, 480);
    const uint8_t* entry = map.at(55, 374);
    EXPECT_GT(entry[0], 150) << rgb(map, 55, 374);
    EXPECT_LT(entry[1], 100) << rgb(map, 55, 374);
    const uint8_t* boss = map.at(400, 100);
    EXPECT_LT(boss[0] + boss[1] + boss[2], 130) << rgb(map, 400, 100);
    const uint8_t* panel = map.at(475, 300);
    EXPECT_LT(panel[0] + panel[1] + panel[2], 130) << rgb(map, 475, 300);

    // GIVE UP, then the entry node, the only one open; Return sends the ship there and, once it
    // stands on it, starts the level.
    g.key("Down");
    ASSERT_TRUE(g.wait_for([&] { return g.lit(555, 120); }));
    g.key("Down");
    ASSERT_TRUE(g.wait_for([&] { return !g.lit(555, 120) && !g.lit(555, 70); }));
    for (int i = 0; i < 30 && g.switches_to(dir, "world1") == 0; ++i) {
        g.key("Return");
        pause_ms(1000);
    }
    ASSERT_EQ(g.switches_to(dir, "world1"), 1);
    // "! GET READY !", then fire takes the ship; the HUD shows its red hull and blue shield gauges.
    // Fire is held until the hull gauge shows; the capture follows at once, before the level's
    // enemies can wear the shield down.
    g.xdotool("keydown space");
    bool hud = false;
    for (int t = 0; t < 60000 && !hud; t += 50) {
        hud = g.red(13, 45);
        if (!hud) pause_ms(50);
    }
    g.xdotool("keyup space");
    pause_ms(700);  // the gauges fade in
    if (!hud) g.capture("e2e_worldmap_no_ship.png");
    ASSERT_TRUE(hud);
    Image level = g.capture("e2e_worldmap_level.png");
    ASSERT_EQ(level.w, 640);
    const uint8_t* hull = level.at(13, 45);
    EXPECT_GT(hull[0], 120) << rgb(level, 13, 45);
    EXPECT_GT(hull[0], hull[2] + 60) << rgb(level, 13, 45);
    const uint8_t* shield = level.at(626, 30);
    EXPECT_GT(shield[2], 150) << rgb(level, 626, 30);
    EXPECT_GT(shield[2], shield[0] + 60) << rgb(level, 626, 30);

    // Escape: the pause menu with RESUME selected.
    ASSERT_TRUE(g.press_until("Escape", [&] { return g.lit(320, 220); }));
    g.capture("e2e_worldmap_pause.png");

    // WORLD MAP, REALLY GIVE UP? YES: back on the map.
    g.key("Down");
    ASSERT_TRUE(g.wait_for([&] { return g.lit(320, 270) && !g.lit(320, 220); }));
    ASSERT_TRUE(g.press_until("Return", [&] { return g.lit(320, 220); }));  // NO
    g.key("Down");
    ASSERT_TRUE(g.wait_for([&] { return g.lit(320, 270) && !g.lit(320, 220); }));  // YES
    // (The ship now stands on the entry node and covers its symbol.)
    bool back_on_map = g.press_until("Return", [&] { return g.switches_to(dir, "worldmap") == 2 && g.lit(555, 70); });
    if (!back_on_map) g.capture("e2e_worldmap_not_back.png");
    ASSERT_TRUE(back_on_map) << read_file(dir.file("system.log"));

    // Escape activates the map's back element, GIVE UP: its question (no nodes) ends the run on YES.
    // The question's help line ("Stay a while..") is shorter than the map's OPTIONS help line.
    auto help_reaches = [&](int x0, int x1) {
        Image img;
        if (!map_x_capture(x.display, g.window, &img.w, &img.h, &img.rgba) || img.w < 640) return false;
        for (int y = 460; y < 476; ++y)
            for (int px = x0; px < x1; ++px)
                if (img.at(px, y)[1] > 150) return true;
        return false;
    };
    ASSERT_TRUE(g.press_until("Escape", [&] { return g.lit(555, 70) && !help_reaches(390, 490); }));  // NO
    g.key("Down");
    ASSERT_TRUE(g.wait_for([&] { return g.lit(555, 120); }));  // SAVE/EXIT
    g.key("Down");
    ASSERT_TRUE(g.wait_for([&] { return g.lit(555, 170); }));  // YES
    ASSERT_TRUE(g.press_until("Return", [&] { return g.switches_to(dir, "mainmenu") == 2 && g.lit(555, 70); }));

    // On the main menu Escape is EXIT; YES on its question ends the game.
    // The question shows another help line than NEW GAME's.
    auto help_row = [&] {
        std::string bits;
        Image img;
        if (!map_x_capture(x.display, g.window, &img.w, &img.h, &img.rgba) || img.w < 640) return bits;
        for (int y = 460; y < 476; ++y)
            for (int px = 0; px < 640; ++px) bits += img.at(px, y)[1] > 150 ? '1' : '0';
        return bits;
    };
    pause_ms(1000);
    std::string main_help = help_row();
    ASSERT_TRUE(g.press_until("Escape", [&] {
        std::string now = help_row();
        return g.lit(555, 70) && !now.empty() && now != main_help;
    }));  // NO
    g.key("Down");
    ASSERT_TRUE(g.wait_for([&] { return g.lit(555, 120); }));  // YES
    pause_ms(600);
    g.key("Return");
    ASSERT_TRUE(g.wait_exit(20000)) << read_file(dir.file("output.txt")) << read_file(dir.file("system.log"));
    ASSERT_TRUE(WIFEXITED(g.status));
    EXPECT_EQ(WEXITSTATUS(g.status), 0);
    std::string log = read_file(dir.file("system.log"));
    EXPECT_NE(log.find("Solvar exited."), std::string::npos) << log;
    EXPECT_EQ(read_file(dir.file("boxes.txt")), "");
}
