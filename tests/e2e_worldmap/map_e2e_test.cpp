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
    void key(const char* name, int settle_ms = 900) const {
        xdotool(std::string("keydown ") + name);
        pause_ms(120);
        xdotool(std::string("keyup ") + name);
        pause_ms(settle_ms);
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
    // The first run's difficulty menu starts on TUTORIAL with EASY below it; no mouse, no sound.
    write_file(dir.file("system.cfg"),
               "[System]\nSkipIntro = 1\nFirstRun = 1\nLogging = 1\n[Audio]\nEnable = 0\n[Controls]\nUseMouse = 0\n");
    mkdir(dir.file("bin").c_str(), 0755);
    write_file(dir.file("bin/xmessage"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> \"" +
                                             dir.file("boxes.txt") + "\"\n");
    chmod(dir.file("bin/xmessage").c_str(), 0755);

    Game g(x);
    g.start(dir);
    ASSERT_TRUE(g.wait_window(30000)) << read_file(dir.file("output.txt"));
    g.xdotool("windowfocus --sync " + std::to_string(g.window));
    pause_ms(2500);  // the main menu fades in

    g.key("Return");  // NEW GAME
    g.key("Down");    // TUTORIAL -> EASY
    g.key("Return", 2500);
    Image map = g.capture("e2e_worldmap_map.png");
    ASSERT_EQ(map.w, 640);
    ASSERT_EQ(map.h, 480);
    // World 1: the entry node (55, 374) is open (a red symbol), the final node (400, 100) shut
    // (black); the side panel darkens the map.
    const uint8_t* entry = map.at(55, 374);
    EXPECT_GT(entry[0], 150) << rgb(map, 55, 374);
    EXPECT_LT(entry[1], 100) << rgb(map, 55, 374);
    const uint8_t* boss = map.at(400, 100);
    EXPECT_LT(boss[0] + boss[1] + boss[2], 90) << rgb(map, 400, 100);
    const uint8_t* panel = map.at(475, 300);
    EXPECT_LT(panel[0] + panel[1] + panel[2], 130) << rgb(map, 475, 300);

    // OPTIONS, GIVE UP, then the entry node; the ship flies there, and a second Return enters.
    g.key("Down");
    g.key("Down");
    g.key("Return", 3000);
    g.key("Return", 1500);
    pause_ms(5000);  // "! GET READY !" for five seconds
    g.key("space", 2500);
    Image level = g.capture("e2e_worldmap_level.png");
    ASSERT_EQ(level.w, 640);
    // The HUD: the red hull gauge on the left, the blue shield gauge on the right.
    const uint8_t* hull = level.at(13, 45);
    EXPECT_GT(hull[0], 150) << rgb(level, 13, 45);
    EXPECT_GT(hull[0], hull[2] + 60) << rgb(level, 13, 45);
    const uint8_t* shield = level.at(626, 30);
    EXPECT_GT(shield[2], 150) << rgb(level, 626, 30);
    EXPECT_GT(shield[2], shield[0] + 60) << rgb(level, 626, 30);

    g.key("Escape", 1200);  // the pause menu
    Image paused = g.capture("e2e_worldmap_pause.png");
    ASSERT_EQ(paused.w, 640);
    // Its panel covers the middle of the level with a dark plate.
    int mid = paused.at(320, 330)[0] + paused.at(320, 330)[1] + paused.at(320, 330)[2];
    int outside = paused.at(320, 420)[0] + paused.at(320, 420)[1] + paused.at(320, 420)[2];
    EXPECT_NE(mid, outside) << rgb(paused, 320, 330) << " " << rgb(paused, 320, 420);

    // WORLD MAP, REALLY GIVE UP? YES; on the map Escape (its back element GIVE UP) and YES; on
    // the main menu Escape (EXIT) and YES. The two questions have no back element of their own.
    g.key("Down");
    g.key("Return");
    g.key("Down");
    g.key("Return", 2500);
    g.key("Escape");
    g.key("Down");
    g.key("Down");
    g.key("Return", 2500);
    g.key("Escape");
    g.key("Down");
    g.key("Return");
    ASSERT_TRUE(g.wait_exit(20000)) << read_file(dir.file("output.txt")) << read_file(dir.file("system.log"));
    ASSERT_TRUE(WIFEXITED(g.status));
    EXPECT_EQ(WEXITSTATUS(g.status), 0);
    std::string log = read_file(dir.file("system.log"));
    EXPECT_NE(log.find("Solvar exited."), std::string::npos) << log;
    EXPECT_EQ(read_file(dir.file("boxes.txt")), "");
}
