// The real solvar binary on its own X server, driven with real key events (XTest): the main menu
// shows, the selection moves, CREDITS opens and Escape comes back, QUIT and its YES end the game.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "../e2e_engine/xhelper.h"
#include "support/support.h"
#include "xscreen.h"

namespace {

using Clock = std::chrono::steady_clock;

// A private Xvfb on a display number the server picks itself (-displayfd), so that test programs
// running side by side never share one.
struct XServer {
    pid_t pid = -1;
    std::string display;
    XServer() {
        for (int attempt = 0; attempt < 3 && display.empty(); ++attempt) {
            int fds[2];
            if (pipe(fds) != 0) return;
            pid = fork();
            if (pid == 0) {
                close(fds[0]);
                unsetenv("LD_PRELOAD");
                int devnull = open("/dev/null", O_WRONLY);
                dup2(devnull, 2);
                std::string fd = std::to_string(fds[1]);
                execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            close(fds[1]);
            std::string number;
            char c;
            while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
            close(fds[0]);
            if (pid > 0 && !number.empty() && x_wait_ready(":" + number, 24, true, 10000))
                display = ":" + number;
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

// The mean brightness of the top strip of the button at (480, y): the selected button's plate is
// drawn bright, the others dark.
int plate(const WindowPixels& px, int y) {
    int sum = 0;
    for (int x = 486; x < 520; ++x)
        for (int dy = 3; dy < 9; ++dy) sum += px.brightness(x, y + dy);
    return sum / (34 * 6);
}

struct Game {
    pid_t pid = -1;
    const TempDir& dir;
    std::string display;
    Game(const TempDir& d, const std::string& disp, const std::string& cfg) : dir(d), display(disp) {
        std::string cmd = "cp '" SOLVAR_BINARY_DIR "/solvar' '" SOLVAR_BINARY_DIR "'/resource -r '" + dir.path + "/'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        write_file(dir.file("system.cfg"), cfg);
        mkdir(dir.file("bin").c_str(), 0755);
        write_file(dir.file("bin/xmessage"), "#!/bin/sh\nexit 0\n");
        chmod(dir.file("bin/xmessage").c_str(), 0755);
        pid = fork();
        if (pid == 0) {
            int fd = open(dir.file("output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            std::string path = dir.file("bin") + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
            setenv("PATH", path.c_str(), 1);
            setenv("DISPLAY", display.c_str(), 1);
            unsetenv("LD_PRELOAD");
            chdir("/");
            std::string exe = dir.file("solvar");
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Game() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // The exit code once the game ends within `seconds`, or -1.
    int wait_exit(int seconds) {
        auto end = Clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (Clock::now() < end) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    // A key pressed through XTest on the focused window, once the picture has settled (a new
    // selection's highlight grows for a sixth of a second). It is held 200 ms, below the library's
    // own key repeat (250 ms); the game reads its keys only on frames that carry a tick, which a
    // loaded machine can make slower than that, so a press that changed nothing at the button at
    // (480, watch_y) within 8 s is given again.
    void key(const char* name, int watch_y) {
        x_focus_window(display, "Solvar");
        int last = -1000;
        for (int i = 0; i < 40; ++i) {
            int now = plate(strip(), watch_y);
            if (std::abs(now - last) < 8) break;
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        std::string down = "DISPLAY=" + display + " xdotool keydown " + name;
        std::string up = "DISPLAY=" + display + " xdotool keyup " + name;
        for (int attempt = 0; attempt < 3; ++attempt) {
            EXPECT_EQ(std::system(down.c_str()), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_EQ(std::system(up.c_str()), 0);
            auto end = Clock::now() + std::chrono::seconds(8);
            while (Clock::now() < end) {
                if (std::abs(plate(strip(), watch_y) - last) > 60) return;
                    std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
        }
    }
    // The parts of the window the checks look at: the button column and the panel's left edge.
    WindowPixels strip() { return x_window_pixels(display, "Solvar", 0, 40, 530, 280); }
    // Waits up to `seconds` until `shows` holds for the window's picture; keeps the last picture
    // as e2e_menus_<step>.png.
    bool until(int seconds, const std::function<bool(const WindowPixels&)>& shows) {
        auto end = Clock::now() + std::chrono::seconds(seconds);
        WindowPixels px;
        bool ok = false;
        while (!ok && Clock::now() < end) {
            px = strip();
            ok = px.ok && shows(px);
            if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        keep(x_window_pixels(display, "Solvar"));
        return ok;
    }
    int step = 0;
    void keep(const WindowPixels& px) {
        if (!px.ok) return;
        Image img;
        img.w = px.w;
        img.h = px.h;
        img.rgba.resize(static_cast<size_t>(px.w) * px.h * 4);
        for (size_t i = 0, n = static_cast<size_t>(px.w) * px.h; i < n; ++i) {
            for (int c = 0; c < 3; ++c) img.rgba[i * 4 + c] = static_cast<uint8_t>(px.rgb[i * 3 + c]);
            img.rgba[i * 4 + 3] = 255;
        }
        write_png(artifact_path("e2e_menus_" + std::to_string(step++) + ".png"), img);
    }
};

std::function<bool(const WindowPixels&)> selected_at(int y, std::initializer_list<int> others) {
    return [y, others](const WindowPixels& px) {
        for (int o : others)
            if (plate(px, y) < plate(px, o) + 150) return false;
        return plate(px, y) > 300;
    };
}

// The credits screen's panel: its outline runs down the left side, bluish white.
bool credits_panel(const WindowPixels& px) {
    for (int x = 16; x <= 20; ++x)
        if (px.blue(x, 225) > 200 && px.brightness(x, 225) > 500) return true;
    return false;
}

}  // namespace

TEST(MainMenuEndToEnd, NavigateCreditsAndQuit) {
    XServer x;
    ASSERT_FALSE(x.display.empty());
    ASSERT_EQ(x_autorepeat_off(x.display), 1);
    TempDir dir(false);
    Game game(dir, x.display, "[System]\nSkipIntro = 1\nLogging = 1\n");

    // No saved game: NEW GAME 50, OPTIONS 100, TOP TEN 150, CREDITS 200, EXIT 250.
    ASSERT_TRUE(game.until(10, selected_at(50, {100, 150, 200, 250}))) << "the main menu with NEW GAME selected";
    game.key("Down", 100);
    EXPECT_TRUE(game.until(15, selected_at(100, {50, 150}))) << "OPTIONS selected";
    game.key("Down", 150);
    game.key("Down", 200);
    ASSERT_TRUE(game.until(15, selected_at(200, {50, 100, 150, 250}))) << "CREDITS selected";
    game.key("Return", 200);
    ASSERT_TRUE(game.until(15, credits_panel)) << "the credits";
    game.key("Escape", 50);
    // Back on the main menu, CREDITS preselected.
    ASSERT_TRUE(game.until(15, [](const WindowPixels& px) {
        return !credits_panel(px) && selected_at(200, {50, 100, 150, 250})(px);
    })) << "the main menu again";
    game.key("Down", 250);
    ASSERT_TRUE(game.until(15, selected_at(250, {50, 200}))) << "EXIT selected";
    game.key("Return", 250);
    // The exit question: NO at 50 preselected, YES at 100.
    ASSERT_TRUE(game.until(15, selected_at(50, {100}))) << "the exit question";
    game.key("Down", 100);
    ASSERT_TRUE(game.until(15, selected_at(100, {50}))) << "YES selected";
    game.key("Return", 100);
    EXPECT_EQ(game.wait_exit(10), 0) << read_file(dir.file("output.txt"));

    std::string text = read_file(dir.file("system.cfg"));
    std::map<std::string, std::string> cfg = cfg_values(text);
    EXPECT_EQ(cfg.size(), 40u) << text;
    EXPECT_EQ(cfg["System.SkipIntro"], "1");
    EXPECT_EQ(cfg["System.FirstRun"], "0") << text;
    EXPECT_NE(read_file(dir.file("system.log")).find("Solvar exited."), std::string::npos);
}
