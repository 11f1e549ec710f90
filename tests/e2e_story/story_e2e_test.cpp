// The real solvar binary on its own X server with default settings (the intro on), played with
// real key events (XTest through xdotool): the intro's first page, F1 for the ending preview, its
// pages, AFTERMATH and UNLOCKED SECRETS with the keys, a typed name in the name entry; then a
// second start shows that name first in TOP TEN; the file holds it with the unlocked cheats.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "game/hiscore.h"
#include "menu/menu.h"
#include "story_xwindow.h"
#include "support/support.h"

namespace {

struct XServer {
    pid_t pid = -1;
    std::string display;
    XServer() {
        for (int attempt = 0; attempt < 3 && display.empty(); ++attempt) {
            int number = 150 + (static_cast<int>(getpid()) * 13 + 89 * attempt) % 700;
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
            if (pid > 0 && story_x_ready(name, 24, 10000))
                display = name;
            else
                stop();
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
            int fd = open(dir.file("output.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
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
        window = 0;
    }
    bool wait_window(int ms) {
        for (int t = 0; t < ms && !window; t += 100) {
            window = story_x_find(x.display, "Solvar");
            if (!window) pause_ms(100);
        }
        if (window) xdotool("windowfocus --sync " + std::to_string(window));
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
    Image capture() const {
        Image img;
        story_x_capture(x.display, window, &img.w, &img.h, &img.rgba);
        return img;
    }
    // Captures until the picture passes, up to ms; the last capture is kept under name.
    bool wait_for(const std::string& name, int ms, const std::function<bool(const Image&)>& ok) const {
        Image img;
        bool passed = false;
        for (int t = 0; t < ms && !passed; t += 250) {
            img = capture();
            passed = img.w == 640 && img.h == 480 && ok(img);
            if (!passed) pause_ms(250);
        }
        if (img.w) write_png(artifact_path(name), img);
        return passed;
    }
    bool wait_exit(int ms) {
        for (int t = 0; t < ms; t += 100) {
            if (waitpid(pid, &status, WNOHANG) == pid) return ended = true;
            pause_ms(100);
        }
        return false;
    }
};

int count(const Image& img, int x1, int y1, int x2, int y2, const std::function<bool(const uint8_t*)>& f) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (f(img.at(x, y))) ++n;
    return n;
}
bool white(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool sepia(const uint8_t* p) { return std::abs(p[0] - 169) < 6 && std::abs(p[1] - 133) < 6 && std::abs(p[2] - 75) < 6; }

}  // namespace

TEST(StoryEndToEnd, IntroPreviewVerdictNameEntryAndTheSecondStart) {
    XServer x;
    ASSERT_FALSE(x.display.empty());
    TempDir dir(false);
    std::string cmd = "cp '" SOLVAR_BINARY_DIR "/solvar' '" + dir.path + "/' && cp -r '" SOLVAR_BINARY_DIR
                      "/resource' '" + dir.path + "/' && rm -f '" + dir.path + "/resource/game.qar'*";
    ASSERT_EQ(system(cmd.c_str()), 0);
    // Default settings; only the sound is off (no card here) and the log on.
    write_file(dir.file("system.cfg"), "[System]\nLogging = 1\n[Audio]\nEnable = 0\n");
    mkdir(dir.file("bin").c_str(), 0755);
    write_file(dir.file("bin/xmessage"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> \"" +
                                             dir.file("boxes.txt") + "\"\n");
    chmod(dir.file("bin/xmessage").c_str(), 0755);

    Game g(x);
    g.start(dir);
    ASSERT_TRUE(g.wait_window(30000)) << read_file(dir.file("output.txt"));

    // The logo, then page 1: one line of white text on y 240 and the logo's ring gone.
    ASSERT_TRUE(g.wait_for("e2e_story_intro_page1.png", 20000, [](const Image& img) {
        return count(img, 270, 232, 370, 248, white) > 30 && count(img, 200, 180, 240, 300, white) == 0 &&
               count(img, 200, 180, 240, 300, [](const uint8_t* p) { return p[0] > 200 && p[1] > 130 && p[2] < 90; }) < 5;
    }));

    // F1: the ending preview, page 1 with its three lines at 220, 240 and 260.
    g.key("F1", 200);
    ASSERT_TRUE(g.wait_for("e2e_story_ending_page1.png", 8000, [](const Image& img) {
        return count(img, 150, 214, 490, 226, white) > 30 && count(img, 150, 254, 490, 266, white) > 30;
    }));

    // The twelve pages and the fade to black run by themselves; then AFTERMATH over sepia.
    ASSERT_TRUE(g.wait_for("e2e_story_aftermath.png", 120000, [](const Image& img) {
        return count(img, 0, 200, 30, 300, sepia) > 2000 && count(img, 120, 367, 520, 383, [](const uint8_t* p) {
                   return p[1] > 200 && p[0] < 180;
               }) > 20;
    }));
    pause_ms(1500);
    g.key("Return", 2000);  // NEXT
    ASSERT_TRUE(g.wait_for("e2e_story_secrets.png", 8000, [](const Image& img) {
        // The preview scores 20: two requirements in red, three names in white.
        return count(img, 120, 132, 520, 148, [](const uint8_t* p) { return p[0] > 200 && p[1] < 160; }) > 20 &&
               count(img, 120, 282, 520, 298, white) > 20;
    }));
    g.key("Up");
    g.key("Return", 4000);  // OK: the sepia fades out, then the name entry (370000 places first)
    pause_ms(2000);
    g.xdotool("type --delay 150 PILOT");
    pause_ms(800);
    g.key("Return", 3000);
    Image after = g.capture();
    if (after.w) write_png(artifact_path("e2e_story_after_name.png"), after);
    ASSERT_EQ(story_x_close(x.display, g.window), 1);
    ASSERT_TRUE(g.wait_exit(20000)) << read_file(dir.file("output.txt"));
    ASSERT_TRUE(WIFEXITED(g.status));
    EXPECT_EQ(WEXITSTATUS(g.status), 0);

    HiscoreFile file{};
    ASSERT_NE(hiscore_read_file(dir.file("resource/game.qar").c_str(), &file), HISCORE_SHORT);
    EXPECT_STREQ(file.entries[0].name, "PILOT");
    EXPECT_EQ(file.entries[0].score, 370000u);
    for (int c : {CHEAT_ANY, CHEAT_RESTORE, CHEAT_NINE_LIVES, CHEAT_NINE_CONTINUES}) EXPECT_EQ(file.unlocked[c], 1) << c;
    for (int c : {CHEAT_ALL_WEAPONS, CHEAT_GENOCIDE}) EXPECT_EQ(file.unlocked[c], 0) << c;

    // The second start, straight to the main menu: TOP TEN, then OPTIONS with its CHEATS.
    write_file(dir.file("system.cfg"), "[System]\nLogging = 1\nSkipIntro = 1\n[Audio]\nEnable = 0\n");
    Game g2(x);
    g2.start(dir);
    ASSERT_TRUE(g2.wait_window(30000)) << read_file(dir.file("output.txt"));
    pause_ms(3000);
    g2.key("Down");
    g2.key("Down");
    g2.key("Return", 2500);  // TOP TEN: the name on the first row
    Image top = g2.capture();
    ASSERT_EQ(top.w, 640);
    write_png(artifact_path("e2e_story_top_ten.png"), top);
    g2.key("Escape", 2500);  // back to the main menu, TOP TEN selected
    g2.key("Up");
    g2.key("Return", 2500);  // OPTIONS (its screen is drawn by the settings module)
    Image options = g2.capture();
    ASSERT_EQ(options.w, 640);
    write_png(artifact_path("e2e_story_options.png"), options);
    ASSERT_EQ(story_x_close(x.display, g2.window), 1);
    ASSERT_TRUE(g2.wait_exit(20000)) << read_file(dir.file("output.txt"));
    EXPECT_EQ(WEXITSTATUS(g2.status), 0);
    EXPECT_EQ(read_file(dir.file("boxes.txt")), "");
}
